#pragma once
// The generator's topics: each writes its own files under the content folder. A new kind of
// generated picture gets its own source file and one line in Topics().
#include <filesystem>
#include <span>

#include "art.h"

namespace kibbo::art {

struct Topic {
    const char* Name;
    void (*Write)(const std::filesystem::path& contentDir);
    bool ByDefault;  // run when no topic is named
};

std::span<const Topic> Topics();

// Looks at the pictures put together the way the game does (preview.cpp); not sources.
void WritePreviews(const std::filesystem::path& dir);

}  // namespace kibbo::art
