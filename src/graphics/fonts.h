#pragma once
// Text and numbers from font strips: pictures of glyphs side by side in one row, on a magenta
// background. A text strip holds the 95 characters 32 (space) to 126 in code order; a number
// strip holds glyphCount glyphs: 0-9 the digits, 10 ".", 11 "-", 12 blank, 13 "%", 14-19 "A"-"F".
#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/bitmap_x.h"

namespace kibbo {

// Draw modes of the font routines: 0 keyed (not opaque), 1 add, 2 multiply, 3 exclusive-or,
// 4 half, 5 the strip's opacity plane at full level (keyed without one), above 5 nothing.
//
// Character i (a byte of text) goes to (x + i*(glyph width + spacing), y + i*lineStep). Bytes
// outside 32..126 draw nothing but keep their cell. A strip narrower than 3*95 draws nothing.
void DrawFontText(TBitmapX& dest, const TBitmapX& font, int32_t x, int32_t y, std::string_view text, int32_t mode,
                  int32_t spacing, int32_t lineStep);

// value in `digits` cells (1 to 10): zero-filled, or right-aligned with spaces (a minus sign
// takes a cell); dashes draws `digits` dashes instead; percentSign appends a "%" cell. False, and
// nothing drawn, for a digit count outside 1..10, a value too large for it (unless dashes), or
// glyphs narrower than 3 pixels. No repaint.
bool DrawFontNumber(TBitmapX& dest, const TBitmapX& font, int32_t x, int32_t y, int32_t digits, int32_t value,
                    bool zeroFill, bool percentSign, int32_t mode, bool dashes, int32_t spacing, int32_t lineStep,
                    int32_t glyphCount);

// The text DrawFontNumber draws (for tests and tools); empty when it would draw nothing.
std::string FontNumberText(int32_t digits, int32_t value, bool zeroFill, bool percentSign, bool dashes);
// The strip glyph of a number character: 0-9, 10 ".", 11 "-", 13 "%", 14-19 "A"-"F", 12 for the rest.
int32_t NumberGlyphIndex(char c);

}  // namespace kibbo
