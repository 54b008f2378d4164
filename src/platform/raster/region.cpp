/*
 * Builds pixel sets as a flat list of horizontal runs and computes on them in whole numbers. The
 * shape builders walk their rows downwards, find where each row enters and leaves the shape, and
 * hand the runs to PushSpan, which clips and merges them. Combining walks two such lists together,
 * row by row. Everything here relies on the list being sorted by Y, then X, with no touching runs:
 * lookup searches it by halves, and equal pixel sets have equal lists, which is what makes the
 * default comparison meaningful.
 */
#include "platform/raster/region.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kibbo::raster {

namespace {

using Wide = __int128;

int64_t ClampToLimit(int64_t v) { return std::clamp<int64_t>(v, -Region::Limit, Region::Limit); }

// Floor and ceiling of a / b for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int64_t CeilDiv(int64_t a, int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }
Wide CeilDivWide(Wide a, Wide b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

// Calls must come with rising y and, within a row, rising x0, since only the last run is looked
// at. Touching or overlapping runs become one: [2, 5) followed by [5, 8) is stored as [2, 8). Runs
// left empty by the clamp vanish. Only x is clamped, so callers keep y within the limits
// themselves.
void PushSpan(std::vector<Region::Span>& out, int64_t y, int64_t x0, int64_t x1) {
    x0 = ClampToLimit(x0);
    x1 = ClampToLimit(x1);
    if (x1 <= x0) return;
    if (!out.empty() && out.back().Y == y && out.back().X1 >= x0) {
        out.back().X1 = std::max<int32_t>(out.back().X1, int32_t(x1));
        return;
    }
    out.push_back({int32_t(y), int32_t(x0), int32_t(x1)});
}

// Largest e >= 0 with e*e*h2 <= q (q >= 0, h2 > 0).
int64_t MaxInside(Wide q, Wide h2) {
    // The floating-point root is only a first guess, as a double cannot hold every 128-bit value;
    // the two loops then correct it exactly. For q = 50 and h2 = 4 the guess is 3, which stays: 9
    // * 4 = 36 fits and 16 * 4 = 64 does not.
    int64_t e = int64_t(std::sqrt(double(q) / double(h2)));
    while (e > 0 && Wide(e) * e * h2 > q) --e;
    while (Wide(e + 1) * (e + 1) * h2 <= q) ++e;
    return e;
}

// Every operation gives false when both inputs are false. CombineRow depends on this to close its
// last run.
bool Apply(Combine op, bool inA, bool inB) {
    switch (op) {
        case Combine::Union: return inA || inB;
        case Combine::Xor: return inA != inB;
        case Combine::And: return inA && inB;
        case Combine::Diff: return inA && !inB;
        case Combine::Copy: return inB;
    }
    return false;
}

// One row of a combination: a sweep over the run boundaries of both rows at once.
void CombineRow(std::span<const Region::Span> a, std::span<const Region::Span> b, int32_t y, Combine op,
                std::vector<Region::Span>& out) {
    constexpr int64_t End = std::numeric_limits<int64_t>::max();
    // Each run counts as two boundaries: an even index is its X0, an odd one its X1.
    const size_t na = a.size() * 2, nb = b.size() * 2;
    size_t pa = 0, pb = 0;
    bool inA = false, inB = false, in = false;
    int64_t start = 0;
    while (pa < na || pb < nb) {
        const int64_t xa = pa < na ? (pa % 2 == 0 ? a[pa / 2].X0 : a[pa / 2].X1) : End;
        const int64_t xb = pb < nb ? (pb % 2 == 0 ? b[pb / 2].X0 : b[pb / 2].X1) : End;
        const int64_t x = std::min(xa, xb);
        // When both rows have a boundary at the same x, both advance before the operation is
        // evaluated. The union of [0, 4) and [4, 6) therefore stays inside at 4 and comes out as
        // the single run [0, 6), not as two touching ones.
        if (xa == x) inA = (pa++ % 2 == 0);
        if (xb == x) inB = (pb++ % 2 == 0);
        const bool next = Apply(op, inA, inB);
        if (next && !in) start = x;
        if (!next && in) out.push_back({y, int32_t(start), int32_t(x)});
        in = next;
    }
}

struct Edge {
    int64_t X0, Y0, X1, Y1;  // Y0 < Y1
    int32_t Direction;       // +1 when the polygon runs down this edge
};

}  // namespace

Region Region::FromRect(const TRect& rect) {
    Region region;
    const int64_t left = ClampToLimit(std::min(rect.Left, rect.Right));
    const int64_t right = ClampToLimit(std::max(rect.Left, rect.Right));
    const int64_t top = ClampToLimit(std::min(rect.Top, rect.Bottom));
    const int64_t bottom = ClampToLimit(std::max(rect.Top, rect.Bottom));
    if (left >= right) return region;
    region.StoredSpans.reserve(size_t(bottom > top ? bottom - top : 0));
    for (int64_t y = top; y < bottom; ++y) region.StoredSpans.push_back({int32_t(y), int32_t(left), int32_t(right)});
    return region;
}

Region Region::RoundRect(const TRect& rect, int32_t ellipseWidth, int32_t ellipseHeight) {
    // Doubled coordinates keep every pixel centre and the centre of the rectangle on integers.
    const int64_t left = std::min(rect.Left, rect.Right), right = std::max(rect.Left, rect.Right);
    const int64_t top = std::min(rect.Top, rect.Bottom), bottom = std::max(rect.Top, rect.Bottom);
    const int64_t width = right - left, height = bottom - top;
    // The sign of the ellipse size is ignored, and capping it at the rectangle's size keeps the
    // straight part, width - ew, from going negative.
    const int64_t ew = std::min<int64_t>(std::llabs(ellipseWidth), width);
    const int64_t eh = std::min<int64_t>(std::llabs(ellipseHeight), height);
    if (ew < 2 || eh < 2 || width <= 0 || height <= 0) return FromRect(rect);

    Region region;
    const int64_t centreX2 = left + right, centreY2 = top + bottom;
    const Wide ew2 = Wide(ew) * ew, eh2 = Wide(eh) * eh;
    const int64_t rowFrom = std::max<int64_t>(top, -Limit), rowTo = std::min<int64_t>(bottom, Limit);
    for (int64_t y = rowFrom; y < rowTo; ++y) {
        // Distance of the row's centre into the corner band, doubled.
        const int64_t ey = std::max<int64_t>(0, std::llabs(2 * y + 1 - centreY2) - (height - eh));
        // With ey at 0 the row crosses the straight part of the sides and takes the full width.
        int64_t reach = width;  // doubled half-width reached by the row
        // The doubled half-axes are ew and eh, so a point is inside when ex * ex * eh2 <= ew2 *
        // (eh2 - ey * ey), and MaxInside finds the largest such ex. Example: a 4 x 4 rectangle at
        // the origin with a 4 x 4 ellipse has ey = 3 in row 0, so 16 * 7 / 16 = 7 gives reach 2
        // and the pixels 1 and 2.
        if (ey > 0) reach = (width - ew) + MaxInside(ew2 * (eh2 - Wide(ey) * ey), eh2);
        // Pixels whose doubled centre 2x+1 lies within reach of the centre.
        const int64_t x0 = CeilDiv(centreX2 - reach - 1, 2);
        const int64_t x1 = FloorDiv(centreX2 + reach - 1, 2) + 1;
        PushSpan(region.StoredSpans, y, std::max(x0, left), std::min(x1, right));
    }
    return region;
}

Region Region::Polygon(std::span<const TPoint> points, PolyFill fill) {
    Region region;
    if (points.size() < 3) return region;
    std::vector<Edge> edges;
    edges.reserve(points.size());
    int64_t minY = std::numeric_limits<int64_t>::max(), maxY = std::numeric_limits<int64_t>::min();
    for (size_t i = 0; i < points.size(); ++i) {
        const TPoint& p = points[i];
        const TPoint& q = points[(i + 1) % points.size()];
        minY = std::min<int64_t>(minY, p.Y);
        maxY = std::max<int64_t>(maxY, p.Y);
        // A horizontal edge crosses no row centre; its neighbours in the polygon bound the rows.
        if (p.Y == q.Y) continue;
        if (p.Y < q.Y)
            edges.push_back({p.X, p.Y, q.X, q.Y, +1});
        else
            edges.push_back({q.X, q.Y, p.X, p.Y, -1});
    }
    if (edges.empty()) return region;

    struct Crossing {
        int64_t X;
        int32_t Direction;
    };
    std::vector<Crossing> crossings;
    const int64_t rowFrom = std::max<int64_t>(minY, -Limit), rowTo = std::min<int64_t>(maxY, Limit);
    for (int64_t y = rowFrom; y < rowTo; ++y) {
        crossings.clear();
        for (const Edge& e : edges) {
            // The lower end is left out, so a vertex shared by two edges that run on downwards is
            // counted once. Each row thus meets an even number of edges.
            if (y < e.Y0 || y >= e.Y1) continue;
            // First pixel whose centre lies on or right of the edge at the row's centre:
            // the smallest x with (2x+1 - 2*X0) * dy >= (2y+1 - 2*Y0) * dx.
            const int64_t dy = e.Y1 - e.Y0;
            const Wide n = Wide(2 * y + 1 - 2 * e.Y0) * Wide(e.X1 - e.X0);
            const Wide c = CeilDivWide(n, dy);
            const Wide bound = Wide(4) * Limit;  // keeps far-off edges within 64 bits
            const int64_t cc = int64_t(std::clamp<Wide>(c + 2 * e.X0, -bound, bound));
            // Turns the doubled centre back into a pixel index. For the edge (0,0)-(4,4) in row 1,
            // n = 3 * 4 = 12, c = 3 and the result is 1: that pixel's centre, 1.5, lies exactly on
            // the edge and goes to its right side.
            crossings.push_back({CeilDiv(cc - 1, 2), e.Direction});
        }
        std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.X < b.X; });
        int32_t winding = 0;
        bool in = false;
        int64_t start = 0;
        for (const Crossing& c : crossings) {
            // Alternate counts crossings and looks at the parity; Winding adds directions and is
            // inside while the sum is not 0. As the polygon is closed, both end outside after the
            // last crossing, so no run stays open.
            winding += (fill == PolyFill::Winding) ? c.Direction : 1;
            const bool next = (fill == PolyFill::Winding) ? winding != 0 : (winding & 1) != 0;
            if (next && !in) start = c.X;
            if (!next && in) PushSpan(region.StoredSpans, y, start, c.X);
            in = next;
        }
    }
    return region;
}

