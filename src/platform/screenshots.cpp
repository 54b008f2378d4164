/*
 * Saves a picture as a PNG under a name made from the local time. The folder is settled and
 * created first, then numbered names are tried until a free one is found, and the backend writes
 * the file there. Success and failure are both traced, and an empty path tells the caller of a
 * failure.
 */
#include "platform/screenshots.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/backend.h"
#include "platform/settings.h"
#include "platform/trace.h"
#include "platform/xdg_paths.h"

namespace kibbo::platform {
namespace {

std::string ScreenshotFolder() {
    const std::string& chosen = CurrentSettings().ScreenshotFolder;
    if (!chosen.empty()) return chosen;
    const std::string pictures = XdgPicturesDir();
    return pictures.empty() ? "" : pictures + "/kibbo";
}

}  // namespace

std::string ScreenshotName(const std::tm& local, int sequence) {
    char name[64];
    std::snprintf(name, sizeof name, "kibbo-%04d-%02d-%02d-%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    std::string file = name;
    if (sequence > 1) file += "-" + std::to_string(sequence);
    return file + ".png";
}

std::string SaveScreenshot(const raster::Bitmap& picture) {
    const std::string folder = ScreenshotFolder();
    std::error_code error;
    // create_directories also answers false for a folder that already exists, so the comma
    // expression tests the error code instead.
    if (folder.empty() || (std::filesystem::create_directories(folder, error), error)) {
        Trace("screenshot-failed", folder);
        return "";
    }
    // The wall clock names the file; the game's own clock may be a virtual one.
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    for (int sequence = 1; sequence < 100; ++sequence) {
        const std::string path = folder + "/" + ScreenshotName(local, sequence);
        if (std::filesystem::exists(path, error)) continue;
        // Only a name already taken leads to the next number, up to 99; a failed write ends the
        // search.
        if (!TheBackend().SavePicture(picture, path)) break;
        Trace("screenshot", path);
        return path;
    }
    Trace("screenshot-failed", folder);
    return "";
}

}  // namespace kibbo::platform
