/*
 * Checks the functions that turn SDL's numbers into the game's: window scale, mouse position,
 * shift state and virtual key. Each test runs a table of cases through one function, which gets
 * all it needs, such as desktop size, offset or modifiers, as arguments, so no window or display
 * is opened. Failure messages repeat the inputs of the case, since the line number of the check is
 * the same for the whole table.
 */
#include "platform/backends/sdl/sdl_mapping.h"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "platform/keys.h"

namespace kibbo::platform::sdl {
namespace {

// The window is the client plus one game pixel of frame on each side, 642 by 482 here, and the
// smaller quotient decides: for 1920x1050, 1920 / 642 and 1050 / 482 both cut to 2. A valid
// setting wins if it fits; one that is too large or malformed gives the fitting scale and a
// warning.
TEST(SdlScale, LargestWholeScaleThatFitsOrTheSetting) {
    struct Case {
        int32_t Width, Height;
        // std::nullopt stands for no setting at all, which is normal and gives no warning.
        std::optional<std::string_view> Setting;
        int Expected;
        const char* Warning = "";  // a part of the warning
    };
    const Case cases[] = {
        {1280, 1024, std::nullopt, 1},  // 1284 does not fit
        {1284, 964, std::nullopt, 2},   // exactly twice the framed window
        {1283, 964, std::nullopt, 1},
        {1284, 963, std::nullopt, 1},
        {1920, 1050, std::nullopt, 2},  // a 1080p desktop with a panel
        {2560, 1400, std::nullopt, 2},
        {3840, 2100, std::nullopt, 4},
        {640, 480, std::nullopt, 1},  // smaller than the window: still 1
        {0, 0, std::nullopt, 1},
        {1920, 1050, "1", 1},  // the original size on request
        {1920, 1050, "2", 2},
        {3840, 2100, "3", 3},  // smaller than fits, as asked
        {640, 480, "1", 1},    // 1 is always possible
        {1280, 1024, "3", 1, "KIBBO_SCALE=3 does not fit the desktop (1280x1024); the window is drawn at 1 times"},
        {1920, 1050, "3", 2, "does not fit"},  // the panel would be off screen
        {1920, 1050, "16", 2, "does not fit"},
        {1920, 1050, "17", 2, "KIBBO_SCALE=17 is not a whole number from 1 to 16; the window is drawn at 2 times"},
        {1920, 1050, "0", 2, "is not a whole number"},
        {1920, 1050, "-2", 2, "is not a whole number"},
        {1920, 1050, "", 2, "is not a whole number"},
        {1920, 1050, "2x", 2, "is not a whole number"},
        {1920, 1050, "abc", 2, "is not a whole number"},
    };
    for (const Case& c : cases) {
        const ScaleChoice choice = ChooseScale(c.Width, c.Height, 640, 480, c.Setting);
        const std::string what = std::to_string(c.Width) + "x" + std::to_string(c.Height) + " setting " +
                                 std::string(c.Setting ? *c.Setting : "(none)");
        EXPECT_EQ(choice.Scale, c.Expected) << what;
        // Searching for an empty text succeeds in any string, so the search below cannot notice an
        // unwanted warning; this check does.
        EXPECT_EQ(choice.Warning.empty(), std::string_view(c.Warning).empty()) << what << ": " << choice.Warning;
        EXPECT_NE(choice.Warning.find(c.Warning), std::string::npos) << what << ": " << choice.Warning;
    }
}

// The client position is (window - offset) / scale, rounded down. For -1, -7 at offset 3 and scale
// 3 that is -4 / 3 and -10 / 3, giving -2 and -4; division towards zero would give -1 and -3 and
// pull points on the frame into the client.
TEST(SdlMouse, WindowPixelsMapBackToClientPixels) {
    struct Case {
        // The offset is where the client's origin lies in the window, in real pixels: as wide as
        // the scaled frame, or 0 where no frame is shown.
        int32_t WindowX, WindowY, OffsetX, OffsetY;
        int Scale;
        TPoint Expected;
    };
    const Case cases[] = {
        {1, 1, 1, 1, 1, {0, 0}},                                    // scale 1: just the frame
        {0, 0, 1, 1, 1, {-1, -1}},                                  // the frame itself
        {640, 480, 1, 1, 1, {639, 479}},  {2, 2, 2, 2, 2, {0, 0}},  // scale 2: the frame is two real pixels wide
        {3, 3, 2, 2, 2, {0, 0}},          {4, 5, 2, 2, 2, {1, 1}},          {1, 0, 2, 2, 2, {-1, -1}},
        {1281, 961, 2, 2, 2, {639, 479}}, {1282, 962, 2, 2, 2, {640, 480}},  // the right and bottom frame
        {-1, -7, 3, 3, 3, {-2, -4}},  // left of and above the window while captured
        {0, 0, 0, 0, 1, {0, 0}},      // a switched screen: the client at the origin
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MapToClient(c.WindowX, c.WindowY, c.OffsetX, c.OffsetY, c.Scale), c.Expected)
            << c.WindowX << "," << c.WindowY << " at scale " << c.Scale;
    }
}

// The left and right keys of a pair fold into one flag, so holding both Ctrl keys equals holding
// one. Keys and buttons are translated separately and joined in one set, as the last case shows.
TEST(SdlShift, ModifiersAndHeldButtons) {
    struct Case {
        uint16_t Modifiers;
        uint32_t Buttons;
        TShiftState Expected;
    };
    const Case cases[] = {
        {0, 0, 0},
        {Mod::LeftShift, 0, Shift::ShiftKey},
        {Mod::RightShift, 0, Shift::ShiftKey},
        {Mod::LeftAlt, 0, Shift::Alt},
        {Mod::RightAlt, 0, Shift::Alt},
        {Mod::LeftCtrl | Mod::RightCtrl, 0, Shift::Ctrl},
        {Mod::NumLock, 0, 0},  // lock keys are not part of the shift state
        {0, ButtonMask::Left, Shift::Left},
        {0, ButtonMask::Right, Shift::Right},
        {0, ButtonMask::Middle, Shift::Middle},
        {Mod::LeftCtrl | Mod::LeftShift, ButtonMask::Left | ButtonMask::Right,
         Shift::Ctrl | Shift::ShiftKey | Shift::Left | Shift::Right},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShiftStateOf(c.Modifiers, c.Buttons), c.Expected)
            << "mod " << c.Modifiers << " buttons " << c.Buttons;
    }
}

