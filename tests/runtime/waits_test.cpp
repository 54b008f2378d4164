#include <gtest/gtest.h>

#include <limits>

#include "platform/keys.h"
#include "runtime/clock_waits.h"
#include "runtime/flags.h"
#include "runtime/headless_window.h"
#include "runtime/runtime_state.h"

namespace kibbo {
namespace {

using Waits = testing::HeadlessWindow;

TEST_F(Waits, NineSlotsThenMinusOneOnWhichEveryWaitReturnsAtOnce) {
    for (int32_t i = 0; i < TimerSlotCount; ++i) EXPECT_EQ(StartTimer(100), i);
    EXPECT_EQ(StartTimer(100), -1);
    EXPECT_FALSE(WaitTimer(-1, true));
    EXPECT_FALSE(WaitTimerOrClick(-1, true));
    EXPECT_FALSE(TimerRunning(-1));
    EXPECT_FALSE(CancelTimer(-1));
    EXPECT_FALSE(CancelTimer(9));
    EXPECT_EQ(Now(), 0u);
    // A freed slot is the lowest one handed out again.
    EXPECT_TRUE(CancelTimer(4));
    EXPECT_FALSE(CancelTimer(4));
    EXPECT_EQ(StartTimer(100), 4);
}

TEST_F(Waits, TimerRunningFreesTheSlotOnceItsDeadlinePassed) {
    const int32_t slot = StartTimer(50);
    ASSERT_EQ(slot, 0);
    Backend->AdvanceTo(49);
    EXPECT_TRUE(TimerRunning(slot));
    Backend->AdvanceTo(50);
    EXPECT_FALSE(TimerRunning(slot));
    EXPECT_FALSE(TimerSlot(slot)->Busy);
    EXPECT_FALSE(TimerRunning(slot));
    EXPECT_FALSE(WaitTimer(slot, true));
}

TEST_F(Waits, ShortWaitsBelowTheClockGrainAreZero) {
    Backend->AdvanceTo(1000);
    struct Case {
        int32_t Period;
        int32_t Ms;
        int32_t Deadline;
    };
    // With the tick count as clock (no timer period) nothing under 30 ms is attempted.
    for (const Case& c : {Case{-1, 20, 1000}, Case{-1, 30, 1030}, Case{1, 20, 1020}, Case{1, -5, 1000},
                          Case{10, 9, 1000}, Case{10, 10, 1010}}) {
        SCOPED_TRACE(c.Ms);
        Runtime().TimerPeriod = c.Period;
        const int32_t slot = StartTimer(c.Ms);
        EXPECT_EQ(TimerSlot(slot)->Start, 1000);
        EXPECT_EQ(TimerSlot(slot)->Deadline, c.Deadline);
        EXPECT_EQ(TimerRunning(slot), c.Deadline > 1000);
        CancelTimer(slot);
    }
}

TEST_F(Waits, AWaitTooLongForTheClockEndsAtOnce) {
    Backend->AdvanceTo(1000);
    const int32_t limit = std::numeric_limits<int32_t>::max() - 1000;
    const int32_t huge = StartTimer(limit);
    EXPECT_EQ(TimerSlot(huge)->Deadline, EndsAtOnceDeadline);
    EXPECT_FALSE(TimerRunning(huge));
    EXPECT_TRUE(WaitTimer(StartTimer(std::numeric_limits<int32_t>::max()), true));
    EXPECT_TRUE(WaitTimer(StartTimer(limit), false));
    EXPECT_EQ(Now(), 1000u);

    const int32_t longest = StartTimer(limit - 1);
    EXPECT_EQ(TimerSlot(longest)->Deadline, std::numeric_limits<int32_t>::max() - 1);
    EXPECT_TRUE(TimerRunning(longest));
}

TEST_F(Waits, SlotsWorkWhileTheClockReadsNegative) {
    // Past 2^31 ms the signed clock is negative; waits there must last as long as anywhere.
    Backend->AdvanceTo(0xFFFFF000u);
    const int32_t start = NowMs();
    ASSERT_LT(start, 0);
    const int32_t slot = StartTimer(1000);
    EXPECT_EQ(TimerSlot(slot)->Deadline, start + 1000);
    EXPECT_TRUE(TimerRunning(slot));
    EXPECT_TRUE(WaitTimer(slot, true));
    EXPECT_EQ(NowMs(), start + 1001);
}

TEST_F(Waits, PumpingWaitHandlesInputOnTheWaySleepingWaitDoesNot) {
    Backend->ScheduleEvent(100, Press(MouseButton::Left));
    EXPECT_TRUE(Pause(250, true));
    EXPECT_EQ(Now(), 251u);  // ends once the clock is past the deadline
    EXPECT_TRUE(Runtime().Flags.IsOn(Flag::LeftButton));

    Backend->ScheduleEvent(300, Release(MouseButton::Left));
    EXPECT_TRUE(Pause(250, false));
    EXPECT_EQ(Now(), 502u);
    EXPECT_TRUE(Runtime().Flags.IsOn(Flag::LeftButton));  // the release is still queued
}

TEST_F(Waits, WaitTimerOrClickEndsAtAPressOrWithAnyKeyAtAGameKey) {
    struct Case {
        const char* Name;
        platform::InputEvent Event;
        bool AnyKey;
        uint32_t EndsAt;
        bool Answer;
    };
    const Case cases[] = {
        {"left press", Press(MouseButton::Left), false, 300, true},
        {"left press, any key", Press(MouseButton::Left), true, 300, true},
        {"space, any key", Key(Vk::Space, true), true, 300, true},
        {"space without any key", Key(Vk::Space, true), false, 1000, false},
        {"right press", Press(MouseButton::Right), true, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Start(platform::headless::HeadlessOptions{});
        Backend->ScheduleEvent(300, c.Event);
        EXPECT_EQ(WaitTimerOrClick(StartTimer(1000), c.AnyKey), c.Answer);
        EXPECT_EQ(Now(), c.EndsAt);
        EXPECT_FALSE(TimerSlot(0)->Busy);
    }
}

TEST_F(Waits, WaitTimerOrClickAnswersTrueForAClickTooQuickToEndIt) {
    Runtime().Flags.SetOn(Flag::ClickLatch);  // an old click does not count
    Backend->ScheduleEvent(300, Press(MouseButton::Left));
    Backend->ScheduleEvent(300, Release(MouseButton::Left));
    EXPECT_TRUE(WaitTimerOrClick(StartTimer(1000), false));
    EXPECT_EQ(Now(), 1000u);

    EXPECT_FALSE(WaitTimerOrClick(StartTimer(500), false));
    EXPECT_EQ(Now(), 1500u);
}

TEST_F(Waits, WaitForInputEndsAtItsLimitOrAtInput) {
    Runtime().Flags.SetOn(Flag::ClickLatch);
    EXPECT_FALSE(WaitForInput(10000));
    EXPECT_EQ(Now(), 10000u);
    EXPECT_FALSE(TimerSlot(0)->Busy);

    Backend->ScheduleEvent(13000, Key(Vk::Z, true));
    EXPECT_TRUE(WaitForInput(10000));
    EXPECT_EQ(Now(), 13000u);

    // Z is still held: the next wait ends at once, unless the player is first made to let go.
    Backend->ScheduleEvent(13500, Key(Vk::Z, false));
    Backend->ScheduleEvent(14000, Press(MouseButton::Left));
    EXPECT_TRUE(WaitForInput(10000));
    EXPECT_EQ(Now(), 13000u);
    EXPECT_EQ(WaitRelease(false, false, true), 500);
    EXPECT_TRUE(WaitForInput(10000));
    EXPECT_EQ(Now(), 14000u);
}

TEST_F(Waits, WaitForInputWithoutLimitWaitsForAClick) {
    Backend->ScheduleEvent(50000, Press(MouseButton::Left));
    EXPECT_TRUE(WaitForInput(0));
    EXPECT_EQ(Now(), 50000u);
}

TEST_F(Waits, WaitForClickTellsARightPressFromALeftOne) {
    Backend->ScheduleEvent(700, Press(MouseButton::Right));
    EXPECT_TRUE(WaitForClick(true));
    EXPECT_EQ(Now(), 700u);

    // Let go first: a right button still held would answer the next wait at once.
    Backend->ScheduleEvent(800, Release(MouseButton::Right));
    Backend->ScheduleEvent(900, Press(MouseButton::Left));
    EXPECT_EQ(WaitRelease(false, true, false), 100);
    EXPECT_FALSE(WaitForClick(true));
    EXPECT_EQ(Now(), 900u);

    // Without allowRight a right press is not an answer; the key that follows is.
    Backend->ScheduleEvent(1000, Release(MouseButton::Left));
    Backend->ScheduleEvent(1100, Press(MouseButton::Right));
    Backend->ScheduleEvent(1200, Key(Vk::Left, true));
    EXPECT_FALSE(WaitForClick(false));
    EXPECT_EQ(Now(), 1200u);
}

TEST_F(Waits, WaitForClickAnswersARightButtonAlreadyHeldAtOnce) {
    // The right button is still down from before the wait: it answers on the first pass, not
    // after the next event (whose release would hide it).
    Backend->ScheduleEvent(0, Press(MouseButton::Right));
    platform::Application::Instance().ProcessMessages();
    ASSERT_TRUE(Runtime().Flags.IsOn(Flag::RightButton));
    Backend->ScheduleEvent(400, Release(MouseButton::Right));
    Backend->ScheduleEvent(900, Press(MouseButton::Left));
    EXPECT_TRUE(WaitForClick(true));
    EXPECT_EQ(Now(), 0u);
}

TEST_F(Waits, AWaitWithoutLimitEndsWhenTheWindowCloses) {
    platform::InputEvent close;
    close.Type = platform::InputEvent::Kind::CloseRequest;
    Backend->ScheduleEvent(500, close);
    EXPECT_FALSE(WaitForClick(true));
    EXPECT_EQ(Now(), 500u);
    EXPECT_TRUE(WaitForInput(0));
    EXPECT_EQ(Now(), 500u);
}

TEST_F(Waits, ATimedWaitForThePlayerEndsWhenTheWindowCloses) {
    platform::InputEvent close;
    close.Type = platform::InputEvent::Kind::CloseRequest;
    Backend->ScheduleEvent(500, close);
    EXPECT_FALSE(WaitForInput(10000));
    EXPECT_EQ(Now(), 500u);
}

TEST_F(Waits, WaitReleaseGivesUpAfterFiveSeconds) {
    Backend->ScheduleEvent(0, Press(MouseButton::Left));
    Backend->ScheduleEvent(6000, Release(MouseButton::Left));
    Backend->AdvanceTo(0);
    platform::Application::Instance().ProcessMessages();
    ASSERT_TRUE(Runtime().Flags.IsOn(Flag::LeftButton));
    EXPECT_EQ(WaitRelease(true, false, false), 5001);
    EXPECT_FALSE(Runtime().Flags.IsOn(Flag::LeftButton));
}

TEST_F(Waits, WaitReleaseEndsWhenLetGo) {
    Backend->ScheduleEvent(0, Press(MouseButton::Right));
    Backend->ScheduleEvent(0, Key(Vk::Space, true));
    Backend->ScheduleEvent(1200, Release(MouseButton::Right));
    Backend->ScheduleEvent(2000, Key(Vk::Space, false));
    EXPECT_EQ(WaitRelease(true, true, true), 2000);
    EXPECT_FALSE(Runtime().Flags.IsOn(Flag::RightButton));
    EXPECT_FALSE(Runtime().Flags.IsOn(Flag::AnyGameKey));
}

TEST_F(Waits, WaitReleasePutsAHeldKeyOffAtTheLimit) {
    Backend->ScheduleEvent(0, Key(Vk::Up, true));
    platform::Application::Instance().ProcessMessages();
    EXPECT_EQ(WaitRelease(false, false, true), 5001);
    EXPECT_FALSE(Runtime().Flags.IsOn(Flag::AnyGameKey));
    EXPECT_TRUE(Runtime().Flags.IsOn(Flag::KeyUp));  // only the any-key flag is let go
}

}  // namespace
}  // namespace kibbo

namespace kibbo {
namespace {

// The timeline of animation steps on a screen whose every present takes virtual time: the
// steps keep their pace (each deadline counted from the end the previous wait was due), and
// where a present is slower than a step, every other step leaves its picture to the next.
class Timeline : public testing::HeadlessWindow {
protected:
    // Twenty steps of `stepMs`: take the slot, change the picture, show it, wait.
    void RunSteps(int32_t stepMs) {
        for (int i = 0; i < Count; ++i) {
            const int32_t slot = StartTimer(stepMs);
            StoredForm->Framebuffer().SetPixel(i, 0, 0xFFFFFF);
            StoredForm->Repaint();
            WaitTimer(slot, true);
        }
    }
    static constexpr int Count = 20;
};

TEST_F(Timeline, StepsKeepTheirPaceWhateverAPresentCosts) {
    struct Case {
        uint32_t PresentMs;
        int32_t StepMs;
        bool EveryStepShown;
    };
    for (const Case& c : {Case{0, 10, true}, Case{4, 10, true}, Case{14, 10, false}, Case{25, 30, true}}) {
        SCOPED_TRACE(::testing::Message() << "present " << c.PresentMs << " ms, step " << c.StepMs << " ms");
        platform::headless::HeadlessOptions options;
        options.PresentMs = c.PresentMs;
        Start(options);
        const uint32_t start = Now();
        const int before = Backend->PresentCount();
        RunSteps(c.StepMs);
        // A wait ends once the clock is past its deadline: a step lasts its time and 1 ms. At most
        // the last present can still run over.
        const uint32_t nominal = uint32_t(Count * (c.StepMs + 1));
        EXPECT_GE(Now() - start, nominal);
        EXPECT_LE(Now() - start, nominal + c.PresentMs);
        const int presents = Backend->PresentCount() - before;
        if (c.EveryStepShown) {
            EXPECT_EQ(presents, Count);
        } else {
            EXPECT_GE(presents, Count / 2);
            EXPECT_LT(presents, Count);
        }
        // Whatever was held back shows at the next pump: the last picture is never lost.
        platform::Application::Instance().ProcessMessages();
        EXPECT_EQ(Backend->LastFrame().GetPixel(Count - 1, 0), 0xFFFFFFu);
    }
}

TEST_F(Timeline, AStepLongAfterTheLastWaitStartsAfresh) {
    WaitTimer(StartTimer(10), true);
    Backend->AdvanceTo(Now() + 500);
    const int32_t slot = StartTimer(10);
    EXPECT_EQ(TimerSlot(slot)->Start, int32_t(Now()));
    CancelTimer(slot);
}

}  // namespace
}  // namespace kibbo
