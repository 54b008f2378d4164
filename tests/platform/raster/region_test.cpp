/*
 * Checks regions, which are sets of pixels kept as sorted spans per row: how they are built from
 * rectangles, rounded rectangles and polygons, then combined and moved. Results are compared with
 * other regions, with pixel counts, or pixel by pixel with a separate floating-point formula.
 * Several tests build a shape from pieces and demand that these neither overlap nor leave gaps.
 * Equality of regions serves as the main tool, which relies on each set of pixels having just one
 * list of spans.
 */
#include "platform/raster/region.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace kibbo::raster {
namespace {

// Every pixel of box, tested one by one.
std::vector<TPoint> PixelsOf(const Region& region, const TRect& box) {
    std::vector<TPoint> pixels;
    for (int32_t y = box.Top; y < box.Bottom; ++y)
        for (int32_t x = box.Left; x < box.Right; ++x)
            if (region.Contains(x, y)) pixels.push_back({x, y});
    return pixels;
}

// Spans are sorted, non-empty, and neither overlap nor touch within a row.
void ExpectCanonical(const Region& region) {
    const auto& spans = region.Spans();
    for (size_t i = 0; i < spans.size(); ++i) {
        EXPECT_LT(spans[i].X0, spans[i].X1);
        if (i == 0) continue;
        const auto& prev = spans[i - 1];
        // The strict comparison rejects touching spans: 0 to 5 and 5 to 10 in one row must have
        // been merged into 0 to 10.
        EXPECT_TRUE(prev.Y < spans[i].Y || (prev.Y == spans[i].Y && prev.X1 < spans[i].X0))
            << "spans " << i - 1 << " and " << i;
    }
}

TEST(Region, RectangleIsHalfOpen) {
    const Region r = Region::FromRect({0, 0, 10, 10});
    EXPECT_TRUE(r.Contains(0, 0));
    EXPECT_TRUE(r.Contains(9, 9));
    EXPECT_FALSE(r.Contains(10, 5));
    EXPECT_FALSE(r.Contains(5, 10));
    EXPECT_FALSE(r.Contains(-1, 0));
    EXPECT_EQ(r.PixelCount(), 100u);
    EXPECT_EQ(r.BoundingBox(), (TRect{0, 0, 10, 10}));
    // Corners in any order make the same region; a rectangle without width or height is empty.
    EXPECT_EQ(Region::FromRect({10, 10, 0, 0}), r);
    EXPECT_TRUE(Region::FromRect({5, 5, 5, 10}).Empty());
    // An empty region reports a box of zeros, so the box alone does not tell where it was built.
    EXPECT_EQ(Region().BoundingBox(), (TRect{0, 0, 0, 0}));
}

TEST(Region, HugeCoordinatesStayBounded) {
    // The width of this rectangle does not fit in an int32_t, so the coordinates have to be
    // limited before any size is computed from them.
    const Region all = Region::FromRect({INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
    EXPECT_EQ(all.BoundingBox(), (TRect{-Region::Limit, -Region::Limit, Region::Limit, Region::Limit}));
    const TPoint far[] = {{INT32_MIN, 0}, {INT32_MAX, 5}, {0, INT32_MAX}};
    // At x = 0 the upper edge passes between rows 0 and 5, so the point 0,100 lies well inside
    // however the far corners are limited.
    const Region wedge = Region::Polygon(far, PolyFill::Winding);
    EXPECT_TRUE(wedge.Contains(0, 100));
    ExpectCanonical(wedge);
    EXPECT_FALSE(Region::RoundRect({INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, INT32_MAX, INT32_MAX).Empty());
}

// Reference membership of a rounded rectangle: the pixel centre lies in the rectangle with
// its corners cut by the w x h ellipse.
bool InRoundRect(const TRect& r, double w, double h, double px, double py) {
    const double a = w / 2, b = h / 2;
    const double cx = (r.Left + r.Right) / 2.0, cy = (r.Top + r.Bottom) / 2.0;
    // How far the point lies beyond the straight middle part, or 0 within it. For a width of 300
    // and an ellipse of 30, the first column's centre is 149.5 from the middle and the straight
    // part reaches 135, which leaves 14.5.
    const double ex = std::max(0.0, std::abs(px - cx) - (r.Width() / 2.0 - a));
    const double ey = std::max(0.0, std::abs(py - cy) - (r.Height() / 2.0 - b));
    // Only points beyond the straight part in both directions can be cut off. With 14.5 both ways
    // and half axes of 15 the sum is about 1.87, so that corner pixel is out. The small tolerance
    // keeps centres lying exactly on the curve inside despite rounding.
    return px > r.Left && px < r.Right && py > r.Top && py < r.Bottom &&
           (ex == 0 || ey == 0 || (ex / a) * (ex / a) + (ey / b) * (ey / b) <= 1.0 + 1e-12);
}

TEST(Region, RoundRectCornersFollowTheEllipseAndAreSymmetric) {
    struct Case {
        TRect Rect;
        int32_t W, H;
    };
    const Case cases[] = {
        {{0, 0, 300, 90}, 30, 30},  // a balloon body
        {{0, 0, 16, 16}, 16, 16},   // a disc of even size
        {{3, 4, 20, 11}, 17, 7},    // an ellipse of odd size
        {{-7, -5, 40, 9}, 12, 30},  // ellipse taller than the rectangle: limited to it
        {{10, 10, 61, 44}, 50, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Rect.Left << "," << c.Rect.Top << "," << c.Rect.Right << ","
                                        << c.Rect.Bottom << " / " << c.W << "x" << c.H);
        const Region r = Region::RoundRect(c.Rect, c.W, c.H);
        ExpectCanonical(r);
        EXPECT_EQ(r.BoundingBox(), c.Rect);
        // The formula needs an ellipse no larger than the rectangle: in the fourth case the height
        // 30 becomes 14.
        const double w = std::min(c.W, c.Rect.Width()), h = std::min(c.H, c.Rect.Height());
        // Goes one pixel beyond the rectangle on every side, so that stray pixels outside are
        // caught too.
        for (int32_t y = c.Rect.Top - 1; y <= c.Rect.Bottom; ++y) {
            for (int32_t x = c.Rect.Left - 1; x <= c.Rect.Right; ++x) {
                ASSERT_EQ(r.Contains(x, y), InRoundRect(c.Rect, w, h, x + 0.5, y + 0.5)) << x << "," << y;
                // Mirror images across both middle lines.
                const int32_t mx = c.Rect.Left + c.Rect.Right - 1 - x, my = c.Rect.Top + c.Rect.Bottom - 1 - y;
                // For columns 3 to 19, column 3 mirrors to 19 and the margin column 2 to 20, so
                // the margin is compared with the margin.
                ASSERT_EQ(r.Contains(x, y), r.Contains(mx, y));
                ASSERT_EQ(r.Contains(x, y), r.Contains(x, my));
            }
        }
        // The corner pixel is cut away while the middle of the top row is kept, so rounding
        // happened without shrinking the shape.
        EXPECT_FALSE(r.Contains(c.Rect.Left, c.Rect.Top));
        EXPECT_TRUE(r.Contains((c.Rect.Left + c.Rect.Right) / 2, c.Rect.Top));
    }
    // A disc is symmetric across its diagonal too.
    const Region disc = Region::RoundRect({0, 0, 24, 24}, 24, 24);
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 24; ++x) ASSERT_EQ(disc.Contains(x, y), disc.Contains(y, x));
}

TEST(Region, RoundRectLimitsAndSmallEllipses) {
    const TRect rect{2, 3, 12, 9};
    // The rectangle is 10 wide and 6 high, so larger ellipses are cut down to that.
    EXPECT_EQ(Region::RoundRect(rect, 100, 100), Region::RoundRect(rect, 10, 6));
    // Only the size of the ellipse counts, not its sign.
    EXPECT_EQ(Region::RoundRect(rect, -6, -4), Region::RoundRect(rect, 6, 4));
    // An ellipse one pixel wide rounds nothing, because the centre of the outermost column lies on
    // its axis.
    EXPECT_EQ(Region::RoundRect(rect, 1, 40), Region::FromRect(rect));
    EXPECT_EQ(Region::RoundRect(rect, 0, 0), Region::FromRect(rect));
    EXPECT_TRUE(Region::RoundRect({5, 5, 5, 5}, 0, 0).Empty());
}

// Rings as the growing-ring effect makes them: disc of radius P*i exclusive-or disc of radius
// P*(i-1), all about one centre. Each ring and the disc inside it must tile the outer disc.
TEST(Region, XorRingsAndTheirInnerDiscsTile) {
    // The second centre lies closer to the origin than the smallest radius, so its discs reach
    // into negative coordinates.
    const TPoint centres[] = {{320, 240}, {7, 3}};
    for (const TPoint c : centres) {
        Region inner;  // radius 0: empty
        Region covered;
        for (int32_t i = 1; i <= 12; ++i) {
            const int32_t r = 8 * i;
            // The corner ellipse has the full side of the square, 16 for the first radius of 8,
            // which turns the square into a disc.
            const Region outer = Region::RoundRect({c.X - r, c.Y - r, c.X + r, c.Y + r}, 2 * r, 2 * r);
            // Exclusive-or equals a plain difference only while the inner disc lies wholly within
            // the outer one. A pixel sticking out would stay in the ring and show as an overlap in
            // the next check.
            const Region ring = Region::Combined(outer, inner, Combine::Xor);
            ExpectCanonical(ring);
            EXPECT_TRUE(Region::Combined(ring, inner, Combine::And).Empty()) << "ring " << i << " overlaps its disc";
            EXPECT_EQ(Region::Combined(ring, inner, Combine::Union), outer) << "ring " << i;
            EXPECT_TRUE(Region::Combined(ring, covered, Combine::And).Empty()) << "ring " << i << " overlaps another";
            covered.CombineWith(ring, Combine::Union);
            inner = outer;
        }
        // All twelve rings together must make the last disc, of radius 96.
        EXPECT_EQ(covered, inner);
    }
}

TEST(Region, PolygonThatIsARectangleMatchesTheRectangle) {
    const TPoint square[] = {{2, 3}, {12, 3}, {12, 9}, {2, 9}};
    EXPECT_EQ(Region::Polygon(square, PolyFill::Alternate), Region::FromRect({2, 3, 12, 9}));
    // The same corners in the opposite direction: the winding count turns negative but is still
    // not zero, so the inside stays filled.
    const TPoint reversed[] = {{2, 9}, {12, 9}, {12, 3}, {2, 3}};
    EXPECT_EQ(Region::Polygon(reversed, PolyFill::Winding), Region::FromRect({2, 3, 12, 9}));
    // Two points enclose no area, so nothing is filled, not even along the line.
    const TPoint line[] = {{0, 0}, {10, 10}};
    EXPECT_TRUE(Region::Polygon(line, PolyFill::Winding).Empty());
}

// Triangles of a fan about one inner point, out to the border of a rectangle, share their
// edges; together they must cover the rectangle once.
TEST(Region, PolygonFanPiecesTileWithNoGapAndNoOverlap) {
    const TRect frame{0, 0, 64, 48};
    const TPoint hub{23, 17};
    // Goes once round the frame and includes its four corners; without one of them, a triangle
    // would cut that corner off and leave a gap.
    const std::vector<TPoint> rim = {{0, 0},   {17, 0},  {40, 0},  {64, 0}, {64, 13}, {64, 31},
                                     {64, 48}, {51, 48}, {29, 48}, {0, 48}, {0, 37},  {0, 11}};
    Region covered;
    for (size_t i = 0; i < rim.size(); ++i) {
        // The remainder joins the last rim point to the first and so closes the fan.
        const TPoint piece[] = {hub, rim[i], rim[(i + 1) % rim.size()]};
        const Region triangle = Region::Polygon(piece, PolyFill::Winding);
        // A pixel centre on an edge shared by two triangles must go to exactly one of them: given
        // to both it fails here, given to neither it is missing from the frame at the end.
        EXPECT_TRUE(Region::Combined(triangle, covered, Combine::And).Empty()) << "piece " << i;
        covered.CombineWith(triangle, Combine::Union);
    }
    EXPECT_EQ(covered, Region::FromRect(frame));
}

TEST(Region, SelfOverlappingStarWindingFillsTheMiddleAlternateDoesNot) {
    // A five-pointed star drawn in one stroke: its middle pentagon is wound twice.
    const TPoint star[] = {{50, 0}, {79, 90}, {2, 35}, {97, 35}, {20, 90}};
    const Region winding = Region::Polygon(star, PolyFill::Winding);
    const Region alternate = Region::Polygon(star, PolyFill::Alternate);
    EXPECT_TRUE(winding.Contains(50, 50));
    EXPECT_FALSE(alternate.Contains(50, 50));
    // Points inside the five tips are wound only once, so both fill rules must include them.
    for (const TPoint tip : {TPoint{50, 8}, TPoint{12, 38}, TPoint{86, 38}, TPoint{26, 82}, TPoint{73, 82}}) {
        EXPECT_TRUE(winding.Contains(tip.X, tip.Y));
        EXPECT_TRUE(alternate.Contains(tip.X, tip.Y));
    }
    // A point crossed an odd number of times cannot have a winding count of zero, so the alternate
    // fill lies within the winding fill.
    EXPECT_TRUE(Region::Combined(alternate, winding, Combine::Diff).Empty());
    EXPECT_EQ(winding.BoundingBox(), alternate.BoundingBox());
}

TEST(Region, CombineOperations) {
    const Region a = Region::FromRect({0, 0, 10, 10});
    const Region b = Region::FromRect({5, 5, 15, 15});
    struct Case {
        Combine Op;
        size_t Pixels;
        TPoint In, Out;
    };
    // Two squares of 100 pixels share 25: together they have 175, exclusive-or leaves 150 and the
    // difference 75. Copy drops the old content and keeps the second square, so 2,2 is no longer
    // in it.
    const Case cases[] = {
        {Combine::Union, 175, {12, 12}, {12, 2}}, {Combine::And, 25, {7, 7}, {2, 2}},
        {Combine::Xor, 150, {2, 2}, {7, 7}},      {Combine::Diff, 75, {2, 7}, {12, 12}},
        {Combine::Copy, 100, {12, 12}, {2, 2}},
    };
    for (const Case& c : cases) {
        Region r = a;
        r.CombineWith(b, c.Op);
        SCOPED_TRACE(int(c.Op));
        ExpectCanonical(r);
        EXPECT_EQ(r.PixelCount(), c.Pixels);
        EXPECT_TRUE(r.Contains(c.In.X, c.In.Y));
        EXPECT_FALSE(r.Contains(c.Out.X, c.Out.Y));
    }
    // Touching pieces merge into one run per row, so equal sets compare equal.
    Region halves = Region::FromRect({0, 0, 5, 10});
    halves.CombineWith(Region::FromRect({5, 0, 10, 10}), Combine::Union);
    EXPECT_EQ(halves, a);
    // The receiving region may itself be empty, and intersecting it with anything leaves it so.
    Region empty;
    empty.CombineWith(a, Combine::And);
    EXPECT_TRUE(empty.Empty());
}

TEST(Region, OffsetMovesEveryShapeExactly) {
    const TPoint star[] = {{50, 0}, {79, 90}, {2, 35}, {97, 35}, {20, 90}};
    // The same star with 3 taken from each x and 20 added to each y. The regions match only if
    // edge rounding does not depend on position, here even where x drops to -1.
    const TPoint moved[] = {{47, 20}, {76, 110}, {-1, 55}, {94, 55}, {17, 110}};
    Region r = Region::Polygon(star, PolyFill::Winding);
    r.Offset(-3, 20);
    EXPECT_EQ(r, Region::Polygon(moved, PolyFill::Winding));

    Region disc = Region::RoundRect({0, 0, 30, 30}, 30, 30);
    disc.Offset(100, -7);
    EXPECT_EQ(disc, Region::RoundRect({100, -7, 130, 23}, 30, 30));
    disc.Offset(-100, 7);
    EXPECT_EQ(disc, Region::RoundRect({0, 0, 30, 30}, 30, 30));

    // Moved past the limit, the part beyond it is gone.
    Region edge = Region::FromRect({0, 0, 10, 10});
    // Adding INT32_MAX to rows 1 to 9 would overflow 32 bits; the rows have to count as past the
    // limit, not wrap round to negative ones.
    edge.Offset(Region::Limit - 5, INT32_MAX);
    EXPECT_TRUE(edge.Empty());
    Region side = Region::FromRect({0, 0, 10, 10});
    // Columns 0 to 9 move to Limit - 5 up to Limit + 4; the five below the limit remain.
    side.Offset(Region::Limit - 5, 0);
    EXPECT_EQ(side.BoundingBox(), (TRect{Region::Limit - 5, 0, Region::Limit, 10}));
}

TEST(Region, ContainsAgreesWithSpans) {
    const TPoint star[] = {{50, 0}, {79, 90}, {2, 35}, {97, 35}, {20, 90}};
    Region r = Region::Polygon(star, PolyFill::Alternate);
    // Exclusive-or of a star and a disc gives rows with several spans and holes, a harder case for
    // Contains than a single run.
    r.CombineWith(Region::RoundRect({30, 30, 70, 70}, 40, 40), Combine::Xor);
    size_t fromSpans = r.PixelCount();
    // The box surrounds both shapes with a margin, so no pixel of the region can escape the count.
    EXPECT_EQ(PixelsOf(r, {-5, -5, 110, 100}).size(), fromSpans);
}

}  // namespace
}  // namespace kibbo::raster
