#pragma once
// The program's own pictures; see program_art.cpp.
#include <string>
#include <vector>

#include "art.h"

namespace kibbo::art {

struct CursorPicture {
    std::string Name;
    Image Picture;  // 32x32 with alpha; the hot spots are in program/resources.list
};

std::vector<CursorPicture> Cursors();
Image Logo();         // 640x144, on black
Image StaffFont();    // MANW9E: white, 855x15
Image HeadingFont();  // MANG9E: gold, 855x15, at most 15 colours besides magenta
// The program's icon, side x side with alpha: the desktop's menu and the window carry it.
Image Icon(int side);
// The sizes the icon is installed in.
inline constexpr int IconSides[] = {16, 24, 32, 48, 64, 128, 256};

}  // namespace kibbo::art
