#pragma once
// Back-buffer transitions: the surface (the back buffer) turned, frame by frame, into a plain
// colour while the window is repainted after each frame, so the player sees the old picture fade,
// dissolve or be wiped away.
#include <cstdint>

#include "graphics/bitmap_x.h"
#include "base/types.h"

namespace kibbo {

namespace platform {
class Form;
}

// kind: 1 fade to black, 2 fade to white (steps = levels - 1, clamped to 0..14); 3 random tiles;
// 4 tiles halved by six diagonal waves; 6 ordered dither to black; 7, 8 one-pixel columns from
// the left, from the right; 9, 10 rows from the top, from the bottom (steps = sweeps); 11, 12
// horizontal, vertical bands in random order; 13 vertical bands from the middle outwards; 14 a ring
// growing from the middle; 15 rings closing to the middle (not skippable); 16 sixteen shards.
// Every other kind: vertical lines every steps pixels, moving right one pixel a frame (steps 0 or
// less: filled at once). Sizes default to 8 where steps is below 1. delay is the time of a frame
// in ms; colour the end colour of the kinds that use one. Without a control the surface is
// filled with the colour at once and nothing is repainted, whatever the kind.
void ClearWithEffect(TBitmapX& target, uint8_t kind, int32_t steps, int32_t delay, TColor color,
                     platform::Form* control);

}  // namespace kibbo
