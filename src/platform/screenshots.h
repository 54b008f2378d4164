#pragma once
// The F12 key's pictures: the 640x480 client area as PNG in the screenshot folder
// ($XDG_PICTURES_DIR/kibbo/ unless the settings name another), named by date and time.
#include <ctime>
#include <string>

#include "platform/raster/bitmap.h"

namespace kibbo::platform {

// "kibbo-2026-12-25-223015.png" for that local time; a second picture in the same second
// gets "-2", "-3", ... before the extension (see SaveScreenshot).
std::string ScreenshotName(const std::tm& local, int sequence);

// Saves the picture; answers the file's path ("" when it could not be written). Traced as
// "screenshot PATH" or "screenshot-failed FOLDER".
std::string SaveScreenshot(const raster::Bitmap& picture);

}  // namespace kibbo::platform
