#pragma once
// The pure translations of the SDL backend: window scale, pointer positions, keys and shift
// states. Kept free of SDL types so they can be checked without a display.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/types.h"

namespace kibbo::platform::sdl {

// The window is the client area plus a one-pixel frame on every side, in game pixels.
constexpr int32_t FramedWidth(int32_t clientWidth) { return clientWidth + 2; }
constexpr int32_t FramedHeight(int32_t clientHeight) { return clientHeight + 2; }

// Scales accepted from KIBBO_SCALE; anything else falls back to the automatic choice.
constexpr int MaxScale = 16;

struct ScaleChoice {
    int Scale = 1;
    std::string Warning;  // why the setting was not taken as it stands; "" when it was
};

// The window scale: the largest whole number at which the framed window fits the usable
// desktop, at least 1; or the value of KIBBO_SCALE when it is a whole number 1..MaxScale that
// fits. A setting that is no such number, or that puts the window off the desktop, gets the
// automatic choice and a warning.
ScaleChoice ChooseScale(int32_t usableWidth, int32_t usableHeight, int32_t clientWidth, int32_t clientHeight,
                        std::optional<std::string_view> scaleSetting);

// A window position in real pixels back to client pixels of the game: the client area starts
// at (clientOffsetX, clientOffsetY) real pixels inside the window and each game pixel is
// scale x scale real pixels. Rounds toward minus infinity so the frame and points left of or
// above the window stay negative.
TPoint MapToClient(int32_t windowX, int32_t windowY, int32_t clientOffsetX, int32_t clientOffsetY, int scale);

// Modifier bits as SDL encodes them (SDL_Keymod), repeated here so callers need no SDL.
namespace Mod {
constexpr uint16_t LeftShift = 0x0001;
constexpr uint16_t RightShift = 0x0002;
constexpr uint16_t LeftCtrl = 0x0040;
constexpr uint16_t RightCtrl = 0x0080;
constexpr uint16_t LeftAlt = 0x0100;
constexpr uint16_t RightAlt = 0x0200;
constexpr uint16_t NumLock = 0x1000;
}  // namespace Mod

// Mouse button bits as SDL encodes them (SDL_BUTTON_LMASK and so on).
namespace ButtonMask {
constexpr uint32_t Left = 0x1;
constexpr uint32_t Middle = 0x2;
constexpr uint32_t Right = 0x4;
}  // namespace ButtonMask

// The platform shift state of a key or mouse event: modifiers and the buttons held.
TShiftState ShiftStateOf(uint16_t modifiers, uint32_t buttons);

// The virtual key number (platform/keys.h) of an SDL key: the layout's key code first, the
// physical position for letters and digits when the layout gives no Latin character. With
// NumLock off the keypad sends the navigation keys, as the original platform does. 0 when
// the key has no virtual key.
int VirtualKeyOf(int32_t keycode, int32_t scancode, uint16_t modifiers);

}  // namespace kibbo::platform::sdl