// The view points into StoredSpans, so it must not be used after the region changes or is
// destroyed.
std::span<const Region::Span> Region::RowSpans(int32_t y) const {
    auto first = std::lower_bound(StoredSpans.begin(), StoredSpans.end(), y,
                                  [](const Span& s, int32_t row) { return s.Y < row; });
    auto last = first;
    while (last != StoredSpans.end() && last->Y == y) ++last;
    return {StoredSpans.data() + (first - StoredSpans.begin()), size_t(last - first)};
}

bool Region::Contains(int32_t x, int32_t y) const {
    for (const Span& s : RowSpans(y)) {
        // Runs rise in x, so the first one starting beyond x settles the answer.
        if (x < s.X0) return false;
        if (x < s.X1) return true;
    }
    return false;
}

TRect Region::BoundingBox() const {
    if (StoredSpans.empty()) return {};
    // The sort order gives top and bottom at once, but left and right need the scan. The + 1 makes
    // the bottom exclusive, like X1.
    TRect box{StoredSpans.front().X0, StoredSpans.front().Y, StoredSpans.front().X1, StoredSpans.back().Y + 1};
    for (const Span& s : StoredSpans) {
        box.Left = std::min(box.Left, s.X0);
        box.Right = std::max(box.Right, s.X1);
    }
    return box;
}

