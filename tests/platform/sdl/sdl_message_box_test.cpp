/*
 * Checks how message box text is cut into lines and how the box is painted, by examining the
 * returned bitmaps. Boxes with one, two and three lines are drawn and then compared by size,
 * button position and black pixels in chosen rows. The picture test needs a canvas font and is
 * skipped without one.
 */
#include "platform/backends/sdl/sdl_message_box.h"

#include <gtest/gtest.h>

#include "platform/raster/canvas.h"
#include "platform/raster/canvas_font.h"

namespace kibbo::platform::sdl {
namespace {

TEST(SdlMessageBoxLines, CarriageReturnsNewlinesAndBothSplitOnce) {
    struct Case {
        std::string_view Text;
        std::vector<std::string> Lines;
    };
    const Case cases[] = {
        {"", {""}},           {"one", {"one"}},       {"a\rb", {"a", "b"}},
        {"a\nb", {"a", "b"}}, {"a\r\nb", {"a", "b"}}, {"a\r\rb", {"a", "", "b"}},
        {"a\r", {"a", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitLines(c.Text), c.Lines) << c.Text;
}

// Counts the pure black pixels of rows top up to, but not including, bottom over the full picture
// width. An empty range gives 0.
int InkInRows(const raster::Bitmap& picture, int32_t top, int32_t bottom) {
    int ink = 0;
    for (int32_t y = top; y < bottom; ++y) {
        for (int32_t x = 0; x < picture.Width(); ++x) ink += picture.GetPixel(x, y) == 0;
    }
    return ink;
}

TEST(SdlMessageBoxPicture, EveryLineFitsAndIsDrawnAboveTheButton) {
    if (!raster::CanvasFont::Default().Loaded()) GTEST_SKIP() << "no canvas font on this machine";
    const std::string longLine = "画面のプロパティで変更してからもう一度始めてください。";
    const MessageBoxPicture one = DrawMessageBox("Kibbo", "short");
    const MessageBoxPicture three = DrawMessageBox("Kibbo", "２５６色以下では\r実行できません。\r" + longLine);

    // Serves just to measure text; its 1 by 1 size doesn't matter.
    raster::Bitmap scratch(1, 1);
    EXPECT_GE(three.Picture.Width(), scratch.GetCanvas().TextWidth(longLine) + 2 * 16);
    EXPECT_GT(three.Picture.Height(), one.Picture.Height());
    for (const MessageBoxPicture* box : {&one, &three}) {
        const TRect& b = box->Button;
        EXPECT_GE(b.Left, 0);
        EXPECT_LE(b.Right, box->Picture.Width());
        EXPECT_LE(b.Bottom, box->Picture.Height());
        // Black ink between the title bar and the button: the text; and the button's caption.
        EXPECT_GT(InkInRows(box->Picture, 20, b.Top), 0);
        // Leaves out the button's two outermost rows at top and bottom, so black there can't pass
        // for the caption.
        EXPECT_GT(InkInRows(box->Picture, b.Top + 2, b.Bottom - 2), 0);
    }
    // The third line is drawn, not cut off: more ink than the first two lines alone.
    const MessageBoxPicture two = DrawMessageBox("Kibbo", "２５６色以下では\r実行できません。");
    EXPECT_GT(InkInRows(three.Picture, 20, three.Button.Top), InkInRows(two.Picture, 20, two.Button.Top));
}

}  // namespace
}  // namespace kibbo::platform::sdl
