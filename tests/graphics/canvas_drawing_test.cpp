// Drawing through the canvas: balloons, frames, lines and the canvas helpers.
#include <gtest/gtest.h>

#include "graphics/canvas_helpers.h"
#include "graphics/fills.h"
#include "graphics/surface_util.h"
#include "runtime/input.h"

namespace kibbo {
namespace {

using test::Bgr;
using test::PixelAt;

// The low byte of a TColor is red, so the hex digits read blue, green, red from the top down, the
// field order of Bgr. Three different bytes make a swapped channel show up in Inked.
constexpr TColor Ink = 0x3366CC;  // bytes blue 0x33, green 0x66, red 0xCC
const Bgr InkBgr{0x33, 0x66, 0xCC};

bool Inked(const TBitmapX& s, int32_t x, int32_t y) { return PixelAt(s, x, y) == InkBgr; }

TEST(FillBalloon, PlainBalloonOfThreeHundredByNinety) {
    TBitmapX s(320, 100, 0);
    // The text rectangle starts with junk so that the check below proves FillBalloon overwrites
    // it.
    TRect text{1, 2, 3, 4};
    FillBalloon(s, TRect{0, 0, 300, 90}, 0, Ink, nullptr, text);
    // The text area lies 10 pixels inside the balloon on all four sides: 300 - 10 = 290 and 90 -
    // 10 = 80.
    EXPECT_EQ(text, (TRect{10, 10, 290, 80}));
    EXPECT_TRUE(Inked(s, 150, 45));
    // These points lie one pixel inside the middle of each side, where the rounding of the corners
    // does not reach.
    for (TPoint p : {TPoint{150, 1}, TPoint{1, 45}, TPoint{298, 45}, TPoint{150, 88}}) {
        EXPECT_TRUE(Inked(s, p.X, p.Y)) << p.X << "," << p.Y;
    }
    // The corners are rounded off with a 30-pixel ellipse.
    for (TPoint p : {TPoint{0, 0}, TPoint{299, 0}, TPoint{0, 89}, TPoint{299, 89}, TPoint{2, 2}}) {
        EXPECT_FALSE(Inked(s, p.X, p.Y)) << p.X << "," << p.Y;
    }
    // Right and Bottom are exclusive: a balloon 300 wide ends in column 299, so column 300 must
    // stay clear over the full height of the surface.
    for (int32_t y = 0; y < 100; ++y) ASSERT_FALSE(Inked(s, 300, y)) << "right edge is outside, row " << y;
    for (int32_t x = 0; x < 320; ++x) ASSERT_FALSE(Inked(s, x, 90)) << "bottom edge is outside, column " << x;
}

// A refused balloon leaves the surface untouched and still writes its text rectangle, as an empty
// one, so a caller never lays out text in stale coordinates.
TEST(FillBalloon, TooSmallOrUnknownKindDrawsNothing) {
    struct Case {
        TRect Rect;
        int32_t Kind;
    };
    // 19 pixels is too small in either direction, whatever the other one measures. Kind 13 lies
    // just past the last tail kind, 12, and its rectangle is large enough that the kind alone
    // causes the refusal.
    for (Case c : {Case{{0, 0, 19, 50}, 0}, Case{{0, 0, 50, 19}, 4}, Case{{0, 0, 100, 100}, 13}}) {
        TBitmapX s(120, 120, 0);
        TRect text{1, 2, 3, 4};
        FillBalloon(s, c.Rect, c.Kind, Ink, nullptr, text);
        EXPECT_EQ(text, TRect{});
        for (uint8_t b : s.Pixels()) ASSERT_EQ(b, 0);
    }
}

// The kinds run counter-clockwise from the middle of the right side: 1, 2 and 12 have the tail on
// the right, 3 to 5 on top, 6 to 8 on the left and 9 to 11 below. The text area loses the tail
// depth on that side as well as the inset.
TEST(FillBalloon, TailsOnEachSide) {
    struct Case {
        int32_t Kind;
        TRect Text;
        TPoint InTail, BesideTail;
    };
    // (0,0,200,100): corner 33, inset 11, tail 30 deep across a vertical side, 20 across a horizontal one.
    const Case cases[] = {
        {1, {11, 11, 159, 89}, {185, 50}, {185, 30}},  {2, {11, 11, 159, 89}, {185, 13}, {185, 40}},
        {12, {11, 11, 159, 89}, {185, 86}, {185, 60}}, {3, {11, 31, 189, 89}, {175, 10}, {100, 10}},
        {4, {11, 31, 189, 89}, {100, 10}, {80, 10}},   {5, {11, 31, 189, 89}, {25, 10}, {100, 10}},
        {6, {41, 11, 189, 89}, {15, 13}, {15, 40}},    {7, {41, 11, 189, 89}, {15, 50}, {15, 30}},
        {8, {41, 11, 189, 89}, {15, 86}, {15, 60}},    {9, {11, 11, 189, 69}, {25, 90}, {100, 90}},
        {10, {11, 11, 189, 69}, {100, 90}, {80, 90}},  {11, {11, 11, 189, 69}, {175, 90}, {100, 90}},
    };
    for (const Case& c : cases) {
        TBitmapX s(200, 100, 0);
        TRect text;
        FillBalloon(s, TRect{0, 0, 200, 100}, c.Kind, Ink, nullptr, text);
        EXPECT_EQ(text, c.Text) << "kind " << c.Kind;
        EXPECT_TRUE(Inked(s, c.InTail.X, c.InTail.Y)) << "kind " << c.Kind;
        EXPECT_FALSE(Inked(s, c.BesideTail.X, c.BesideTail.Y)) << "kind " << c.Kind;
        // The centre belongs to the body whichever side the tail is on.
        EXPECT_TRUE(Inked(s, 100, 50)) << "kind " << c.Kind;
    }
}

TEST(CanvasDrawing, FrameAndLine) {
    TBitmapX s(12, 10, 0);
    // The frame lies inside its rectangle: with Right 8 and Bottom 6 exclusive, its last column is
    // 7 and its last row is 5.
    DrawFrame(s, TRect{2, 2, 8, 6}, Ink, 1, nullptr);
    for (TPoint p : {TPoint{2, 2}, TPoint{7, 2}, TPoint{2, 5}, TPoint{7, 5}, TPoint{4, 2}, TPoint{2, 4}}) {
        EXPECT_TRUE(Inked(s, p.X, p.Y)) << p.X << "," << p.Y;
    }
    EXPECT_FALSE(Inked(s, 4, 4)) << "the inside is left alone";
    EXPECT_FALSE(Inked(s, 8, 2));
    EXPECT_FALSE(Inked(s, 2, 6));

    TBitmapX line(12, 4, 0);
    // The end point is exclusive, so a line from 1 to 6 inks columns 1 to 5.
    DrawLine(line, TPoint{1, 1}, TPoint{6, 1}, Ink, 1, nullptr);
    for (int32_t x = 1; x < 6; ++x) EXPECT_TRUE(Inked(line, x, 1)) << x;
    EXPECT_FALSE(Inked(line, 6, 1)) << "the last point is not drawn";
    EXPECT_FALSE(Inked(line, 0, 1));
}

TEST(CanvasHelpers, CopyCanvasRect) {
    TBitmapX s(6, 4, 0);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x) test::PutPixel(s, x, y, {uint8_t(x + 1), uint8_t(y + 1), 9});
    raster::Canvas& canvas = s.GetCanvas();

