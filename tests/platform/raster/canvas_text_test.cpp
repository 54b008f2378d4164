/*
 * Checks text drawing and measuring on a canvas, and the decoding of UTF-8 that may be malformed.
 * Tests that need real glyphs share a fixture that skips them where no default font is loaded; the
 * others run everywhere. Drawn text is compared with the cell given by TextWidth and TextHeight,
 * so measuring and drawing have to agree.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/raster/bitmap.h"
#include "platform/raster/canvas.h"
#include "platform/raster/canvas_font.h"

namespace kibbo::raster {
namespace {

constexpr TColor White = 0xFFFFFF;
constexpr TColor Grey = 0x808080;

class CanvasText : public testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running at all.
        if (!CanvasFont::Default().Loaded()) GTEST_SKIP() << "no canvas font on this machine";
    }
};

TEST_F(CanvasText, GlyphsLieInsideTheCellInTheFontColour) {
    Bitmap b(120, 30);
    Canvas& canvas = b.GetCanvas();
    // With a clear brush the cell's background stays black, so every lit pixel belongs to a glyph.
    canvas.GetBrush().Style = BrushStyle::Clear;
    canvas.FontColor = White;
    const std::string text = "Ver.3 50stgs.";
    canvas.TextOut(10, 5, text);
    // A character height of 12: 11 rows above the baseline and 2 below.
    EXPECT_EQ(canvas.TextHeight(), 13);
    const int32_t width = canvas.TextWidth(text);
    // Both start outside the bitmap's rows, so the first lit pixel replaces them. Rows count
    // downwards, so lowest holds the largest y.
    int32_t lit = 0, lowest = -1, highest = 1000;
    for (int32_t y = 0; y < b.Height(); ++y) {
        for (int32_t x = 0; x < b.Width(); ++x) {
            const TColor c = b.GetPixel(x, y);
            ASSERT_TRUE(c == 0 || c == White) << "two-level glyphs only, at " << x << "," << y;
            if (c != White) continue;
            ++lit;
            EXPECT_TRUE(x >= 10 && x < 10 + width && y >= 5 && y < 5 + 13) << x << "," << y;
            lowest = std::max(lowest, y);
            highest = std::min(highest, y);
        }
    }
    EXPECT_GT(lit, 60);
    // Capitals and digits reach well up into the cell, "g" below the baseline at row 11.
    EXPECT_LE(highest, 5 + 3);
    EXPECT_GE(lowest, 5 + 11);
}

TEST_F(CanvasText, SolidBrushFillsTheCellFirst) {
    Bitmap b(100, 20);
    Canvas& canvas = b.GetCanvas();
    canvas.GetBrush() = {Grey, BrushStyle::Solid};
    canvas.FontColor = White;
    canvas.TextOut(3, 2, "Ver.3");
    const int32_t width = canvas.TextWidth("Ver.3");
    for (int32_t y = 0; y < b.Height(); ++y) {
        for (int32_t x = 0; x < b.Width(); ++x) {
            // The filled cell must be exactly as wide as TextWidth reports; a pixel more or less
            // fails on one side of this test.
            const bool inCell = x >= 3 && x < 3 + width && y >= 2 && y < 2 + 13;
            const TColor c = b.GetPixel(x, y);
            if (inCell)
                EXPECT_TRUE(c == Grey || c == White) << x << "," << y;
            else
                EXPECT_EQ(c, 0u) << x << "," << y;
        }
    }
}

TEST_F(CanvasText, WidthsArePlausibleAndGrowWithTheText) {
    Bitmap b(4, 4);
    Canvas& canvas = b.GetCanvas();
    const std::string text = "Ver.3 50stgs.";
    const int32_t full = canvas.TextWidth(text);
    // A proportional font: narrower than 13 full cells, wider than 13 thin ones; it must fit
    // the title's corner at x = 561 of a 640-pixel screen.
    EXPECT_GT(full, 13 * 3);
    EXPECT_LT(full, 640 - 561);
    int32_t previous = 0;
    for (size_t n = 1; n <= text.size(); ++n) {
        // Each prefix must be strictly wider than the last, so the space has to add width too.
        // Cutting at any byte is fine because the text is plain ASCII.
        const int32_t w = canvas.TextWidth(text.substr(0, n));
        EXPECT_GT(w, previous) << "after " << n << " characters";
        previous = w;
    }
    EXPECT_LT(canvas.TextWidth("i"), canvas.TextWidth("W"));
    EXPECT_EQ(canvas.TextWidth(""), 0);
    // Japanese captions are full width: about one em a character.
    const int32_t kanji = canvas.TextWidth("画面効果");
    EXPECT_GE(kanji, 4 * 10);
    EXPECT_LE(kanji, 4 * 13);
}

TEST(CanvasTextWithoutFont, DrawsNothingAndMeasuresZero) {
    // Replaces the default font for the whole process, not just for this test.
    ASSERT_FALSE(CanvasFont::Reload("/nonexistent/font.ttf"));
    Bitmap b(40, 20);
    Canvas& canvas = b.GetCanvas();
    // A solid white brush would show any cell that had a size, so all-zero bytes prove that the
    // background was left out as well as the glyphs.
    canvas.GetBrush() = {White, BrushStyle::Solid};
    canvas.FontColor = White;
    canvas.TextOut(0, 0, "Ver.3");
    EXPECT_EQ(canvas.TextWidth("Ver.3"), 0);
    EXPECT_EQ(canvas.TextHeight(), 0);
    for (uint8_t byte : b.Pixels()) ASSERT_EQ(byte, 0);
    // Loads the default font again for tests that run later in the same process.
    CanvasFont::Reload();
}

TEST(DecodeUtf8, MalformedBytesBecomeReplacementCharacters) {
    struct Case {
        std::string In;
        std::u32string Out;
    };
    // Each byte that cannot be used gives its own U+FFFD, so a cut-off pair gives two and a
    // surrogate three. The literal with \x80 is split because the "b" after it would otherwise be
    // read as another hex digit.
    const Case cases[] = {
        {"Ver.", U"Ver."},
        {"\xE7\x94\xBB\xE9\x9D\xA2", U"\u753B\u9762"},
        {"\xF0\x9F\x98\x80!", U"\U0001F600!"},
        {"a\x80"
         "b",
         U"a\uFFFDb"},
        {"\xE7\x94", U"\uFFFD\uFFFD"},            // cut short at the end
        {"\xC0\xAF", U"\uFFFD\uFFFD"},            // overlong
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate
        {"\xFF", U"\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.In), c.Out) << c.In;
}

}  // namespace
}  // namespace kibbo::raster
