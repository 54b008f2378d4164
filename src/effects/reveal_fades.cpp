// The reveals that compute new pixel values: the fade in from black (4), the ordered dither (6),
// the cross-fade (21) and the translucent overlay (22), on surfaces and on canvases. The fades
// recompute the whole picture area in every frame from untouched copies, through the level
// tables (effects/fade_kernels.h), and show each frame whole.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

#include "effects/fade_kernels.h"
#include "effects/reveal_bodies.h"
#include "graphics/effect_tables.h"
#include "runtime/clock_waits.h"

namespace kibbo {

namespace effects {
namespace {

int32_t ClampSteps(int32_t steps) { return std::clamp(steps, 0, LevelCount - 1); }

// A frame of a fade, computed row by row: op(out, row, firstColumn, columns) writes the frame's
// pixels of picture row `row` from column firstColumn on. The frame goes straight into the
// visible part of the picture's rectangle on the target's bitmap, which is what drawing a frame
// buffer there would leave; only a canvas with a clip region gets a frame buffer that is drawn
// through the clip.
template <class Stage>
class FadeFrame {
public:
    explicit FadeFrame(Stage& stage) : StoredStage(stage) {
        if constexpr (Stage::OnCanvas) {
            if (stage.Target.Clip()) Buffer = CanvasStage::MakeScratch(stage.Width(), stage.Height(), 0);
        }
    }
    template <class RowOp>
    void Compute(RowOp&& op) {
        if (Buffer) {
            for (int32_t row = 0; row < Buffer->Height(); ++row) op(Buffer->Row(row), row, 0, Buffer->Width());
            return;
        }
        raster::Bitmap& target = Bitmap();
        const int32_t first = std::max(0, -StoredStage.X);
        const int32_t last = std::min(StoredStage.Width(), target.Width() - StoredStage.X);
        if (last <= first) return;
        const int32_t top = std::max(0, -StoredStage.Y);
        const int32_t bottom = std::min(StoredStage.Height(), target.Height() - StoredStage.Y);
        for (int32_t row = top; row < bottom; ++row) {
            op(target.Row(StoredStage.Y + row) + 3 * size_t(StoredStage.X + first), row, first, last - first);
        }
    }
    // As showing a frame buffer: the repaint, and the latch disarmed.
    void Show() {
        if constexpr (Stage::OnCanvas) {
            if (Buffer) {
                StoredStage.Show(*Buffer, StoredStage.Control);
                return;
            }
        }
        if (!StoredStage.Pict.Empty()) RepaintControl(StoredStage.Control);
        DisarmSkip();
    }

private:
    raster::Bitmap& Bitmap() {
        if constexpr (Stage::OnCanvas) {
            return StoredStage.Target.Target();
        } else {
            return StoredStage.Target;
        }
    }

