// The reveals that copy the picture through a shaped clip region: the growing ring (7) and the
// sixteen shards (31), on surfaces (through the target surface's canvas) and on canvases. The
// clip region is put back however the effect ends.
#include <algorithm>
#include <array>
#include <cstdint>

#include "effects/reveal_bodies.h"
#include "effects/shard_cover.h"
#include "graphics/effect_tables.h"

namespace kibbo {

namespace effects {
namespace {

constexpr int32_t DefaultRingWidth = 8;

// A disc whose radius reaches past the picture's corners covers all of it; larger radii only
// risk overflowing the region's coordinates.
int32_t RadiusWithin(int64_t r, int64_t limit) { return int32_t(std::clamp<int64_t>(r, 0, limit)); }

}  // namespace

template <class Stage>
void Ring(Stage& stage, RevealKind, int32_t steps, int32_t wait) {
    if (DrawnAtOnce(stage)) return;
    const int64_t p = steps < 1 ? DefaultRingWidth : steps;
    const int32_t w = stage.Width();
    const int32_t h = stage.Height();
    const int32_t rings = RingCountFor(w / 2.0 / double(p), h / 2.0 / double(p));
    const int32_t cx = w / 2;
    const int32_t cy = h / 2;
    const int64_t limit = int64_t(w) + int64_t(h) + 2;
    // On a canvas the ring can be cut short, and its waits pump, only when there is a control.
    const bool interactive = !Stage::OnCanvas || stage.Control != nullptr;
    raster::Canvas& canvas = stage.Canvas();
    ClipSaver clip(canvas);
    for (int64_t i = 1; i <= int64_t(rings) + 1; ++i) {
        FrameDeadline frame(wait);
        raster::Region ring = RingRegion(cx, cy, RadiusWithin(p * i, limit), RadiusWithin(p * (i - 1), limit));
        ring.Offset(stage.X, stage.Y);
        canvas.SetClip(std::move(ring));
        CopyPictureToCanvas(canvas, stage.X, stage.Y, TRect{0, 0, w, h}, stage.Pict);
        if (interactive && SkipRequested()) {
            clip.Restore();
            stage.ShowWhole(stage.Control);
            frame.Cancel();
            break;
        }
        stage.Repaint();
        frame.Wait(interactive);
    }
    clip.Restore();
    DisarmSkip();
}

template <class Stage>
void ShardReveal(Stage& stage, RevealKind, int32_t, int32_t wait) {
    if (DrawnAtOnce(stage)) return;
    const int32_t w = stage.Width();
    const int32_t h = stage.Height();
    const bool skippable = !Stage::OnCanvas || stage.Control != nullptr;
    raster::Canvas& canvas = stage.Canvas();
    ClipSaver clip(canvas);
    const ShardCover cover(Bounds(stage.X, stage.Y, w, h));
    RandomOrder order(ShardCount);
    for (int32_t k = 0; k < ShardCount; ++k) {
        FrameDeadline frame(wait);
        canvas.SetClip(cover.ClipFor(int32_t(order.Next()), k == ShardCount - 1));
        CopyPictureToCanvas(canvas, stage.X, stage.Y, TRect{0, 0, w, h}, stage.Pict);
        if (skippable && SkipRequested()) {
            clip.Restore();
            stage.ShowWhole(stage.Control);
            frame.Cancel();
            break;
        }
        stage.Repaint();
        frame.Wait();
    }
    clip.Restore();
    DisarmSkip();
}

template void Ring<SurfaceStage>(SurfaceStage&, RevealKind, int32_t, int32_t);
template void Ring<CanvasStage>(CanvasStage&, RevealKind, int32_t, int32_t);
template void ShardReveal<SurfaceStage>(SurfaceStage&, RevealKind, int32_t, int32_t);
template void ShardReveal<CanvasStage>(CanvasStage&, RevealKind, int32_t, int32_t);

}  // namespace effects
}  // namespace kibbo
