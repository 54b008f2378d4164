/*
 * Translates raw SDL numbers into the game's own terms: a desktop size into a window scale, window
 * pixels into client pixels, modifier and button bits into a shift state, and key codes into
 * virtual keys. The four public functions keep no state between calls and do not call one another,
 * so their order does not matter. They take plain integers, which is sound only while the
 * constants in the header equal SDL's. The key lookup works through ranges first, then two tables,
 * then the physical position.
 */
#include "platform/backends/sdl/sdl_mapping.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>

#include "platform/keys.h"

namespace kibbo::platform::sdl {

// The header repeats SDL's bits by hand. If one ever differed, the build stops here instead of
// shift states going wrong at run time.
static_assert(Mod::LeftShift == KMOD_LSHIFT && Mod::RightShift == KMOD_RSHIFT);
static_assert(Mod::LeftCtrl == KMOD_LCTRL && Mod::RightCtrl == KMOD_RCTRL);
static_assert(Mod::LeftAlt == KMOD_LALT && Mod::RightAlt == KMOD_RALT);
static_assert(Mod::NumLock == KMOD_NUM);
static_assert(ButtonMask::Left == SDL_BUTTON_LMASK && ButtonMask::Middle == SDL_BUTTON_MMASK &&
              ButtonMask::Right == SDL_BUTTON_RMASK);

namespace {

std::optional<int> ParseScale(std::string_view text) {
    int value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    // from_chars stops at the first character it cannot use, so the test on end turns down "2x".
    // An empty text, "+2" or " 2" gives an error at once, and so does a number too large for int.
    if (error != std::errc() || end != last || value < 1 || value > MaxScale) return std::nullopt;
    return value;
}

// Floor division for a positive divisor.
int32_t FloorDiv(int32_t value, int32_t divisor) {
    const int32_t q = value / divisor;
    // C++ division truncates toward zero, so a negative value with a remainder needs one less: -1
    // by 2 gives 0, corrected to -1, while -4 by 2 stays -2.
    return (value % divisor != 0 && value < 0) ? q - 1 : q;
}

struct KeyPair {
    SDL_Keycode Sdl;
    int Vk;
};

// Keys whose virtual key does not follow from a character.
constexpr KeyPair NamedKeys[] = {
    {SDLK_BACKSPACE, 0x08},   {SDLK_TAB, 0x09},          {SDLK_CLEAR, 0x0C},        {SDLK_RETURN, 0x0D},
    {SDLK_KP_ENTER, 0x0D},    {SDLK_RETURN2, 0x0D},      {SDLK_LSHIFT, 0x10},       {SDLK_RSHIFT, 0x10},
    {SDLK_LCTRL, 0x11},       {SDLK_RCTRL, 0x11},        {SDLK_LALT, 0x12},         {SDLK_RALT, 0x12},
    {SDLK_PAUSE, 0x13},       {SDLK_CAPSLOCK, 0x14},     {SDLK_ESCAPE, 0x1B},       {SDLK_SPACE, 0x20},
    {SDLK_PAGEUP, 0x21},      {SDLK_PAGEDOWN, 0x22},     {SDLK_END, 0x23},          {SDLK_HOME, 0x24},
    {SDLK_LEFT, 0x25},        {SDLK_UP, 0x26},           {SDLK_RIGHT, 0x27},        {SDLK_DOWN, 0x28},
    {SDLK_PRINTSCREEN, 0x2C}, {SDLK_INSERT, 0x2D},       {SDLK_DELETE, 0x2E},       {SDLK_LGUI, 0x5B},
    {SDLK_RGUI, 0x5C},        {SDLK_APPLICATION, 0x5D},  {SDLK_KP_MULTIPLY, 0x6A},  {SDLK_KP_PLUS, 0x6B},
    {SDLK_KP_MINUS, 0x6D},    {SDLK_KP_DIVIDE, 0x6F},    {SDLK_NUMLOCKCLEAR, 0x90}, {SDLK_SCROLLLOCK, 0x91},
    {SDLK_SEMICOLON, 0xBA},   {SDLK_EQUALS, 0xBB},       {SDLK_COMMA, 0xBC},        {SDLK_MINUS, 0xBD},
    {SDLK_PERIOD, 0xBE},      {SDLK_SLASH, 0xBF},        {SDLK_BACKQUOTE, 0xC0},    {SDLK_LEFTBRACKET, 0xDB},
    {SDLK_BACKSLASH, 0xDC},   {SDLK_RIGHTBRACKET, 0xDD}, {SDLK_QUOTE, 0xDE},
};

// The keypad: its digit key with NumLock on, its navigation key with NumLock off.
struct KeypadKey {
    SDL_Keycode Sdl;
    int Digit;
    int Navigation;
};
constexpr KeypadKey KeypadKeys[] = {
    // Insert, End, Down, Page Down, Left, Clear, Right, Home, Up, Page Up, Delete.
    {SDLK_KP_0, 0x60, 0x2D},     {SDLK_KP_1, 0x61, 0x23}, {SDLK_KP_2, 0x62, Vk::Down},        {SDLK_KP_3, 0x63, 0x22},
    {SDLK_KP_4, 0x64, Vk::Left}, {SDLK_KP_5, 0x65, 0x0C}, {SDLK_KP_6, 0x66, Vk::Right},       {SDLK_KP_7, 0x67, 0x24},
    {SDLK_KP_8, 0x68, Vk::Up},   {SDLK_KP_9, 0x69, 0x21}, {SDLK_KP_PERIOD, 0x6E, Vk::Delete},
};

}  // namespace

ScaleChoice ChooseScale(int32_t usableWidth, int32_t usableHeight, int32_t clientWidth, int32_t clientHeight,
                        std::optional<std::string_view> scaleSetting) {
    const int32_t w = FramedWidth(clientWidth);
    const int32_t h = FramedHeight(clientHeight);
    ScaleChoice choice;
    // The tighter direction decides. A 638x478 client is framed to 640x480; on 1920x1080 that
    // gives 3 across and 2 down, so the scale is 2. A desktop smaller than the window gives 0,
    // which the clamp raises to 1. A framed size of zero or less skips the division and keeps 1.
    if (w > 0 && h > 0)
        choice.Scale = int(std::clamp<int32_t>(std::min(usableWidth / w, usableHeight / h), 1, MaxScale));
    if (!scaleSetting) return choice;
    const std::string setting(*scaleSetting);
    const std::string fits = std::to_string(usableWidth) + "x" + std::to_string(usableHeight);
    const auto asked = ParseScale(*scaleSetting);
    // Both warning branches leave the automatic scale in place; only the last branch changes it.
    if (!asked) {
        choice.Warning = "KIBBO_SCALE=" + setting + " is not a whole number from 1 to " + std::to_string(MaxScale) +
                         "; the window is drawn at " + std::to_string(choice.Scale) + " times its size";
    } else if (*asked > choice.Scale) {
        // A window larger than the desktop puts the panel out of reach.
        choice.Warning = "KIBBO_SCALE=" + setting + " does not fit the desktop (" + fits +
                         "); the window is drawn at " + std::to_string(choice.Scale) + " times its size";
    } else {
        // The automatic scale is at least 1, so a setting of 1 is taken without a warning even on
        // a desktop too small for the window.
        choice.Scale = *asked;
    }
    return choice;
}

TPoint MapToClient(int32_t windowX, int32_t windowY, int32_t clientOffsetX, int32_t clientOffsetY, int scale) {
    // A scale below 1 counts as 1, which keeps the divisor positive as FloorDiv requires.
    const int32_t s = std::max(scale, 1);
    // With offset 2 and scale 2, window x 1 becomes -1, still outside the client; truncation would
    // make it 0, the first client column.
    return {FloorDiv(windowX - clientOffsetX, s), FloorDiv(windowY - clientOffsetY, s)};
}

// Left and right keys of a pair set the same flag, and NumLock leaves no mark in the result.
TShiftState ShiftStateOf(uint16_t modifiers, uint32_t buttons) {
    TShiftState shift = 0;
    if (modifiers & (Mod::LeftShift | Mod::RightShift)) shift |= Shift::ShiftKey;
    if (modifiers & (Mod::LeftAlt | Mod::RightAlt)) shift |= Shift::Alt;
    if (modifiers & (Mod::LeftCtrl | Mod::RightCtrl)) shift |= Shift::Ctrl;
    if (buttons & ButtonMask::Left) shift |= Shift::Left;
    if (buttons & ButtonMask::Right) shift |= Shift::Right;
    if (buttons & ButtonMask::Middle) shift |= Shift::Middle;
    return shift;
}

int VirtualKeyOf(int32_t keycode, int32_t scancode, uint16_t modifiers) {
    if (keycode >= SDLK_a && keycode <= SDLK_z) return Vk::A + (keycode - SDLK_a);
    if (keycode >= SDLK_0 && keycode <= SDLK_9) return 0x30 + (keycode - SDLK_0);
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12) return 0x70 + (keycode - SDLK_F1);
    // SDL's codes for F12 and F13 are not adjacent, so the upper function keys need a range of
    // their own.
    if (keycode >= SDLK_F13 && keycode <= SDLK_F24) return 0x7C + (keycode - SDLK_F13);
    for (const KeypadKey& key : KeypadKeys) {
        // Returns in both NumLock states, so these keys never reach the later steps: keypad 7 is
        // 0x67 with NumLock on and 0x24 with it off.
        if (key.Sdl == keycode) return (modifiers & Mod::NumLock) ? key.Digit : key.Navigation;
    }
    for (const KeyPair& key : NamedKeys) {
        if (key.Sdl == keycode) return key.Vk;
    }
    // A layout without Latin letters: the key's place on the keyboard decides.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return Vk::A + (scancode - SDL_SCANCODE_A);
    }
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        return 0x31 + (scancode - SDL_SCANCODE_1);
    }
    // Scancodes run from 1 to 9 with 0 after 9, unlike the key codes, so 0 cannot join the range
    // above.
    if (scancode == SDL_SCANCODE_0) return 0x30;
    return 0;
}

}  // namespace kibbo::platform::sdl
