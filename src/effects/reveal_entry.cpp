// The four entry operations of the reveal effects and their dispatch by kind.
#include <array>
#include <cstdint>
#include <memory>

#include "effects/effect_frame.h"
#include "effects/reveal_effects.h"
#include "graphics/bitmap_x.h"
#include "graphics/kernels.h"
#include "runtime/input.h"

namespace kibbo {

namespace {

// A kind with a reveal routine of its own, 23 (the half blend) apart.
bool HasRoutine(uint8_t kind) { return (kind >= 4 && kind <= 21) || (kind >= 24 && kind <= LastRevealKind); }

void RunRoutine(uint8_t kind, TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps,
                int32_t wait, platform::Form* control) {
    if (RevealRoutine routine = RevealRoutineFor(kind)) routine(target, x, y, picture, steps, wait, control);
}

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

const std::array<RevealRoutine, LastRevealKind + 1> Routines = [] {
    std::array<RevealRoutine, LastRevealKind + 1> table{};
    table[4] = RevealFadeFromBlack;
    table[5] = RevealBlindsVertical;
    table[6] = RevealDither;
    table[7] = RevealRing;
    table[8] = RevealRandomTiles;
    table[9] = RevealCrissCross;
    table[10] = RevealColumnsFromLeft;
    table[11] = RevealColumnsFromRight;
    table[12] = RevealLinesFromTop;
    table[13] = RevealSeams;
    table[14] = RevealLinesFromBottom;
    table[15] = RevealColumnsToMiddle;
    table[16] = RevealLinesToMiddle;
    table[17] = RevealRandomLineStrips;
    table[18] = RevealRandomColumnStrips;
    table[19] = RevealBandsBothWays;
    table[20] = RevealBandsTwoPasses;
    table[21] = RevealCrossFade;
    table[22] = RevealTranslucent;
    table[23] = [](TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t, int32_t,
                   platform::Form* control) { DrawHalf(target, x, y, picture, control); };
    table[24] = RevealStripsFromMiddle;
    table[25] = RevealStretchFromCentre;
    table[26] = RevealStretchFromLeft;
    table[27] = RevealStretchFromRight;
    table[28] = RevealBlindsHorizontal;
    table[29] = RevealSoftBlindsVertical;
    table[30] = RevealSoftBlindsHorizontal;
    table[31] = RevealShards;
    table[32] = RevealSlideFromLeft;
    table[33] = RevealSlideFromRight;
    table[34] = RevealSlideFromTop;
    table[35] = RevealSlideFromBottom;
    return table;
}();

}  // namespace

RevealRoutine RevealRoutineFor(uint8_t kind) { return kind <= LastRevealKind ? Routines[kind] : nullptr; }

void DrawEntryWithEffect(TBitmapX& target, int32_t x, int32_t y, const TQAF* archive, std::string_view entryName,
                         uint8_t kind, int32_t steps, int32_t wait, platform::Form* control) {
    const auto picture = std::make_unique<TBitmapX>(archive, entryName);
    if (kind == 22) {
        RevealTranslucent(target, x, y, *picture, steps, wait, control);
        DisarmSkip();
        return;
    }
    if (kind == 23) {
        DrawHalf(target, x, y, *picture, control);
        DisarmSkip();
        return;
    }
    // The blends draw whatever the control and steps; everything else draws at once without a
    // control or with steps below 1.
    if (kind > 3 && (!control || steps <= 0)) {
        target.DrawSurface(x, y, *picture, DrawMode::Copy, control);
        return;
    }
    switch (kind) {
        case 0: target.DrawSurface(x, y, *picture, DrawMode::Copy, control); return;
        case 1: target.DrawSurface(x, y, *picture, DrawMode::Add, control); return;
        case 2: target.DrawSurface(x, y, *picture, DrawMode::Xor, control); return;
        case 3: target.DrawSurface(x, y, *picture, DrawMode::Multiply, control); return;
        default: break;
    }
    if (HasRoutine(kind)) {
        RunRoutine(kind, target, x, y, *picture, steps, wait, control);
        return;
    }
    TimedDraw(wait, nullptr, [&] { target.DrawSurface(x, y, *picture, DrawMode::Copy, control); });
}

void DrawEntryKeyedWithEffect(TBitmapX& target, int32_t x, int32_t y, const TQAF* archive,
                              std::string_view entryName, uint8_t kind, int32_t steps, int32_t wait,
                              platform::Form* control) {
    if (steps < 0) return;
    const auto picture = std::make_unique<TBitmapX>(archive, entryName);
    DrawKeyedWithEffect(target, x, y, *picture, kind, steps, wait, control);
}

void DrawRectWithEffect(TBitmapX& target, int32_t x, int32_t y, const TRect& sourceRect, const TBitmapX& source,
                        uint8_t kind, int32_t steps, int32_t wait, platform::Form* control) {
    if (source.Empty()) return;
    const TRect part = sourceRect;
    auto copyOfPart = [&] {
        auto scratch = Scratch(part.Width(), part.Height());
        BlitCopy(*scratch, 0, 0, part, source);
        return scratch;
    };
    if (kind == 22 || kind == 23) {
        const auto scratch = copyOfPart();
        if (kind == 22) {
            RevealTranslucent(target, x, y, *scratch, steps, wait, control);
        } else {
            DrawHalf(target, x, y, *scratch, control);
        }
        DisarmSkip();
        return;
    }
    if (kind == 0 && (!control || steps <= 0)) {
        BlitCopy(target, x, y, part, source);
        effects::RepaintControl(control);
        return;
    }
    if (kind == 1 || kind == 3) {
        if (kind == 1) {
            BlitAddKeyed(target, x, y, part, source);
        } else {
            BlitMulKeyed(target, x, y, part, source);
        }
        effects::RepaintControl(control);
        return;
    }
    if (HasRoutine(kind)) {
        const auto scratch = copyOfPart();
        RunRoutine(kind, target, x, y, *scratch, steps, wait, control);
        return;
    }
    // Kind 0 with a control and steps, 2, and every kind above the last: a timed plain draw.
    TimedDraw(wait, control, [&] { BlitCopy(target, x, y, part, source); });
}

void DrawKeyedWithEffect(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& source, uint8_t kind,
                         int32_t steps, int32_t wait, platform::Form* control) {
    if (source.Empty()) return;
    // The slides draw keyed themselves.
    if (kind >= 32 && kind <= 35) {
        DrawRectWithEffect(target, x, y, source.BoundsRect(), source, kind, steps, wait, control);
        return;
    }
    if (kind == 22 || kind == 23) {
        const auto composite = KeyedComposite(target, x, y, source);
        if (kind == 22) {
            RevealTranslucent(target, x, y, *composite, steps, wait, control);
        } else {
            DrawHalf(target, x, y, *composite, control);
        }
        DisarmSkip();
        return;
    }
    if (kind == 0 && (!control || steps <= 0)) {
        BlitKeyed(target, x, y, source.BoundsRect(), source);
        effects::RepaintControl(control);
        return;
    }
    if (kind == 1 || kind == 3) {
        if (kind == 1) {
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
        RunRoutine(kind, target, x, y, *composite, steps, wait, control);
        return;
    }
    TimedDraw(wait, control, [&] { BlitKeyed(target, x, y, source.BoundsRect(), source); });
}

}  // namespace kibbo
