/*
 * Checks which flag writes are accepted, how held keys turn into flags, and what PollConfirm
 * counts as an answer. The TFlag tests work on a local set, while the key and poll tests share the
 * flags inside Runtime(). In the poll tests, events are scheduled on the backend and take effect
 * when PollConfirm pumps them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/keys.h"
#include "platform/system.h"
#include "runtime/flags.h"
#include "runtime/input.h"
#include "runtime/headless_window.h"
#include "runtime/runtime_state.h"

namespace kibbo {
namespace {

TEST(TFlag, NumbersOutsideTheRangeChangeNothingAndReadFalse) {
    TFlag flags(FlagCount);
    EXPECT_FALSE(flags.SetOn(48));
    EXPECT_FALSE(flags.SetOff(-1));
    // Put and Define give no answer to check here, so the loop below reads the whole range to show
    // that neither write landed on another flag.
    flags.Put(100, true);
    flags.Define(-5, true, false);
    EXPECT_FALSE(flags.IsOn(48));
    EXPECT_FALSE(flags.IsOn(-1));
    EXPECT_FALSE(flags.IsOn(100));
    for (int32_t n = 0; n < FlagCount; ++n) EXPECT_FALSE(flags.IsOn(n)) << n;
    // The last flag in range is a real one.
    EXPECT_TRUE(flags.SetOn(47));
    EXPECT_TRUE(flags.IsOn(47));
}

TEST(TFlag, DefineMakesAFlagReadOnlyYetCanStillChangeIt) {
    TFlag flags(FlagCount);
    // The last argument says whether ordinary writes are let through; with false, SetOn, SetOff
    // and Put all leave the value alone.
    flags.Define(Flag::SwitchUnavailable, true, false);
    EXPECT_FALSE(flags.SetOff(Flag::SwitchUnavailable));
    flags.Put(Flag::SwitchUnavailable, false);
    EXPECT_TRUE(flags.IsOn(Flag::SwitchUnavailable));
    EXPECT_FALSE(flags.SetOn(Flag::SwitchUnavailable));  // refused even when it would not change

    flags.Define(Flag::SwitchUnavailable, false, false);
    EXPECT_FALSE(flags.IsOn(Flag::SwitchUnavailable));
    // Defining the flag again with writes allowed unlocks it, so the SetOn that was refused above
    // now succeeds.
    flags.Define(Flag::SwitchUnavailable, false, true);
    EXPECT_TRUE(flags.SetOn(Flag::SwitchUnavailable));
    EXPECT_TRUE(flags.IsOn(Flag::SwitchUnavailable));
}

// Held keys and runtime flags are global, so both are reset before each test, and the keys are let
// go again afterwards.
class ReadKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        Runtime().Flags = TFlag(FlagCount);
        platform::ReleaseAllKeys();
    }
    void TearDown() override { platform::ReleaseAllKeys(); }
};

TEST_F(ReadKeysTest, EachKeyLightsItsFlagAndTheAnyKeyFlag) {
    struct Case {
        int Key;
        int32_t FlagNo;
        bool Latches;  // Enter and Z count as a click
    };
    const std::vector<Case> cases = {
        {Vk::Left, Flag::KeyLeft, false},     {Vk::Right, Flag::KeyRight, false}, {Vk::Up, Flag::KeyUp, false},
        {Vk::Down, Flag::KeyDown, false},     {Vk::Space, Flag::KeySpace, false}, {Vk::Return, Flag::KeyEnter, true},
        {Vk::Escape, Flag::KeyEscape, false}, {Vk::Z, Flag::KeyZ, true},          {Vk::X, Flag::KeyX, false},
        {Vk::C, Flag::KeyC, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.FlagNo);
        // Fresh flags for each case: the latch that Enter sets outlasts the key's release and
        // would make the Escape case fail.
        Runtime().Flags = TFlag(FlagCount);
        platform::SetKeyHeld(c.Key, true);
        ReadKeys();
        EXPECT_TRUE(Runtime().Flags.IsOn(c.FlagNo));
        EXPECT_TRUE(Runtime().Flags.IsOn(Flag::AnyGameKey));
        EXPECT_EQ(Runtime().Flags.IsOn(Flag::ClickLatch), c.Latches);
        // This needs the key flags to be numbered in one run from KeyLeft to KeyC, with AnyGameKey
        // outside it, since that one is on here.
        for (int32_t n = Flag::KeyLeft; n <= Flag::KeyC; ++n) {
            if (n != c.FlagNo) {
                EXPECT_FALSE(Runtime().Flags.IsOn(n)) << n;
            }
        }
        platform::SetKeyHeld(c.Key, false);
        ReadKeys();
        EXPECT_FALSE(Runtime().Flags.IsOn(c.FlagNo));
        EXPECT_FALSE(Runtime().Flags.IsOn(Flag::AnyGameKey));
        // Letting go never clears the latch: only a wait does.
        EXPECT_EQ(Runtime().Flags.IsOn(Flag::ClickLatch), c.Latches);
    }
}

TEST_F(ReadKeysTest, OtherKeysAreNotGameKeys) {
    for (int key : {int(Vk::Shift), int(Vk::Control), int(Vk::Delete), int(Vk::A), int(Vk::F4)}) {
        platform::SetKeyHeld(key, true);
    }
    ReadKeys();
    EXPECT_FALSE(Runtime().Flags.IsOn(Flag::AnyGameKey));
    EXPECT_FALSE(Runtime().Flags.IsOn(Flag::ClickLatch));
}

// Arming and disarming answer true only when they change the state, so a repeated call answers
// false.
TEST_F(ReadKeysTest, SkipLatchArmsAndDisarmsOnce) {
    EXPECT_FALSE(SkipArmed());
    EXPECT_FALSE(DisarmSkip());
    EXPECT_TRUE(ArmSkip());
    EXPECT_FALSE(ArmSkip());
    EXPECT_TRUE(SkipArmed());
    EXPECT_TRUE(DisarmSkip());
    EXPECT_FALSE(DisarmSkip());
    EXPECT_FALSE(SkipArmed());
}

using PollConfirmTest = testing::HeadlessWindow;

TEST_F(PollConfirmTest, PumpsPendingInputBeforeAnswering) {
    // Due at time 0, the press is pending but not yet handled; an answer given before pumping
    // would be false.
    Backend->ScheduleEvent(0, Press(MouseButton::Left, 30, 40));
    EXPECT_TRUE(PollConfirm(false));
    EXPECT_EQ(Runtime().MousePos, (TPoint{30, 40}));
    EXPECT_TRUE(Runtime().MouseShift & Shift::Left);

    Backend->ScheduleEvent(0, Release(MouseButton::Left));
    // Passing true only adds the cancel inputs, and with the left button up nothing is held that
    // could answer.
    EXPECT_FALSE(PollConfirm(true));
}

TEST_F(PollConfirmTest, CancelInputCountsOnlyWhenAsked) {
    Backend->ScheduleEvent(0, Key(Vk::Escape, true));
    EXPECT_FALSE(PollConfirm(false));
    // No new event arrives between these two polls: Escape is still held from the first, and only
    // the argument differs.
    EXPECT_TRUE(PollConfirm(true));
    Backend->ScheduleEvent(0, Key(Vk::Escape, false));
    Backend->ScheduleEvent(0, Press(MouseButton::Right));
    // This poll handles both Escape's release and the right press, so the true answer after it
    // comes from the right button alone.
    EXPECT_FALSE(PollConfirm(false));
    EXPECT_TRUE(PollConfirm(true));
    Backend->ScheduleEvent(0, Release(MouseButton::Right));
    Backend->ScheduleEvent(0, Key(Vk::Return, true));
    EXPECT_TRUE(PollConfirm(false));
}

}  // namespace
}  // namespace kibbo
