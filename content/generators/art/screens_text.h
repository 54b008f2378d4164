#pragma once
// Text for the screen pictures: UTF-8 lines in IPA Gothic at any pixel size, set into an
// art::Image. Two-level glyphs keep the pixel-art edge; smooth glyphs serve the story pages,
// where the text is read at length. Bold is a one-pixel smear, the usual way with a face that
// has no bold of its own.
#include <memory>
#include <string>
#include <string_view>

#include "art.h"

namespace kibbo::art {

enum class TextFace { Gothic, ProportionalGothic };

struct TextStyle {
    TextFace Face = TextFace::ProportionalGothic;
    int Size = 16;  // pixels per em
    Colour Ink = Hex(0xFFFFFF);
    bool Smooth = false;  // grey levels at the edges instead of two levels
    bool Bold = false;
    int Spacing = 0;  // extra pixels between characters
    // An outline one pixel wide (eight neighbours) and a drop shadow; alpha 0 draws none.
    Colour Outline = Clear;
    Colour Shadow = Clear;
    int ShadowOffset = 1;
};

class TextSetter {
public:
    TextSetter();
    ~TextSetter();

    // The width of the line as it would be drawn (outline and shadow not counted).
    int Width(std::string_view utf8, const TextStyle& style);
    // Rows above the baseline and below it for the style's size.
    int Ascent(const TextStyle& style);
    int Descent(const TextStyle& style);

    // Draws the line with its text cell's top-left corner at (x, y): the baseline lies Ascent
    // rows down. Answers the width.
    int Draw(Image& image, int x, int y, std::string_view utf8, const TextStyle& style);
    // Centred on centreX.
    int DrawCentred(Image& image, int centreX, int y, std::string_view utf8, const TextStyle& style);

private:
    struct Impl;
    std::unique_ptr<Impl> StoredImpl;
};

}  // namespace kibbo::art
