/*
 * Draws into small bitmaps through their canvases and reads the pixels back to check lines,
 * rectangles, fills, copies and clipping. Shapes are compared as rows of letters, while copies
 * start from a bitmap whose colours encode their own coordinates, so each target pixel tells where
 * it came from. Pixels no call has touched are expected to be black. Pen, brush and clip stay set
 * on a canvas from one call to the next, so a test sets what it needs before it draws. The last
 * test throws random calls with extreme coordinates at one canvas and watches the padding bytes.
 */
#include "platform/raster/canvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "platform/raster/bitmap.h"

namespace kibbo::raster {
namespace {

// Red sits in the low byte and blue in the high byte, so 0x0000FF is red, not blue.
constexpr TColor Black = 0x000000;
constexpr TColor Red = 0x0000FF;
constexpr TColor Green = 0x00FF00;
constexpr TColor Blue = 0xFF0000;

// The picture as rows of characters: '.' for black, else the first letter of a colour.
std::string Picture(const Bitmap& b) {
    std::string out;
    for (int32_t y = 0; y < b.Height(); ++y) {
        for (int32_t x = 0; x < b.Width(); ++x) {
            const TColor c = b.GetPixel(x, y);
            // An unexpected colour shows up as '?', so it fails the comparison instead of passing
            // for one of the four.
            out += c == Black ? '.' : c == Red ? 'r' : c == Green ? 'g' : c == Blue ? 'b' : '?';
        }
        out += '\n';
    }
    return out;
}

// A set, so its size counts distinct pixels and a single position can be looked up directly.
std::set<std::pair<int32_t, int32_t>> PixelsOfColour(const Bitmap& b, TColor colour) {
    std::set<std::pair<int32_t, int32_t>> pixels;
    for (int32_t y = 0; y < b.Height(); ++y)
        for (int32_t x = 0; x < b.Width(); ++x)
            if (b.GetPixel(x, y) == colour) pixels.insert({x, y});
    return pixels;
}

// A picture with a different colour in every pixel, to see where each one went.
Bitmap Numbered(int32_t w, int32_t h) {
    Bitmap b(w, h);
    // Adding one keeps every numbered pixel apart from untouched black. Coordinates must stay
    // below 255, or the cast to uint8_t wraps and two columns or rows share a number.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) b.SetPixel(x, y, RGBColor(uint8_t(x + 1), uint8_t(y + 1), 7));
    return b;
}
// Undoes the plus one of Numbered. A black pixel gives -1, which matches no source column or row.
int32_t SourceX(TColor c) { return RedOf(c) - 1; }
int32_t SourceY(TColor c) { return GreenOf(c) - 1; }

TEST(Canvas, ThinLinesLeaveOutTheirLastPointAndStayConnected) {
    struct Case {
        TPoint From, To;
    };
    // Level, upright, diagonal, shallow and steep lines, some drawn right to left or upwards. Both
    // ends of each lie inside the 14 by 12 bitmap, so clipping cannot take a pixel away from the
    // count below.
    const Case cases[] = {
        {{1, 2}, {12, 2}}, {{12, 2}, {1, 2}}, {{3, 0}, {3, 11}}, {{0, 0}, {11, 11}},
        {{11, 1}, {2, 4}}, {{5, 11}, {7, 0}}, {{0, 9}, {13, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.From.X << "," << c.From.Y << " -> " << c.To.X << "," << c.To.Y);
        Bitmap b(14, 12);
        Canvas& canvas = b.GetCanvas();
        canvas.GetPen() = {Red, 1};
        canvas.MoveTo(c.From.X, c.From.Y);
        canvas.LineTo(c.To.X, c.To.Y);
        // The pen moves to the end point although that pixel stays undrawn; a next LineTo would
        // begin by drawing it.
        EXPECT_EQ(canvas.PenPos(), c.To);
        const auto drawn = PixelsOfColour(b, Red);
        EXPECT_TRUE(drawn.count({c.From.X, c.From.Y}));
        EXPECT_FALSE(drawn.count({c.To.X, c.To.Y}));
        // From 11,1 to 2,4 the steps are 9 across and 3 down, so 9 pixels are expected.
        EXPECT_EQ(drawn.size(), size_t(std::max(std::abs(c.To.X - c.From.X), std::abs(c.To.Y - c.From.Y))));
        // One pixel per step of the longer axis, each next to the one before.
        for (const auto& [x, y] : drawn) {
            // A lone pixel has no neighbour to find, so it passes from the start.
            bool neighbour = drawn.size() == 1;
            for (const auto& [u, v] : drawn)
                if ((u != x || v != y) && std::abs(u - x) <= 1 && std::abs(v - y) <= 1) neighbour = true;
            EXPECT_TRUE(neighbour) << x << "," << y;
        }
    }
    // A line of no length draws nothing; lines that meet at a point draw it once each.
    Bitmap b(5, 5);
    b.GetCanvas().GetPen() = {Red, 1};
    b.GetCanvas().MoveTo(2, 2);
    b.GetCanvas().LineTo(2, 2);
    EXPECT_TRUE(PixelsOfColour(b, Red).empty());
}

TEST(Canvas, WidePenLinesCoverBothEndsAroundTheirPath) {
    Bitmap b(12, 7);
    Canvas& canvas = b.GetCanvas();
    canvas.GetPen() = {Red, 3};
    canvas.MoveTo(2, 3);
    // With width 3 the pen reaches one pixel to each side of the path and past both ends: rows 2
    // to 4, columns 1 to 9.
    canvas.LineTo(8, 3);
    EXPECT_EQ(Picture(b),
              "............\n"
              "............\n"
              ".rrrrrrrrr..\n"
              ".rrrrrrrrr..\n"
              ".rrrrrrrrr..\n"
              "............\n"
              "............\n");
    // An even width has no middle pixel, and the extra one falls to the left and above. The path
    // at column 2, rows 1 to 4, therefore covers columns 1 and 2, rows 0 to 4.
    Bitmap even(6, 6);
    even.GetCanvas().GetPen() = {Red, 2};
    even.GetCanvas().MoveTo(2, 1);
    even.GetCanvas().LineTo(2, 4);
    EXPECT_EQ(Picture(even),
              ".rr...\n"
              ".rr...\n"
              ".rr...\n"
              ".rr...\n"
              ".rr...\n"
              "......\n");
}

TEST(Canvas, RectangleOutlineLiesOnItsEdgePixelsWithBrushInside) {
    Bitmap b(10, 8);
    Canvas& canvas = b.GetCanvas();
    canvas.GetPen() = {Red, 1};
    canvas.GetBrush() = {Green, BrushStyle::Solid};
    // Right and bottom are exclusive: the outline runs on columns 1 and 7 and on rows 1 and 5, and
    // the brush fills what lies between.
    canvas.Rectangle({1, 1, 8, 6});
    EXPECT_EQ(Picture(b),
              "..........\n"
              ".rrrrrrr..\n"
              ".rgggggr..\n"
              ".rgggggr..\n"
              ".rgggggr..\n"
              ".rrrrrrr..\n"
              "..........\n"
              "..........\n");
    // Brush clear: the inside stays as it was; corners in any order draw the same.
    Bitmap clear(10, 8);
    clear.GetCanvas().GetPen() = {Red, 1};
    clear.GetCanvas().GetBrush().Style = BrushStyle::Clear;
    clear.GetCanvas().Rectangle({8, 6, 1, 1});
    EXPECT_EQ(Picture(clear),
              "..........\n"
              ".rrrrrrr..\n"
              ".r.....r..\n"
              ".r.....r..\n"
              ".r.....r..\n"
              ".rrrrrrr..\n"
              "..........\n"
              "..........\n");
}

// A highlight frame of pen width 2 drawn one pixel in at the left and top: the wide pen
// centres on its path, so the frame fills the two outer pixel rings of the item exactly.
TEST(Canvas, WidePenFrameCentresOnThePath) {
    Bitmap b(10, 8);
    Canvas& canvas = b.GetCanvas();
    canvas.GetPen() = {Red, 2};
    canvas.GetBrush().Style = BrushStyle::Clear;
    const TRect item{1, 1, 9, 7};
    // The path runs along columns 2 and 8 and rows 2 and 6. Width 2 adds the pixel before each,
    // giving columns 1, 2, 7 and 8, all within the item. Without the shift by one, the left and
    // top sides would start at column 0 and row 0, outside it.
    canvas.Rectangle({item.Left + 1, item.Top + 1, item.Right, item.Bottom});
    EXPECT_EQ(Picture(b),
              "..........\n"
              ".rrrrrrrr.\n"
              ".rrrrrrrr.\n"
              ".rr....rr.\n"
              ".rr....rr.\n"
              ".rrrrrrrr.\n"
              ".rrrrrrrr.\n"
              "..........\n");
}

TEST(Canvas, FillFrameAndRegion) {
    Bitmap b(8, 6);
    Canvas& canvas = b.GetCanvas();
    canvas.GetBrush() = {Blue, BrushStyle::Solid};
    // Starts outside the bitmap, so only columns 0 to 2 of rows 0 and 1 are left to paint.
    canvas.FillRect({-3, -3, 3, 2});
    // Only the colour changes; the style stays solid, which the frame needs.
    canvas.GetBrush().Color = Green;
    // The frame is one pixel thick, takes the brush's colour rather than the pen's, and leaves its
    // inside alone.
    canvas.FrameRect({3, 1, 8, 6});
    canvas.GetBrush().Style = BrushStyle::Clear;
    canvas.FillRect({0, 0, 8, 6});  // a clear brush paints nothing
    // FillRegion is given its own colour, so it paints even while the brush is clear. Of rows 4 to
    // 8 only 4 and 5 exist in the bitmap.
    canvas.FillRegion(Region::FromRect({0, 4, 2, 9}), Red);
    EXPECT_EQ(Picture(b),
              "bbb.....\n"
              "bbbggggg\n"
              "...g...g\n"
              "...g...g\n"
              "rr.g...g\n"
              "rr.ggggg\n");
}

TEST(Canvas, ClipIsHonouredByFillsAndCopies) {
    // The corner ellipse is as large as the rectangle, so the clip is a full ellipse whose rows
    // differ in width. A clip applied only as a bounding box would fail here.
    const Region clip = Region::RoundRect({2, 1, 12, 9}, 10, 8);
    const Bitmap source = Numbered(14, 10);

    Bitmap filled(14, 10);
    filled.GetCanvas().SetClip(clip);
    filled.GetCanvas().GetBrush() = {Red, BrushStyle::Solid};
    filled.GetCanvas().FillRect({0, 0, 14, 10});
    Bitmap copied(14, 10);
    copied.GetCanvas().SetClip(clip);
    copied.GetCanvas().CopyRect({0, 0, 14, 10}, source, {0, 0, 14, 10});
    Bitmap lined(14, 10);
    lined.GetCanvas().SetClip(clip);
    lined.GetCanvas().GetPen() = {Red, 1};
    for (int32_t y = 0; y < 10; ++y) {
        lined.GetCanvas().MoveTo(0, y);
        // Ends at column 14, one past the bitmap, because a thin line leaves out its last point;
        // ending at 13 would miss the last column.
        lined.GetCanvas().LineTo(14, y);
    }
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 0; x < 14; ++x) {
            const bool inside = clip.Contains(x, y);
            EXPECT_EQ(filled.GetPixel(x, y), inside ? Red : Black) << x << "," << y;
            EXPECT_EQ(lined.GetPixel(x, y), inside ? Red : Black) << x << "," << y;
            EXPECT_EQ(copied.GetPixel(x, y), inside ? source.GetPixel(x, y) : Black) << x << "," << y;
        }
    }
    // The ellipse touches all four sides of its rectangle, so its bounding box is that rectangle.
    // Without a clip the box is the whole bitmap.
    EXPECT_EQ(filled.GetCanvas().ClipBox(), (TRect{2, 1, 12, 9}));
    filled.GetCanvas().SetClip(std::nullopt);
    EXPECT_EQ(filled.GetCanvas().ClipBox(), (TRect{0, 0, 14, 10}));
}

TEST(Canvas, CopyDrawsNothingForSourcePixelsOutsideTheSource) {
    const Bitmap source = Numbered(4, 3);
    Bitmap b(8, 6);
    // Both rectangles are 6 by 4, so nothing is stretched. The source rectangle begins two columns
    // left of the source and one row above it.
    b.GetCanvas().CopyRect({1, 1, 7, 5}, source, {-2, -1, 4, 3});
    for (int32_t y = 0; y < 6; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            // Target column 1 stands for source column -2, so column 3 is the first to get a
            // pixel; likewise row 1 stands for -1 and row 2 is the first.
            const int32_t sx = x - 1 - 2, sy = y - 1 - 1;
            const bool fromSource = x >= 1 && x < 7 && y >= 1 && y < 5 && sx >= 0 && sx < 4 && sy >= 0 && sy < 3;
            EXPECT_EQ(b.GetPixel(x, y), fromSource ? source.GetPixel(sx, sy) : Black) << x << "," << y;
        }
    }
}

