#pragma once
// The window's picture enlarged by a whole number: every pixel of a 24-bit bitmap becomes a
// scale x scale square of 32-bit pixels in a window's own format, nearest neighbour, converted and
// enlarged in one pass (a vector kernel where the processor has one, a plain one beside it). What a
// backend that draws into a window surface or a canvas's pixel array needs.
#include <cstddef>
#include <cstdint>

#include "base/types.h"
#include "platform/raster/bitmap.h"

namespace kibbo::raster {

// Where red, green and blue go in a 32-bit pixel, as byte offsets in memory order; the fourth
// byte is set to 0xFF (opaque for the formats that have alpha there).
struct Pixel32Layout {
    uint8_t RedByte = 2;
    uint8_t GreenByte = 1;
    uint8_t BlueByte = 0;
    friend bool operator==(const Pixel32Layout&, const Pixel32Layout&) = default;
};

// The layout of blue, green, red, unused (a 32-bit X/ARGB pixel on a little-endian machine).
constexpr Pixel32Layout BgrxLayout{2, 1, 0};
// Red, green, blue, alpha (a canvas's pixel array).
constexpr Pixel32Layout RgbxLayout{0, 1, 2};

// The part `rect` of `source` (clipped to it) drawn at (rect.Left*scale, rect.Top*scale) of the
// destination, whose row 0 starts at `dest` and whose rows are `destPitch` bytes apart; the caller
// makes the destination large enough. scale below 1 draws nothing.
void ScaleToPixels32(const Bitmap& source, const TRect& rect, int32_t scale, uint8_t* dest, size_t destPitch,
                     Pixel32Layout layout);

// The same with the plain kernel only: the reference the fast one is checked against.
void ScaleToPixels32Reference(const Bitmap& source, const TRect& rect, int32_t scale, uint8_t* dest, size_t destPitch,
                              Pixel32Layout layout);

}  // namespace kibbo::raster
