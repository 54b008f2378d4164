#pragma once
// Windows bitmap files (BMP) of 1, 4, 8 and 24 bits: the built-in font strips are 8-bit and
// 4-bit pictures with magenta at palette entry 0, and archive entries tagged BMP or VXW hold them.
// Files are bottom-up, uncompressed, with the 40-byte information header and a full palette.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "content/png_io.h"
#include "base/types.h"

namespace kibbo::content {

// One palette index per pixel, rows top row first.
struct IndexedImage {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Indices;
    std::vector<TColor> Palette;  // colour numbers 0x00BBGGRR
};

// bitsPerPixel 1, 4 or 8; every index must lie inside the palette, the palette within 2^bits.
bool EncodeBmpIndexed(const IndexedImage& image, int bitsPerPixel, std::vector<uint8_t>& bytes, std::string& error);

// 24 bits a pixel; alpha is dropped.
bool EncodeBmp24(const RgbaImage& image, std::vector<uint8_t>& bytes, std::string& error);

// The picture's colours as a palette: fixedColours first (in that order, e.g. magenta at entry 0),
// then every other colour in order of first appearance, top row first, left to right. Alpha is
// ignored. False when more than 2^bitsPerPixel colours are needed.
bool ToIndexed(const RgbaImage& image, int bitsPerPixel, std::span<const TColor> fixedColours, IndexedImage& indexed,
               std::string& error);

// Any of 1, 4, 8 or 24 bits; the indexed depths build their palette with ToIndexed.
bool EncodeBmp(const RgbaImage& image, int bitsPerPixel, std::span<const TColor> fixedColours,
               std::vector<uint8_t>& bytes, std::string& error);

// True when bytes start like a Windows bitmap file ("BM").
bool LooksLikeBmp(std::span<const uint8_t> bytes);

}  // namespace kibbo::content
