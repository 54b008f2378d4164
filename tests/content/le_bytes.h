#pragma once
// A little-endian 32-bit word read straight from a writer's output, so a test checks the stored
// layout without going through the reader under test.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kibbo::content::testing {

inline uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

}  // namespace kibbo::content::testing
