/*
 * Keeps the recent paths in memory and mirrors them to disk: Load fills the list, and each Add
 * reorders it and rewrites the whole file through Store. Add builds on what is in memory, so Load
 * has to come first or the stored paths are replaced by the new one alone. An empty list path
 * turns off reading and writing.
 */
#include "studio/recent_files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/save_file.h"

namespace kibbo::studio {

std::string RecentFiles::DefaultListPath() {
    // A variable that is set but empty counts as unset, and the next choice is tried.
    if (const char* own = std::getenv("KIBBO_STUDIO_RECENT"); own && *own) return own;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::string(config) + "/kibbo/studio-recent.txt";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config/kibbo/studio-recent.txt";
    return "";
}

void RecentFiles::Load() {
    StoredPaths.clear();
    if (ListPath.empty()) return;
    std::ifstream in(ListPath);
    std::string line;
    // Blank lines and repeats do not use up the limit, and a repeated path keeps its first, newest
    // place.
    while (StoredPaths.size() < Limit && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && std::find(StoredPaths.begin(), StoredPaths.end(), line) == StoredPaths.end())
            StoredPaths.push_back(line);
    }
}

void RecentFiles::Add(const std::string& path) {
    std::error_code ec;
    std::string full = std::filesystem::absolute(path, ec).lexically_normal().string();
    if (ec) full = path;
    // Erasing first moves a known path instead of listing it twice: adding B to A, B, C gives B,
    // A, C.
    std::erase(StoredPaths, full);
    StoredPaths.insert(StoredPaths.begin(), full);
    if (StoredPaths.size() > Limit) StoredPaths.resize(Limit);
    Store();
}

void RecentFiles::Store() const {
    if (ListPath.empty()) return;
    std::error_code ec;
    const auto folder = std::filesystem::path(ListPath).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    std::string text;
    for (const std::string& p : StoredPaths) text += p + "\n";
    // A list that cannot be written only costs the designer the list.
    platform::ReplaceFile(ListPath, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace kibbo::studio
