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

// A 640x480 look at the board pieces, the player and the panel together (preview.cpp).
Image ComposePreview(const Image& pieces, const Image& actors, const Image& panel);

}  // namespace kibbo::art
