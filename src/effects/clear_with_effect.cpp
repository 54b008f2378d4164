// ClearWithEffect: the sixteen transitions of the back buffer to a plain colour and the default
// line wipe.
//
// The frames draw with the row kernels and the canvas directly rather than through the surface
// fills, which disarm the skip latch: a transition can be cut short in any of its frames.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/clear_effects.h"
#include "effects/column_copies.h"
#include "effects/effect_frame.h"
#include "effects/fade_kernels.h"
#include "effects/shard_cover.h"
#include "graphics/effect_tables.h"
#include "graphics/fills.h"
#include "graphics/kernels.h"
#include "platform/raster/canvas.h"
#include "runtime/clock_waits.h"
#include "runtime/input.h"

namespace kibbo {

namespace {

using effects::FrameDeadline;

constexpr int32_t DefaultSize = 8;
constexpr TColor Black = 0x000000;
constexpr TColor White = 0xFFFFFF;

int64_t CeilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

bool Near(int64_t v) { return v > -(int64_t(1) << 30) && v < (int64_t(1) << 30); }

TRect Intersect(const TRect& a, const TRect& b) {
    return TRect{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                 std::min(a.Bottom, b.Bottom)};
}

class Transition {
public:
    Transition(TBitmapX& target, int32_t delay, TColor color, platform::Form* control)
        : Target(target), Region{0, 0, target.Width(), target.Height()}, Delay(delay), Color(color), Control(control) {}

    // rect (inside the region) filled with the colour; no repaint, the latch left alone.
    void Fill(int64_t left, int64_t top, int64_t right, int64_t bottom, TColor color) {
        if (!Near(left) || !Near(top) || !Near(right) || !Near(bottom)) return;
        const TRect area = Intersect(TRect{int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)}, Region);
        if (area.Width() <= 0 || area.Height() <= 0) return;
        const auto fill = kernels::ActiveKernels().Fill;
        for (int32_t y = area.Top; y < area.Bottom; ++y)
            fill(Target.PixelPtr(area.Left, y), size_t(area.Width()), color);
    }
    void Fill(int64_t left, int64_t top, int64_t right, int64_t bottom) { Fill(left, top, right, bottom, Color); }
    void FillAll(TColor color) { Fill(Region.Left, Region.Top, Region.Right, Region.Bottom, color); }

    void Halve(int64_t left, int64_t top, int64_t right, int64_t bottom) {
        if (!Near(left) || !Near(top) || !Near(right) || !Near(bottom)) return;
        const TRect area = Intersect(TRect{int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)}, Region);
        if (area.Width() <= 0 || area.Height() <= 0) return;
        const auto halve = kernels::ActiveKernels().Halve;
        for (int32_t y = area.Top; y < area.Bottom; ++y)
            halve(Target.PixelPtr(area.Left, y), size_t(area.Width()), false);
    }

    void Repaint() { effects::RepaintControl(Control); }

    // The common frame: a deadline, draw(k), the skip test (the region filled with skipColor and
    // shown), the repaint when repaintAfter(k) says so, the wait. False when a skip ended it.
    template <class Draw, class RepaintWhen>
    bool Frames(int64_t count, TColor skipColor, Draw&& draw, RepaintWhen&& repaintAfter, bool skippable = true) {
        for (int64_t k = 0; k < count; ++k) {
            FrameDeadline frame(Delay);
            draw(k);
            if (skippable && effects::SkipRequested()) {
                FillAll(skipColor);
                Repaint();
                frame.Cancel();
                return false;
            }
            if (repaintAfter(k)) Repaint();
            frame.Wait();
        }
        return true;
    }
    template <class Draw>
    bool Frames(int64_t count, TColor skipColor, Draw&& draw) {
        return Frames(count, skipColor, std::forward<Draw>(draw), [](int64_t) { return true; });
    }

    TBitmapX& Target;
    const TRect Region;
    const int32_t Delay;
    const TColor Color;
    platform::Form* const Control;
};

// Vertical lines of the colour every `steps` pixels, one pixel further right each frame. (The
// one-pixel pen lines from Top to Bottom are exactly these columns, set row by row at once.)
void LineWipe(Transition& t, int32_t steps) {
    if (!t.Control || steps <= 0) {
        t.FillAll(t.Color);
        t.Repaint();
        return;
    }
    const int64_t p = steps;
    const int64_t w = t.Region.Width();
    std::vector<int32_t> columns;
    t.Frames(p, t.Color, [&](int64_t f) {
        columns.clear();
        for (int64_t j = 0; j <= w / p; ++j) {
            const int64_t x = t.Region.Left + f + p * j;
            if (x >= t.Region.Right) break;
            columns.push_back(int32_t(x));
        }
        effects::FillColumns(t.Target, columns, t.Region.Top, t.Region.Bottom, t.Color);
    });
}

