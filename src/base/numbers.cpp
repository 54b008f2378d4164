/*
 * Digit, stepping and sorting helpers that widen to 64 bits where a 32-bit step could overflow;
 * both SortValues overloads share one template.
 */
#include "base/numbers.h"

#include <algorithm>
#include <utility>

namespace kibbo {

int32_t DigitOf(int32_t value, int32_t place) {
    if (place <= 0) return -1;
    // Widening comes before the minus, since the lowest int32_t has no positive counterpart.
    // DigitOf(-345, 10) gives 345 / 10 = 34, then 4.
    const int64_t magnitude = value < 0 ? -int64_t(value) : int64_t(value);
    return int32_t((magnitude / place) % 10);
}

void StepWithin(int32_t& value, int32_t step, int32_t low, int32_t high, bool wrap) {
    // The sum is taken in 64 bits so that a step near the limits of the type does not wrap
    // round and land on the wrong side.
    const int64_t sum = int64_t(value) + int64_t(step);
    if (sum < low) {
        value = wrap ? high : low;
    } else if (sum > high) {
        // The overshoot is dropped: within 0..9, 8 stepped by 3 with wrap lands on 0, not 1.
        value = wrap ? low : high;
    } else {
        value = int32_t(sum);
    }
}

namespace {

template <typename T>
void BubbleSort(std::span<T> values, int32_t highIndex, int32_t count, bool ascending) {
    int64_t n = std::min<int64_t>(int64_t(highIndex) + 1, count);
    n = std::min<int64_t>(n, int64_t(values.size()));
    if (n < 2) return;
    // Equal values never count as out of order, which keeps the sort stable.
    auto outOfOrder = [ascending](uint32_t a, uint32_t b) { return ascending ? a > b : a < b; };
    // A pass carries its last-ranked value to end, so the next one can stop one short.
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

}  // namespace kibbo
