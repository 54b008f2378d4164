#pragma once
// Regions as the platform's canvases know them: sets of whole pixels made from rectangles,
// rounded rectangles and polygons, combined and offset. Rasterised with the usual rules:
// half-open edges, so that pieces meant to tile do tile with no gap and no overlap.
//
// A pixel (x, y) belongs to a shape when its centre (x + 0.5, y + 0.5) does. On a polygon edge
// the centre goes to the side where the edge is a left boundary; on the curve of a rounded
// rectangle it is inside. Concentric discs nest, so their exclusive-or rings tile.
#include <cstdint>
#include <span>
#include <vector>

#include "base/types.h"

namespace kibbo::raster {

enum class PolyFill { Alternate, Winding };
enum class Combine { Union, Xor, And, Diff, Copy };

class Region {
public:
    // Regions live in -Limit..Limit on both axes; whatever falls beyond is dropped, so that no
    // coordinate can make a region of unbounded size.
    static constexpr int32_t Limit = 1 << 16;

    Region() = default;  // empty
    // Corners in any order, as CreateRectRgn: the pixels Left..Right-1, Top..Bottom-1.
    static Region FromRect(const TRect& rect);
    // Corner ellipse of ellipseWidth x ellipseHeight, as CreateRoundRectRgn: the ellipse fits
    // the corners; it is limited to the rectangle's size, and one below 2 gives a plain
    // rectangle. An ellipse as large as the rectangle gives an ellipse (a disc when square).
    static Region RoundRect(const TRect& rect, int32_t ellipseWidth, int32_t ellipseHeight);
    // The polygon closes itself; fewer than 3 points give an empty region.
    static Region Polygon(std::span<const TPoint> points, PolyFill fill);

    bool Empty() const { return StoredSpans.empty(); }
    bool Contains(int32_t x, int32_t y) const;
    // (0,0,0,0) for an empty region.
    TRect BoundingBox() const;
    void Offset(int32_t dx, int32_t dy);
    // this := this (op) other. Diff keeps what is in this and not in other; Copy takes other.
    void CombineWith(const Region& other, Combine op);
    static Region Combined(const Region& a, const Region& b, Combine op);

    // Horizontal runs [X0, X1) on row Y, sorted by Y then X, never overlapping nor touching.
    struct Span {
        int32_t Y, X0, X1;
        friend bool operator==(const Span&, const Span&) = default;
    };
    const std::vector<Span>& Spans() const { return StoredSpans; }
    // The runs of row y (possibly none), a view into Spans().
    std::span<const Span> RowSpans(int32_t y) const;
    size_t PixelCount() const;

    friend bool operator==(const Region&, const Region&) = default;

private:
    std::vector<Span> StoredSpans;
};

}  // namespace kibbo::raster
