#pragma once
// The picture of the message box the SDL backend draws itself: a title bar with the caption,
// the lines of the text and one OK button, in the canvas default font, so Japanese text shows
// on any desktop (the X server's own fonts often have no Japanese, or are not installed).
#include <string>
#include <string_view>
#include <vector>

#include "platform/raster/bitmap.h"
#include "base/types.h"

namespace kibbo::platform::sdl {

// Lines separated by "\r", "\n" or "\r\n".
std::vector<std::string> SplitLines(std::string_view text);

struct MessageBoxPicture {
    raster::Bitmap Picture;  // in game pixels
    TRect Button;            // the OK button inside it
};
MessageBoxPicture DrawMessageBox(std::string_view caption, std::string_view text);

}  // namespace kibbo::platform::sdl
