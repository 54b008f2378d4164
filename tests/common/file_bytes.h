#pragma once
// Whole files as bytes, for fixtures written to disk and files the code under test leaves there.
// A missing file reads as no bytes; a write that fails throws, so a fixture never goes missing
// without a word.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace kibbo::testing {

inline std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The whole file as text; a missing file reads as empty.
inline std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The default content's sources: content/ beside tests/ in the source tree.
inline std::filesystem::path SourceContentDir() {
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "content";
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace kibbo::testing
