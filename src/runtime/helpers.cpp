/*
 * Small stateless helpers for numbers, sorting, rectangles and raw byte buffers. The buffer
 * functions share one range check, Inside, and out-of-range access yields zero, nothing or an
 * empty span instead of an error.
 */
#include "runtime/helpers.h"

#include <algorithm>
#include <utility>

#include "platform/byte_order.h"

namespace kibbo {

// place is the digit's weight: 1, 10, 100. For -4725 and 100, 4725 / 100 = 47 and 47 % 10 gives 7.
// The sign is dropped in 64 bits because the lowest int32_t has no positive counterpart.
int32_t DigitOf(int32_t value, int32_t place) {
    if (place <= 0) return -1;
    const int64_t magnitude = value < 0 ? -int64_t(value) : int64_t(value);
    return int32_t((magnitude / place) % 10);
}

void StepWithin(int32_t& value, int32_t step, int32_t low, int32_t high, bool wrap) {
    // The sum is taken in 64 bits so that a step near the limits of the type does not wrap
    // round and land on the wrong side.
    const int64_t sum = int64_t(value) + int64_t(step);
    // Wrapping lands on the opposite limit and drops the excess: in 0..9, 8 plus 5 gives 0 with
    // wrap and 9 without.
    if (sum < low) {
        value = wrap ? high : low;
    } else if (sum > high) {
        value = wrap ? low : high;
    } else {
        value = int32_t(sum);
    }
}

namespace {

template <typename T>
void BubbleSort(std::span<T> values, int32_t highIndex, int32_t count, bool ascending) {
    // The smallest of the three limits wins: highIndex 9, count 4 and a span of 6 sort the first 4
    // values and leave the rest alone.
    int64_t n = std::min<int64_t>(int64_t(highIndex) + 1, count);
    n = std::min<int64_t>(n, int64_t(values.size()));
    if (n < 2) return;
    // Signed values are compared as unsigned too, so ascending order puts -1 (0xFFFFFFFF) after 5.
    // Equal values are never swapped, which lets the early exit work.
    auto outOfOrder = [ascending](uint32_t a, uint32_t b) { return ascending ? a > b : a < b; };
    for (int64_t end = n - 1; end > 0; --end) {
        bool swapped = false;
        for (int64_t i = 0; i < end; ++i) {
            if (outOfOrder(uint32_t(values[size_t(i)]), uint32_t(values[size_t(i + 1)]))) {
                std::swap(values[size_t(i)], values[size_t(i + 1)]);
                swapped = true;
            }
        }
        if (!swapped) break;
    }
}

}  // namespace

void SortValues(std::span<int32_t> values, int32_t highIndex, int32_t count, bool ascending) {
    BubbleSort(values, highIndex, count, ascending);
}

void SortValues(std::span<uint32_t> values, int32_t highIndex, int32_t count, bool ascending) {
    BubbleSort(values, highIndex, count, ascending);
}

// Right and bottom edges are exclusive here, whereas RectsTouch counts shared edges as contact.
bool PointInRect(const TRect& rect, TPoint point) {
    return rect.Left <= point.X && point.X < rect.Right && rect.Top <= point.Y && point.Y < rect.Bottom;
}

bool RectsTouch(const TRect& a, const TRect& b) {
    return !(b.Right < a.Left || b.Bottom < a.Top || a.Right < b.Left || a.Bottom < b.Top);
}

// Leaves rect unchanged when it answers false. True does not promise an area: {0, 0, 10, 10}
// clipped to {10, 0, 20, 10} becomes {10, 0, 10, 10}, with no width.
bool ClipRect(TRect& rect, const TRect& bounds) {
    if (!RectsTouch(rect, bounds)) return false;
    rect.Left = std::max(rect.Left, bounds.Left);
    rect.Top = std::max(rect.Top, bounds.Top);
    rect.Right = std::min(rect.Right, bounds.Right);
    rect.Bottom = std::min(rect.Bottom, bounds.Bottom);
    return true;
}

// Adds side by side and is not a union: {10, 10, 50, 50} plus {-2, -2, 2, 2} gives {8, 8, 52, 52}.
TRect AddRect(const TRect& a, const TRect& b) {
    return TRect{a.Left + b.Left, a.Top + b.Top, a.Right + b.Right, a.Bottom + b.Bottom};
}

TRect ShiftRect(const TRect& rect, int32_t dx, int32_t dy) {
    return TRect{rect.Left + dx, rect.Top + dy, rect.Right + dx, rect.Bottom + dy};
}

namespace {

bool Inside(size_t size, int64_t offset, int64_t width) {
    // Subtracts width from size instead of adding it to offset, which could overflow. For 10 bytes
    // and width 4, offset 6 is the last that passes.
    return offset >= 0 && width <= int64_t(size) && offset <= int64_t(size) - width;
}

}  // namespace

uint8_t PeekByte(std::span<const uint8_t> buffer, int64_t offset) {
    return Inside(buffer.size(), offset, 1) ? buffer[size_t(offset)] : 0;
}

// The 0 for a bad offset looks the same as a stored 0.
int32_t PeekLong(std::span<const uint8_t> buffer, int64_t offset) {
    if (!Inside(buffer.size(), offset, 4)) return 0;
    return int32_t(LoadLe32(buffer, size_t(offset)));
}

void PokeByte(std::span<uint8_t> buffer, int64_t offset, uint8_t value) {
    if (Inside(buffer.size(), offset, 1)) buffer[size_t(offset)] = value;
}

void PokeLong(std::span<uint8_t> buffer, int64_t offset, int32_t value) {
    // A value that would fit only partly is not written at all.
    if (!Inside(buffer.size(), offset, 4)) return;
    StoreLe32(buffer, size_t(offset), uint32_t(value));
}

std::span<uint8_t> AddressAt(std::span<uint8_t> buffer, int64_t offset) {
    // Width 0 admits an offset equal to the size, which gives an empty span at the end. The result
    // is a view into the caller's buffer and must not outlive it.
    if (!Inside(buffer.size(), offset, 0)) return {};
    return buffer.subspan(size_t(offset));
}

std::span<const uint8_t> AddressAt(std::span<const uint8_t> buffer, int64_t offset) {
    if (!Inside(buffer.size(), offset, 0)) return {};
    return buffer.subspan(size_t(offset));
}

}  // namespace kibbo
