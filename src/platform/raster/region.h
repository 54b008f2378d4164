#pragma once
// Regions as the platform's canvases know them: sets of whole pixels made from rectangles,
// rounded rectangles and polygons, combined and offset. Rasterised with the usual rules:
// half-open edges, so that pieces meant to tile do tile with no gap and no overlap.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/types.h"

namespace kibbo::raster {

enum class PolyFill { Alternate, Winding };
enum class Combine { Union, Xor, And, Diff, Copy };

class Region {
public:
    Region() = default;  // empty
    static Region FromRect(const TRect& rect);
    // Corner ellipse of ellipseWidth x ellipseHeight, as CreateRoundRectRgn.
    static Region RoundRect(const TRect& rect, int32_t ellipseWidth, int32_t ellipseHeight);
    static Region Polygon(std::span<const TPoint> points, PolyFill fill);

    bool Empty() const { return spans_.empty(); }
    bool Contains(int32_t x, int32_t y) const;
    TRect BoundingBox() const;
    void Offset(int32_t dx, int32_t dy);
    // this := this (op) other
    void CombineWith(const Region& other, Combine op);

    // Horizontal runs [X0, X1) on row Y, sorted by Y then X, never overlapping.
    struct Span {
        int32_t Y, X0, X1;
    };
    const std::vector<Span>& Spans() const { return spans_; }

private:
    std::vector<Span> spans_;
};

}  // namespace kibbo::raster