    // The rectangle hangs over the right and bottom edges of the 6x4 canvas. The copy keeps the
    // full 4x3 size, and its pixel (0,0) is canvas pixel (4,2), which holds blue 5, green 3, red
    // 9.
    auto part = CopyCanvasRect(canvas, TRect{4, 2, 8, 5});
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->Width(), 4);
    EXPECT_EQ(part->Height(), 3);
    EXPECT_EQ(part->GetPixel(0, 0), RGBColor(9, 3, 5));
    EXPECT_EQ(part->GetPixel(1, 1), RGBColor(9, 4, 6));
    EXPECT_EQ(part->GetPixel(2, 0), 0u) << "outside the canvas stays black";
    EXPECT_EQ(part->GetPixel(0, 2), 0u);

    // Zero width gives a bitmap without pixels, while a rectangle whose Right or Bottom lies
    // before its Left or Top gives null. Callers have to tell the two apart.
    auto flat = CopyCanvasRect(canvas, TRect{3, 1, 3, 4});
    ASSERT_NE(flat, nullptr) << "no width is an empty bitmap, not none";
    EXPECT_TRUE(flat->Empty());
    EXPECT_EQ(CopyCanvasRect(canvas, TRect{3, 1, 2, 4}), nullptr);
    EXPECT_EQ(CopyCanvasRect(canvas, TRect{3, 4, 5, 3}), nullptr);
}

TEST(CanvasHelpers, FillAndDrawOnCanvasEndTheLatch) {
    TBitmapX s(8, 8, 0);
    raster::Canvas& canvas = s.GetCanvas();
    // The canvas gets a Clear brush of another colour, so the fill has to use its own brush to ink
    // anything and has to put this one back afterwards.
    canvas.GetBrush() = raster::Brush{0x123456, raster::BrushStyle::Clear};
    ArmSkip();
    EXPECT_TRUE(FillCanvasRect(canvas, TRect{1, 1, 3, 3}, Ink, nullptr));
    EXPECT_FALSE(SkipArmed());
    EXPECT_TRUE(Inked(s, 1, 1));
    EXPECT_TRUE(Inked(s, 2, 2));
    EXPECT_FALSE(Inked(s, 3, 3));
    EXPECT_EQ(canvas.GetBrush().Color, 0x123456u);
    EXPECT_EQ(canvas.GetBrush().Style, raster::BrushStyle::Clear);

    raster::Bitmap picture(2, 2);
    picture.SetPixel(0, 0, Ink);
    picture.SetPixel(1, 1, Ink);
    // The return value is false although the picture arrives, as the two inked pixels show, so
    // false must not be read as nothing drawn.
    EXPECT_FALSE(DrawOnCanvas(canvas, 5, 5, picture, nullptr));
    EXPECT_TRUE(Inked(s, 5, 5));
    EXPECT_TRUE(Inked(s, 6, 6));
    EXPECT_EQ(PixelAt(s, 6, 5), (Bgr{}));
    EXPECT_FALSE(DrawOnCanvas(canvas, 0, 0, raster::Bitmap(), nullptr));
}

}  // namespace
}  // namespace kibbo
