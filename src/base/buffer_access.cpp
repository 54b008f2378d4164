/*
 * Keeps byte and 32-bit access within a buffer by passing each offset through one range check
 * first.
 */
#include "base/buffer_access.h"

#include "base/byte_order.h"

namespace kibbo {

namespace {

// The width is compared first so that the subtraction cannot go negative, and subtracting instead
// of adding keeps a huge offset from overflowing. With size 10 and width 4, offsets 0 to 6 pass.
bool Inside(size_t size, int64_t offset, int64_t width) {
    return offset >= 0 && width <= int64_t(size) && offset <= int64_t(size) - width;
}

}  // namespace

uint8_t PeekByte(std::span<const uint8_t> buffer, int64_t offset) {
    return Inside(buffer.size(), offset, 1) ? buffer[size_t(offset)] : 0;
}

int32_t PeekLong(std::span<const uint8_t> buffer, int64_t offset) {
    if (!Inside(buffer.size(), offset, 4)) return 0;
    return int32_t(LoadLe32(buffer, size_t(offset)));
}

void PokeByte(std::span<uint8_t> buffer, int64_t offset, uint8_t value) {
    if (Inside(buffer.size(), offset, 1)) buffer[size_t(offset)] = value;
}

void PokeLong(std::span<uint8_t> buffer, int64_t offset, int32_t value) {
    if (!Inside(buffer.size(), offset, 4)) return;
    StoreLe32(buffer, size_t(offset), uint32_t(value));
}

std::span<uint8_t> AddressAt(std::span<uint8_t> buffer, int64_t offset) {
    // Width 0 lets an offset equal to the size through, which gives an empty span at the end.
    if (!Inside(buffer.size(), offset, 0)) return {};
    return buffer.subspan(size_t(offset));
}

std::span<const uint8_t> AddressAt(std::span<const uint8_t> buffer, int64_t offset) {
    if (!Inside(buffer.size(), offset, 0)) return {};
    return buffer.subspan(size_t(offset));
}

}  // namespace kibbo
