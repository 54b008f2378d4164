#pragma once
// Helpers on any canvas and any platform bitmap (the window's canvas included), not only surfaces.
#include <cstdint>
#include <memory>

#include "platform/raster/bitmap.h"
#include "platform/raster/canvas.h"
#include "base/types.h"

namespace kibbo {

namespace platform {
class Form;
}

// A new bitmap of rect's size holding that part of the canvas (black where rect leaves it);
// nullptr when Right < Left or Bottom < Top. A rectangle with no width gives an empty bitmap.
std::unique_ptr<raster::Bitmap> CopyCanvasRect(raster::Canvas& canvas, const TRect& rect);
// The whole bitmap onto the canvas at (x, y); nothing for an empty bitmap (false). Repaints the
// control when given and answers DisarmSkip.
bool DrawOnCanvas(raster::Canvas& canvas, int32_t x, int32_t y, const raster::Bitmap& bitmap,
                  platform::Form* control = nullptr);
// rect filled with a solid brush of colour; the canvas brush is left as it was. Repaints the
// control when given and answers DisarmSkip.
bool FillCanvasRect(raster::Canvas& canvas, const TRect& rect, TColor color, platform::Form* control = nullptr);

}  // namespace kibbo