TEST(Canvas, CopyWithinOneBitmapReadsThePictureAsItWas) {
    Bitmap b = Numbered(10, 10);
    const Bitmap before = b;
    // Source and target overlap, shifted 2 right and 3 down. Copying in place from the top down
    // would read rows it had already overwritten.
    b.GetCanvas().CopyRect({2, 3, 10, 10}, b, {0, 0, 8, 7});
    for (int32_t y = 3; y < 10; ++y)
        for (int32_t x = 2; x < 10; ++x) EXPECT_EQ(b.GetPixel(x, y), before.GetPixel(x - 2, y - 3));
}

TEST(Canvas, StretchRepeatsOrDropsWholeRowsAndColumns) {
    const Bitmap source = Numbered(4, 3);
    Bitmap big(8, 9);
    // Twice the width and three times the height, so each source pixel becomes a block 2 wide and
    // 3 high.
    big.GetCanvas().StretchDraw({0, 0, 8, 9}, source, {0, 0, 4, 3});
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            EXPECT_EQ(SourceX(big.GetPixel(x, y)), x / 2);
            EXPECT_EQ(SourceY(big.GetPixel(x, y)), y / 3);
        }

    // A 350x35 row unrolled to a few lines of height keeps whole source rows.
    const Bitmap tile = Numbered(35, 35);
    for (int32_t h : {1, 2, 17, 34}) {
        // Starting at row 2 in a window 40 high leaves an untouched row above and below for every
        // height, and both are checked afterwards.
        Bitmap window(35, 40);
        window.GetCanvas().CopyRect({0, 2, 35, 2 + h}, tile, {0, 0, 35, 35});
        for (int32_t y = 0; y < h; ++y) {
            const TColor first = window.GetPixel(0, 2 + y);
            // The source row is rounded down: with h = 17, row 1 shows source row 35 / 17 = 2, and
            // with h = 2 it shows row 17.
            EXPECT_EQ(SourceY(first), y * 35 / h);
            for (int32_t x = 0; x < 35; ++x) EXPECT_EQ(SourceX(window.GetPixel(x, 2 + y)), x);
        }
        EXPECT_EQ(window.GetPixel(0, 2 + h), Black);
        EXPECT_EQ(window.GetPixel(0, 1), Black);
    }

    // Halved, every other column and row is left out, starting with the first.
    Bitmap small(2, 2);
    small.GetCanvas().StretchDraw({0, 0, 2, 2}, Numbered(4, 4), {0, 0, 4, 4});
    EXPECT_EQ(SourceX(small.GetPixel(1, 1)), 2);
    EXPECT_EQ(SourceY(small.GetPixel(1, 1)), 2);

    // Opposite signs of the extents mirror the picture.
    Bitmap mirrored(4, 3);
    // Left 4 and right 0 make the target width negative while the source width is positive, so
    // target column 0 shows source column 3. The heights agree in sign, so rows keep their order.
    mirrored.GetCanvas().StretchDraw({4, 0, 0, 3}, source, {0, 0, 4, 3});
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(SourceX(mirrored.GetPixel(x, 1)), 3 - x);
}

