/*
 * Keeps numbered switches in two parallel arrays of equal length, one for the values and one for
 * the writable marks. SetOn, SetOff and Put respect the mark; Define overrides it, and is the only
 * way to change a read-only flag or its mark.
 */
#include "runtime/flags.h"

namespace kibbo {

TFlag::TFlag(int32_t count) {
    // A negative count would become a huge size_t in the calls below.
    if (count < 0) count = 0;
    StoredValues.assign(size_t(count), 0);
    Writable.assign(size_t(count), 1);
}

bool TFlag::SetOn(int32_t n) {
    if (!InRange(n) || !Writable[size_t(n)]) return false;
    StoredValues[size_t(n)] = 1;
    return true;
}

bool TFlag::SetOff(int32_t n) {
    if (!InRange(n) || !Writable[size_t(n)]) return false;
    StoredValues[size_t(n)] = 0;
    return true;
}

bool TFlag::IsOn(int32_t n) const { return InRange(n) && StoredValues[size_t(n)] != 0; }

void TFlag::Put(int32_t n, bool value) {
    if (InRange(n) && Writable[size_t(n)]) StoredValues[size_t(n)] = value ? 1 : 0;
}

void TFlag::Define(int32_t n, bool value, bool writable) {
    if (!InRange(n)) return;
    StoredValues[size_t(n)] = value ? 1 : 0;
    Writable[size_t(n)] = writable ? 1 : 0;
}

bool TFlag::IsWritable(int32_t n) const { return InRange(n) && Writable[size_t(n)] != 0; }

}  // namespace kibbo
