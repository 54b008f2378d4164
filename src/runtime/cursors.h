#pragma once
// The game's seven mouse cursors, loaded into the screen's cursor table under their numbers.
// The pictures are resources of the program of type "KCURSOR"; a missing or damaged one is
// replaced by a picture drawn here, so the game always has seven distinct cursors.
//
// "KCURSOR" layout, little-endian: u16 width, u16 height, u16 hot-spot x, u16 hot-spot y, then
// width x height 32-bit ARGB pixels, top row first. Width and height are 1..256 and the hot
// spot lies inside the picture.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/display_types.h"

namespace kibbo {

constexpr std::string_view CursorResourceType = "KCURSOR";

namespace CursorNo {
constexpr int ClickWait = 1;    // "CURSOR1": waiting for a click
constexpr int Busy = 2;         // "CURSOR2"
constexpr int Right = 3;        // "RC": a click moves the player right
constexpr int Left = 4;         // "LC"
constexpr int Up = 5;           // "UC"
constexpr int Down = 6;         // "DC"
constexpr int MenuOutside = 7;  // "CURSOR3": the title menu's pointer outside its items
}  // namespace CursorNo

struct TCursorName {
    int Number;
    std::string_view Resource;
};

// The seven cursors in the order they are loaded.
inline constexpr TCursorName GameCursors[] = {
    {CursorNo::ClickWait, "CURSOR1"}, {CursorNo::Busy, "CURSOR2"}, {CursorNo::MenuOutside, "CURSOR3"},
    {CursorNo::Right, "RC"},          {CursorNo::Up, "UC"},        {CursorNo::Left, "LC"},
    {CursorNo::Down, "DC"},
};

// nullopt when the bytes do not hold a whole, valid picture.
std::optional<platform::CursorImage> DecodeCursorResource(std::span<const uint8_t> data);
std::vector<uint8_t> EncodeCursorResource(const platform::CursorImage& image);

// The picture drawn in code for a cursor number 1..7 (an empty picture for other numbers).
platform::CursorImage BuiltInCursor(int number);

// Loads the seven cursors into the screen's cursor table.
void LoadCursors();

}  // namespace kibbo
