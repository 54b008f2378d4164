#pragma once
// The millisecond clock, the nine deadline slots, and the waits built on them. Every animation
// step is: take a slot for the step time, draw, wait for the slot while pumping messages. Waits
// that pump re-check their conditions after every pump, and block in between (the platform
// returns from a wait when an event arrives or the deadline passes).
#include <cstdint>
#include <optional>

namespace kibbo {

constexpr int32_t TimerSlotCount = 9;

struct TTimerSlot {
    bool Busy = false;
    int32_t Start = 0;
    int32_t Deadline = 0;
};

// Deadline stored for a wait so long that start + Ms does not fit: it lies before every time.
constexpr int32_t EndsAtOnceDeadline = -2147483647;

// 32-bit signed milliseconds; wraps like the tick count.
int32_t NowMs();

// Slot number 0..8, or -1 when all nine are busy. Negative Ms counts as 0; waits shorter than
// the clock can measure are 0.
int32_t StartTimer(int32_t ms);
// True while the slot is busy and its deadline is still ahead; otherwise frees the slot.
bool TimerRunning(int32_t slot);
// Frees the slot, then waits until NowMs is past its deadline, pumping messages or sleeping.
// False at once for a slot that is not busy (including -1).
bool WaitTimer(int32_t slot, bool pump);
bool CancelTimer(int32_t slot);
bool Pause(int32_t ms, bool pump);
// Waits for the slot, a left press, or (anyKey) a game key, pumping; true when input ended it
// or a click happened meanwhile. The slot is freed.
bool WaitTimerOrClick(int32_t slot, bool anyKey);
// Waits for a click or a game key, at most ms (ms < 1: without limit, then answers true).
bool WaitForInput(int32_t ms);
// Waits for a left click, Enter, Z or a game key (false), or with allowRight a right press
// (true). Also ends, answering false, once the application has been told to terminate.
bool WaitForClick(bool allowRight);
// Waits, at most about 5000 ms, until the named buttons and keys are let go; answers the
// elapsed ms. What is still held at the limit is put off.
int32_t WaitRelease(bool left, bool right, bool keys);

// The slot's record; nullopt outside 0..8.
std::optional<TTimerSlot> TimerSlot(int32_t slot);

// Start and end of the timing service: TimerPeriod set and all slots freed; returned at the end.
void StartTiming();
void EndTiming();

}  // namespace kibbo