// The keycode goes first, so a key follows its printed letter: Q on the place of A gives 0x51.
// Where the keycode is no Latin character, as with 0x0444, the scancode decides by the key's
// place. Both Enter keys share one number, as do the left and right Shift, Ctrl and Alt keys.
TEST(SdlKeys, KeysMapToVirtualKeyNumbers) {
    struct Case {
        int32_t Keycode;
        int32_t Scancode;
        // NumLock is the modifier that changes a result here: keypad 8 is 0x68 with it and Up
        // without. Shift and Alt leave the number alone.
        uint16_t Modifiers;
        // 0 means that the key has no virtual key number.
        int Expected;
    };
    const Case cases[] = {
        {SDLK_LEFT, SDL_SCANCODE_LEFT, 0, Vk::Left},
        {SDLK_UP, SDL_SCANCODE_UP, 0, Vk::Up},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0, Vk::Right},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, 0, Vk::Down},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 0, Vk::Return},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0, Vk::Return},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, Vk::Escape},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 0, Vk::Space},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, Mod::LeftShift, Vk::Shift},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 0, Vk::Shift},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, 0, Vk::Control},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 0, Vk::Control},
        {SDLK_LALT, SDL_SCANCODE_LALT, 0, Vk::Menu},
        {SDLK_RALT, SDL_SCANCODE_RALT, 0, Vk::Menu},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, 0, Vk::Delete},
        {SDLK_F4, SDL_SCANCODE_F4, Mod::LeftAlt, Vk::F4},
        {SDLK_F1, SDL_SCANCODE_F1, 0, 0x70},
        {SDLK_F12, SDL_SCANCODE_F12, 0, 0x7B},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, Vk::Back},
        {SDLK_TAB, SDL_SCANCODE_TAB, 0, Vk::Tab},
        {SDLK_a, SDL_SCANCODE_A, 0, Vk::A},
        {SDLK_c, SDL_SCANCODE_C, 0, Vk::C},
        {SDLK_z, SDL_SCANCODE_Z, 0, Vk::Z},
        {SDLK_x, SDL_SCANCODE_X, Mod::LeftShift, Vk::X},  // the same key with Shift
        {SDLK_0, SDL_SCANCODE_0, 0, 0x30},
        {SDLK_9, SDL_SCANCODE_9, 0, 0x39},
        {SDLK_q, SDL_SCANCODE_A, 0, 0x51},   // a French layout: the letter printed on the key
        {0x0444, SDL_SCANCODE_A, 0, Vk::A},  // a Cyrillic layout: the key's place
        {0x0430, SDL_SCANCODE_1, 0, 0x31},
        {SDLK_KP_8, SDL_SCANCODE_KP_8, Mod::NumLock, 0x68},  // keypad digit with NumLock
        {SDLK_KP_8, SDL_SCANCODE_KP_8, 0, Vk::Up},           // keypad arrows without it
        {SDLK_KP_2, SDL_SCANCODE_KP_2, 0, Vk::Down},
        {SDLK_KP_4, SDL_SCANCODE_KP_4, 0, Vk::Left},
        {SDLK_KP_6, SDL_SCANCODE_KP_6, 0, Vk::Right},
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0, Vk::Delete},
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, Mod::NumLock, 0x6E},
        {SDLK_COMMA, SDL_SCANCODE_COMMA, 0, 0xBC},
        {SDLK_MUTE, SDL_SCANCODE_MUTE, 0, 0},  // no virtual key: dropped
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0, 0},
    };
    for (const Case& c : cases) {
        // std::hex stays in force on the stream, so std::dec is needed before the scancode is
        // written.
        EXPECT_EQ(VirtualKeyOf(c.Keycode, c.Scancode, c.Modifiers), c.Expected)
            << "keycode 0x" << std::hex << c.Keycode << " scancode " << std::dec << c.Scancode;
    }
}

}  // namespace
}  // namespace kibbo::platform::sdl
