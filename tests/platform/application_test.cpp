/*
 * Drives the application's message loop on a virtual clock and checks what reaches the form, the
 * timers and the backend. A test sets its handlers, schedules input on the backend or posts
 * messages, and then pumps with ProcessMessages, WaitAndProcess or Run; what the handlers
 * recorded, the trace and the presented frames show the result. The clock stands still unless a
 * sleep, a wait, a busy idle pass or the test itself moves it, so exact times can be compared. The
 * handlers capture locals of the test by reference, so they must not be run after it has returned.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/trace.h"
#include "platform_fixture.h"

namespace kibbo::platform {
namespace {

using Kind = InputEvent::Kind;
using Application_ = testing::PlatformTest;

TEST_F(Application_, IdleWithDoneFalseRunsAgainAtOnceAndWithDoneTrueWaitsForTheNextEvent) {
    std::vector<uint32_t> calls;
    // The second call leaves done as it came in, which lets the loop wait. So the first pass at 0
    // leads to one at 1, and the next comes only after the mouse event at 500 has woken the loop.
    App().OnIdle = [&](bool& done) {
        calls.push_back(Backend->Now());
        if (calls.size() == 1) done = false;  // call me again at once
        if (calls.size() == 3) App().Terminate();
    };
    Backend->ScheduleEvent(500, Of(Kind::MouseMove));
    App().Run();
    // A busy idle pass costs one virtual millisecond; a waiting one sleeps until the event.
    EXPECT_EQ(calls, (std::vector<uint32_t>{0, 1, 500}));
}

TEST_F(Application_, WaitingWithNothingLeftToHappenEndsTheHeadlessRun) {
    // The handler leaves done alone, so the loop waits. With no event, timer or end time ahead
    // that wait could never finish, and the backend ends the run with status 0 while the clock is
    // still at 0.
    App().OnIdle = [](bool&) {};
    EXPECT_THROW(App().Run(), headless::HeadlessEnded);
    EXPECT_EQ(Backend->TraceLines().back(), "0 exit 0");
}

TEST_F(Application_, PostedMessagesRunInOrderBeforeInputAndLatePostsInTheSamePump) {
    std::vector<std::string> seen;
    StoredForm->OnMessage = [&](Message& m) {
        seen.push_back("msg " + std::to_string(m.Msg));
        // Posted while the queue is being worked off: it lands behind 3025 but is still handled in
        // this pump, ahead of the key that was due all along.
        if (m.Msg == 3024) App().PostMessage(3026, 0, 0);
        return true;
    };
    StoredForm->OnKeyDown = [&](int key, TShiftState) { seen.push_back("key " + std::to_string(key)); };
    Backend->ScheduleEvent(0, Key(Vk::Space, true));
    App().PostMessage(3024, 1, 2);
    App().PostMessage(3025, -1, 0);
    App().ProcessMessages();
    EXPECT_EQ(seen, (std::vector<std::string>{"msg 3024", "msg 3025", "msg 3026", "key 32"}));
    // A post is traced when it is made, with both of its parameters.
    EXPECT_EQ(Events(), (std::vector<std::string>{"post 3024 1 2", "post 3025 -1 0", "post 3026 0 0"}));
}

TEST_F(Application_, SendRunsTheHandlerNowAndAnswersItsResult) {
    int handled = 0;
    StoredForm->OnMessage = [&](Message& m) {
        ++handled;
        // An unhandled message answers 0; a handled one answers what the handler left in Result.
        if (m.Msg != Wm::QueryEndSession) return false;
        m.Result = 1;
        return true;
    };
    EXPECT_EQ(App().SendMessage(Wm::QueryEndSession, 0, 0), 1);
    EXPECT_EQ(App().SendMessage(Wm::EraseBackground, 0, 0), 0);
    EXPECT_EQ(handled, 2);
    App().ProcessMessages();
    EXPECT_EQ(handled, 2);  // nothing was queued
}

TEST_F(Application_, TimerTicksThroughWaitsAtItsInterval) {
    Timer timer;
    std::vector<uint32_t> ticks;
    timer.OnTimer = [&] { ticks.push_back(Backend->Now()); };
    timer.SetInterval(110);
    timer.SetEnabled(true);
    App().ProcessMessages();  // the opening paint
    // A wait with a later deadline still wakes for the timer.
    App().WaitAndProcess(1000);
    App().WaitAndProcess(1000);
    App().WaitAndProcess(std::nullopt);
    EXPECT_EQ(ticks, (std::vector<uint32_t>{110, 220, 330}));

    timer.SetEnabled(false);
    // With the timer off nothing comes before the deadline, so the wait runs from 330 to exactly
    // 1000.
    App().WaitAndProcess(1000);
    EXPECT_EQ(Backend->Now(), 1000u);
    EXPECT_EQ(ticks.size(), 3u);
}

TEST_F(Application_, ATimerTicksAtMostOncePerPumpAndNeverCatchesUp) {
    Timer timer;
    int ticks = 0;
    timer.SetInterval(10);
    // A handler slower than its interval must not keep the pump from returning.
    timer.OnTimer = [&] {
        ++ticks;
        // The tick comes at 10 and the handler ends at 60. Several intervals have gone by in that
        // time, yet the pump returns after this one tick.
        SleepMs(50);
    };
    timer.SetEnabled(true);
    Backend->AdvanceTo(10);
    App().ProcessMessages();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(Backend->Now(), 60u);

    // After a long sleep without pumping, one tick, then the interval counts from then.
    timer.OnTimer = [&] { ++ticks; };
    Backend->AdvanceTo(1000);
    App().ProcessMessages();
    EXPECT_EQ(ticks, 2);
    // The late tick came at 1000, so the next is due at 1010, not at a multiple of 10 counted from
    // the start.
    App().WaitAndProcess(std::nullopt);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(Backend->Now(), 1010u);
}

TEST_F(Application_, ATimerMayDisableOrDestroyItselfInItsHandler) {
    auto timer = std::make_unique<Timer>();
    int ticks = 0;
    timer->SetInterval(5);
    timer->OnTimer = [&] {
        ++ticks;
        // This destroys the timer while its own handler is running. Keep it as the last statement,
        // so that no capture is used once the timer is gone.
        timer.reset();
    };
    timer->SetEnabled(true);
    Backend->AdvanceTo(5);
    App().ProcessMessages();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(timer, nullptr);
}

TEST_F(Application_, PaintRunsOnceAfterInvalidateAndOnlyChangedFramesArePresented) {
    int paints = 0;
    // Set before the first pump so that the opening paint is counted too.
    StoredForm->OnPaint = [&] { ++paints; };
    App().ProcessMessages();  // the paint the window asked for when it opened
    EXPECT_EQ(paints, 1);
    const int presents = Backend->PresentCount();
    EXPECT_EQ(presents, 1);

    // Two requests before a pump are one paint.
    StoredForm->Invalidate();
    StoredForm->Invalidate();
    App().ProcessMessages();
    EXPECT_EQ(paints, 2);
    EXPECT_EQ(Backend->PresentCount(), presents);  // the picture did not change

    // Drawn straight into the framebuffer with no Invalidate: the pump presents because the
    // picture differs from the last one shown, not because a paint was asked for.
    StoredForm->Framebuffer().SetPixel(3, 4, RGBColor(1, 2, 3));
    App().ProcessMessages();
    EXPECT_EQ(Backend->PresentCount(), presents + 1);
    EXPECT_EQ(Backend->LastFrame().GetPixel(3, 4), RGBColor(1, 2, 3));

    // Repaint paints and shows at once; so does a sleep without pumping.
    StoredForm->OnPaint = [&] { StoredForm->Framebuffer().SetPixel(0, 0, RGBColor(9, 9, 9)); };
    StoredForm->Repaint();
    EXPECT_EQ(Backend->LastFrame().GetPixel(0, 0), RGBColor(9, 9, 9));
    StoredForm->Framebuffer().SetPixel(1, 0, RGBColor(7, 7, 7));
    SleepMs(100);
    EXPECT_EQ(Backend->LastFrame().GetPixel(1, 0), RGBColor(7, 7, 7));
    // One present each for the pixel at 3,4, for Repaint and for the sleep.
    EXPECT_EQ(Backend->PresentCount(), presents + 3);
}

TEST_F(Application_, ClickIsALeftPressAndReleaseOnTheClientAreaAfterTheMouseUp) {
    struct Case {
        const char* Name;
        std::vector<InputEvent> Events;
        int Clicks;
    };
    // The client area is 640 wide, so x 640 is the first column outside it. In the last case the
    // first release uses up the press, and the second has nothing left to click with.
    const Case cases[] = {
        {"left press, release",
         {Mouse(Kind::MouseDown, MouseButton::Left, 5, 5), Mouse(Kind::MouseUp, MouseButton::Left, 9, 9)},
         1},
        {"release alone", {Mouse(Kind::MouseUp, MouseButton::Left, 5, 5)}, 0},
        {"right press, release",
         {Mouse(Kind::MouseDown, MouseButton::Right, 5, 5), Mouse(Kind::MouseUp, MouseButton::Right, 5, 5)},
         0},
        {"released outside",
         {Mouse(Kind::MouseDown, MouseButton::Left, 5, 5), Mouse(Kind::MouseUp, MouseButton::Left, 640, 5)},
         0},
        {"two releases",
         {Mouse(Kind::MouseDown, MouseButton::Left, 5, 5), Mouse(Kind::MouseUp, MouseButton::Left, 5, 5),
          Mouse(Kind::MouseUp, MouseButton::Left, 5, 5)},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new start for each case, so that no held button or queued event carries over. The
        // handlers are set after it, on the form that is then in use.
        Start(headless::HeadlessOptions{});
        std::vector<std::string> seen;
        StoredForm->OnMouseUp = [&](MouseButton, TShiftState, int32_t, int32_t) { seen.push_back("up"); };
        StoredForm->OnClick = [&] { seen.push_back("click"); };
        for (const InputEvent& e : c.Events) Backend->ScheduleEvent(0, e);
        App().ProcessMessages();
        EXPECT_EQ(std::count(seen.begin(), seen.end(), "click"), c.Clicks);
        const auto click = std::find(seen.begin(), seen.end(), "click");
        if (click != seen.end()) {
            // The click is looked for together with the entry just before it, so it must not be
            // the first one.
            EXPECT_NE(click, seen.begin());
            EXPECT_EQ(*(click - 1), "up");
        }
    }
}

TEST_F(Application_, KeyStateIsSetBeforeTheHandlerRunsAndClearedOnDeactivation) {
    std::vector<int16_t> states;
    // The state is read inside the handler, so it shows what the program sees while it handles the
    // key: negative for a key that is down, 0 for one that is up.
    StoredForm->OnKeyDown = [&](int key, TShiftState) { states.push_back(GetKeyState(key)); };
    StoredForm->OnKeyUp = [&](int key, TShiftState) { states.push_back(GetKeyState(key)); };
    bool active = false;
    App().OnActivate = [&] { active = true; };
    App().OnDeactivate = [&] { active = false; };

    Backend->ScheduleEvent(0, Key(Vk::Control, true));
    Backend->ScheduleEvent(0, Key(Vk::Control, false));
    // Delete gets no key-up, so the deactivation below has a held key to clear.
    Backend->ScheduleEvent(0, Key(Vk::Delete, true));
    App().ProcessMessages();
    ASSERT_EQ(states.size(), 3u);
    EXPECT_LT(states[0], 0);
    EXPECT_EQ(states[1], 0);
    EXPECT_LT(GetKeyState(Vk::Delete), 0);
    EXPECT_TRUE(active);  // a window that opens is activated

    Backend->ScheduleEvent(0, Of(Kind::Deactivate));
    App().ProcessMessages();
    EXPECT_FALSE(active);
    EXPECT_EQ(GetKeyState(Vk::Delete), 0);
    // Numbers outside the key table read as not pressed, at both ends.
    EXPECT_EQ(GetKeyState(-1), 0);
    EXPECT_EQ(GetKeyState(Vk::Count), 0);
}

TEST_F(Application_, EventsCarryTheHeldButtonsAndModifiers) {
    std::vector<TShiftState> shifts;
    StoredForm->OnMouseDown = [&](MouseButton, TShiftState s, int32_t, int32_t) { shifts.push_back(s); };
    StoredForm->OnMouseUp = [&](MouseButton, TShiftState s, int32_t, int32_t) { shifts.push_back(s); };
    StoredForm->OnMouseMove = [&](TShiftState s, int32_t, int32_t) { shifts.push_back(s); };
    StoredForm->OnKeyDown = [&](int, TShiftState s) { shifts.push_back(s); };
    Backend->ScheduleEvent(0, Key(Vk::Shift, true));
    Backend->ScheduleEvent(0, Mouse(Kind::MouseDown, MouseButton::Left, 1, 1));
    Backend->ScheduleEvent(0, Mouse(Kind::MouseDown, MouseButton::Right, 1, 1));
    Backend->ScheduleEvent(0, Mouse(Kind::MouseUp, MouseButton::Left, 1, 1));
    // The move names the left button, but by then only the right one is held, and the state passed
    // on follows what is held.
    Backend->ScheduleEvent(0, Mouse(Kind::MouseMove, MouseButton::Left, 2, 2));
    App().ProcessMessages();
    using namespace Shift;
    // A press already includes its own button or key, and a release no longer does.
    EXPECT_EQ(shifts, (std::vector<TShiftState>{ShiftKey, ShiftKey | Left, ShiftKey | Left | Right, ShiftKey | Right,
                                                ShiftKey | Right}));
}

TEST_F(Application_, CloseRequestClosesTheMainFormAndEndsTheLoop) {
    bool closed = false;
    StoredForm->OnClose = [&] { closed = true; };
    // The loop waits after each idle pass, so the clock goes straight to the close request at
    // 2000.
    App().OnIdle = [](bool&) {};
    Backend->ScheduleEvent(2000, Of(Kind::CloseRequest));
    App().Run();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(App().Terminated());
    EXPECT_EQ(Backend->Now(), 2000u);
}

TEST_F(Application_, CursorChangesReachTheBackendAndTheTraceOnce) {
    CursorImage picture;
    picture.Width = picture.Height = 1;
    picture.Argb = {0xFF000000};
    SetScreenCursor(2, picture);
    StoredForm->SetCursor(2);
    // The same number again changes nothing and must leave no second line in the trace.
    StoredForm->SetCursor(2);
    EXPECT_EQ(Backend->CursorNumber(), 2);
    StoredForm->SetCursor(0);
    EXPECT_EQ(Events(), (std::vector<std::string>{"cursor 2", "cursor 0"}));
    EXPECT_EQ(Backend->CursorNumber(), 0);
}

TEST_F(Application_, DisplayChangeReachesTheWindowAsAMessageWithTheNewMode) {
    headless::HeadlessOptions options;
    options.Modes = {{640, 480, 16}, {640, 480, 32}};
    Start(options);
    std::vector<Message> changes;
    StoredForm->OnMessage = [&](Message& m) {
        if (m.Msg == Wm::DisplayChange) changes.push_back(m);
        return true;
    };
    // A mode that is not in the list is refused, and no message is sent for it: only one change is
    // counted below.
    EXPECT_FALSE(SwitchDisplayMode({800, 600, 32}));
    ASSERT_TRUE(SwitchDisplayMode({640, 480, 16}));
    App().ProcessMessages();
    ASSERT_EQ(changes.size(), 1u);
    // First carries the bits per pixel. Second packs the height into the upper 16 bits and the
    // width into the lower ones.
    EXPECT_EQ(changes[0].First, 16);
    EXPECT_EQ(changes[0].Second, (480 << 16) | 640);
    EXPECT_EQ(ScreenWidth(), 640);

    ASSERT_TRUE(RestoreDisplayMode());
    App().ProcessMessages();
    EXPECT_EQ(changes.size(), 2u);
    // Back to the default desktop of 1920 by 1080, which is no entry in the list of modes.
    EXPECT_EQ(ScreenWidth(), 1920);
    EXPECT_EQ(Events(), (std::vector<std::string>{"display 640x480x16", "display 1920x1080x32"}));
}

TEST_F(Application_, DraggingMovesTheWindowWithThePointerAndTheReleaseMakesNoClick) {
    StoredForm->SetPosition(639, 299);
    int clicks = 0;
    int ups = 0;
    StoredForm->OnClick = [&] { ++clicks; };
    StoredForm->OnMouseUp = [&](MouseButton, TShiftState, int32_t, int32_t) { ++ups; };
    // The drag begins inside the move handler, at the first move with the left button down. That
    // is the move to 130,100, not the press at 100,100.
    StoredForm->OnMouseMove = [&](TShiftState shift, int32_t, int32_t) {
        if (shift & Shift::Left) StoredForm->BeginWindowDrag();
    };
    Backend->ScheduleEvent(0, Mouse(Kind::MouseDown, MouseButton::Left, 100, 100));
    Backend->ScheduleEvent(10, Mouse(Kind::MouseMove, MouseButton::Left, 130, 100));
    Backend->ScheduleEvent(20, Mouse(Kind::MouseMove, MouseButton::Left, 150, 130));
    Backend->ScheduleEvent(30, Mouse(Kind::MouseUp, MouseButton::Left, 160, 90));
    // One pump for each time, so that the drag can be looked at while the button is still down.
    for (uint32_t t : {0u, 10u, 20u}) {
        Backend->AdvanceTo(t);
        App().ProcessMessages();
    }
    EXPECT_TRUE(Backend->Dragging());
    // The drag starts where the pointer is when it begins: at the first move.
    EXPECT_EQ(Backend->WindowPosition(), (TPoint{639 + 20, 299 + 30}));
    Backend->AdvanceTo(30);
    App().ProcessMessages();
    EXPECT_FALSE(Backend->Dragging());
    // The release at 160,90 is 30 right of and 10 above the point where the drag began, and the
    // window follows to there.
    EXPECT_EQ(StoredForm->Left(), 639 + 30);
    EXPECT_EQ(StoredForm->Top(), 299 - 10);
    EXPECT_EQ(clicks, 0);
    // The release ends the drag and does not reach the form's mouse-up handler either.
    EXPECT_EQ(ups, 0);
    // The client area starts one pixel inside the window on both axes: 669 + 1 and 289 + 1.
    EXPECT_EQ(StoredForm->ClientToScreen({0, 0}), (TPoint{670, 290}));
}

TEST_F(Application_, MovingThePointerIsAMouseMoveOnlyWhenItMoves) {
    StoredForm->SetPosition(100, 50);
    std::vector<TPoint> moves;
    StoredForm->OnMouseMove = [&](TShiftState, int32_t x, int32_t y) { moves.push_back({x, y}); };
    // Screen coordinates: the window's corner, one pixel of border, then the client point 20,30
    // that the handler gets.
    SetCursorPos(100 + 1 + 20, 50 + 1 + 30);
    App().ProcessMessages();
    // The same place again: there must be no second move.
    SetCursorPos(100 + 1 + 20, 50 + 1 + 30);
    App().ProcessMessages();
    EXPECT_EQ(moves, (std::vector<TPoint>{{20, 30}}));
    EXPECT_EQ(Backend->PointerPos(), (TPoint{20, 30}));
}

TEST_F(Application_, TraceLinesCarryTheVirtualTime) {
    Backend->AdvanceTo(1234);
    // Trace joins its arguments with spaces and puts the clock's time in front.
    Trace("stage", 3, "play");
    EXPECT_EQ(Backend->TraceLines().back(), "1234 stage 3 play");
}

}  // namespace
}  // namespace kibbo::platform
