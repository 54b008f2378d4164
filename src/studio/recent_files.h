#pragma once
// The studio's list of recently opened or saved stage files, newest first, kept between runs in
// a small text file (one path a line): KIBBO_STUDIO_RECENT names it; else it is
// $XDG_CONFIG_HOME/kibbo/studio-recent.txt, or ~/.config/kibbo/studio-recent.txt.
#include <string>
#include <vector>

namespace kibbo::studio {

class RecentFiles {
public:
    static constexpr size_t Limit = 8;

    // The list file as the environment says; "" when there is no home to keep it in.
    static std::string DefaultListPath();

    explicit RecentFiles(std::string listPath) : ListPath(std::move(listPath)) {}
    // Reads the list; a missing or unreadable list is an empty one.
    void Load();
    // Puts the path first (as an absolute path), drops the oldest beyond the limit, writes the list.
    void Add(const std::string& path);
    const std::vector<std::string>& Paths() const { return StoredPaths; }

private:
    void Store() const;

    std::string ListPath;
    std::vector<std::string> StoredPaths;
};

}  // namespace kibbo::studio
