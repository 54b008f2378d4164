#pragma once
// Many one-pixel columns at once. Copied one at a time, a column of a 24-bit raster costs a row
// step per pixel; the blinds, the stretches and the line wipe move up to a whole screen of columns
// in a frame, so they collect the frame's columns and walk the rows once, copying the columns of
// each row (runs of neighbouring columns as one block).
#include <cstdint>
#include <vector>

#include "platform/raster/bitmap.h"
#include "base/types.h"

namespace kibbo::effects {

// Picture column From to target column To.
struct ColumnMove {
    int32_t From;
    int32_t To;
};

// For the rows 0..height-1 of the picture (as far as it reaches), each picture column From copied
// to target column To on target row y + row. Moves outside either bitmap are dropped; when two
// moves reach one target column, the later one wins. `moves` is reordered.
void CopyColumns(raster::Bitmap& target, int32_t y, const raster::Bitmap& picture, int32_t height,
                 std::vector<ColumnMove>& moves);

// The same, blending: d = (s>>1) + (d>>1) on every byte, once per move in the order given (a
// column named twice is blended twice).
void BlendColumns(raster::Bitmap& target, int32_t y, const raster::Bitmap& picture, int32_t height,
                  const std::vector<ColumnMove>& moves);

// Target columns `xs` filled with the colour from row top to row bottom-1 (clipped).
void FillColumns(raster::Bitmap& target, const std::vector<int32_t>& xs, int32_t top, int32_t bottom, TColor color);

}  // namespace kibbo::effects
