#pragma once
// Stand-ins under placeholders/ for content other sources will provide; see placeholders.cpp.
#include <filesystem>

namespace kibbo::art {

void WritePlaceholders(const std::filesystem::path& contentDir);

}  // namespace kibbo::art
