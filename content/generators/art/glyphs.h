#pragma once
// Our pixel typefaces and the strips made from them.
//
// The text face: 95 glyphs (characters 32..126) drawn as one-pixel strokes, capitals 9 rows
// high, descenders 3 rows more, most 5 pixels wide (M, W, m, w and @ 7). A mini face of 3x5
// capitals and digits labels panels and cards.
#include <array>
#include <string>
#include <string_view>

#include "art.h"

namespace kibbo::art {

// The skeleton of character c: rows 0..11 (0..8 above the baseline), each up to 7 columns;
// Width() is its widest row. Characters outside 32..126 have no pixels.
struct Glyph {
    std::array<std::string, 12> Rows;
    int Width() const;
    bool At(int x, int y) const;
};
const Glyph& TextGlyph(char c);

// Colours of a strip: the fill runs from Top to Bottom over the glyph's rows; Outline rings it.
struct StripStyle {
    Colour Top, Bottom, Outline;
    int OutlineWidth = 1;
};

// The 95-glyph text strip, 855x15: glyph c at x = (c-32)*9; magenta background.
Image TextStrip(const StripStyle& style);

// Text in the text face at (x, y) (the top of a 15-row line), 9 pixels a character.
void DrawText(Image& image, int x, int y, std::string_view text, const StripStyle& style);

// The 14-glyph number strips: 0-9, ".", "-", blank, "%". scale 1 draws the skeleton as it is,
// 3 or 4 enlarge it with smoothed diagonals; bold widens every stroke by one pixel first. The
// background fills every glyph cell: the game writes figures over the figures before them
// without clearing, so a digit strip must cover what it replaces.
Image NumberStrip(int glyphWidth, int glyphHeight, int scale, bool bold, const StripStyle& style, Colour background);

// A 4x7 digit face for the score pop-ups (14 glyphs as above), each glyph 7x10.
Image TinyNumberStrip(const StripStyle& style);

// Text in the text face enlarged (2 or 3 times, smoothed) with an outline: card headings.
void DrawBigText(Image& image, int x, int y, std::string_view text, int scale, const StripStyle& style,
                 int spacing = 1);
int BigTextWidth(std::string_view text, int scale, int spacing = 1);

// Mini face: 3x5 capitals, digits and a few signs, 4 pixels a character.
void DrawMiniText(Image& image, int x, int y, std::string_view text, Colour c);
int MiniTextWidth(std::string_view text);

}  // namespace kibbo::art
