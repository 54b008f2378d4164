/*
 * Exercises the switch to a 640x480 display mode and the cursor pictures on a headless backend.
 * Each display test starts the runtime on a made-up desktop and mode list, then compares what the
 * calls answer with the runtime's flags, its mode records and the backend's current mode. The
 * cursor tests check the pictures and their byte format by themselves first, then register
 * resources and load them to see which picture ends up in use.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/module_resources.h"
#include "platform/system.h"
#include "runtime/cursors.h"
#include "runtime/display.h"
#include "runtime/flags.h"
#include "runtime/headless_window.h"
#include "runtime/runtime_state.h"

namespace kibbo {
namespace {

namespace headless = platform::headless;

class Display : public testing::HeadlessWindow {
protected:
    // Left empty so that no window comes up before the test has chosen its desktop; a test must
    // call StartWith before it uses Backend.
    void SetUp() override {}
    // Start ends any earlier run first, so one test can call this again and again with different
    // mode lists.
    void StartWith(platform::DisplayMode desktop, std::vector<platform::DisplayMode> modes) {
        headless::HeadlessOptions options;
        options.Desktop = desktop;
        options.Modes = std::move(modes);
        Start(options);
    }
};

platform::DisplayMode Vga(int32_t bits) { return {640, 480, bits}; }

// List order alone does not decide: 24 bits wins over a 32 listed before it, and 12 over an
// earlier 32, while 12 beats 10 by coming first. Depths of 8, 20 and 200 bits do not qualify, and
// 800x600 or 640x400 is no substitute for 640x480.
TEST_F(Display, SwitchPicksTheFirstUsableDepthClass) {
    struct Case {
        std::vector<platform::DisplayMode> Modes;
        int32_t Expected;  // 0: no switch
    };
    const Case cases[] = {
        {{Vga(16), Vga(32)}, 16},
        {{Vga(32), Vga(24), Vga(16)}, 24},
        {{Vga(32), Vga(12), Vga(10)}, 12},  // the first mode of the 9-15 class
        {{Vga(64), Vga(32)}, 32},
        {{Vga(64)}, 64},
        {{Vga(8), Vga(20), Vga(200), {800, 600, 16}}, 0},
        {{{800, 600, 24}, {640, 400, 24}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        StartWith({1920, 1080, 32}, c.Modes);
        // Switching is not ruled out on this large desktop, so a refusal in the rows that expect 0
        // comes from the mode list.
        EXPECT_FALSE(Runtime().Flags.IsOn(Flag::SwitchUnavailable));
        EXPECT_EQ(SwitchTo640x480(), c.Expected != 0);
        EXPECT_EQ(Runtime().Flags.IsOn(Flag::DisplaySwitched), c.Expected != 0);
        EXPECT_EQ(Backend->ModeSwitched(), c.Expected != 0);
        if (c.Expected) {
            EXPECT_EQ(Backend->CurrentMode(), Vga(c.Expected));
        }
    }
}

TEST_F(Display, SwitchOnceThenRestoreOnce) {
    StartWith({1920, 1080, 32}, {Vga(16), Vga(32)});
    // Nothing has been switched yet, so there is nothing to restore; the last call of the test
    // gets the same answer for the same reason.
    EXPECT_FALSE(RestoreDisplayMode());
    ASSERT_TRUE(SwitchTo640x480());
    // A second switch is refused and leaves the 16-bit mode in place.
    EXPECT_FALSE(SwitchTo640x480());
    EXPECT_EQ(Backend->CurrentMode(), Vga(16));
    EXPECT_TRUE(RestoreDisplayMode());
    EXPECT_FALSE(Runtime().Flags.IsOn(Flag::DisplaySwitched));
    EXPECT_EQ(Backend->CurrentMode(), (platform::DisplayMode{1920, 1080, 32}));
    EXPECT_FALSE(RestoreDisplayMode());
}

TEST_F(Display, ASmallDesktopMakesSwitchingUnavailableForGood) {
    StartWith({640, 480, 32}, {Vga(16), Vga(32)});
    EXPECT_TRUE(Runtime().Flags.IsOn(Flag::SwitchUnavailable));
    // The refusal shows that the flag is read-only, so an ordinary flag write cannot make
    // switching possible again.
    EXPECT_FALSE(Runtime().Flags.SetOff(Flag::SwitchUnavailable));
    EXPECT_FALSE(SwitchTo640x480());
    EXPECT_FALSE(Backend->ModeSwitched());
    // The desktop still takes record 0 although switching is out.
    EXPECT_EQ(Runtime().DisplayInfo.Modes[0], (TDisplayRecord{640, 480, 32}));
}

TEST_F(Display, ScanRecordsTheDesktopThenEachDistinctModeOnce) {
    StartWith({1024, 768, 24}, {Vga(16), {800, 600, 32}, Vga(16), {800, 600, 32}, Vga(32)});
    // Five modes come in but only three differ, so the count is 1 + 3 = 4. Depth is part of the
    // comparison: 640x480 at 16 and at 32 bits are two records.
    EXPECT_EQ(Runtime().DisplayInfo.Count, 4);
    EXPECT_EQ(Runtime().DisplayInfo.Modes[0], (TDisplayRecord{1024, 768, 24}));
    EXPECT_EQ(Runtime().DisplayInfo.Modes[1], (TDisplayRecord{640, 480, 16}));
    EXPECT_EQ(Runtime().DisplayInfo.Modes[2], (TDisplayRecord{800, 600, 32}));
    EXPECT_EQ(Runtime().DisplayInfo.Modes[3], (TDisplayRecord{640, 480, 32}));
    EXPECT_FALSE(AddDisplayMode(Vga(32)));
}

TEST_F(Display, TheRecordsStopAtTheirLimit) {
    std::vector<platform::DisplayMode> many;
    // Each width is different, so no mode is dropped as a duplicate and only the limit can stop
    // the records.
    for (int32_t i = 0; i < 300; ++i) many.push_back({800 + i, 600, 32});
    StartWith({1920, 1080, 32}, many);
    EXPECT_EQ(Runtime().DisplayInfo.Count, DisplayRecordLimit);
    // Record 0 is the desktop, so record i holds width 800 + i - 1; with i = DisplayRecordLimit -
    // 1 that gives the 2 subtracted here.
    EXPECT_EQ(Runtime().DisplayInfo.Modes[DisplayRecordLimit - 1].Width, 800 + DisplayRecordLimit - 2);
    // This width is not among the 800 to 1099 offered above, so the refusal is due to the full
    // table.
    EXPECT_FALSE(AddDisplayMode({2000, 1000, 32}));
}

TEST(Cursors, BuiltInPicturesAreSevenDistinctOnes) {
    // Equal pictures collapse into one element, so a final size of 7 proves that no two cursors
    // share their pixels.
    std::set<std::vector<uint32_t>> pictures;
    for (const TCursorName& cursor : GameCursors) {
        const platform::CursorImage image = BuiltInCursor(cursor.Number);
        SCOPED_TRACE(std::string(cursor.Resource));
        ASSERT_GT(image.Width, 0);
        ASSERT_EQ(image.Argb.size(), size_t(image.Width * image.Height));
        EXPECT_LT(image.HotX, image.Width);
        EXPECT_LT(image.HotY, image.Height);
        size_t opaque = 0;
        // The top byte is alpha, and a half-transparent pixel counts too; the threshold below
        // rules out a blank or nearly blank picture.
        for (uint32_t p : image.Argb) opaque += (p >> 24) != 0;
        EXPECT_GT(opaque, 50u);
        pictures.insert(image.Argb);
    }
    EXPECT_EQ(pictures.size(), 7u);
}

TEST(Cursors, ResourceFormatRoundTripsAndRejectsDamage) {
    platform::CursorImage image;
    image.Width = 3;
    image.Height = 2;
    image.HotX = 2;
    image.HotY = 1;
    image.Argb = {1, 2, 3, 0xFF000000, 0x80FFFFFF, 6};
    const std::vector<uint8_t> bytes = EncodeCursorResource(image);
    // An 8-byte header, then 3 x 2 pixels of four bytes each.
    ASSERT_EQ(bytes.size(), 8u + 24u);
    const auto back = DecodeCursorResource(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Argb, image.Argb);
    EXPECT_EQ(back->HotX, 2);

    EXPECT_FALSE(DecodeCursorResource(std::span(bytes).first(bytes.size() - 1)));  // short pixels
    std::vector<uint8_t> hotOutside = bytes;
    // A hot spot coordinate of 3 lies outside this picture either way: columns run from 0 to 2 and
    // rows from 0 to 1.
    hotOutside[4] = 3;
    EXPECT_FALSE(DecodeCursorResource(hotOutside));
    std::vector<uint8_t> empty = bytes;
    empty[0] = 0;
    EXPECT_FALSE(DecodeCursorResource(empty));
    EXPECT_FALSE(DecodeCursorResource({}));
}

using CursorLoading = testing::HeadlessWindow;

TEST_F(CursorLoading, ResourcesReplaceTheBuiltInPicturesUnlessDamaged) {
    platform::CursorImage left;
    left.Width = 2;
    left.Height = 2;
    left.Argb = {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000};
    // Registration has to come before LoadCursors, which looks the resources up.
    platform::RegisterProgramResource(CursorResourceType, "LC", EncodeCursorResource(left));
    // Six bytes cannot even fill the 8-byte header, so decoding fails.
    const std::vector<uint8_t> damaged = {4, 0, 4, 0, 0, 0};
    platform::RegisterProgramResource(CursorResourceType, "DC", damaged);
    LoadCursors();

    const platform::CursorImage* loaded = platform::ScreenCursor(CursorNo::Left);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Argb, left.Argb);
    const platform::CursorImage* down = platform::ScreenCursor(CursorNo::Down);
    ASSERT_NE(down, nullptr);
    // A resource that fails to decode costs only the replacement: the cursor falls back to its
    // built-in picture.
    EXPECT_EQ(down->Argb, BuiltInCursor(CursorNo::Down).Argb);
    for (int n = 1; n <= 7; ++n) EXPECT_NE(platform::ScreenCursor(n), nullptr) << n;
}

}  // namespace
}  // namespace kibbo
