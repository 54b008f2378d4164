#pragma once
// The Windows bitmap (BMP) reader: 1, 4 and 8 bits with palettes, RLE8 and RLE4, 16 and 32 bits
// with and without bit fields (the 40-byte header's masks or those of the larger headers), 24
// bits, bottom-up and top-down, and the old 12-byte core header with its three-byte palette.
// Every picture comes out as a 24-bit Bitmap.
#include <cstdint>
#include <span>
#include <string>

#include "platform/raster/bitmap.h"

namespace kibbo::raster {

// Larger pictures are refused as damaged: no real picture of ours comes near this.
constexpr int64_t MaxBmpPixels = int64_t(64) << 20;
constexpr int64_t MaxBmpSide = 16384;

// Reads a whole BMP file (file header first) into out. A damaged, truncated or unsupported file
// gives false, an empty out and a one-line message: into *warning when given (the caller then
// reports it), else on standard error. Nothing outside data is ever read.
bool ReadBmp(std::span<const uint8_t> data, Bitmap& out, std::string* warning = nullptr);

}  // namespace kibbo::raster