size_t Region::PixelCount() const {
    size_t count = 0;
    for (const Span& s : StoredSpans) count += size_t(s.X1 - s.X0);
    return count;
}

void Region::Offset(int32_t dx, int32_t dy) {
    std::vector<Span> moved;
    moved.reserve(StoredSpans.size());
    for (const Span& s : StoredSpans) {
        const int64_t y = int64_t(s.Y) + dy;
        // Pixels pushed over the limit are lost for good: moving the region back does not restore
        // them.
        if (y < -Limit || y >= Limit) continue;
        PushSpan(moved, y, int64_t(s.X0) + dx, int64_t(s.X1) + dx);
    }
    StoredSpans.swap(moved);
}

Region Region::Combined(const Region& a, const Region& b, Combine op) {
    if (op == Combine::Copy) return b;
    Region result;
    const auto& sa = a.StoredSpans;
    const auto& sb = b.StoredSpans;
    result.StoredSpans.reserve(sa.size() + sb.size());
    size_t ia = 0, ib = 0;
    while (ia < sa.size() || ib < sb.size()) {
        int32_t y;
        if (ia >= sa.size())
            y = sb[ib].Y;
        else if (ib >= sb.size())
            y = sa[ia].Y;
        else
            y = std::min(sa[ia].Y, sb[ib].Y);
        // Takes all runs of row y from both lists; a list without that row contributes an empty
        // span. Since y rises, the result comes out sorted.
        size_t ea = ia, eb = ib;
        while (ea < sa.size() && sa[ea].Y == y) ++ea;
        while (eb < sb.size() && sb[eb].Y == y) ++eb;
        CombineRow({sa.data() + ia, ea - ia}, {sb.data() + ib, eb - ib}, y, op, result.StoredSpans);
        ia = ea;
        ib = eb;
    }
    return result;
}

// Combined builds a separate result before the assignment, so other may be this same region.
void Region::CombineWith(const Region& other, Combine op) { *this = Combined(*this, other, op); }

}  // namespace kibbo::raster
