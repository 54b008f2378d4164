#pragma once
// The reveal effects drawn straight onto a canvas (in the game the window's own canvas), so that
// every copy is seen at once. Kinds, steps, waits and the skip latch mean what they mean for the
// surface reveals; the differences: a missing control is no reason to draw at once (the routines
// always run their frames), the control is repainted after a frame only when given, and most
// routines draw nothing for steps below 1 where the surface routines use a default.
//
// Every routine takes (canvas, x, y, picture, steps, wait, control).
#include <cstdint>

#include "platform/raster/bitmap.h"
#include "platform/raster/canvas.h"
#include "base/types.h"

namespace kibbo {

namespace platform {
class Form;
}

using CanvasRoutine = void (*)(raster::Canvas& canvas, int32_t x, int32_t y, const raster::Bitmap& picture,
                               int32_t steps, int32_t wait, platform::Form* control);

// sourceRect of the picture shown at (x, y) of the canvas with the effect: kind 0 a timed plain
// draw; kinds 4 to 8, 10 to 22 and 24 to 31 their routine (29 and 30 those of 5 and 28); every
// other kind, and steps below 1, a plain draw at once. False, drawing nothing, for an empty picture.
bool DrawRectOnCanvasWithEffect(uint8_t kind, raster::Canvas& canvas, int32_t x, int32_t y, const TRect& sourceRect,
                                const raster::Bitmap& picture, int32_t steps, int32_t wait,
                                platform::Form* control);

// The canvas routine of a kind (4 to 8, 10 to 22, 24 to 28, 31); nullptr for the others.
CanvasRoutine CanvasRoutineFor(uint8_t kind);

// 4: fade in from black; a skip shows the picture and ends at once.
void CanvasFadeFromBlack(raster::Canvas& canvas, int32_t x, int32_t y, const raster::Bitmap& picture,
                         int32_t steps, int32_t wait, platform::Form* control);
// 5, 28: blinds counted over the canvas's clip box; steps frames, no repaint.
void CanvasBlindsVertical(raster::Canvas& canvas, int32_t x, int32_t y, const raster::Bitmap& picture,
                          int32_t steps, int32_t wait, platform::Form* control);
void CanvasBlindsHorizontal(raster::Canvas& canvas, int32_t x, int32_t y, const raster::Bitmap& picture,
                            int32_t steps, int32_t wait, platform::Form* control);
// 6: ordered dither; every frame is shown whole.
void CanvasDither(raster::Canvas& canvas, int32_t x, int32_t y, const raster::Bitmap& picture, int32_t steps,
                  int32_t wait, platform::Form* control);
// 7: growing ring; skippable, and its waits pumping, only with a control.
void CanvasRing(raster::Canvas& canvas, int32_t x, int32_t y, const raster::Bitmap& picture, int32_t steps,
                int32_t wait, platform::Form* control);
// 8: random tiles; steps below 1 draws nothing.
void CanvasRandomTiles(raster::Canvas& canvas, int32_t x, int32_t y, const raster::Bitmap& picture,
                       int32_t steps, int32_t wait, platform::Form* control);
// 10 to 16: cascades and seams; 15 sleeps in its waits instead of pumping.
void CanvasColumnsFromLeft(raster::Canvas& canvas, int32_t x, int32_t y, const raster::Bitmap& picture,
                           int32_t steps, int32_t wait, platform::Form* control);
void CanvasColumnsFromRight(raster::Canvas& canvas, int32_t x, int32_t y, const raster::Bitmap& picture,
                            int32_t steps, int32_t wait, platform::Form* control);
void CanvasLinesFromTop(raster::Canvas& canvas, int32_t x, int32_t y, const raster::Bitmap& picture,
                        int32_t steps, int32_t wait, platform::Form* control);
void CanvasSeams(raster::Canvas& canvas, int32_t x, int32_t y, const raster::Bitmap& picture, int32_t steps,
                 int32_t wait, platform::Form* control);
void CanvasLinesFromBottom(raster::Canvas& canvas, int32_t x, int32_t y, const raster::Bitmap& picture,
                           int32_t steps, int32_t wait, platform::Form* control);
void CanvasColumnsToMiddle(raster::Canvas& canvas, int32_t x, int32_t y, const raster::Bitmap& picture,
                           int32_t steps, int32_t wait, platform::Form* control);
void CanvasLinesToMiddle(raster::Canvas& canvas, int32_t x, int32_t y, const raster::Bitmap& picture,
                         int32_t steps, int32_t wait, platform::Form* control);
// 17, 18: random strips, repainted after every frame.
void CanvasRandomLineStrips(raster::Canvas& canvas, int32_t x, int32_t y, const raster::Bitmap& picture,
                            int32_t steps, int32_t wait, platform::Form* control);
void CanvasRandomColumnStrips(raster::Canvas& canvas, int32_t x, int32_t y, const raster::Bitmap& picture,
                              int32_t steps, int32_t wait, platform::Form* control);
// 19, 20: bands (band height, 8).
void CanvasBandsBothWays(raster::Canvas& canvas, int32_t x, int32_t y, const raster::Bitmap& picture,
                         int32_t steps, int32_t wait, platform::Form* control);
void CanvasBandsTwoPasses(raster::Canvas& canvas, int32_t x, int32_t y, const raster::Bitmap& picture,
                          int32_t steps, int32_t wait, platform::Form* control);
// 21: cross-fade from what the canvas shows; a skip shows the picture and ends at once.
void CanvasCrossFade(raster::Canvas& canvas, int32_t x, int32_t y, const raster::Bitmap& picture, int32_t steps,
                     int32_t wait, platform::Form* control);
// 22: translucent overlay; its waits always pump.
void CanvasTranslucent(raster::Canvas& canvas, int32_t x, int32_t y, const raster::Bitmap& picture,
                       int32_t steps, int32_t wait, platform::Form* control);
// 24: column strips from the middle (8).
void CanvasStripsFromMiddle(raster::Canvas& canvas, int32_t x, int32_t y, const raster::Bitmap& picture,
                            int32_t steps, int32_t wait, platform::Form* control);
// 25, 26, 27: the whole picture stretched into a widening rectangle, then drawn exactly.
void CanvasStretchFromCentre(raster::Canvas& canvas, int32_t x, int32_t y, const raster::Bitmap& picture,
                             int32_t steps, int32_t wait, platform::Form* control);
void CanvasStretchFromLeft(raster::Canvas& canvas, int32_t x, int32_t y, const raster::Bitmap& picture,
                           int32_t steps, int32_t wait, platform::Form* control);
void CanvasStretchFromRight(raster::Canvas& canvas, int32_t x, int32_t y, const raster::Bitmap& picture,
                            int32_t steps, int32_t wait, platform::Form* control);
// 31: shards; skippable only with a control.
void CanvasShards(raster::Canvas& canvas, int32_t x, int32_t y, const raster::Bitmap& picture, int32_t steps,
                  int32_t wait, platform::Form* control);

}  // namespace kibbo
