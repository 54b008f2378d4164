#include "runtime/flags.h"

namespace kibbo {


TFlag::TFlag(int32_t count) {
    if (count < 0) count = 0;
    values_.assign(size_t(count), 0);
    writable_.assign(size_t(count), 1);
}

bool TFlag::SetOn(int32_t n) {
    if (!InRange(n) || !writable_[size_t(n)]) return false;
    values_[size_t(n)] = 1;
    return true;
}

bool TFlag::SetOff(int32_t n) {
    if (!InRange(n) || !writable_[size_t(n)]) return false;
    values_[size_t(n)] = 0;
    return true;
}

bool TFlag::IsOn(int32_t n) const { return InRange(n) && values_[size_t(n)] != 0; }

void TFlag::Put(int32_t n, bool value) {
    if (InRange(n) && writable_[size_t(n)]) values_[size_t(n)] = value ? 1 : 0;
}

void TFlag::Define(int32_t n, bool value, bool writable) {
    if (!InRange(n)) return;
    values_[size_t(n)] = value ? 1 : 0;
    writable_[size_t(n)] = writable ? 1 : 0;
}

bool TFlag::IsWritable(int32_t n) const { return InRange(n) && writable_[size_t(n)] != 0; }

}  // namespace kibbo
