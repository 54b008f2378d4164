// Screenshots of the memory window as PNG.
#include "platform/backends/common/png_picture.h"
#include "platform/backends/headless/headless_backend.h"

namespace kibbo::platform::headless {

bool HeadlessBackend::SaveShot(const std::string& path) const {
    // Before the first present the window shows black.
    const raster::Bitmap black(ClientWidth, ClientHeight);
    const raster::Bitmap& picture = StoredLastFrame.Empty() ? black : StoredLastFrame;
    return backends::WritePngFile(path, picture);
}

bool HeadlessBackend::SavePicture(const raster::Bitmap& picture, const std::string& path) {
    return backends::WritePngFile(path, picture);
}

}  // namespace kibbo::platform::headless
