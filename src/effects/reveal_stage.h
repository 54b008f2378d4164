#pragma once
// Where a reveal draws. The geometry of most kinds is the same on a surface and on a canvas (the
// window's), so each is written once over a stage: SurfaceStage copies parts of a TBitmapX onto
// a TBitmapX with the kernels, CanvasStage copies parts of any bitmap straight onto a canvas.
// OnCanvas marks the places where the canvas versions behave otherwise.
#include <cstdint>
#include <memory>

#include "effects/column_copies.h"
#include "effects/effect_frame.h"
#include "graphics/bitmap_x.h"
#include "graphics/canvas_helpers.h"
#include "graphics/kernels.h"
#include "platform/raster/bitmap.h"
#include "platform/raster/canvas.h"
#include "runtime/input.h"

namespace kibbo::effects {

class SurfaceStage {
public:
    static constexpr bool OnCanvas = false;
    using Picture = TBitmapX;

    SurfaceStage(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, platform::Form* control)
        : Target(target), X(x), Y(y), Pict(picture), Control(control) {}

    int32_t Width() const { return Pict.Width(); }
    int32_t Height() const { return Pict.Height(); }
    // The size that the blinds count their strips over: the target's.
    int32_t AreaWidth() const { return Target.Width(); }
    int32_t AreaHeight() const { return Target.Height(); }

    // The part of the picture inside `part` at the same offset from (X, Y); what lies outside the
    // picture or the target is dropped by the clipping.
    void Copy(const TRect& part) { BlitCopy(Target, X + part.Left, Y + part.Top, part, Pict); }
    void Blend(const TRect& part) { BlitHalf(Target, X + part.Left, Y + part.Top, part, Pict); }
    // Picture columns From to target columns To, rows 0..height-1 of the picture at row Y.
    void CopyColumns(std::vector<ColumnMove>& moves, int32_t height) {
        effects::CopyColumns(Target, Y, Pict, height, moves);
    }
    // The whole picture at once (disarms the latch).
    void ShowWhole(platform::Form* control) { Target.DrawSurface(X, Y, Pict, 0, control); }
    void Show(const TBitmapX& frame, platform::Form* control) { Target.DrawSurface(X, Y, frame, 0, control); }
    void Repaint() { RepaintControl(Control); }
    raster::Canvas& Canvas() { return Target.GetCanvas(); }
    // The target's rectangle (X, Y, W, H) in a scratch surface of the picture's size.
    std::unique_ptr<TBitmapX> CopyBackground() {
        auto background = std::make_unique<TBitmapX>(Width(), Height(), TColor(0xFFFFFF));
        BlitCopy(*background, 0, 0, Bounds(X, Y, Width(), Height()), Target);
        return background;
    }
    static std::unique_ptr<TBitmapX> MakeScratch(int32_t w, int32_t h, TColor color) {
        return std::make_unique<TBitmapX>(w, h, color);
    }

    TBitmapX& Target;
    int32_t X, Y;
    const TBitmapX& Pict;
    platform::Form* Control;
};

// Copies srcRect of picture to (x, y) plus the same offset on the canvas. Lines and columns
// outside the picture are dropped: what a canvas copy would show for them is no part of it.
void CopyPictureToCanvas(raster::Canvas& canvas, int32_t x, int32_t y, const TRect& srcRect,
                         const raster::Bitmap& picture);

class CanvasStage {
public:
    static constexpr bool OnCanvas = true;
    using Picture = raster::Bitmap;

    CanvasStage(raster::Canvas& target, int32_t x, int32_t y, const raster::Bitmap& picture, platform::Form* control)
        : Target(target), X(x), Y(y), Pict(picture), Control(control) {}

    int32_t Width() const { return Pict.Width(); }
    int32_t Height() const { return Pict.Height(); }
    // The blinds count their strips over the canvas's clip box.
    int32_t AreaWidth() const { return ClipBox(Target).Width(); }
    int32_t AreaHeight() const { return ClipBox(Target).Height(); }

    void Copy(const TRect& part) { CopyPictureToCanvas(Target, X, Y, part, Pict); }
    // As SurfaceStage's; straight into the canvas's bitmap when no clip region is set.
    void CopyColumns(std::vector<ColumnMove>& moves, int32_t height);
    void ShowWhole(platform::Form* control) { DrawOnCanvas(Target, X, Y, Pict, control); }
    void Show(const raster::Bitmap& frame, platform::Form* control) { DrawOnCanvas(Target, X, Y, frame, control); }
    void Repaint() { RepaintControl(Control); }
    raster::Canvas& Canvas() { return Target; }
    std::unique_ptr<raster::Bitmap> CopyBackground();
    static std::unique_ptr<raster::Bitmap> MakeScratch(int32_t w, int32_t h, TColor color);

    raster::Canvas& Target;
    int32_t X, Y;
    const raster::Bitmap& Pict;
    platform::Form* Control;
};

// The surface routines draw the whole picture at once when there is no control to show the
// frames; the canvas routines always run their frames. True when it was drawn.
template <class Stage>
bool DrawnAtOnce(Stage& stage) {
    if constexpr (!Stage::OnCanvas) {
        if (!stage.Control) {
            stage.ShowWhole(nullptr);
            return true;
        }
    }
    return false;
}

struct FrameRules {
    bool Repaint = true;  // repaint the control after the skip test
    bool Pump = true;     // the waits pump messages
};

// The common frame loop: for frames 0..count-1 a deadline, draw(k), the skip test (which shows
// the whole picture with the control and leaves), the repaint and the wait; then the latch is
// disarmed.
template <class Stage, class Draw>
void RunFrames(Stage& stage, int64_t count, int32_t wait, Draw&& draw, FrameRules rules = {}) {
    for (int64_t k = 0; k < count; ++k) {
        FrameDeadline frame(wait);
        draw(k);
        if (SkipRequested()) {
            stage.ShowWhole(stage.Control);
            frame.Cancel();
            break;
        }
        if (rules.Repaint) stage.Repaint();
        frame.Wait(rules.Pump);
    }
    DisarmSkip();
}

}  // namespace kibbo::effects