    Stage& StoredStage;
    std::unique_ptr<raster::Bitmap> Buffer;
};

std::span<uint8_t> Bytes(uint8_t* start, int32_t columns) { return {start, 3 * size_t(columns)}; }
std::span<const uint8_t> Bytes(const uint8_t* start, int32_t columns) { return {start, 3 * size_t(columns)}; }

// The picture's pixels at `level` of their distance from `from` (a background copy), or from
// black when there is none.
template <class Stage>
auto MixRows(Stage& stage, const raster::Bitmap* from, int32_t& level) {
    return [&stage, from, &level](uint8_t* out, int32_t row, int32_t first, int32_t columns) {
        const uint8_t* picture = stage.Pict.Row(row) + 3 * size_t(first);
        if (from) {
            MixLevel(Bytes(out, columns), Bytes(from->Row(row) + 3 * size_t(first), columns), Bytes(picture, columns),
                     level);
        } else {
            ScaleLevel(Bytes(out, columns), Bytes(picture, columns), level);
        }
    };
}

// Shared by the fade from black and the cross-fade: the frames of the level schedule, then a pause
// and the exact picture (no level reproduces it). On a canvas a skip ends the effect at once.
template <class Stage>
void RunFade(Stage& stage, int32_t steps, int32_t wait, const raster::Bitmap* background) {
    FadeFrame<Stage> frameBuffer(stage);
    int32_t level = 0;
    const auto rows = MixRows(stage, background, level);
    for (const uint8_t scheduled : LevelSchedule(ClampSteps(steps))) {
        FrameDeadline frame(wait);
        level = scheduled;
        frameBuffer.Compute(rows);
        if (SkipRequested()) {
            stage.ShowWhole(stage.Control);
            frame.Cancel();
            if constexpr (Stage::OnCanvas) return;
            break;
        }
        // Showing the frame disarms the latch: these fades can be cut short only in their first frame.
        frameBuffer.Show();
        frame.Wait();
    }
    Pause(wait, true);
    stage.ShowWhole(stage.Control);
    DisarmSkip();
}

}  // namespace

template <class Stage>
void FadeFromBlack(Stage& stage, RevealKind, int32_t steps, int32_t wait) {
    if (DrawnAtOnce(stage)) return;
    RunFade(stage, steps, wait, nullptr);
}

template <class Stage>
void CrossFade(Stage& stage, RevealKind, int32_t steps, int32_t wait) {
    if (DrawnAtOnce(stage)) return;
    const auto background = stage.CopyBackground();
    RunFade(stage, steps, wait, background.get());
}

// The picture mixed into what is there at (e+1)/16, e = steps*14/100, fading in through the
// levels below e when there is a wait. No skip test and no exact draw: the mix stays.
template <class Stage>
void Translucent(Stage& stage, RevealKind, int32_t steps, int32_t wait) {
    if (steps <= 5) {
        DisarmSkip();
        return;
    }
    const int64_t e = int64_t(steps) * 14 / 100;
    if (e >= LevelCount - 1) {
        CrossFade(stage, RevealKind::CrossFade, steps, wait);
        return;
    }
    // Without a control the surface version still makes its frames, only without pumping.
    const bool pump = Stage::OnCanvas || stage.Control != nullptr;
    const auto background = stage.CopyBackground();
    FadeFrame<Stage> frameBuffer(stage);
    int32_t level = 0;
    const auto rows = MixRows(stage, background.get(), level);
    for (int64_t l = wait > 0 ? 0 : e; l <= e; ++l) {
        FrameDeadline frame(wait);
        level = int32_t(l);
        frameBuffer.Compute(rows);
        frameBuffer.Show();
        frame.Wait(pump);
    }
    DisarmSkip();
}

// Frame f copies the picture's pixels whose cell (row mod 4, column phase) belongs to mask f; the
// phase starts at W mod 4 at the left edge of every row.
template <class Stage>
void Dither(Stage& stage, RevealKind, int32_t steps, int32_t wait) {
    if (DrawnAtOnce(stage)) return;
    const auto table = DitherTableFor(steps);
    auto background = stage.CopyBackground();
    const int32_t w = std::min(stage.Width(), background->Width());
    const int32_t h = std::min(stage.Height(), background->Height());
    const int32_t startPhase = stage.Width() % 4;
    for (const TDitherMask& mask : table) {
        FrameDeadline frame(wait);
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t cells = mask.Rows[size_t(y & 3)];
            if (!cells) continue;
            const uint8_t* source = stage.Pict.Row(y);
            uint8_t* dest = background->Row(y);
            for (int32_t phase = 0; phase < 4; ++phase) {
                if (!((cells >> phase) & 1)) continue;
                for (int32_t x = (phase - startPhase + 4) % 4; x < w; x += 4) {
                    std::memcpy(dest + 3 * size_t(x), source + 3 * size_t(x), 3);
                }
            }
        }
        if (SkipRequested()) {
            stage.ShowWhole(stage.Control);
            frame.Cancel();
            break;
        }
        stage.Show(*background, stage.Control);
        frame.Wait();
    }
    DisarmSkip();
}

// The canvas's rectangle (X, Y, W, H), black where it leaves the canvas; read row by row from the
// canvas's bitmap (a clip region limits drawing, not reading).
std::unique_ptr<raster::Bitmap> CanvasStage::CopyBackground() {
    auto background = std::make_unique<raster::Bitmap>(Width(), Height());
    const raster::Bitmap& source = Target.Target();
    const int32_t left = std::max(X, 0);
    const int32_t right = std::min(X + Width(), source.Width());
    if (background->Empty() || right <= left) return background;
    for (int32_t row = std::max(0, -Y); row < Height() && Y + row < source.Height(); ++row) {
        std::memcpy(background->Row(row) + 3 * size_t(left - X), source.Row(Y + row) + 3 * size_t(left),
                    3 * size_t(right - left));
    }
    return background;
}

std::unique_ptr<raster::Bitmap> CanvasStage::MakeScratch(int32_t w, int32_t h, TColor color) {
    auto scratch = std::make_unique<raster::Bitmap>(w > 0 ? w : 0, h > 0 ? h : 0);
    if (color != 0 && !scratch->Empty()) {
        raster::Canvas& canvas = scratch->GetCanvas();
        FillCanvasRect(canvas, TRect{0, 0, w, h}, color);
    }
    return scratch;
}

void CanvasStage::CopyColumns(std::vector<ColumnMove>& moves, int32_t height) {
    if (!Target.Clip()) {
        effects::CopyColumns(Target.Target(), Y, Pict, height, moves);
        return;
    }
    const int32_t h = std::min(height, Pict.Height());
    for (const ColumnMove& m : moves) {
        if (m.From < 0 || m.From >= Pict.Width() || h <= 0) continue;
        Target.CopyRect(Bounds(m.To, Y, 1, h), Pict, TRect{m.From, 0, m.From + 1, h});
    }
}

void CopyPictureToCanvas(raster::Canvas& canvas, int32_t x, int32_t y, const TRect& srcRect,
                         const raster::Bitmap& picture) {
    const TRect inside{std::max(srcRect.Left, 0), std::max(srcRect.Top, 0), std::min(srcRect.Right, picture.Width()),
                       std::min(srcRect.Bottom, picture.Height())};
    if (inside.Width() <= 0 || inside.Height() <= 0) return;
    canvas.CopyRect(Bounds(x + inside.Left, y + inside.Top, inside.Width(), inside.Height()), picture, inside);
}

template void FadeFromBlack<SurfaceStage>(SurfaceStage&, RevealKind, int32_t, int32_t);
template void FadeFromBlack<CanvasStage>(CanvasStage&, RevealKind, int32_t, int32_t);
template void CrossFade<SurfaceStage>(SurfaceStage&, RevealKind, int32_t, int32_t);
template void CrossFade<CanvasStage>(CanvasStage&, RevealKind, int32_t, int32_t);
template void Translucent<SurfaceStage>(SurfaceStage&, RevealKind, int32_t, int32_t);
template void Translucent<CanvasStage>(CanvasStage&, RevealKind, int32_t, int32_t);
template void Dither<SurfaceStage>(SurfaceStage&, RevealKind, int32_t, int32_t);
template void Dither<CanvasStage>(CanvasStage&, RevealKind, int32_t, int32_t);

}  // namespace effects
}  // namespace kibbo
