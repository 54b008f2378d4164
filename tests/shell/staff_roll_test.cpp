// The staff roll: lines centred on x = 320 and stepping down by 22 (headings, in their own font)
// or 18, one every 200 ms; the end wait; and texts that break the format (no ":END", a last line
// without CR LF, an empty line, no text at all) ending at the end of the text.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/module_resources.h"
#include "shell/staff_roll.h"
#include "support/screen_fixture.h"

namespace kibbo {
namespace {

constexpr TColor LineColour = RGBColor(255, 255, 255);
constexpr TColor HeadingColour = RGBColor(0, 255, 0);

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The font strips: 95 glyphs of 9x15, every glyph a solid block, so a line of n characters is a
// block 9n wide.
void RegisterFonts() {
    const auto normal = content::MakeBmp(855, 15, 8, [](int32_t, int32_t) { return LineColour; }, {KeyColor});
    const auto heading = content::MakeBmp(855, 15, 4, [](int32_t, int32_t) { return HeadingColour; }, {KeyColor});
    platform::RegisterProgramResource("VXBMP", "MANW9E", normal);
    platform::RegisterProgramResource("VXBMP", "MANG9E", heading);
}

class StaffRoll : public testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        RegisterFonts();
    }
    void UseText(std::string_view text) {
        UseArchive({testing::SolidEntry("STAFF", 640, 480, RGBColor(0, 0, 40)), {"STAFFTXT", "TXT", Bytes(text)}});
    }

    struct Block {
        int32_t Left = -1;
        int32_t Right = -1;  // one past the last pixel
    };
    // The pixels of colour on row y, as one block (Left -1 when none).
    Block BlockOn(const raster::Bitmap& bitmap, int32_t y, TColor colour) const {
        Block b;
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            if (bitmap.GetPixel(x, y) != colour) continue;
            if (b.Left < 0) b.Left = x;
            b.Right = x + 1;
        }
        return b;
    }

    struct Line {
        int32_t X;
        int32_t Top;
        int32_t Width;
        TColor Colour;
    };
    void ExpectLines(const std::vector<Line>& lines) {
        for (const Line& line : lines) {
            SCOPED_TRACE(::testing::Message() << "line at y " << line.Top);
            const Block mid = BlockOn(*BackBuffer, line.Top + 7, line.Colour);
            EXPECT_EQ(mid.Left, line.X);
            EXPECT_EQ(mid.Right, line.X + line.Width);
            EXPECT_EQ(BackBuffer->GetPixel(line.X, line.Top), line.Colour);
            EXPECT_EQ(BackBuffer->GetPixel(line.X, line.Top + 14), line.Colour);
            EXPECT_NE(BackBuffer->GetPixel(line.X, line.Top - 1), line.Colour);
            EXPECT_NE(BackBuffer->GetPixel(line.X, line.Top + 15), line.Colour);
        }
    }
};

TEST_F(StaffRoll, LinesAreCentredAndStepDown) {
    UseText("@ABCDEF\r\n0123456789\r\nABC\r\n@XY\r\n:END\r\nnever\r\n");
    std::vector<uint32_t> shownAt(4, 0);
    const int32_t tops[] = {102, 120, 138, 160};
    StoredOnPaint = [&] {
        for (size_t k = 0; k < 4; ++k) {
            if (shownAt[k] == 0 && BackBuffer->GetPixel(319, tops[k] + 7) != RGBColor(0, 0, 40)) shownAt[k] = Now();
        }
    };
    ClickAt(3000, 320, 240);
    ShowStaffRoll(*StoredWindow);
    // A heading of seven characters is centred as six, 22 down; a line of ten, 18 down.
    ExpectLines({{293, 102, 54, HeadingColour},
                 {275, 120, 90, LineColour},
                 {307, 138, 27, LineColour},
                 {311, 160, 18, HeadingColour}});
    // Nothing after ":END".
    EXPECT_EQ(BlockOn(*BackBuffer, 178 + 7, LineColour).Left, -1);
    // One line every 200 ms, each shown by the repaint before the next one is read.
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_GE(shownAt[k], 200 * (k + 1)) << "line " << k;
        EXPECT_LT(shownAt[k], 200 * (k + 1) + 10) << "line " << k;
    }
}

TEST_F(StaffRoll, TheEndWaitLastsTenSecondsOrUntilAClick) {
    UseText("A\r\n:END\r\n");
    StoredWindow->Cursors.clear();
    ShowStaffRoll(*StoredWindow);
    ASSERT_EQ(StoredWindow->Cursors.size(), 3u);
    EXPECT_GE(StoredWindow->Cursors[2].At - StoredWindow->Cursors[1].At, 10000u);
    EXPECT_LE(StoredWindow->Cursors[2].At - StoredWindow->Cursors[1].At, 10001u);

    StoredWindow->Cursors.clear();
    const uint32_t t = Now();
    ClickAt(t + 1000, 320, 240);
    ShowStaffRoll(*StoredWindow);
    ASSERT_EQ(StoredWindow->Cursors.size(), 3u);
    EXPECT_GE(StoredWindow->Cursors[2].At, t + 1000);
    EXPECT_LE(StoredWindow->Cursors[2].At, t + 1001);
}

TEST(StaffText, LinesEndAtTheirCarriageReturnOrAtTheEndOfTheText) {
    struct Case {
        const char* Name;
        std::string_view Text;
        std::vector<std::string_view> Lines;
    };
    const Case cases[] = {
        {"plain", "AB\r\nCD\r\n", {"AB", "CD"}},
        {"last line without CR LF", "AB\r\nCD", {"AB", "CD"}},
        {"last line with CR only", "AB\r\nCD\r", {"AB", "CD"}},
        {"a single byte", "A", {"A"}},
        {"a lone CR is a line of one byte", "\r", {"\r"}},
        // A line has at least one byte: an empty line joins the next.
        {"empty line", "\r\nAB\r\nC\r\n", {"\r\nAB", "C"}},
        {"empty text", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto bytes = Bytes(c.Text);
        size_t pos = 0;
        std::string_view line;
        std::vector<std::string_view> lines;
        while (NextStaffLine(bytes, pos, line)) {
            lines.push_back(line);
            ASSERT_LE(pos, bytes.size());
            ASSERT_LE(lines.size(), bytes.size());
        }
        EXPECT_EQ(lines, c.Lines);
    }
}

TEST_F(StaffRoll, ATextOutsideTheFormatEndsAtItsEnd) {
    struct Case {
        const char* Name;
        std::string_view Text;
        std::vector<Line> Lines;
    };
    const std::vector<Case> cases = {
        {"no :END and no CR LF at the end",
         "@ABCDEF\r\n0123456789",
         {{293, 102, 54, HeadingColour}, {275, 120, 90, LineColour}}},
        // The empty line's CR LF join "AB" as two blank cells: the four cells start at 302.
        {"an empty line", "\r\nAB\r\n:END\r\n", {{320, 98, 18, LineColour}}},
        {"no text", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        UseText(c.Text);
        const uint32_t t = Now();
        ClickAt(t + 2000, 320, 240);
        ASSERT_NO_THROW(ShowStaffRoll(*StoredWindow));
        EXPECT_LE(Now(), t + 2001);
        ExpectLines(c.Lines);
        Backend->AdvanceTo(Now() + 100);
        Pump();
    }
}

}  // namespace
}  // namespace kibbo