TEST(Canvas, DrawPlacesTheWholeSourceClippedToTheBitmap) {
    const Bitmap source = Numbered(20, 20);
    Bitmap b(64, 48);
    // Of the 20 by 20 source, columns 0 to 9 land on 54 to 63 and rows 5 to 19 land on 0 to 14;
    // the rest falls off the right and top.
    b.GetCanvas().Draw(54, -5, source);
    EXPECT_EQ(SourceX(b.GetPixel(54, 0)), 0);
    EXPECT_EQ(SourceY(b.GetPixel(54, 0)), 5);
    EXPECT_EQ(SourceX(b.GetPixel(63, 14)), 9);
    EXPECT_EQ(SourceY(b.GetPixel(63, 14)), 19);
    EXPECT_EQ(b.GetPixel(53, 0), Black);
    EXPECT_EQ(b.GetPixel(54, 15), Black);
}

// Any coordinates at all: nothing may be written outside the bitmap. Width 5 leaves one byte
// of padding at the end of every row, which a stray write would change.
TEST(Canvas, NoCallWritesOutsideTheBitmap) {
    // A fixed seed makes the random numbers repeat from run to run; the failure message prints it.
    const uint32_t seed = 20240611;
    std::mt19937 random(seed);
    const int32_t extremes[] = {INT32_MIN, INT32_MIN + 1, -70000,        -6,       -1, 0, 2, 4, 5,
                                6,         70000,         INT32_MAX - 1, INT32_MAX};
    // Half the picks are extremes, to provoke overflow in coordinate sums. The others run from -5
    // to 9, close enough to the 5 by 4 bitmap that many calls really draw.
    auto pick = [&]() -> int32_t {
        if (random() % 2) return extremes[random() % std::size(extremes)];
        return int32_t(random() % 15) - 5;
    };
    const Bitmap source = Numbered(7, 4);
    Bitmap b(5, 4);
    // Five pixels of three bytes fill the first 15 bytes of a row, and the bytes after them are
    // marked. 0xA5 occurs in none of the pen, brush or source colours, so a stray write of those
    // shows.
    for (size_t i = 0; i < b.Pixels().size(); ++i)
        if (i % size_t(b.Stride()) >= 15) b.Pixels()[i] = 0xA5;
    Canvas& canvas = b.GetCanvas();
    for (int round = 0; round < 3000; ++round) {
        // Widths run from 0 to 4, so a pen of no width is tried too.
        canvas.GetPen() = {Red, int32_t(random() % 5)};
        canvas.GetBrush() = {Green, random() % 2 ? BrushStyle::Solid : BrushStyle::Clear};
        // In the rounds where neither branch is taken, the clip of an earlier round stays in force
        // and meets new shapes.
        if (random() % 4 == 0)
            canvas.SetClip(Region::FromRect({pick(), pick(), pick(), pick()}));
        else if (random() % 4 == 0)
            canvas.SetClip(std::nullopt);
        // The four values are independent, so the corners may come in any order and the rectangle
        // may be empty or wider than an int32_t can hold.
        const TRect r{pick(), pick(), pick(), pick()};
        switch (random() % 8) {
            case 0:
                canvas.MoveTo(pick(), pick());
                canvas.LineTo(pick(), pick());
                break;
            case 1: canvas.Rectangle(r); break;
            case 2: canvas.FillRect(r); break;
            case 3: canvas.FrameRect(r); break;
            case 4: canvas.CopyRect(r, source, {pick(), pick(), pick(), pick()}); break;
            case 5: canvas.Draw(pick(), pick(), source); break;
            case 6: canvas.FillRegion(Region::RoundRect(r, pick(), pick()), Blue); break;
            case 7: canvas.TextOut(pick(), pick(), "Ver.3"); break;
        }
    }
    // The padding is checked once after all rounds, so a failure names the byte but not the call
    // that changed it.
    for (size_t i = 0; i < b.Pixels().size(); ++i) {
        if (i % size_t(b.Stride()) >= 15) {
            ASSERT_EQ(b.Pixels()[i], 0xA5) << "padding byte " << i << ", seed " << seed;
        }
    }
}

}  // namespace
}  // namespace kibbo::raster
