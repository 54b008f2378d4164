#include "runtime/clock_waits.h"

#include <array>
#include <limits>
#include <optional>
#include <utility>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/system.h"
#include "runtime/flags.h"
#include "runtime/runtime_state.h"

namespace kibbo {

namespace {

constexpr int32_t ReleaseLimitMs = 5000;

// The game's timeline. A step's deadline is counted from the end its previous step's wait was due
// (its deadline + 1), not from when the program got round to starting the step: the time a present
// took after the previous wait must not push every later step back. Only a step that follows a
// wait closely is so chained (late by at most its own length); a longer gap starts afresh.
struct Timeline {
    std::optional<int32_t> DueEnd;  // when the last timed wait was due to end
    bool HeldLast = false;          // the last step held its presents back
};
Timeline Steps;

bool ValidSlot(int32_t slot) { return slot >= 0 && slot < TimerSlotCount; }

// Wrap-safe order of two clock values: the clock runs round in 49.7 days, and a wait that
// straddles the wrap must still end.
int32_t Diff(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
bool Before(int32_t a, int32_t b) { return Diff(a, b) < 0; }
bool After(int32_t a, int32_t b) { return Diff(a, b) > 0; }

void Free(int32_t slot) {
    if (ValidSlot(slot)) Runtime().Slots[size_t(slot)] = TimerSlotState{};
}

platform::Application& App() { return platform::Application::Instance(); }

// The pump of a "repeat { pump messages } while condition" loop: the first pass handles what
// is pending and returns; later passes block until an event arrives or `until` is reached,
// since nothing else can change a condition in between.
class LoopPump {
public:
    void operator()(std::optional<int32_t> until) {
        if (First) {
            First = false;
            App().ProcessMessages();
            return;
        }
        if (until) {
            App().WaitAndProcess(uint32_t(*until));
        } else {
            App().WaitAndProcess(std::nullopt);
        }
    }

private:
    bool First = true;
};

// When a busy slot stops running: its deadline, or nullopt when it has already stopped.
std::optional<int32_t> RunningUntil(int32_t slot) {
    if (!ValidSlot(slot)) return std::nullopt;
    const TimerSlotState& s = Runtime().Slots[size_t(slot)];
    if (!s.Record.Busy || s.EndsAtOnce) return std::nullopt;
    return s.Record.Deadline;
}

}  // namespace

int32_t NowMs() { return int32_t(platform::NowMs()); }

int32_t StartTimer(int32_t ms) {
    if (ms < 0) ms = 0;
    if (Runtime().TimerPeriod >= 0 ? ms < Runtime().TimerPeriod : ms < 30) ms = 0;
    int32_t slot = -1;
    for (int32_t i = 0; i < TimerSlotCount; ++i) {
        if (!Runtime().Slots[size_t(i)].Record.Busy) {
            slot = i;
            break;
        }
    }
    const std::optional<int32_t> dueEnd = std::exchange(Steps.DueEnd, std::nullopt);
    if (slot < 0) return -1;
    TimerSlotState& s = Runtime().Slots[size_t(slot)];
    s = TimerSlotState{};
    s.Record.Busy = true;
    const int32_t now = NowMs();
    s.Record.Start = now;
    if (dueEnd && ms > 0) {
        const int32_t late = Diff(now, *dueEnd);
        if (late > 0 && late <= ms) {
            s.Record.Start = *dueEnd;
            // Behind the timeline: when showing this step would make it late again, it leaves its
            // picture to the next step (never two steps in a row), so the clock keeps its pace.
            const platform::Form* form = App().MainForm();
            const double cost = form ? form->PresentCostMs() : 0.0;
            const bool hold = !Steps.HeldLast && double(late) + cost >= double(ms);
            App().HoldPresents(hold);
            Steps.HeldLast = hold;
        } else {
            Steps.HeldLast = false;
        }
    } else {
        Steps.HeldLast = false;
    }
    // Worked out in 64 bits: the 32-bit difference would wrap for a start below zero and
    // make every wait end at once for half of the clock's cycle.
    if (int64_t(ms) >= int64_t(std::numeric_limits<int32_t>::max()) - int64_t(s.Record.Start)) {
        s.Record.Deadline = EndsAtOnceDeadline;
        s.EndsAtOnce = true;
    } else {
        s.Record.Deadline = s.Record.Start + ms;
    }
    return slot;
}

bool TimerRunning(int32_t slot) {
    if (!ValidSlot(slot)) return false;
    TimerSlotState& s = Runtime().Slots[size_t(slot)];
    if (s.Record.Busy && !s.EndsAtOnce && Before(NowMs(), s.Record.Deadline)) return true;
    Free(slot);
    return false;
}

bool WaitTimer(int32_t slot, bool pump) {
    if (!ValidSlot(slot) || !Runtime().Slots[size_t(slot)].Record.Busy) return false;
    const TimerSlotState s = Runtime().Slots[size_t(slot)];
    Free(slot);
    if (pump) App().ProcessMessages();
    if (s.EndsAtOnce) {
        App().HoldPresents(false);
        return true;
    }
    const int32_t deadline = s.Record.Deadline;
    for (int32_t now = NowMs(); !After(now, deadline); now = NowMs()) {
        if (pump) {
            App().WaitAndProcess(uint32_t(deadline) + 1);
        } else {
            platform::SleepMs(uint32_t(Diff(deadline, now)) + 1);
        }
    }
    // The step is over: what it held back shows with the next present.
    App().HoldPresents(false);
    Steps.DueEnd = deadline + 1;
    return true;
}

bool CancelTimer(int32_t slot) {
    if (!ValidSlot(slot) || !Runtime().Slots[size_t(slot)].Record.Busy) return false;
    Free(slot);
    App().HoldPresents(false);
    return true;
}

bool Pause(int32_t ms, bool pump) { return WaitTimer(StartTimer(ms), pump); }

bool WaitTimerOrClick(int32_t slot, bool anyKey) {
    if (!ValidSlot(slot)) return false;
    if (!Runtime().Slots[size_t(slot)].Record.Busy) {
        App().ProcessMessages();
        return false;
    }
    Runtime().Flags.Put(Flag::ClickLatch, false);
    LoopPump pump;
    bool result;
    if (anyKey) {
        do {
            pump(RunningUntil(slot));
        } while (TimerRunning(slot) && !Runtime().Flags.IsOn(Flag::LeftButton) &&
                 !Runtime().Flags.IsOn(Flag::AnyGameKey));
        result = Runtime().Flags.IsOn(Flag::LeftButton) || Runtime().Flags.IsOn(Flag::ClickLatch) ||
                 Runtime().Flags.IsOn(Flag::AnyGameKey);
    } else {
        // A click pressed and released between two checks does not end the wait early, but
        // the latch still makes the answer true.
        do {
            pump(RunningUntil(slot));
        } while (TimerRunning(slot) && !Runtime().Flags.IsOn(Flag::LeftButton));
        result = Runtime().Flags.IsOn(Flag::LeftButton) || Runtime().Flags.IsOn(Flag::ClickLatch);
    }
    Free(slot);
    App().HoldPresents(false);
    return result;
}

bool WaitForInput(int32_t ms) {
    Runtime().Flags.Put(Flag::ClickLatch, false);
    if (ms < 1) {
        WaitForClick(false);
        return true;
    }
    const int32_t slot = StartTimer(ms);
    LoopPump pump;
    // A window that has closed can answer no more: the closing program does not sit out the
    // rest of a ten-second wait at the high scores or the staff roll.
    do {
        pump(RunningUntil(slot));
    } while (TimerRunning(slot) && !Runtime().Flags.IsOn(Flag::ClickLatch) && !Runtime().Flags.IsOn(Flag::AnyGameKey) &&
             !App().Terminated());
    const bool result = Runtime().Flags.IsOn(Flag::ClickLatch) || Runtime().Flags.IsOn(Flag::AnyGameKey);
    CancelTimer(slot);
    return result;
}

bool WaitForClick(bool allowRight) {
    Runtime().Flags.Put(Flag::ClickLatch, false);
    App().ProcessMessages();
    // With no limit, a wait that outlived the application would never end: the window that
    // could deliver the click is gone.
    LoopPump pump;
    while (!Runtime().Flags.IsOn(Flag::ClickLatch) && !Runtime().Flags.IsOn(Flag::AnyGameKey) && !App().Terminated()) {
        pump(std::nullopt);
        if (allowRight && Runtime().Flags.IsOn(Flag::RightButton)) return true;
    }
    return false;
}

int32_t WaitRelease(bool left, bool right, bool keys) {
    const int32_t t0 = NowMs();
    const int32_t limit = int32_t(uint32_t(NowMs()) + ReleaseLimitMs);
    App().ProcessMessages();
    // Past the limit the flag is put off, as if the button had been let go.
    auto waitOff = [&](int32_t flagNo) -> bool {
        while (Runtime().Flags.IsOn(flagNo)) {
            if (After(NowMs(), limit)) {
                Runtime().Flags.Put(flagNo, false);
                return true;
            }
            App().WaitAndProcess(uint32_t(limit) + 1);
        }
        return false;
    };
    if (left && waitOff(Flag::LeftButton)) return Diff(NowMs(), t0);
    if (right && waitOff(Flag::RightButton)) return Diff(NowMs(), t0);
    if (keys) waitOff(Flag::AnyGameKey);
    return Diff(NowMs(), t0);
}

std::optional<TTimerSlot> TimerSlot(int32_t slot) {
    if (!ValidSlot(slot)) return std::nullopt;
    return Runtime().Slots[size_t(slot)].Record;
}

void StartTiming() {
    // The platform clock counts whole milliseconds and needs no resolution raised.
    Runtime().TimerPeriod = 1;
    for (int32_t i = 0; i < TimerSlotCount; ++i) Free(i);
    Steps = Timeline{};
}

void EndTiming() {}

}  // namespace kibbo
