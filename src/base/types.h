#pragma once
// Plain value types shared by every layer: points, half-open rectangles, colours, shift states.
#include <cstdint>

namespace kibbo {

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Half-open: Left and Top inside, Right and Bottom outside.
struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect Bounds(int32_t left, int32_t top, int32_t width, int32_t height) {
    return TRect{left, top, left + width, top + height};
}

// Platform colour number 0x00BBGGRR: red in the low byte.
using TColor = uint32_t;
constexpr TColor KeyColor = 0xFF00FF;
constexpr TColor RGBColor(uint8_t r, uint8_t g, uint8_t b) { return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16); }
constexpr uint8_t RedOf(TColor c) { return uint8_t(c); }
constexpr uint8_t GreenOf(TColor c) { return uint8_t(c >> 8); }
constexpr uint8_t BlueOf(TColor c) { return uint8_t(c >> 16); }

// Shift state of a key or mouse event, as the platform encodes it.
using TShiftState = uint32_t;
namespace Shift {
constexpr TShiftState ShiftKey = 1;
constexpr TShiftState Alt = 2;
constexpr TShiftState Ctrl = 4;
constexpr TShiftState Left = 8;
constexpr TShiftState Right = 16;
constexpr TShiftState Middle = 32;
constexpr TShiftState Double = 64;
}  // namespace Shift

enum class MouseButton { Left, Right, Middle };

}  // namespace kibbo
