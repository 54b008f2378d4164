// The four entry operations of the reveal effects and their dispatch by kind.
#include <cstdint>
#include <memory>

#include "effects/effect_frame.h"
#include "effects/reveal_effects.h"
#include "graphics/bitmap_x.h"
#include "graphics/kernels.h"
#include "runtime/input.h"

namespace kibbo {

namespace {

using K = RevealKind;

// A kind with a surface routine of its own, the half blend apart.
bool HasRoutine(RevealKind kind) { return kind != K::Half && TraitsOf(kind).OnSurface; }

// The plain draws and the three blends, which draw at once.
bool DrawsAtOnce(RevealKind kind) { return kind <= K::Multiply; }

// A plain draw that still lasts one frame of `wait`.
template <class Draw>
void TimedDraw(int32_t wait, platform::Form* control, Draw&& draw) {
    effects::FrameDeadline frame(wait);
    draw();
    effects::RepaintControl(control);
    frame.Wait();
}

// An unfilled scratch surface of w x h; empty when either is not positive.
std::unique_ptr<TBitmapX> Scratch(int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return std::make_unique<TBitmapX>();
    return std::make_unique<TBitmapX>(w, h, TColor(0xFFFFFF));
}

// The background under (x, y, w, h) with the source drawn keyed over it: what the keyed picture
// will look like once shown.
std::unique_ptr<TBitmapX> KeyedComposite(const TBitmapX& target, int32_t x, int32_t y, const TBitmapX& source) {
    auto composite = Scratch(source.Width(), source.Height());
    BlitCopy(*composite, 0, 0, Bounds(x, y, source.Width(), source.Height()), target);
    BlitKeyed(*composite, 0, 0, source.BoundsRect(), source);
    return composite;
}

}  // namespace

void DrawEntryWithEffect(TBitmapX& target, int32_t x, int32_t y, const TQAF* archive, std::string_view entryName,
                         RevealKind kind, int32_t steps, int32_t wait, platform::Form* control) {
    const auto picture = std::make_unique<TBitmapX>(archive, entryName);
    if (kind == K::Translucent) {
        RunReveal(K::Translucent, target, x, y, *picture, steps, wait, control);
        DisarmSkip();
        return;
    }
    if (kind == K::Half) {
        DrawHalf(target, x, y, *picture, control);
        DisarmSkip();
        return;
    }
    // The blends draw whatever the control and steps; everything else draws at once without a
    // control or with steps below 1.
    if (!DrawsAtOnce(kind) && (!control || steps <= 0)) {
        target.DrawSurface(x, y, *picture, DrawMode::Copy, control);
        return;
    }
    switch (kind) {
        case K::Copy: target.DrawSurface(x, y, *picture, DrawMode::Copy, control); return;
        case K::Add: target.DrawSurface(x, y, *picture, DrawMode::Add, control); return;
        case K::Xor: target.DrawSurface(x, y, *picture, DrawMode::Xor, control); return;
        case K::Multiply: target.DrawSurface(x, y, *picture, DrawMode::Multiply, control); return;
        default: break;
    }
    if (HasRoutine(kind)) {
        RunReveal(kind, target, x, y, *picture, steps, wait, control);
        return;
    }
    TimedDraw(wait, nullptr, [&] { target.DrawSurface(x, y, *picture, DrawMode::Copy, control); });
}

void DrawEntryKeyedWithEffect(TBitmapX& target, int32_t x, int32_t y, const TQAF* archive, std::string_view entryName,
                              RevealKind kind, int32_t steps, int32_t wait, platform::Form* control) {
    if (steps < 0) return;
    const auto picture = std::make_unique<TBitmapX>(archive, entryName);
    DrawKeyedWithEffect(target, x, y, *picture, kind, steps, wait, control);
}

void DrawRectWithEffect(TBitmapX& target, int32_t x, int32_t y, const TRect& sourceRect, const TBitmapX& source,
                        RevealKind kind, int32_t steps, int32_t wait, platform::Form* control) {
    if (source.Empty()) return;
    const TRect part = sourceRect;
    auto copyOfPart = [&] {
        auto scratch = Scratch(part.Width(), part.Height());
        BlitCopy(*scratch, 0, 0, part, source);
        return scratch;
    };
    if (kind == K::Translucent || kind == K::Half) {
        const auto scratch = copyOfPart();
        if (kind == K::Translucent) {
            RunReveal(K::Translucent, target, x, y, *scratch, steps, wait, control);
        } else {
            DrawHalf(target, x, y, *scratch, control);
        }
        DisarmSkip();
        return;
    }
    if (kind == K::Copy && (!control || steps <= 0)) {
        BlitCopy(target, x, y, part, source);
        effects::RepaintControl(control);
        return;
    }
    if (kind == K::Add || kind == K::Multiply) {
        if (kind == K::Add) {
            BlitAddKeyed(target, x, y, part, source);
        } else {
            BlitMulKeyed(target, x, y, part, source);
        }
        effects::RepaintControl(control);
        return;
    }
    if (HasRoutine(kind)) {
        const auto scratch = copyOfPart();
        RunReveal(kind, target, x, y, *scratch, steps, wait, control);
        return;
    }
    // Copy with a control and steps, Xor, and every kind above the last: a timed plain draw.
    TimedDraw(wait, control, [&] { BlitCopy(target, x, y, part, source); });
}

void DrawKeyedWithEffect(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& source, RevealKind kind, int32_t steps,
                         int32_t wait, platform::Form* control) {
    if (source.Empty()) return;
    // The slides draw keyed themselves.
    if (TraitsOf(kind).DrawsKeyed) {
        DrawRectWithEffect(target, x, y, source.BoundsRect(), source, kind, steps, wait, control);
        return;
    }
    if (kind == K::Translucent || kind == K::Half) {
        const auto composite = KeyedComposite(target, x, y, source);
        if (kind == K::Translucent) {
            RunReveal(K::Translucent, target, x, y, *composite, steps, wait, control);
        } else {
            DrawHalf(target, x, y, *composite, control);
        }
        DisarmSkip();
        return;
    }
    if (kind == K::Copy && (!control || steps <= 0)) {
        BlitKeyed(target, x, y, source.BoundsRect(), source);
        effects::RepaintControl(control);
        return;
    }
    if (kind == K::Add || kind == K::Multiply) {
        if (kind == K::Add) {
            BlitAddKeyed(target, x, y, source.BoundsRect(), source);
        } else {
            BlitMulKeyed(target, x, y, source.BoundsRect(), source);
        }
        effects::RepaintControl(control);
        return;
    }
    if (HasRoutine(kind)) {
        // The routine reveals the composite, so the key-colour parts show the unchanged background.
        const auto composite = KeyedComposite(target, x, y, source);
        RunReveal(kind, target, x, y, *composite, steps, wait, control);
        return;
    }
    TimedDraw(wait, control, [&] { BlitKeyed(target, x, y, source.BoundsRect(), source); });
}

}  // namespace kibbo
