/*
 * Draws numbers and text from glyph strips built in memory and reads the result back from the
 * pixels. The strips encode the glyph index or character code in the blue byte, so one pixel is
 * enough to tell which glyph landed in a cell. NumberStrip feeds DrawFontNumber and ReadCells
 * turns the drawn cells back into characters, while TextStrip feeds DrawFontText, whose cells are
 * checked pixel by pixel. The builders and ReadCells must agree on that colour code, or the
 * readings mean nothing.
 */
#include "graphics/fonts.h"

#include <gtest/gtest.h>

#include "graphics/surface_util.h"

namespace kibbo {
namespace {

using test::Bgr;
using test::PixelAt;
using test::PutPixel;

constexpr int32_t GlyphWidth = 4;

// A number strip of 14 glyphs, 4x2 each: glyph i is blue i+1 with its pixel (1,1) magenta.
std::unique_ptr<TBitmapX> NumberStrip() {
    // The strip is 14 * 4 = 56 pixels wide, and the drawing code is told the glyph count, so it
    // has to get the glyph width from these two numbers.
    auto strip = std::make_unique<TBitmapX>(14 * GlyphWidth, 2, 0);
    for (int32_t i = 0; i < 14; ++i) {
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < GlyphWidth; ++x) PutPixel(*strip, i * GlyphWidth + x, y, {uint8_t(i + 1), 100, 50});
        // The key pixel sits at (1,1) because ReadCells samples the top left pixel of a cell,
        // which must hold the glyph colour.
        PutPixel(*strip, i * GlyphWidth + 1, 1, {255, 0, 255});
    }
    return strip;
}

// The glyphs found in the cells of dest from (x, y) on, as characters: '_' the blank glyph,
// '?' a cell nothing was drawn into.
std::string ReadCells(const TBitmapX& dest, int32_t x, int32_t y, int32_t advance, int32_t lineStep, int32_t cells) {
    // The order is that of the glyphs in the strip: ten digits, then point, dash, blank and
    // percent. Blue 12 therefore reads as names[11], the dash.
    static const char names[] = "0123456789.-_%";
    std::string out;
    for (int32_t i = 0; i < cells; ++i) {
        const Bgr p = PixelAt(dest, x + i * advance, y + i * lineStep);
        // Green 100 marks a glyph pixel, so a black destination reads as '?'. Trailing '?' are
        // then dropped, but one between two glyphs stays and shows the gap.
        out += p.B >= 1 && p.B <= 14 && p.G == 100 ? names[p.B - 1] : '?';
    }
    while (!out.empty() && out.back() == '?') out.pop_back();
    return out;
}

// The field width is Digits, from 1 to 10, and a percent sign takes one more cell after it. A
// number too long for its field is refused or, with Dashes set, shown as dashes.
TEST(DrawFontNumber, FormatsDigitsPaddingDashesAndPercent) {
    struct Case {
        int32_t Digits, Value;
        bool ZeroFill, Percent, Dashes;
        bool Drawn;
        const char* Cells;
    };
    // A width outside 1 to 10 is refused even with Dashes set. The lowest int32_t is refused too;
    // its magnitude, 2147483648, does not fit the type.
    const Case cases[] = {
        {3, 1000, false, false, false, false, ""},
        {3, 1000, false, false, true, true, "---"},
        {7, 42, true, false, false, true, "0000042"},
        {7, 42, false, false, false, true, "_____42"},
        {7, -42, true, false, false, true, "0000042"},  // zero fill drops the sign
        {2, -9, false, false, false, true, "-9"},
        {2, -99, false, false, false, true, "-9"},   // "-99" cut to the field
        {2, -99, false, true, false, true, "-99%"},  // with a percent sign all of it
        {3, 50, false, true, false, true, "_50%"},
        {1, 9, false, false, false, true, "9"},
        {1, 10, false, false, false, false, ""},
        {9, 999999999, false, false, false, true, "999999999"},
        {10, 2147483647, false, false, false, true, "2147483647"},
        {10, -2147483647 - 1, false, false, false, false, ""},
        {0, 1, false, false, false, false, ""},
        {11, 1, false, false, false, false, ""},
        {11, 1, false, false, true, false, ""},
    };
    auto strip = NumberStrip();
    for (const Case& c : cases) {
        TBitmapX dest(60, 2, 0);
        const bool drawn =
            DrawFontNumber(dest, *strip, 0, 0, c.Digits, c.Value, c.ZeroFill, c.Percent, 0, c.Dashes, 0, 0, 14);
        EXPECT_EQ(drawn, c.Drawn) << c.Digits << " " << c.Value;
        // Twelve cells are read because the longest field, 10 digits and a percent sign, takes 11,
        // so a stray extra glyph would be seen.
        EXPECT_EQ(ReadCells(dest, 0, 0, GlyphWidth, 0, 12), c.Cells) << c.Digits << " " << c.Value;
    }
}

TEST(DrawFontNumber, CellsAdvanceBySpacingAndLineStepAndSkipTheKey) {
    auto strip = NumberStrip();
    TBitmapX dest(100, 40, 0);
    // With spacing 2 and line step 3 the cells start at (5,7), (11,10) and (17,13).
    ASSERT_TRUE(DrawFontNumber(dest, *strip, 5, 7, 3, 305, false, false, 0, false, 2, 3, 14));
    EXPECT_EQ(ReadCells(dest, 5, 7, GlyphWidth + 2, 3, 3), "305");
    // Keyed: the magenta pixel of each glyph leaves the destination alone.
    EXPECT_EQ(PixelAt(dest, 5 + 1, 7 + 1), (Bgr{}));
    // This is pixel (3,1) of the second glyph, the digit 0, whose blue is 1.
    EXPECT_EQ(PixelAt(dest, 5 + 6 + 3, 7 + 3 + 1), (Bgr{1, 100, 50}));
}

TEST(DrawFontNumber, ModesAndNarrowStrips) {
    auto strip = NumberStrip();
    TBitmapX dest(60, 2, 0);
    // A mode that draws nothing still returns true; false is kept for a number or strip that
    // cannot be used.
    EXPECT_TRUE(DrawFontNumber(dest, *strip, 0, 0, 2, 12, false, false, 6, false, 0, 0, 14));
    EXPECT_EQ(ReadCells(dest, 0, 0, GlyphWidth, 0, 2), "") << "mode 6 draws nothing";
    // 56 pixels shared by 19 glyphs leave 2 whole pixels each, which is refused. A glyph count of
    // 0 is refused as well, since no width can be worked out from it.
    EXPECT_FALSE(DrawFontNumber(dest, *strip, 0, 0, 2, 12, false, false, 0, false, 0, 0, 19)) << "glyphs of 2 pixels";
    EXPECT_FALSE(DrawFontNumber(dest, *strip, 0, 0, 2, 12, false, false, 0, false, 0, 0, 0));

    // Mode 1 adds onto the destination; mode 5 without a plane is keyed.
    test::FillAll(dest, {10, 10, 10});
    // Digit 0 has the colour (1,100,50), and added to 10 in each channel it gives (11,110,60).
    ASSERT_TRUE(DrawFontNumber(dest, *strip, 0, 0, 1, 0, false, false, 1, false, 0, 0, 14));
    EXPECT_EQ(PixelAt(dest, 0, 0), (Bgr{11, 110, 60}));
    ASSERT_TRUE(DrawFontNumber(dest, *strip, 8, 0, 1, 1, false, false, 5, false, 0, 0, 14));
    EXPECT_EQ(PixelAt(dest, 8, 0), (Bgr{2, 100, 50}));
    // This is the key pixel of the glyph drawn at x 8, so the grey background shows through.
    EXPECT_EQ(PixelAt(dest, 9, 1), (Bgr{10, 10, 10}));
}

// A text strip of 95 glyphs, 3x2 each: the glyph of character c is blue c.
std::unique_ptr<TBitmapX> TextStrip(int32_t width) {
    auto strip = std::make_unique<TBitmapX>(width, 2, 0);
    // Columns 0 to 2 give code 32, the space, and columns 282 to 284 give 32 + 94 = 126, the
    // tilde.
    for (int32_t x = 0; x < width; ++x)
        for (int32_t y = 0; y < 2; ++y) PutPixel(*strip, x, y, {uint8_t(32 + x / 3), 7, 7});
    return strip;
}

TEST(DrawFontText, EveryByteKeepsItsCell) {
    auto strip = TextStrip(95 * 3);
    TBitmapX dest(40, 8, 0);
    // The literal is split after \xC8 because a hex escape takes in all the hex digits that
    // follow, and B is one. With glyphs 3 wide, spacing 1 and line step 1, character i lands at (2
    // + 4i, 1 + i).
    DrawFontText(dest, *strip, 2, 1,
                 "A\xC8"
                 "B ~",
                 0, 1, 1);
    EXPECT_EQ(PixelAt(dest, 2, 1), (Bgr{'A', 7, 7}));
    EXPECT_EQ(PixelAt(dest, 2 + 4, 2), (Bgr{})) << "a byte above 126 draws nothing";
    EXPECT_EQ(PixelAt(dest, 2 + 8, 3), (Bgr{'B', 7, 7}));
    EXPECT_EQ(PixelAt(dest, 2 + 8 + 2, 3 + 1), (Bgr{'B', 7, 7}));
    // The space is drawn from its own glyph like any other character, not skipped.
    EXPECT_EQ(PixelAt(dest, 2 + 12, 4), (Bgr{' ', 7, 7}));
    EXPECT_EQ(PixelAt(dest, 2 + 16, 5), (Bgr{'~', 7, 7}));
    EXPECT_EQ(PixelAt(dest, 2 + 20, 6), (Bgr{}));

    TBitmapX untouched(40, 8, 0);
    // One column short of 285 is enough to refuse the strip, as 284 / 95 leaves whole glyphs of
    // just 2 pixels.
    DrawFontText(untouched, *TextStrip(95 * 3 - 1), 0, 0, "AB", 0, 0, 0);
    for (uint8_t b : untouched.Pixels()) ASSERT_EQ(b, 0) << "a strip narrower than 3*95 draws nothing";
    DrawFontText(untouched, *strip, 0, 0, "AB", 6, 0, 0);
    for (uint8_t b : untouched.Pixels()) ASSERT_EQ(b, 0) << "mode 6 draws nothing";
}

}  // namespace
}  // namespace kibbo
