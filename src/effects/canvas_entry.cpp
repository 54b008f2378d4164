// The dispatch of the canvas reveals.
#include <cstdint>

#include "effects/canvas_effects.h"
#include "effects/effect_frame.h"
#include "effects/reveal_stage.h"
#include "graphics/canvas_helpers.h"

namespace kibbo {

// Cuts sourceRect out into a bitmap of its own first, because RunCanvasReveal takes a whole
// picture and no rectangle.
bool DrawRectOnCanvasWithEffect(RevealKind kind, raster::Canvas& canvas, int32_t x, int32_t y, const TRect& sourceRect,
                                const raster::Bitmap& picture, int32_t steps, int32_t wait, platform::Form* control) {
    if (picture.Empty()) return false;
    // The replacement covers Copy as well, so with steps below 1 it loses its timed wait.
    const RevealKind k = steps < 1 ? RevealKind::TimedPlain : kind;
    const int32_t w = sourceRect.Width();
    const int32_t h = sourceRect.Height();
    // A rectangle without area gives an empty part, yet the function still returns true; only an
    // empty picture returns false.
    raster::Bitmap part(w > 0 ? w : 0, h > 0 ? h : 0);
    if (!part.Empty())
        effects::CopyPictureToCanvas(part.GetCanvas(), -sourceRect.Left, -sourceRect.Top, sourceRect, picture);
    if (k == RevealKind::Copy) {
        effects::FrameDeadline frame(wait);
        DrawOnCanvas(canvas, x, y, part, control);
        frame.Wait();
    } else if (TraitsOf(k).OnCanvas) {
        RunCanvasReveal(k, canvas, x, y, part, steps, wait, control);
    } else {
        DrawOnCanvas(canvas, x, y, part, control);
    }
    return true;
}

}  // namespace kibbo
