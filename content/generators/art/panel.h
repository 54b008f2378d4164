#pragma once
// The bottom panel, the digit strips and the panel's key icon; see panel.cpp for the layout.
#include "art.h"

namespace kibbo::art {

Image PanelPicture();               // PlayStage, 640x36
Image KeyIcon(const Image& panel);  // Key, 32x32, over the panel's own socket
Image BigDigits();                  // Numeric, 14 glyphs of 24x40
Image SmallDigits();                // Numeric2, 14 glyphs of 12x14
Image PanelDigits();                // Numeric3, 14 glyphs of 20x30
Image PopDigits();                  // Numeric4, 14 glyphs of 7x10

}  // namespace kibbo::art
