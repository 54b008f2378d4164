#pragma once
// Display modes and cursor pictures: plain data shared by the platform's services and its users.
#include <cstdint>
#include <vector>

namespace kibbo::platform {

struct DisplayMode {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BitsPerPixel = 0;
    friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

// A cursor picture: 32-bit ARGB pixels, top row first, with its hot spot.
struct CursorImage {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t HotX = 0;
    int32_t HotY = 0;
    std::vector<uint32_t> Argb;
};

}  // namespace kibbo::platform
