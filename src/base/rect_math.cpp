/*
 * Tests, clips and moves rectangles side by side, with ClipRect relying on RectsTouch to refuse
 * pairs that lie apart.
 */
#include "base/rect_math.h"

#include <algorithm>

namespace kibbo {

bool PointInRect(const TRect& rect, TPoint point) {
    return rect.Left <= point.X && point.X < rect.Right && rect.Top <= point.Y && point.Y < rect.Bottom;
}

bool RectsTouch(const TRect& a, const TRect& b) {
    return !(b.Right < a.Left || b.Bottom < a.Top || a.Right < b.Left || a.Bottom < b.Top);
}

bool ClipRect(TRect& rect, const TRect& bounds) {
    if (!RectsTouch(rect, bounds)) return false;
    // Rectangles that only share an edge get here too and come out empty: 0..10 clipped to 10..20
    // leaves 10..10, still answered with true.
    rect.Left = std::max(rect.Left, bounds.Left);
    rect.Top = std::max(rect.Top, bounds.Top);
    rect.Right = std::min(rect.Right, bounds.Right);
    rect.Bottom = std::min(rect.Bottom, bounds.Bottom);
    return true;
}

TRect AddRect(const TRect& a, const TRect& b) {
    return TRect{a.Left + b.Left, a.Top + b.Top, a.Right + b.Right, a.Bottom + b.Bottom};
}

TRect ShiftRect(const TRect& rect, int32_t dx, int32_t dy) {
    return TRect{rect.Left + dx, rect.Top + dy, rect.Right + dx, rect.Bottom + dy};
}

}  // namespace kibbo
