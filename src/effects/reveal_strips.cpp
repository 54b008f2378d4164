// The reveals that copy whole lines, columns, strips and tiles of the picture: blinds (5, 28),
// random tiles (8), criss-cross tiles (9), the cascades and seams (10 to 16), random strips (17,
// 18), bands (19, 20), strips from the middle (24) and soft blinds (29, 30). Each geometry is
// written once over a stage and serves the surface routines and the canvas routines.
#include <algorithm>
#include <cstdint>

#include "effects/reveal_bodies.h"

namespace kibbo {

namespace effects {
namespace {

constexpr int32_t DefaultStrip = 8;

TRect Column(int64_t c, int64_t height) { return TRect{int32_t(c), 0, int32_t(c + 1), int32_t(height)}; }
TRect Line(int64_t r, int64_t width) { return TRect{0, int32_t(r), int32_t(width), int32_t(r + 1)}; }

// Parts far outside any picture are never asked for: the values stay well inside 32 bits.
bool Near(int64_t v) { return v > -(int64_t(1) << 30) && v < (int64_t(1) << 30); }

void CopyColumn(auto& stage, int64_t c, int64_t height) {
    if (Near(c)) stage.Copy(Column(c, height));
}
void CopyLine(auto& stage, int64_t r, int64_t width) {
    if (Near(r)) stage.Copy(Line(r, width));
}

// The strip size: on a surface the default replaces a value below 1; on a canvas such a value
// draws nothing (0 answered).
template <class Stage>
int64_t StripSize(int32_t steps) {
    if constexpr (Stage::OnCanvas) {
        return steps < 1 ? 0 : steps;
    } else {
        return steps < 1 ? DefaultStrip : steps;
    }
}

}  // namespace

// Blinds: in frame k, column (line) k of every P-pixel strip. On a surface the strips are counted
// over the target and the loop runs 2P frames (the second half only waits); on a canvas over the
// clip box, P frames, and the control is not repainted.
template <class Stage>
void Blinds(Stage& stage, RevealKind kind, int32_t steps, int32_t wait) {
    if (DrawnAtOnce(stage)) return;
    // A canvas has no soft blinds: they open as the plain ones there.
    const bool vertical = kind == RevealKind::BlindsVertical || kind == RevealKind::SoftBlindsVertical;
    if (steps < 1) {
        // A strip period below 1 has no blinds to open: the picture is shown at once (a canvas
        // draws nothing), and no division by it is made.
        if constexpr (!Stage::OnCanvas) {
            stage.ShowWhole(stage.Control);
        }
        DisarmSkip();
        return;
    }
    const int64_t p = steps;
    const int64_t areaW = stage.AreaWidth();
    const int64_t areaH = stage.AreaHeight();
    const int64_t strips = (vertical ? areaW : areaH) / p;
    const int64_t frames = Stage::OnCanvas ? p : 2 * p;
    std::vector<ColumnMove> columns;
    RunFrames(
        stage, frames, wait,
        [&](int64_t k) {
            columns.clear();
            for (int64_t h = 0; h <= strips; ++h) {
                const int64_t c = k + p * h;
                if (!Near(c)) continue;
                if (vertical) {
                    columns.push_back(ColumnMove{int32_t(c), int32_t(stage.X + c)});
                } else {
                    CopyLine(stage, c, areaW);
                }
            }
            if (vertical) stage.CopyColumns(columns, int32_t(areaH));
        },
        FrameRules{.Repaint = !Stage::OnCanvas});
}

template <class Stage>
void RandomTiles(Stage& stage, RevealKind, int32_t steps, int32_t wait) {
    if (DrawnAtOnce(stage)) return;
    const int64_t p = StripSize<Stage>(steps);
    if (p == 0) {
        DisarmSkip();
        return;
    }
    const int64_t columns = stage.Width() / p + 1;
    const int64_t rows = stage.Height() / p + 1;
    RandomOrder order(columns * rows);
    RunFrames(stage, columns, wait, [&](int64_t) {
        for (int64_t j = 0; j < rows; ++j) {
            const int64_t i = order.Next();
            if (i < 0) break;
            const int64_t col = i % columns;
            const int64_t row = i / columns;
            stage.Copy(Bounds(int32_t(p * col), int32_t(p * row), int32_t(p), int32_t(p)));
        }
    });
}

// Strip s (P lines or columns) receives its part g in frame s+g: each strip fills over P frames,
// each one frame after the strip before it, a diagonal front travelling across the picture.
template <class Stage>
void Cascade(Stage& stage, RevealKind kind, int32_t steps, int32_t wait) {
    if (DrawnAtOnce(stage)) return;
    const int64_t p = StripSize<Stage>(steps);
    if (p == 0) {
        DisarmSkip();
        return;
    }
    const int64_t w = stage.Width();
    const int64_t h = stage.Height();
    const bool columns = kind == RevealKind::ColumnsFromLeft || kind == RevealKind::ColumnsFromRight ||
                         kind == RevealKind::ColumnsToMiddle;
    const int64_t extent = columns ? w : h;
    int64_t frames = p + (p + extent - 1) / p;
    if (kind == RevealKind::ColumnsToMiddle) frames = p + (((p + w - 1) / p) + 1) / 2;
    const bool pump = !(Stage::OnCanvas && kind == RevealKind::ColumnsToMiddle);

    auto part = [&](int64_t i) {
        if (columns) {
            CopyColumn(stage, i, h);
        } else {
            CopyLine(stage, i, w);
        }
    };
    RunFrames(
        stage, frames, wait,
        [&](int64_t k) {
            if (kind == RevealKind::Seams) {
                // Parts h > k lie above the picture, and so do those beyond its height.
                const int64_t last = std::min({p / 2, k, extent});
                for (int64_t g = 0; g <= last; ++g) {
                    part(p * (k - g) + g);
                    part(p * (k - g) - g - 1);
                }
                return;
            }
            // Parts g > k lie before the picture's start, and those beyond its size after its end.
            const int64_t last = std::min({p - 1, k, extent});
            for (int64_t g = 0; g <= last; ++g) {
                const int64_t c = p * (k - g) + g;
                switch (kind) {
                    case RevealKind::ColumnsFromLeft:
                    case RevealKind::LinesFromTop: part(c); break;
                    case RevealKind::ColumnsFromRight:
                    case RevealKind::LinesFromBottom: part(extent - c); break;
                    case RevealKind::ColumnsToMiddle:
                    case RevealKind::LinesToMiddle:
                        if (c < extent / 2) part(c);
                        if (extent - c >= extent / 2) part(extent - c);
                        break;
                    default: break;
                }
            }
        },
        FrameRules{.Pump = pump});
}

namespace {

// The surface form of the random strips and the bands: the window is repainted only after the
// frames repaintAfter(k) names and once at the end, and a skip shows the picture without a
// repaint of its own (the one at the end follows).
template <class Draw, class RepaintWhen>
void RunSparseFrames(SurfaceStage& stage, int64_t count, int32_t wait, Draw&& draw, RepaintWhen&& repaintAfter) {
    for (int64_t k = 0; k < count; ++k) {
        FrameDeadline frame(wait);
        draw(k);
        if (SkipRequested()) {
            stage.ShowWhole(nullptr);
            frame.Cancel();
            break;
        }
        if (repaintAfter(k)) stage.Repaint();
        frame.Wait();
    }
    stage.Repaint();
    DisarmSkip();
}

}  // namespace

// One strip per frame in random order. On a surface the window is repainted only after frames
// 1, 13, 25, ... and once at the end, and a skip shows the picture without a repaint of its own.
template <class Stage>
void RandomStrips(Stage& stage, RevealKind kind, int32_t steps, int32_t wait) {
    if (DrawnAtOnce(stage)) return;
    const bool lines = kind == RevealKind::RandomLineStrips;
    const int64_t p = StripSize<Stage>(steps);
    if (p == 0) {
        DisarmSkip();
        return;
    }
    const int64_t w = stage.Width();
    const int64_t h = stage.Height();
    RandomOrder order((p + (lines ? h : w) - 1) / p);
    auto drawStrip = [&](int64_t) {
        const int64_t i = order.Next();
        if (i < 0) return;
        if (lines) {
            stage.Copy(TRect{0, int32_t(p * i), int32_t(w), int32_t(p * i + p)});
        } else {
            stage.Copy(TRect{int32_t(p * i), 0, int32_t(p * i + p), int32_t(h)});
        }
    };
    if constexpr (Stage::OnCanvas) {
        RunFrames(stage, order.Count(), wait, drawStrip);
    } else {
        RunSparseFrames(stage, order.Count(), wait, drawStrip, [](int64_t k) { return (k + 1) % 12 == 1; });
    }
}

namespace {

template <class Stage>
void CopyBand(Stage& stage, int64_t p, int64_t band) {
    if (Near(p * band)) stage.Copy(TRect{0, int32_t(p * band), stage.Width(), int32_t(p * band + p)});
}

}  // namespace

// Even bands from the top and odd bands from the bottom at the same time.
template <class Stage>
void BandsBothWays(Stage& stage, RevealKind, int32_t steps, int32_t wait) {
    if (DrawnAtOnce(stage)) return;
    const int64_t p = steps < 1 ? DefaultStrip : steps;
    const int64_t bands = (p + stage.Height() - 1) / p + 1;
    const int64_t frames = bands / 2;
    auto draw = [&](int64_t k) {
        CopyBand(stage, p, 2 * k);
        CopyBand(stage, p, 2 * (frames - 1 - k) + 1);
    };
    if constexpr (Stage::OnCanvas) {
        RunFrames(stage, frames, wait, draw);
    } else {
        RunSparseFrames(stage, frames, wait, draw, [](int64_t k) { return k % 12 == 3; });
    }
}

// The even bands top to bottom, then the odd bands bottom to top.
template <class Stage>
void BandsTwoPasses(Stage& stage, RevealKind, int32_t steps, int32_t wait) {
    if (DrawnAtOnce(stage)) return;
    const int64_t p = steps < 1 ? DefaultStrip : steps;
    const int64_t half = ((p + stage.Height() - 1) / p + 1) / 2;
    // Frame j of 2*half: the first pass counts k up, the second n down.
    auto bandOf = [&](int64_t j) { return j < half ? 2 * j : 2 * (2 * half - 1 - j) + 1; };
    auto numberOf = [&](int64_t j) { return j < half ? j : 2 * half - 1 - j; };
    auto draw = [&](int64_t j) { CopyBand(stage, p, bandOf(j)); };
    if constexpr (Stage::OnCanvas) {
        RunFrames(stage, 2 * half, wait, draw);
    } else {
        RunSparseFrames(stage, 2 * half, wait, draw, [&](int64_t j) { return numberOf(j) % 12 == 3; });
    }
}

// P-pixel column strips opening from the middle outwards. On a surface each frame waits before it
// is shown, and a skip shows the picture in the target without a repaint.
template <class Stage>
void StripsFromMiddle(Stage& stage, RevealKind, int32_t steps, int32_t wait) {
    if (DrawnAtOnce(stage)) return;
    const int64_t p = steps < 1 ? DefaultStrip : steps;
    const int64_t w = stage.Width();
    const int64_t h = stage.Height();
    // Counted over the right half, which an odd width makes one column wider: counted over the
    // left half the last column stayed undrawn whenever that half was a whole number of strips
    // (always with strips of 1), and a picture one pixel wide got no frame at all.
    const int64_t frames = (p + (w - w / 2) - 1) / p;
    auto draw = [&](int64_t k) {
        for (const int64_t left : {w / 2 + p * k, w / 2 - p - p * k}) {
            if (Near(left)) stage.Copy(TRect{int32_t(left), 0, int32_t(left + p), int32_t(h)});
        }
    };
    if constexpr (Stage::OnCanvas) {
        RunFrames(stage, frames, wait, draw);
    } else {
        for (int64_t k = 0; k < frames; ++k) {
            FrameDeadline frame(wait);
            draw(k);
            if (SkipRequested()) {
                stage.ShowWhole(nullptr);
                frame.Cancel();
                break;
            }
            frame.Wait();
            stage.Repaint();
        }
        DisarmSkip();
    }
}

// Four sweeps of half-blended P x P tiles along both diagonals; the exact picture follows.
void CrissCross(SurfaceStage& stage, RevealKind, int32_t steps, int32_t wait) {
    if (DrawnAtOnce(stage)) return;
    const int64_t p = steps < 1 ? DefaultStrip : steps;
    const int64_t w = stage.Width();
    const int64_t columns = w / p + 1;
    const int64_t rows = stage.Height() / p + 1;
    const int64_t half = columns / 2;
    const int64_t quarter = columns / 4;
    auto tile = [&](int64_t x, int64_t r) {
        if (Near(x) && Near(p * r)) stage.Blend(Bounds(int32_t(x), int32_t(p * r), int32_t(p), int32_t(p)));
    };
    const int64_t frames = columns + rows + columns / 2;
    for (int64_t m = 0; m < frames; ++m) {
        FrameDeadline frame(wait);
        for (int64_t r = 0; r < rows; ++r) {
            tile(p * m - p * r, r);
            tile(p * (m - half) - p * r, r);
        }
        for (int64_t r = 0; r < rows; ++r) {
            tile(w - p * (m + 1) + p * r, r);
            tile(w - p * (m - half + 1) + p * r, r);
        }
        for (int64_t r = rows - 1; r >= 0; --r) {
            tile(p * (m - quarter) - p * (rows - 1 - r), r);
            tile(p * (m - half) - p * (rows - 1 - r), r);
        }
        for (int64_t r = rows - 1; r >= 0; --r) {
            tile(w - p * (m - quarter + 1) + p * (rows - 1 - r), r);
            tile(w - p * (m - half + 1) + p * (rows - 1 - r), r);
        }
        if (SkipRequested()) {
            frame.Cancel();
            break;
        }
        stage.Repaint();
        frame.Wait();
    }
    stage.ShowWhole(stage.Control);
    DisarmSkip();
}

// Every column (line) c of a strip is blended in frame c and again at the offsets o(0)..o(Q),
// each blend halving the difference to the picture. No exact copy follows.
void SoftBlinds(SurfaceStage& stage, RevealKind kind, int32_t steps, int32_t wait) {
    if (DrawnAtOnce(stage)) return;
    const bool vertical = kind == RevealKind::SoftBlindsVertical;
    if (steps < 1) {
        // As the hard blinds: a period below 1 shows the picture at once.
        stage.ShowWhole(stage.Control);
        DisarmSkip();
        return;
    }
    const int64_t p = steps;
    const int64_t passes = p < 2 ? 0 : p < 16 ? 1 : p < 32 ? 3 : 7;
    int64_t offsets[8] = {};
    for (int64_t i = 0; i < passes; ++i) offsets[i] = p * (i + 1) / (passes + 1);
    offsets[passes] = p;
    const int64_t areaW = stage.AreaWidth();
    const int64_t areaH = stage.AreaHeight();
    const int64_t strips = (vertical ? areaW : areaH) / p;
    // Columns are blended together row by row, in the order the strips name them.
    std::vector<ColumnMove> columns;
    auto blend = [&](int64_t i) {
        if (!Near(i)) return;
        if (vertical) {
            columns.push_back(ColumnMove{int32_t(i), int32_t(stage.X + i)});
        } else {
            stage.Blend(Line(i, areaW));
        }
    };
    RunFrames(stage, 2 * p, wait, [&](int64_t k) {
        columns.clear();
        for (int64_t h = 0; h <= strips; ++h) {
            blend(p * h + k);
            for (int64_t i = 0; i <= passes; ++i) {
                if (k >= offsets[i]) blend(p * h + k - offsets[i]);
            }
        }
        if (vertical) BlendColumns(stage.Target, stage.Y, stage.Pict, int32_t(areaH), columns);
    });
}

template void Blinds<SurfaceStage>(SurfaceStage&, RevealKind, int32_t, int32_t);
template void Blinds<CanvasStage>(CanvasStage&, RevealKind, int32_t, int32_t);
template void RandomTiles<SurfaceStage>(SurfaceStage&, RevealKind, int32_t, int32_t);
template void RandomTiles<CanvasStage>(CanvasStage&, RevealKind, int32_t, int32_t);
template void Cascade<SurfaceStage>(SurfaceStage&, RevealKind, int32_t, int32_t);
template void Cascade<CanvasStage>(CanvasStage&, RevealKind, int32_t, int32_t);
template void RandomStrips<SurfaceStage>(SurfaceStage&, RevealKind, int32_t, int32_t);
template void RandomStrips<CanvasStage>(CanvasStage&, RevealKind, int32_t, int32_t);
template void BandsBothWays<SurfaceStage>(SurfaceStage&, RevealKind, int32_t, int32_t);
template void BandsBothWays<CanvasStage>(CanvasStage&, RevealKind, int32_t, int32_t);
template void BandsTwoPasses<SurfaceStage>(SurfaceStage&, RevealKind, int32_t, int32_t);
template void BandsTwoPasses<CanvasStage>(CanvasStage&, RevealKind, int32_t, int32_t);
template void StripsFromMiddle<SurfaceStage>(SurfaceStage&, RevealKind, int32_t, int32_t);
template void StripsFromMiddle<CanvasStage>(CanvasStage&, RevealKind, int32_t, int32_t);

}  // namespace effects
}  // namespace kibbo
