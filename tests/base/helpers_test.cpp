/*
 * Checks the edge cases of small free helpers on local values: stepping in a range, picking a
 * decimal digit, sorting the front of a list, rectangle arithmetic and bounded buffer access. The
 * tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "base/buffer_access.h"
#include "base/numbers.h"
#include "base/rect_math.h"

namespace kibbo {
namespace {

TEST(Helpers, StepWithinStopsOrWrapsAtTheEnds) {
    struct Case {
        int32_t Value, Step, Low, High;
        bool Wrap;
        int32_t Expected;
    };
    const Case cases[] = {
        {3, -5, 0, 30, false, 0},
        {3, -5, 0, 30, true, 30},
        {28, 5, 0, 30, false, 30},
        {28, 5, 0, 30, true, 0},
        {3, -3, 0, 30, true, 0},
        {27, 3, 0, 30, true, 30},
        {10, 4, 0, 30, true, 14},
        // A sum beyond the 32-bit range is still past High.
        {2147483600, 100, 0, 2147483647, true, 0},
    };
    // Passing an end lands exactly on an end, with no remainder carried over: 3 - 5 = -2 gives 0
    // when clamped and 30 when wrapped. Reaching an end exactly, as 27 + 3 = 30 does, is not a
    // wrap.
    for (const Case& c : cases) {
        int32_t v = c.Value;
        StepWithin(v, c.Step, c.Low, c.High, c.Wrap);
        EXPECT_EQ(v, c.Expected) << c.Value << " + " << c.Step << (c.Wrap ? " wrap" : "");
    }
}

TEST(Helpers, DigitOf) {
    EXPECT_EQ(DigitOf(-1234, 10), 3);
    EXPECT_EQ(DigitOf(1234, 1), 4);
    EXPECT_EQ(DigitOf(1234, 1000), 1);
    EXPECT_EQ(DigitOf(1234, 10000), 0);
    EXPECT_EQ(DigitOf(5, 0), -1);
    EXPECT_EQ(DigitOf(5, -10), -1);
    // Written as a subtraction because 2147483648 does not fit an int. The magnitude of this value
    // has no positive int32_t either, yet its top digit must come out as 2.
    EXPECT_EQ(DigitOf(-2147483647 - 1, 1000000000), 2);
}

TEST(Helpers, SortValuesComparesUnsignedAndKeepsTheRestAlone) {
    std::vector<int32_t> v = {5, 9, 1};
    SortValues(v, 2, 3, false);
    EXPECT_EQ(v, (std::vector<int32_t>{9, 5, 1}));

    v = {5, -1, 9, 1};
    // Compared as unsigned, -1 is 0xFFFFFFFF and therefore sorts last.
    SortValues(v, 3, 4, true);
    EXPECT_EQ(v, (std::vector<int32_t>{1, 5, 9, -1}));

    // Only min(HighIndex + 1, Count) values take part.
    v = {7, 3, 9, 1, 0};
    SortValues(v, 2, 10, true);
    EXPECT_EQ(v, (std::vector<int32_t>{3, 7, 9, 1, 0}));
    v = {7, 3, 9, 1, 0};
    SortValues(v, 10, 2, true);
    EXPECT_EQ(v, (std::vector<int32_t>{3, 7, 9, 1, 0}));
    // Neither may reach past the array.
    v = {2, 1};
    SortValues(v, 50, 50, true);
    EXPECT_EQ(v, (std::vector<int32_t>{1, 2}));
}

TEST(Helpers, RectangleRules) {
    const TRect a{0, 0, 10, 10};
    // Left and top belong to the rectangle, right and bottom do not, whereas RectsTouch below
    // counts shared edges.
    EXPECT_TRUE(PointInRect(a, {0, 0}));
    EXPECT_TRUE(PointInRect(a, {9, 9}));
    EXPECT_FALSE(PointInRect(a, {10, 5}));
    EXPECT_FALSE(PointInRect(a, {5, 10}));

    EXPECT_TRUE(RectsTouch(a, {10, 10, 20, 20}));  // sharing a corner is touching
    EXPECT_FALSE(RectsTouch(a, {11, 0, 20, 10}));
    EXPECT_FALSE(RectsTouch(a, {0, -20, 10, -1}));

    TRect r{-5, 3, 15, 8};
    EXPECT_TRUE(ClipRect(r, a));
    EXPECT_EQ(r, (TRect{0, 3, 10, 8}));
    TRect far{20, 20, 30, 30};
    // Without an overlap the rectangle must keep its old values.
    EXPECT_FALSE(ClipRect(far, a));
    EXPECT_EQ(far, (TRect{20, 20, 30, 30}));

    EXPECT_EQ(AddRect({1, 2, 3, 4}, {10, 20, 30, 40}), (TRect{11, 22, 33, 44}));
    EXPECT_EQ(ShiftRect({1, 2, 3, 4}, -1, 5), (TRect{0, 7, 2, 9}));
    EXPECT_EQ(Pick(true, 1, 2), 1);
    EXPECT_EQ(Pick(false, 1, 2), 2);
}

TEST(Helpers, PeekAndPokeStayInsideTheBuffer) {
    std::array<uint8_t, 6> buf{};
    // The low byte goes first. The zeros at both ends would show a write that strays.
    PokeLong(buf, 1, int32_t(0x89ABCDEF));
    EXPECT_EQ(buf, (std::array<uint8_t, 6>{0, 0xEF, 0xCD, 0xAB, 0x89, 0}));
    EXPECT_EQ(PeekLong(buf, 1), int32_t(0x89ABCDEF));
    EXPECT_EQ(PeekByte(buf, 4), 0x89);

    PokeLong(buf, 3, -1);  // would end past the buffer
    PokeByte(buf, 6, 1);
    PokeByte(buf, -1, 1);
    EXPECT_EQ(buf, (std::array<uint8_t, 6>{0, 0xEF, 0xCD, 0xAB, 0x89, 0}));
    // Offset 3 holds real bytes, but four of them would end at 7 in a buffer of 6, so the whole
    // read gives 0.
    EXPECT_EQ(PeekLong(buf, 3), 0);
    EXPECT_EQ(PeekByte(buf, 6), 0);
    EXPECT_EQ(PeekLong(buf, -2), 0);

    EXPECT_EQ(AddressAt(std::span<uint8_t>(buf), 2).size(), 4u);
    EXPECT_EQ(AddressAt(std::span<uint8_t>(buf), 6).size(), 0u);
    EXPECT_TRUE(AddressAt(std::span<uint8_t>(buf), 7).empty());
}

}  // namespace
}  // namespace kibbo
