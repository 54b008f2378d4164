/*
 * Copies a rectangle out of a canvas by reading its target's pixel rows directly, and draws a
 * bitmap or a filled rectangle through the canvas's own calls, followed by the optional repaint
 * and DisarmSkip.
 */
#include "graphics/canvas_helpers.h"

#include <algorithm>
#include <cstring>

#include "platform/form.h"
#include "runtime/input.h"

namespace kibbo {

std::unique_ptr<raster::Bitmap> CopyCanvasRect(raster::Canvas& canvas, const TRect& rect) {
    if (rect.Right < rect.Left || rect.Bottom < rect.Top) return nullptr;
    auto copy = std::make_unique<raster::Bitmap>(rect.Width(), rect.Height());
    if (copy->Empty()) return copy;
    const raster::Bitmap& from = canvas.Target();
    // Only the part of rect that lies on the canvas has pixels to copy; the rest stays black.
    const int32_t left = std::max(rect.Left, 0);
    const int32_t right = std::min(rect.Right, from.Width());
    const int32_t top = std::max(rect.Top, 0);
    const int32_t bottom = std::min(rect.Bottom, from.Height());
    if (right <= left || bottom <= top) return copy;
    for (int32_t y = top; y < bottom; ++y) {
        // Both offsets are taken from rect, not from the clipped edges, so the part found keeps
        // its place: with rect.Left = -10, canvas column 0 goes to column 10 of the copy, byte 30
        // of the row.
        std::memcpy(copy->Row(y - rect.Top) + 3 * ptrdiff_t(left - rect.Left), from.Row(y) + 3 * ptrdiff_t(left),
                    size_t(right - left) * 3);
    }
    return copy;
}

bool DrawOnCanvas(raster::Canvas& canvas, int32_t x, int32_t y, const raster::Bitmap& bitmap, platform::Form* control) {
    if (bitmap.Empty()) return false;
    canvas.Draw(x, y, bitmap);
    if (control) control->Repaint();
    return DisarmSkip();
}

bool FillCanvasRect(raster::Canvas& canvas, const TRect& rect, TColor color, platform::Form* control) {
    // This must be a copy, not a reference, because the next line overwrites the canvas's own
    // brush.
    const raster::Brush saved = canvas.GetBrush();
    canvas.GetBrush() = raster::Brush{color, raster::BrushStyle::Solid};
    canvas.FillRect(rect);
    canvas.GetBrush() = saved;
    if (control) control->Repaint();
    return DisarmSkip();
}

}  // namespace kibbo
