/*
 * Decides where save data are read and written by testing the file system, and builds the folders
 * and message texts that go with that choice. Choosing creates nothing: a location marked Private
 * may name a folder that is still missing, which MakePrivateFolder can make before a write.
 */
#include "runtime/save_location.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/xdg_paths.h"

namespace kibbo {
namespace {

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// lstat does not follow links, so a link whose target is gone still counts as existing.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The folder takes new files, and an old file there may be replaced: a save data file the
// player made read-only is kept as it is.
bool Writable(const std::string& folder, const std::string& file) {
    // Creating an entry in a folder takes search permission as well as write permission.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return false;
    return !Exists(file) || ::access(file.c_str(), W_OK) == 0;
}

}  // namespace

SaveLocation ChooseSaveLocation(const std::string& programDir, std::string_view fileName) {
    SaveLocation location;
    const std::string name(fileName);
    // A variable set to an empty text counts as unset. A named folder is taken without testing
    // whether it can be written.
    if (const char* chosen = std::getenv("KIBBO_DATA_DIR"); chosen && *chosen) {
        location.WriteFolder = WithSlash(chosen);
        location.ReadPath = location.WriteFolder + name;
        location.Private = true;
        return location;
    }
    const std::string besideProgram = programDir + name;
    const std::string dataHome = platform::XdgDataHome();
    // With no data home to fall back on, the program's folder is used even when it cannot be
    // written.
    if (Writable(programDir, besideProgram) || dataHome.empty()) {
        location.WriteFolder = programDir;
        location.ReadPath = besideProgram;
        return location;
    }
    location.WriteFolder = dataHome + "/kibbo/";
    location.Private = true;
    const std::string own = location.WriteFolder + name;
    // The copy in the user's folder, once there is one, is the newer: the program's folder has
    // not taken a save since.
    location.ReadPath = Exists(own) || !Exists(besideProgram) ? own : besideProgram;
    return location;
}

int MakePrivateFolder(const std::string& folder) {
    const std::filesystem::path path(folder);
    std::filesystem::path built;
    for (const auto& part : path) {
        built /= part;
        // A trailing '/' yields an empty last part: "/a/b/" runs mkdir for "/a" and "/a/b" only.
        if (part.empty() || part == "/") continue;
        // EEXIST also comes back for a plain file of that name, so the stat after the loop has to
        // confirm a folder.
        if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

// With /home/u as the current folder, "saves/a.dat" gives "/home/u/saves/". If that folder cannot
// be determined, the path is used as given.
std::string FolderOfPath(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) absolute = path;
    return WithSlash(absolute.parent_path().string());
}

std::string FileNameOfPath(const std::string& path) { return std::filesystem::path(path).filename().string(); }

std::string MessageAboutFile(std::string_view message, const std::string& path) {
    return std::string(message) + "\rFile: " + FileNameOfPath(path) + "\rFolder: " + FolderOfPath(path);
}

}  // namespace kibbo
