// The skip latch: armed, Enter or the left button ends an effect at its first test with the whole
// picture shown and the latch off; not armed, nothing shortens an effect.
#include <gtest/gtest.h>

#include "effects/canvas_effects.h"
#include "effects/effect_test_window.h"
#include "effects/reveal_effects.h"
#include "platform/keys.h"
#include "runtime/input.h"
#include "runtime/runtime_state.h"

namespace kibbo {
namespace {

using testing::PatternSurface;
using testing::Shows;

// The tests put the button or key down, arm the latch where they need it and read from FramesOf
// how many frames a surface reveal showed.
class Skip : public testing::EffectWindow {
protected:
    // A failed ASSERT leaves this helper but not the test that called it.
    void HoldLeftButton() {
        PressAt(Now(), MouseButton::Left);
        Pump();
        ASSERT_TRUE(Runtime().Flags.IsOn(Flag::LeftButton));
    }
    int FramesOf(RevealKind kind, int32_t steps = 8) {
        BackBuffer->Clear(0);
        ResetCounts();
        RunReveal(kind, *BackBuffer, 10, 10, *Picture, steps, 10, StoredForm.get());
        return Frames();
    }
    std::unique_ptr<TBitmapX> Picture = PatternSurface(64, 40);
};

// The latch is armed anew for each kind because the effect before turned it off. Counting the
// kinds keeps the test from passing with nothing checked, should the traits mark fewer of them.
TEST_F(Skip, ArmedAndHeldEndsEveryTestingKindAtItsFirstTest) {
    HoldLeftButton();
    int skippable = 0;
    for (int number = 0; number <= int(RevealKind::TimedPlain); ++number) {
        const RevealKind kind = RevealKind(number);
        if (!TraitsOf(kind).Skippable) continue;
        ++skippable;
        SCOPED_TRACE(number);
        ASSERT_TRUE(ArmSkip());
        EXPECT_EQ(FramesOf(kind), 0);
        EXPECT_TRUE(Shows(*BackBuffer, 10, 10, *Picture));
        EXPECT_FALSE(SkipArmed());
    }
    EXPECT_EQ(skippable, 26);
}

TEST_F(Skip, EnterSkipsAsTheLeftButtonDoes) {
    KeyAt(0, Vk::Return, true);
    Pump();
    ArmSkip();
    EXPECT_EQ(FramesOf(RevealKind::LinesFromTop), 0);
    EXPECT_TRUE(Shows(*BackBuffer, 10, 10, *Picture));
    EXPECT_FALSE(SkipArmed());
}

// The latch must go off here too; left on, it could cut short the next effect that tests it.
TEST_F(Skip, KindsWithoutASkipTestRunToTheirEndButStillDisarm) {
    HoldLeftButton();
    struct Case {
        uint8_t Kind;
        int32_t Steps;
        int Frames;
    };
    for (const Case& c : {Case{22, 50, 8}, Case{32, 8, 8}, Case{33, 8, 8}, Case{34, 8, 5}, Case{35, 8, 5}}) {
        SCOPED_TRACE(int(c.Kind));
        ArmSkip();
        EXPECT_EQ(FramesOf(RevealKind(c.Kind), c.Steps), c.Frames);
        EXPECT_FALSE(SkipArmed());
    }
}

// Button and Enter are both held, yet the counts are the full ones: kind 7 needs round(sqrt(4^2 +
// 2.5^2)) = 5 rings and one more for the 64x40 picture.
TEST_F(Skip, NotArmedNothingShortensAnEffect) {
    HoldLeftButton();
    KeyAt(Now(), Vk::Return, true);
    Pump();
    struct Case {
        uint8_t Kind;
        int Frames;
    };
    for (const Case& c : {Case{5, 16}, Case{7, 6}, Case{12, 13}, Case{17, 5}, Case{21, 9}, Case{31, 16}}) {
        SCOPED_TRACE(int(c.Kind));
        EXPECT_EQ(FramesOf(RevealKind(c.Kind)), c.Frames);
        EXPECT_TRUE(Shows(*BackBuffer, 10, 10, *Picture));
    }
}

// Kinds that show their frames through the whole-surface draw disarm the latch with it, so a
// press after the first frame no longer counts; a line cascade stops at the next test.
TEST_F(Skip, APressLaterEndsACascadeButNotAFadeOrADither) {
    struct Case {
        uint8_t Kind;
        int Frames;
    };
    for (const Case& c : {Case{4, 9}, Case{6, 8}, Case{21, 9}, Case{12, 2}}) {
        SCOPED_TRACE(int(c.Kind));
        // The press is set for 15 after the present, so it arrives once the effect is under way,
        // and kind 12 stops after 2 of its 13 frames.
        PressAt(Now() + 15, MouseButton::Left);
        ArmSkip();
        EXPECT_EQ(FramesOf(RevealKind(c.Kind)), c.Frames);
        EXPECT_TRUE(Shows(*BackBuffer, 10, 10, *Picture));
        EXPECT_FALSE(SkipArmed());
        // A button still down would end the next skippable kind at its first test.
        ReleaseAt(Now(), MouseButton::Left);
        Pump();
    }
}

// Without a control the held button does not cut these two short. The latch is armed again before
// the second run so that it starts armed whatever the first run did to it.
TEST_F(Skip, CanvasRingAndShardsCanBeCutShortOnlyWithAControl) {
    HoldLeftButton();
    for (RevealKind kind : {RevealKind::Ring, RevealKind::Shards}) {
        ArmSkip();
        ResetCounts();
        RunCanvasReveal(kind, StoredForm->Canvas(), 0, 0, *Picture, 8, 10, nullptr);
        EXPECT_GT(Frames(), 1);
        ArmSkip();
        ResetCounts();
        RunCanvasReveal(kind, StoredForm->Canvas(), 0, 0, *Picture, 8, 10, StoredForm.get());
        EXPECT_EQ(Frames(), 0);
        EXPECT_FALSE(SkipArmed());
    }
}

}  // namespace
}  // namespace kibbo
