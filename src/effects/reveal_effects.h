#pragma once
// Reveal effects: a picture brought onto a surface (in the game the back buffer) over a number of
// frames, the window repainted after each frame and a fixed wait between frames.
//
// An effect is chosen by its kind (effects/reveal_kind.h); every kind above the last is a timed
// plain draw. The four entry operations take the kind and dispatch; the routine of a single kind
// may also be run directly (RunReveal). Every routine takes (target, x, y, picture, steps, wait,
// control): the picture's top-left corner goes to (x, y) of the target; steps is the kind's
// parameter (strip period, tile size, frame count, percentage ...); wait is the time of a frame in
// ms; control, the window to repaint after each frame, or none to draw at once.
//
// While the skip latch is armed, Enter or the left button ends an effect with the whole picture
// shown; every effect disarms the latch when it ends.
#include <cstdint>
#include <string_view>

#include "effects/reveal_kind.h"
#include "graphics/bitmap_x.h"
#include "base/types.h"

namespace kibbo {

class TQAF;
namespace platform {
class Form;
}

// The picture of an archive entry shown opaquely with the effect (an unknown entry gives an
// empty picture, whose frames still run and wait). Xor draws with exclusive-or here only.
void DrawEntryWithEffect(TBitmapX& target, int32_t x, int32_t y, const TQAF* archive, std::string_view entryName,
                         RevealKind kind, int32_t steps, int32_t wait, platform::Form* control);
// The picture of an archive entry with its key colour transparent; steps < 0 does nothing at all.
void DrawEntryKeyedWithEffect(TBitmapX& target, int32_t x, int32_t y, const TQAF* archive, std::string_view entryName,
                              RevealKind kind, int32_t steps, int32_t wait, platform::Form* control);
// The part of source inside sourceRect, shown opaquely at (x, y).
void DrawRectWithEffect(TBitmapX& target, int32_t x, int32_t y, const TRect& sourceRect, const TBitmapX& source,
                        RevealKind kind, int32_t steps, int32_t wait, platform::Form* control);
// The whole source with its key colour transparent: the routines reveal a composite of the
// background and the source, so the key-colour parts keep what was there.
void DrawKeyedWithEffect(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& source, RevealKind kind, int32_t steps,
                         int32_t wait, platform::Form* control);

// The surface routine of one kind, run directly; a kind without one (0 to 3, above the last)
// draws nothing. The half blend (23) is DrawHalf.
void RunReveal(RevealKind kind, TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps,
               int32_t wait, platform::Form* control);

// The cross-fade from what is there, which the opening logo runs directly (steps clamped to 0..14).
inline void RevealCrossFade(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps,
                            int32_t wait, platform::Form* control) {
    RunReveal(RevealKind::CrossFade, target, x, y, picture, steps, wait, control);
}

}  // namespace kibbo
