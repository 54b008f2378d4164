/*
 * Checks the web backend's pure mapping functions on plain values, with no browser: page keys to
 * virtual keys, window size to canvas scale, touch movement to arrow keys, and trace lines to a
 * verdict or a save.
 */
#include <gtest/gtest.h>

#include "platform/backends/web/web_mapping.h"
#include "platform/keys.h"

namespace kibbo::platform::web {
namespace {

TEST(WebMapping, PageKeysGiveTheGameSVirtualKeys) {
    struct Case {
        const char* Code;
        const char* Key;
        int Vk;
    };
    // Code decides by position, but numpad digits also need Key, as the same Code means an arrow
    // or a digit. A Vk of 0 means that no virtual key answers.
    const Case cases[] = {
        {"ArrowLeft", "ArrowLeft", Vk::Left},
        {"ArrowUp", "ArrowUp", Vk::Up},
        {"ArrowRight", "ArrowRight", Vk::Right},
        {"ArrowDown", "ArrowDown", Vk::Down},
        {"Numpad4", "ArrowLeft", Vk::Left},
        {"Numpad4", "4", 0x64},  // NumLock off, on
        {"Numpad8", "ArrowUp", Vk::Up},
        {"Enter", "Enter", Vk::Return},
        {"NumpadEnter", "Enter", Vk::Return},
        {"Escape", "Escape", Vk::Escape},
        {"Space", " ", Vk::Space},
        {"ShiftRight", "Shift", Vk::Shift},
        {"KeyZ", "z", Vk::Z},
        {"KeyA", "q", Vk::A},  // the position, whatever the layout
        {"Digit7", "7", 0x37},
        {"F4", "F4", Vk::F4},
        {"Delete", "Delete", Vk::Delete},
        {"", "x", Vk::X},  // no code: the typed character
        {"MetaLeft", "Meta", 0},
        {"", "Unidentified", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(VirtualKeyOf(c.Code, c.Key), c.Vk) << c.Code << " " << c.Key;
}

// The tighter side decides: 1920 / 640 is 3 but 1080 / 480 is only 2, so the scale is 2. It never
// falls below 1, even for a zero canvas width.
TEST(WebMapping, TheCanvasScaleIsTheLargestWholeNumberThatFits) {
    EXPECT_EQ(CanvasScale(1920, 1080, 640, 480), 2);
    EXPECT_EQ(CanvasScale(1280, 960, 640, 480), 2);
    EXPECT_EQ(CanvasScale(1279, 960, 640, 480), 1);
    EXPECT_EQ(CanvasScale(3840, 2160, 640, 480), 4);
    EXPECT_EQ(CanvasScale(300, 200, 640, 480), 1);  // a small phone still gets the canvas
    EXPECT_EQ(CanvasScale(1000, 1000, 0, 480), 1);
}

// Arguments are the start point, then the end point, with y growing downwards: (100, 100) to (90,
// 20) moves -10 and -80, so Up wins.
TEST(WebMapping, ATouchIsATapOrASwipeByItsLongerMove) {
    EXPECT_EQ(SwipeKey(100, 100, 105, 110), std::nullopt);
    EXPECT_EQ(SwipeKey(100, 100, 160, 120), Vk::Right);
    EXPECT_EQ(SwipeKey(100, 100, 40, 90), Vk::Left);
    EXPECT_EQ(SwipeKey(100, 100, 90, 20), Vk::Up);
    EXPECT_EQ(SwipeKey(100, 100, 130, 180), Vk::Down);
}

// The leading time must be all digits and is cut from the verdict; the word after it must match
// whole, so save-failed is no save.
TEST(WebMapping, TheVerdictAndTheSaveAreReadFromTheTrace) {
    EXPECT_EQ(VerdictOf("14420 cleared 27 1000"), "cleared 27 1000");
    EXPECT_EQ(VerdictOf("900 not-cleared 3 0"), "not-cleared 3 0");
    EXPECT_EQ(VerdictOf("900 result 1 27 1000 1000"), std::nullopt);
    EXPECT_EQ(VerdictOf("cleared 27 1000"), std::nullopt);
    EXPECT_EQ(VerdictOf("12x cleared 1 2"), std::nullopt);
    EXPECT_TRUE(IsSaveLine("100 save HIST.DAT"));
    EXPECT_FALSE(IsSaveLine("100 save-failed HIST.DAT rename"));
    EXPECT_FALSE(IsSaveLine("100 song Menu"));
}

}  // namespace
}  // namespace kibbo::platform::web