// Fades to black (or white) through the level schedule taken from its brightest level down,
// every frame computed from an untouched copy; then a pause and the plain colour.
void FadeOut(Transition& t, int32_t steps, bool toWhite) {
    const auto copy = t.Target.CopyOut(t.Region);
    const auto schedule = LevelSchedule(std::clamp(steps, 0, LevelCount - 1));
    for (auto level = schedule.rbegin(); level != schedule.rend(); ++level) {
        FrameDeadline frame(t.Delay);
        if (copy) {
            if (toWhite) {
                effects::ScaleLevelFromWhite(t.Target.Pixels(), copy->Pixels(), *level);
            } else {
                effects::ScaleLevel(t.Target.Pixels(), copy->Pixels(), *level);
            }
        }
        if (effects::SkipRequested()) {
            frame.Cancel();
            break;
        }
        t.Repaint();
        frame.Wait();
    }
    Pause(t.Delay, true);
    FillColor(t.Target, t.Region, toWhite ? White : Black, t.Control);
}

void RandomTiles(Transition& t, int32_t steps) {
    const int64_t p = steps < 1 ? DefaultSize : steps;
    const int64_t columns = CeilDiv(t.Region.Width(), p);
    const int64_t rows = CeilDiv(t.Region.Height(), p);
    effects::RandomOrder order(columns * rows);
    t.Frames(columns, t.Color, [&](int64_t) {
        for (int64_t j = 0; j < rows; ++j) {
            const int64_t i = order.Next();
            if (i < 0) break;
            const int64_t left = t.Region.Left + p * (i % columns);
            const int64_t top = t.Region.Top + p * (i / columns);
            t.Fill(left, top, left + p, top + p);
        }
    });
}

// Six diagonal waves: two from the left, two from the right and two along the other diagonal
// from both sides; every tile is halved each time a wave passes it.
void HalvingWaves(Transition& t, int32_t steps) {
    const int64_t p = steps < 1 ? DefaultSize : steps;
    const int64_t d = CeilDiv(t.Region.Width(), p);
    const int64_t r = CeilDiv(t.Region.Height(), p);
    const int64_t e = d / 2;
    const int64_t q = d / 4;
    auto halveFromLeft = [&](int64_t column, int64_t row) {
        const int64_t left = t.Region.Left + p * column;
        const int64_t top = t.Region.Top + p * row;
        t.Halve(left, top, left + p, top + p);
    };
    auto halveFromRight = [&](int64_t column, int64_t row) {
        const int64_t left = t.Region.Right - p * (column + 1);
        const int64_t top = t.Region.Top + p * row;
        t.Halve(left, top, left + p, top + p);
    };
    t.Frames(d + r + d / 2, Black, [&](int64_t k) {
        for (int64_t row = 0; row < r; ++row) {
            halveFromLeft(k - row, row);
            halveFromLeft(k - e - row, row);
            halveFromRight(k - row, row);
            halveFromRight(k - e - row, row);
        }
        for (int64_t row = r - 1; row >= 0; --row) {
            halveFromLeft(k - q - (r - 1 - row), row);
            halveFromRight(k - q - (r - 1 - row), row);
        }
    });
}

void DitherToBlack(Transition& t, int32_t steps) {
    const auto table = DitherTableFor(steps);
    const int32_t w = t.Region.Width();
    const int32_t startPhase = w % 4;
    t.Frames(int64_t(table.size()), Black, [&](int64_t f) {
        const TDitherMask& mask = table[size_t(f)];
        for (int32_t y = t.Region.Top; y < t.Region.Bottom; ++y) {
            const uint8_t cells = mask.Rows[size_t(y & 3)];
            if (!cells) continue;
            for (int32_t phase = 0; phase < 4; ++phase) {
                if (!((cells >> phase) & 1)) continue;
                for (int32_t x = t.Region.Left + (phase - startPhase + 4) % 4; x < t.Region.Right; x += 4) {
                    uint8_t* pixel = t.Target.PixelPtr(x, y);
                    pixel[0] = pixel[1] = pixel[2] = 0;
                }
            }
        }
    });
}

// Steps staggered sweeps of one-pixel lines: in frame k sweep f draws line f + steps*(k-f).
void Sweeps(Transition& t, int32_t steps, bool columns, bool reversed) {
    const int64_t p = steps < 1 ? DefaultSize : steps;
    const int64_t extent = columns ? t.Region.Width() : t.Region.Height();
    t.Frames(p + CeilDiv(extent, p), t.Color, [&](int64_t k) {
        // Sweeps f > k have not started yet.
        for (int64_t f = 0; f <= std::min(p - 1, k); ++f) {
            const int64_t offset = f + p * (k - f);
            if (offset >= extent + 1) continue;
            if (columns) {
                const int64_t x = reversed ? t.Region.Right - offset : t.Region.Left + offset;
                t.Fill(x, t.Region.Top, x + 1, t.Region.Bottom);
            } else {
                const int64_t y = reversed ? t.Region.Bottom - offset : t.Region.Top + offset;
                t.Fill(t.Region.Left, y, t.Region.Right, y + 1);
            }
        }
    });
}

