#pragma once
// Small number helpers: a conditional pick, decimal digits, stepping within bounds, sorting.
#include <cstdint>
#include <span>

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

}  // namespace kibbo
