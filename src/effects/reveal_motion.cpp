// The reveals that move the picture: the stretches out of the centre line and the edges (25 to
// 27; on a surface column by column, on a canvas through the stretching copy) and the keyed
// slides from the four edges (32 to 35, surfaces only).
#include <cstdint>
#include <vector>

#include "effects/reveal_bodies.h"
#include "graphics/fills.h"

namespace kibbo {

namespace effects {
namespace {

// Picture column `column` to target column `targetX`, collected for the frame's copy.
void AddColumn(std::vector<ColumnMove>& moves, const SurfaceStage& stage, int64_t column, int64_t targetX) {
    if (column < 0 || column >= stage.Width()) return;
    if (targetX < 0 || targetX >= stage.Target.Width()) return;
    moves.push_back(ColumnMove{int32_t(column), int32_t(targetX)});
}

// The frame's end of a stretch: a pump, the skip test, the repaint, the wait. Answers false on a
// skip (the slot released; the caller then draws the exact picture).
template <class Stage>
bool EndStretchFrame(Stage& stage, FrameDeadline& frame) {
    PumpMessages();
    if (SkipRequested()) {
        frame.Cancel();
        return false;
    }
    stage.Repaint();
    frame.Wait();
    return true;
}

}  // namespace

// The picture's columns squeezed into a widening band, picked by a stepping error term.
void Stretch(SurfaceStage& stage, RevealKind kind, int32_t steps, int32_t wait) {
    if (DrawnAtOnce(stage)) return;
    const int64_t p = steps < 1 ? 1 : steps;
    const int64_t w = stage.Width();
    const int64_t x = stage.X;
    std::vector<ColumnMove> moves;
    auto addColumn = [&](int64_t column, int64_t targetX) { AddColumn(moves, stage, column, targetX); };
    if (kind == RevealKind::StretchFromCentre) {
        const int64_t e = w / 2 - 1;
        for (int64_t f = 2; e / p > 1 && f <= e / p; ++f) {
            FrameDeadline frame(wait);
            moves.clear();
            const int64_t h = p * f;
            const int64_t left = x + e - h + 1;
            addColumn(0, left);
            addColumn(w - 1, x + e + h);
            int64_t m = e / 2;
            int64_t n = 0;
            for (int64_t i = 0; i < e - 1; ++i) {
                m -= h;
                if (m < 0) {
                    ++n;
                    const int64_t o = e * n / h;
                    addColumn(o + 1, left + n);
                    addColumn(w - o - 2, x + e + h - n);
                    m += e;
                }
            }
            stage.CopyColumns(moves, stage.Height());
            if (!EndStretchFrame(stage, frame)) break;
        }
    } else {
        for (int64_t f = 1; f <= w / p - 1; ++f) {
            FrameDeadline frame(wait);
            moves.clear();
            const int64_t g = p * f;
            const int64_t origin = kind == RevealKind::StretchFromLeft ? x : x + w - g;
            addColumn(0, origin);
            int64_t m = w / 2;
            int64_t n = 0;
            for (int64_t i = 0; i < w - 1; ++i) {
                m -= g;
                if (m < 0) {
                    ++n;
                    addColumn(w * n / g, origin + n);
                    m += w;
                }
            }
            stage.CopyColumns(moves, stage.Height());
            if (!EndStretchFrame(stage, frame)) break;
        }
    }
    stage.ShowWhole(stage.Control);
    DisarmSkip();
}

// The whole picture stretched into a widening rectangle of the canvas.
void Stretch(CanvasStage& stage, RevealKind kind, int32_t steps, int32_t wait) {
    const int64_t p = steps < 1 ? 1 : steps;
    const int64_t w = stage.Width();
    const int64_t h = stage.Height();
    const int64_t x = stage.X;
    const TRect whole{0, 0, int32_t(w), int32_t(h)};
    auto stretchInto = [&](int64_t left, int64_t width) {
        if (stage.Pict.Empty() || width <= 0 || left < INT32_MIN / 2 || left + width > INT32_MAX / 2) return;
        stage.Target.StretchDraw(Bounds(int32_t(left), stage.Y, int32_t(width), int32_t(h)), stage.Pict, whole);
    };
    if (kind == RevealKind::StretchFromCentre) {
        const int64_t e = w / 2 - 1;
        for (int64_t f = 2; f <= e / p; ++f) {
            FrameDeadline frame(wait);
            stretchInto(x + e - p * f + 1, 2 * p * f);
            if (!EndStretchFrame(stage, frame)) break;
        }
    } else {
        for (int64_t f = 1; f <= w / p - 1; ++f) {
            FrameDeadline frame(wait);
            stretchInto(kind == RevealKind::StretchFromLeft ? x : x + w - p * f, p * f);
            if (!EndStretchFrame(stage, frame)) break;
        }
    }
    stage.ShowWhole(stage.Control);
    DisarmSkip();
}

namespace {

// Draws the picture keyed at once when it leaves scope: the slides from the left and the top end
// with the exact picture, also when an exception passes.
class FinalKeyedDraw {
public:
    FinalKeyedDraw(SurfaceStage& stage, bool active) : StoredStage(stage), Active(active) {}
    ~FinalKeyedDraw() {
        if (Active) DrawKeyed(StoredStage.Target, StoredStage.X, StoredStage.Y, StoredStage.Pict, StoredStage.Control);
    }
    FinalKeyedDraw(const FinalKeyedDraw&) = delete;
    FinalKeyedDraw& operator=(const FinalKeyedDraw&) = delete;

private:
    SurfaceStage& StoredStage;
    bool Active;
};

}  // namespace

// Every frame restores the background where the picture goes, then draws a part of the picture
// keyed, so the key colour shows the background. There is no skip test.
void Slide(SurfaceStage& stage, RevealKind kind, int32_t steps, int32_t wait) {
    if (!stage.Control) {
        DrawKeyed(stage.Target, stage.X, stage.Y, stage.Pict, nullptr);
        return;
    }
    if (steps < 1) {
        // No slide step: the picture is shown at once instead of dividing by it.
        DrawKeyed(stage.Target, stage.X, stage.Y, stage.Pict, stage.Control);
        DisarmSkip();
        return;
    }
    const int64_t p = steps;
    const int64_t w = stage.Width();
    const int64_t h = stage.Height();
    const int32_t x = stage.X;
    const int32_t y = stage.Y;
    TBitmapX& target = stage.Target;
    const TBitmapX& picture = stage.Pict;
    auto background = stage.CopyBackground();
    const int32_t bw = background->Width();
    const int32_t bh = background->Height();
    auto frameDone = [&](FrameDeadline& frame) {
        stage.Repaint();
        frame.Wait();
    };
    switch (kind) {
        case RevealKind::SlideFromLeft: {
            FinalKeyedDraw final(stage, w / p > 0);
            for (int64_t i = 1; i <= w / p; ++i) {
                FrameDeadline frame(wait);
                const int32_t part = int32_t(p * i);
                BlitCopy(target, x, y, TRect{0, 0, part, bh}, *background);
                BlitKeyed(target, x, y, TRect{int32_t(w) - part, 0, int32_t(w), int32_t(h)}, picture);
                frameDone(frame);
            }
            break;
        }
        case RevealKind::SlideFromRight:
            for (int64_t n = w / p - 1; n >= 0; --n) {
                FrameDeadline frame(wait);
                const int32_t part = int32_t(p * (w / p - n));
                const int32_t left = int32_t(p * n);
                BlitCopy(target, x + left, y, Bounds(left, 0, part, bh), *background);
                BlitKeyed(target, x + left, y, TRect{0, 0, part, int32_t(h)}, picture);
                frameDone(frame);
            }
            break;
        case RevealKind::SlideFromTop: {
            // The frames leave the top h mod p lines undrawn, and a picture lower than one step
            // gets no frame at all: the final draw completes it, and only then, so the picture is
            // drawn whole exactly once whatever its proportions.
            FinalKeyedDraw final(stage, h / p == 0 || h % p != 0);
            for (int64_t i = 1; i <= h / p; ++i) {
                FrameDeadline frame(wait);
                const int32_t part = int32_t(p * i);
                BlitCopy(target, x, y, TRect{0, 0, bw, part}, *background);
                BlitKeyed(target, x, y, TRect{0, int32_t(h) - part, int32_t(w), int32_t(h)}, picture);
                frameDone(frame);
            }
            break;
        }
        case RevealKind::SlideFromBottom:
            for (int64_t n = h / p - 1; n >= 0; --n) {
                FrameDeadline frame(wait);
                const int32_t part = int32_t(p * (h / p - n));
                const int32_t top = int32_t(p * n);
                BlitCopy(target, x, y + top, Bounds(0, top, bw, part), *background);
                BlitKeyed(target, x, y + top, TRect{0, 0, int32_t(w), part}, picture);
                frameDone(frame);
            }
            break;
        default: break;
    }
    DisarmSkip();
}

}  // namespace effects
}  // namespace kibbo
