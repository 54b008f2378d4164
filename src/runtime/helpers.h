#pragma once
// Small number, rectangle and buffer helpers shared by many units. Rectangles are half-open.
#include <cstdint>
#include <span>

#include "platform/types.h"

namespace kibbo {

template <typename T>
constexpr T Pick(bool cond, T a, T b) {
    return cond ? a : b;
}

// The decimal digit of |value| at place (1, 10, 100, ...); -1 when place <= 0.
int32_t DigitOf(int32_t value, int32_t place);

// value + step, kept within low..high: past an end it goes to the other end with wrap, else
// stops at the end it passed.
void StepWithin(int32_t& value, int32_t step, int32_t low, int32_t high, bool wrap);

// Stable bubble sort of the first min(highIndex + 1, count) values, compared as unsigned
// 32-bit numbers (so -1 is the largest). Never reaches past the span.
void SortValues(std::span<int32_t> values, int32_t highIndex, int32_t count, bool ascending);
void SortValues(std::span<uint32_t> values, int32_t highIndex, int32_t count, bool ascending);

bool PointInRect(const TRect& rect, TPoint point);
// False only when one lies wholly beyond the other; rectangles sharing an edge touch.
bool RectsTouch(const TRect& a, const TRect& b);
// When the rectangles touch, pulls each side of rect inside bounds and answers true;
// otherwise leaves rect alone and answers false.
bool ClipRect(TRect& rect, const TRect& bounds);
TRect AddRect(const TRect& a, const TRect& b);
TRect ShiftRect(const TRect& rect, int32_t dx, int32_t dy);

// Byte and little-endian 32-bit access at a byte offset of a buffer. A read that does not lie
// wholly inside the buffer gives 0 and a write there is ignored.
uint8_t PeekByte(std::span<const uint8_t> buffer, int64_t offset);
int32_t PeekLong(std::span<const uint8_t> buffer, int64_t offset);
void PokeByte(std::span<uint8_t> buffer, int64_t offset, uint8_t value);
void PokeLong(std::span<uint8_t> buffer, int64_t offset, int32_t value);
// The buffer from offset on; empty when offset is outside it.
std::span<uint8_t> AddressAt(std::span<uint8_t> buffer, int64_t offset);
std::span<const uint8_t> AddressAt(std::span<const uint8_t> buffer, int64_t offset);

}  // namespace kibbo
