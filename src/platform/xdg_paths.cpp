/*
 * Works out the user's folders from environment variables, falling back to folders under the home
 * directory. Every setting passes through Absolute, so an unset, empty or relative one counts as
 * missing, and an empty string is the sign of failure throughout. Nothing is cached: each call
 * reads the environment anew.
 */
#include "platform/xdg_paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string_view>

namespace kibbo::platform {
namespace {

// The rules ignore relative settings: they would name a different folder from every working
// directory.
std::string Absolute(const char* value) {
    if (!value || value[0] != '/') return "";
    // The size test below keeps the root itself: "/home/a//" becomes "/home/a", but "//" stops at
    // "/".
    std::string path(value);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string Home() {
    if (std::string home = Absolute(std::getenv("HOME")); !home.empty()) return home;
    // Absolute copies pw_dir at once, as a later getpwuid call may overwrite the entry.
    if (const passwd* entry = ::getpwuid(::getuid())) return Absolute(entry->pw_dir);
    return "";
}

std::string UnderHome(const char* variable, const char* fallback) {
    if (std::string set = Absolute(std::getenv(variable)); !set.empty()) return set;
    const std::string home = Home();
    if (home.empty()) return "";
    // A home of "/" is dropped here, or the result would begin with "//".
    return (home == "/" ? std::string() : home) + "/" + fallback;
}

}  // namespace

std::string XdgConfigHome() { return UnderHome("XDG_CONFIG_HOME", ".config"); }

std::string XdgDataHome() { return UnderHome("XDG_DATA_HOME", ".local/share"); }

std::string XdgRuntimeDir() {
    std::string path = Absolute(std::getenv("XDG_RUNTIME_DIR"));
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return "";
    return path;
}

// The pictures folder is named in the user's user-dirs.dirs as XDG_PICTURES_DIR="$HOME/...",
// unless the variable itself is set.
std::string XdgPicturesDir() {
    if (std::string set = Absolute(std::getenv("XDG_PICTURES_DIR")); !set.empty()) return set;
    const std::string home = Home();
    if (const std::string config = XdgConfigHome(); !config.empty()) {
        std::ifstream in(config + "/user-dirs.dirs");
        std::string line;
        constexpr std::string_view Key = "XDG_PICTURES_DIR=\"";
        while (std::getline(in, line)) {
            // The opening quote belongs to Key, so a line of Key alone must fail the size test:
            // its last quote is not a closing one, and the length below would wrap.
            if (line.rfind(Key, 0) != 0 || line.size() < Key.size() + 1 || line.back() != '"') continue;
            std::string value = line.substr(Key.size(), line.size() - Key.size() - 1);
            if (value.rfind("$HOME", 0) == 0) {
                if (home.empty()) break;
                value = home + value.substr(5);
            }
            if (std::string named = Absolute(value.c_str()); !named.empty()) return named;
            // The first well-formed line decides; if it names no absolute path, the fallback below
            // applies.
            break;
        }
    }
    return UnderHome("XDG_PICTURES_DIR", "Pictures");
}

}  // namespace kibbo::platform
