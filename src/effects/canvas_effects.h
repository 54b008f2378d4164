#pragma once
// The reveal effects drawn straight onto a canvas (in the game the window's own canvas), so that
// every copy is seen at once. Kinds, steps, waits and the skip latch mean what they mean for the
// surface reveals; the differences: a missing control is no reason to draw at once (the routines
// always run their frames), the control is repainted after a frame only when given, and most
// routines draw nothing for steps below 1 where the surface routines use a default.
//
// Every routine takes (canvas, x, y, picture, steps, wait, control).
#include <cstdint>

#include "effects/reveal_kind.h"
#include "platform/raster/bitmap.h"
#include "platform/raster/canvas.h"
#include "base/types.h"

namespace kibbo {

namespace platform {
class Form;
}

// sourceRect of the picture shown at (x, y) of the canvas with the effect: Copy a timed plain
// draw; every kind with a canvas routine that routine (the soft blinds open as the plain ones);
// every other kind, and steps below 1, a plain draw at once. False, drawing nothing, for an
// empty picture.
bool DrawRectOnCanvasWithEffect(RevealKind kind, raster::Canvas& canvas, int32_t x, int32_t y, const TRect& sourceRect,
                                const raster::Bitmap& picture, int32_t steps, int32_t wait, platform::Form* control);

// The canvas routine of one kind, run directly; a kind without one draws nothing.
void RunCanvasReveal(RevealKind kind, raster::Canvas& canvas, int32_t x, int32_t y, const raster::Bitmap& picture,
                     int32_t steps, int32_t wait, platform::Form* control);

}  // namespace kibbo
