#include "studio/recent_files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/save_file.h"

namespace kibbo::studio {

std::string RecentFiles::DefaultListPath() {
    if (const char* own = std::getenv("KIBBO_STUDIO_RECENT"); own && *own) return own;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::string(config) + "/kibbo/studio-recent.txt";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/kibbo/studio-recent.txt";
    return "";
}

void RecentFiles::Load() {
    paths_.clear();
    if (listPath_.empty()) return;
    std::ifstream in(listPath_);
    std::string line;
    while (paths_.size() < Limit && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && std::find(paths_.begin(), paths_.end(), line) == paths_.end()) paths_.push_back(line);
    }
}

void RecentFiles::Add(const std::string& path) {
    std::error_code ec;
    std::string full = std::filesystem::absolute(path, ec).lexically_normal().string();
    if (ec) full = path;
    std::erase(paths_, full);
    paths_.insert(paths_.begin(), full);
    if (paths_.size() > Limit) paths_.resize(Limit);
    Store();
}

void RecentFiles::Store() const {
    if (listPath_.empty()) return;
    std::error_code ec;
    const auto folder = std::filesystem::path(listPath_).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    std::string text;
    for (const std::string& p : paths_) text += p + "\n";
    // A list that cannot be written only costs the designer the list.
    platform::ReplaceFile(listPath_, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace kibbo::studio
