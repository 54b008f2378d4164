#pragma once
// Reveal effects: a picture brought onto a surface (in the game the back buffer) over a number of
// frames, the window repainted after each frame and a fixed wait between frames.
//
// An effect is chosen by its kind, 0 to 35; every higher kind is a timed plain draw. The four
// entry operations take the kind and dispatch; the routines of the single kinds may also be
// called directly (RevealRoutine). Every routine takes (target, x, y, picture, steps, wait,
// control): the picture's top-left corner goes to (x, y) of the target; steps is the kind's
// parameter (strip period, tile size, frame count, percentage ...); wait is the time of a frame in
// ms; control, the window to repaint after each frame, or none to draw at once.
//
// While the skip latch is armed, Enter or the left button ends an effect with the whole picture
// shown; every effect disarms the latch when it ends.
#include <cstdint>
#include <string_view>

#include "graphics/bitmap_x.h"
#include "base/types.h"

namespace kibbo {

class TQAF;
namespace platform {
class Form;
}

// The highest kind with a routine of its own; every higher kind is a timed plain draw.
constexpr uint8_t LastRevealKind = 35;

using RevealRoutine = void (*)(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps,
                               int32_t wait, platform::Form* control);

// The picture of an archive entry shown opaquely with the effect (an unknown entry gives an
// empty picture, whose frames still run and wait). Kind 2 draws with exclusive-or here only.
void DrawEntryWithEffect(TBitmapX& target, int32_t x, int32_t y, const TQAF* archive, std::string_view entryName,
                         uint8_t kind, int32_t steps, int32_t wait, platform::Form* control);
// The picture of an archive entry with its key colour transparent; steps < 0 does nothing at all.
void DrawEntryKeyedWithEffect(TBitmapX& target, int32_t x, int32_t y, const TQAF* archive,
                              std::string_view entryName, uint8_t kind, int32_t steps, int32_t wait,
                              platform::Form* control);
// The part of source inside sourceRect, shown opaquely at (x, y).
void DrawRectWithEffect(TBitmapX& target, int32_t x, int32_t y, const TRect& sourceRect, const TBitmapX& source,
                        uint8_t kind, int32_t steps, int32_t wait, platform::Form* control);
// The whole source with its key colour transparent: the routines reveal a composite of the
// background and the source, so the key-colour parts keep what was there.
void DrawKeyedWithEffect(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& source, uint8_t kind,
                         int32_t steps, int32_t wait, platform::Form* control);

// The routine of a kind, for kinds 4 to 35 (kind 23 is DrawHalf); nullptr for the others.
RevealRoutine RevealRoutineFor(uint8_t kind);

// --- The routines, by kind ---
// 4: fade in from black through the level schedule (steps = frames - 1, clamped to 0..14).
void RevealFadeFromBlack(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps,
                         int32_t wait, platform::Form* control);
// 5, 28: blinds opening in every steps-pixel strip, vertical (columns) and horizontal (lines).
void RevealBlindsVertical(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps,
                          int32_t wait, platform::Form* control);
void RevealBlindsHorizontal(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps,
                            int32_t wait, platform::Form* control);
// 6: ordered 4x4 dither (eight frames for steps < 9, else sixteen).
void RevealDither(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps, int32_t wait,
                  platform::Form* control);
// 7: a ring growing from the centre (ring width, 8).
void RevealRing(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps, int32_t wait,
                platform::Form* control);
// 8: square tiles in random order (tile size, 8).
void RevealRandomTiles(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps,
                       int32_t wait, platform::Form* control);
// 9: criss-cross diagonal sweeps of half-blended tiles (tile size, 8).
void RevealCrissCross(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps,
                      int32_t wait, platform::Form* control);
// 10, 11: columns cascading from the left and from the right edge (lines per strip, 8).
void RevealColumnsFromLeft(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps,
                           int32_t wait, platform::Form* control);
void RevealColumnsFromRight(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps,
                            int32_t wait, platform::Form* control);
// 12, 14: lines cascading from the top and from the bottom (8).
void RevealLinesFromTop(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps,
                        int32_t wait, platform::Form* control);
void RevealLinesFromBottom(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps,
                           int32_t wait, platform::Form* control);
// 13: lines opening up and down from evenly spaced seams (seam spacing, 8).
void RevealSeams(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps, int32_t wait,
                 platform::Form* control);
// 15, 16: columns closing in from both sides, lines from top and bottom, to the middle (8).
void RevealColumnsToMiddle(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps,
                           int32_t wait, platform::Form* control);
void RevealLinesToMiddle(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps,
                         int32_t wait, platform::Form* control);
// 17, 18: strips of lines or of columns in random order (strip size, 8).
void RevealRandomLineStrips(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps,
                            int32_t wait, platform::Form* control);
void RevealRandomColumnStrips(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps,
                              int32_t wait, platform::Form* control);
// 19: even bands from the top and odd bands from the bottom at once; 20: the even bands down,
// then the odd bands up (band height, 8).
void RevealBandsBothWays(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps,
                         int32_t wait, platform::Form* control);
void RevealBandsTwoPasses(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps,
                          int32_t wait, platform::Form* control);
// 21: cross-fade from what is there to the picture (steps clamped to 0..14).
void RevealCrossFade(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps,
                     int32_t wait, platform::Form* control);
// 22: the picture laid over what is there at steps percent, fading in when wait > 0.
void RevealTranslucent(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps,
                       int32_t wait, platform::Form* control);
// 24: column strips opening from the middle outwards (strip width, 8).
void RevealStripsFromMiddle(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps,
                            int32_t wait, platform::Form* control);
// 25, 26, 27: the picture stretched out of its centre line, its left edge, its right edge
// (widening per frame, 1).
void RevealStretchFromCentre(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps,
                             int32_t wait, platform::Form* control);
void RevealStretchFromLeft(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps,
                           int32_t wait, platform::Form* control);
void RevealStretchFromRight(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps,
                            int32_t wait, platform::Form* control);
// 29, 30: soft blinds, every column (line) fading in over several half blends.
void RevealSoftBlindsVertical(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps,
                              int32_t wait, platform::Form* control);
void RevealSoftBlindsHorizontal(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps,
                                int32_t wait, platform::Form* control);
// 31: sixteen shards in random order (steps unused).
void RevealShards(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps, int32_t wait,
                  platform::Form* control);
// 32 to 35: the picture, keyed, sliding in from the left, the right, the top, the bottom edge
// (slide step in pixels).
void RevealSlideFromLeft(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps,
                         int32_t wait, platform::Form* control);
void RevealSlideFromRight(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps,
                          int32_t wait, platform::Form* control);
void RevealSlideFromTop(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps,
                        int32_t wait, platform::Form* control);
void RevealSlideFromBottom(TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps,
                           int32_t wait, platform::Form* control);

}  // namespace kibbo