// Bands in random order; the window is repainted after bands 1, 13, 25, ... and at the end.
void RandomBands(Transition& t, int32_t steps, bool horizontal) {
    const int64_t p = steps < 1 ? DefaultSize : steps;
    effects::RandomOrder order(CeilDiv(horizontal ? t.Region.Height() : t.Region.Width(), p));
    const bool done = t.Frames(
        order.Count(), t.Color,
        [&](int64_t) {
            const int64_t i = order.Next();
            if (horizontal) {
                t.Fill(t.Region.Left, t.Region.Top + i * p, t.Region.Right, t.Region.Top + i * p + p);
            } else {
                t.Fill(t.Region.Left + i * p, t.Region.Top, t.Region.Left + i * p + p, t.Region.Bottom);
            }
        },
        [](int64_t k) { return (k + 1) % 12 == 1; });
    if (done) t.Repaint();
}

// Bands from the middle outwards, one on each side per frame, each shown as it is drawn.
void BandsFromMiddle(Transition& t, int32_t steps) {
    const int64_t p = steps < 1 ? DefaultSize : steps;
    const int64_t w = t.Region.Width();
    const int64_t middle = t.Region.Left + w / 2;
    // Counted over the wider, right half: for an odd width the left half's count would leave
    // the last column unfilled.
    const int64_t frames = CeilDiv(w - w / 2, p);
    t.Frames(
        frames, t.Color,
        [&](int64_t e) {
            t.Fill(middle + p * e, t.Region.Top, middle + p * e + p, t.Region.Bottom);
            t.Repaint();
            t.Fill(middle - p - p * e, t.Region.Top, middle - p * e, t.Region.Bottom);
            t.Repaint();
        },
        [](int64_t) { return false; });
}

// Fills the region's bounding rectangle with the colour through a clip region on the canvas.
void FillThrough(Transition& t, raster::Region clip) {
    raster::Canvas& canvas = t.Target.GetCanvas();
    canvas.SetClip(std::move(clip));
    canvas.GetBrush() = raster::Brush{t.Color, raster::BrushStyle::Solid};
    canvas.FillRect(t.Region);
}

// Rings of width steps about the middle: growing outwards (14), or closing inwards and not to be
// cut short (15).
void Rings(Transition& t, int32_t steps, bool closing) {
    const int64_t p = steps < 1 ? DefaultSize : steps;
    const int32_t w = t.Region.Width();
    const int32_t h = t.Region.Height();
    const int64_t count = 1 + int64_t(effects::RingCountFor(w / (2.0 * double(p)), h / (2.0 * double(p))));
    const int32_t cx = w / 2;
    const int32_t cy = h / 2;
    const int64_t limit = int64_t(w) + int64_t(h) + 2;
    auto radius = [&](int64_t g) { return int32_t(std::clamp<int64_t>(p * g, 0, limit)); };
    raster::Canvas& canvas = t.Target.GetCanvas();
    effects::ClipSaver clip(canvas);
    effects::PenBrushSaver tools(canvas);
    t.Frames(
        count, t.Color,
        [&](int64_t k) {
            const int64_t g = closing ? count - k : k + 1;
            raster::Region ring = effects::RingRegion(cx, cy, radius(g), radius(g - 1));
            ring.Offset(t.Region.Left, t.Region.Top);
            FillThrough(t, std::move(ring));
        },
        [](int64_t) { return true; }, !closing);
}

void ShardWipe(Transition& t) {
    raster::Canvas& canvas = t.Target.GetCanvas();
    effects::ClipSaver clip(canvas);
    effects::PenBrushSaver tools(canvas);
    const effects::ShardCover cover(t.Region);
    effects::RandomOrder order(ShardCount);
    t.Frames(ShardCount, t.Color,
             [&](int64_t k) { FillThrough(t, cover.ClipFor(int32_t(order.Next()), k == ShardCount - 1)); });
}

}  // namespace

void ClearWithEffect(TBitmapX& target, uint8_t kind, int32_t steps, int32_t delay, TColor color,
                     platform::Form* control) {
    Transition t(target, delay, color, control);
    if (!control || t.Region.Width() <= 0 || t.Region.Height() <= 0) {
        t.FillAll(color);
        DisarmSkip();
        return;
    }
    switch (kind) {
        case 1: FadeOut(t, steps, false); break;
        case 2: FadeOut(t, steps, true); break;
        case 3: RandomTiles(t, steps); break;
        case 4: HalvingWaves(t, steps); break;
        case 6: DitherToBlack(t, steps); break;
        case 7: Sweeps(t, steps, true, false); break;
        case 8: Sweeps(t, steps, true, true); break;
        case 9: Sweeps(t, steps, false, false); break;
        case 10: Sweeps(t, steps, false, true); break;
        case 11: RandomBands(t, steps, true); break;
        case 12: RandomBands(t, steps, false); break;
        case 13: BandsFromMiddle(t, steps); break;
        case 14: Rings(t, steps, false); break;
        case 15: Rings(t, steps, true); break;
        case 16: ShardWipe(t); break;
        default: LineWipe(t, steps); break;
    }
    DisarmSkip();
}

}  // namespace kibbo
