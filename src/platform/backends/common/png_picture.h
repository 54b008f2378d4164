#pragma once
// Writing the window's picture as PNG, shared by the backends (screenshots, the F12 key).
#include <string>

#include "platform/raster/bitmap.h"

namespace kibbo::platform::backends {

// Writes an RGB PNG; false when the file cannot be made or written (no partial file is left).
bool WritePngFile(const std::string& path, const raster::Bitmap& picture);

}  // namespace kibbo::platform::backends
