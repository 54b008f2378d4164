/*
 * Bakes the default canvas font to bytes in memory, reads them back and compares the result with
 * the live font. One test checks that metrics, glyph count, sampled glyphs and the missing shape
 * survive the round trip; the other damages copies of the same bytes and expects no font back.
 * Both skip where no canvas font loads, since there is then nothing to bake.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/raster/baked_font.h"
#include "platform/raster/canvas_font.h"

namespace kibbo::raster {
namespace {

// EXPECT rather than ASSERT lets one run report all differing fields, each tagged with the code
// point as a number.
void ExpectSameGlyph(const Glyph& baked, const Glyph& rendered, char32_t character) {
    EXPECT_EQ(baked.Left, rendered.Left) << uint32_t(character);
    EXPECT_EQ(baked.Top, rendered.Top) << uint32_t(character);
    EXPECT_EQ(baked.Width, rendered.Width) << uint32_t(character);
    EXPECT_EQ(baked.Height, rendered.Height) << uint32_t(character);
    EXPECT_EQ(baked.Advance, rendered.Advance) << uint32_t(character);
    EXPECT_EQ(baked.Bits, rendered.Bits) << uint32_t(character);
}

TEST(BakedFont, ReadsBackTheRenderedGlyphsAndTheMissingShape) {
    CanvasFont& font = CanvasFont::Default();
    if (!font.Loaded()) GTEST_SKIP() << "no canvas font on this machine";
    const std::vector<uint8_t> bytes = BakeFont(font);
    const auto baked = ReadBakedFont(bytes);
    ASSERT_TRUE(baked.has_value());
    EXPECT_EQ(baked->Ascent, font.Ascent());
    EXPECT_EQ(baked->Descent, font.Descent());
    // Equal counts catch characters lost or added outside the small sample below.
    EXPECT_EQ(baked->Glyphs.size(), font.Characters().size());
    for (const char32_t character : {U'V', U'g', U'.', U' ', U'面', U'ー', U'！'}) {
        const auto found = baked->Glyphs.find(character);
        // Must stop the test here, because the next line dereferences the iterator.
        ASSERT_NE(found, baked->Glyphs.end()) << uint32_t(character);
        ExpectSameGlyph(found->second, *font.Find(character), character);
    }
    // U+10FFFF is a Unicode noncharacter, so the font's answer for it serves as the missing shape.
    ExpectSameGlyph(baked->Missing, *font.Find(char32_t(0x10FFFF)), 0x10FFFF);
}

TEST(BakedFont, RefusesEveryDamagedFile) {
    CanvasFont& font = CanvasFont::Default();
    if (!font.Loaded()) GTEST_SKIP() << "no canvas font on this machine";
    const std::vector<uint8_t> bytes = BakeFont(font);
    // Cut inside the header, inside a record head, inside a record's bits, and one byte long.
    for (const size_t length : {size_t(0), size_t(9), size_t(20), size_t(30), bytes.size() - 1}) {
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + ptrdiff_t(length));
        EXPECT_FALSE(ReadBakedFont(cut).has_value()) << length;
    }
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(ReadBakedFont(longer).has_value());
    std::vector<uint8_t> huge = bytes;
    // Records start at byte 14 and the width lies 8 bytes in, so bytes 22 and 23 change; the
    // record then claims far more bits than follow.
    huge[14 + 8] = 0xFF;  // the first record's width
    huge[14 + 9] = 0xFF;
    EXPECT_FALSE(ReadBakedFont(huge).has_value());
    std::vector<uint8_t> wrongMagic = bytes;
    wrongMagic[0] = 'X';
    EXPECT_FALSE(ReadBakedFont(wrongMagic).has_value());
}

}  // namespace
}  // namespace kibbo::raster
