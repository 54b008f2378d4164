#pragma once
// Rectangle arithmetic on half-open rectangles.
#include "base/types.h"

namespace kibbo {

bool PointInRect(const TRect& rect, TPoint point);
// False only when one lies wholly beyond the other; rectangles sharing an edge touch.
bool RectsTouch(const TRect& a, const TRect& b);
// When the rectangles touch, pulls each side of rect inside bounds and answers true;
// otherwise leaves rect alone and answers false.
bool ClipRect(TRect& rect, const TRect& bounds);
TRect AddRect(const TRect& a, const TRect& b);
TRect ShiftRect(const TRect& rect, int32_t dx, int32_t dy);

}  // namespace kibbo
