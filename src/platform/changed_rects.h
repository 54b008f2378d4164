#pragma once
// What changed between two pictures of one size, as a few rectangles: what a backend needs to
// send to the screen after a frame. The game repaints whole windows at a time (the paint copies
// the whole back buffer), so the rectangles are found by comparing with what was shown, which is
// exact and costs a fraction of a millisecond for the whole client area.
#include <cstddef>
#include <vector>

#include "base/types.h"
#include "platform/raster/bitmap.h"

namespace kibbo::platform {

// More rectangles than this are merged pairwise; a backend pays per rectangle.
constexpr size_t MaxChangedRects = 32;

// The rectangles in which `now` differs from `last` (same size): each run of changed rows gives
// one rectangle over its changed columns. `last` is brought up to `now` on the way. Empty when
// nothing changed.
void TakeChangedRects(const raster::Bitmap& now, raster::Bitmap& last, std::vector<TRect>& out);

}  // namespace kibbo::platform
