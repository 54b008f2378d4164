#pragma once
// The canvas default font as a file of ready glyphs, for a build that has no font renderer (the
// browser's). The native build renders every glyph of its font once and writes this file; the
// reader gives back the very same glyphs, so text looks the same pixel for pixel.
//
// Layout, little-endian: "KFNT", u16 version (1), i16 ascent, i16 descent, u32 count, then
// count records: u32 character (0xFFFFFFFF: the missing-glyph shape), i16 left, i16 top,
// u16 width, u16 height, i16 advance, and the bits row by row, eight to a byte, high bit first.
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/raster/canvas_font.h"

namespace kibbo::raster {

struct BakedFont {
    int32_t Ascent = 0;
    int32_t Descent = 0;
    std::unordered_map<char32_t, Glyph> Glyphs;
    Glyph Missing;
};

// Every glyph of the font (and its missing-glyph shape); empty when the font is not loaded.
std::vector<uint8_t> BakeFont(CanvasFont& font);
// nullopt when the bytes are not a whole baked font.
std::optional<BakedFont> ReadBakedFont(std::span<const uint8_t> bytes);

}  // namespace kibbo::raster
