#include "platform/xdg_paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace kibbo::platform {
namespace {

// The rules ignore relative settings: they would name a different folder from every working
// directory.
std::string Absolute(const char* value) {
    if (!value || value[0] != '/') return "";
    std::string path(value);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string Home() {
    if (std::string home = Absolute(std::getenv("HOME")); !home.empty()) return home;
    if (const passwd* entry = ::getpwuid(::getuid())) return Absolute(entry->pw_dir);
    return "";
}

std::string UnderHome(const char* variable, const char* fallback) {
    if (std::string set = Absolute(std::getenv(variable)); !set.empty()) return set;
    const std::string home = Home();
    if (home.empty()) return "";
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

std::string XdgPicturesDir() { return UnderHome("XDG_PICTURES_DIR", "Pictures"); }

}  // namespace kibbo::platform
