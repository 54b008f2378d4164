#pragma once
// The application object: the message queue, the idle event, pumping and the message loop,
// and the timers delivered through it. Backend-free: native input comes through TheBackend().
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kibbo::platform {

class Form;
class Timer;
struct InputEvent;

struct Message {
    uint32_t Msg = 0;
    intptr_t First = 0;
    intptr_t Second = 0;
    intptr_t Result = 0;
};

// Window messages the game posts, sends or answers.
namespace Wm {
constexpr uint32_t DisplayChange = 0x7E;
constexpr uint32_t SysKeyDown = 0x104;
constexpr uint32_t SysCommand = 0x112;
constexpr uint32_t EraseBackground = 0x14;
constexpr uint32_t QueryEndSession = 0x11;
}  // namespace Wm

class Application {
public:
    static Application& Instance();

    std::string Title;
    // Called when the queue is empty. Leaving done true makes the loop wait for the next
    // message; false calls it again at once.
    std::function<void(bool& done)> OnIdle;
    std::function<void()> OnActivate;
    std::function<void()> OnDeactivate;
    // A modal loop that reads the input itself (the open popup menu) sets this: native input
    // goes to it first, after the held key state has been updated, and an event it answers
    // true for goes no further. Posted messages, paint and timers are not affected.
    std::function<bool(const InputEvent& event)> ModalInput;

    void SetMainForm(Form* form) { StoredMainForm = form; }
    Form* MainForm() const { return StoredMainForm; }

    // Queues a message for the main form; handled in order by a later pump.
    void PostMessage(uint32_t msg, intptr_t first, intptr_t second);
    // Runs the main form's handler now and returns its result.
    intptr_t SendMessage(uint32_t msg, intptr_t first, intptr_t second);

    // Handles everything pending (native input, posted messages, due timers, paint, present),
    // then returns.
    void ProcessMessages();
    // Blocks until something is pending or the deadline passes (never past the next timer),
    // then handles what is pending.
    void WaitAndProcess(std::optional<uint32_t> deadline);
    // The message loop: runs until Terminate or the main form closes.
    void Run();
    void Terminate();
    bool Terminated() const { return StoredTerminated; }
    // When the player last pressed a key or button, clicked or moved the pointer (the clock's
    // time); nullopt before the first such input.
    std::optional<uint32_t> LastInputMs() const { return StoredLastInputMs; }

    // While held, the main form shows nothing new: a frame that starts behind the game's
    // timeline leaves its picture for the next frame to show, so that a slow present never
    // stretches the game's clock. The waits release it.
    void HoldPresents(bool hold) { StoredPresentsHeld = hold; }
    bool PresentsHeld() const { return StoredPresentsHeld; }

    // Back to the state at start: no main form, no handlers, nothing queued, not terminated
    // (test programs run many games in one process). Timers stay with their owners.
    void Reset();

    // Timer bookkeeping (used by Timer).
    void AddTimer(Timer* timer);
    size_t TimerCount() const { return Timers.size(); }
    void RemoveTimer(Timer* timer);

private:
    // One pending item, in the platform's order: posted messages, native input, the paint,
    // one due timer. False when nothing was pending.
    bool HandleOne();
    void Route(const InputEvent& native);
    void RouteTranslated(const InputEvent& event);
    static bool IsPlayerInput(const InputEvent& event);
    bool TickOneTimer();
    std::optional<uint32_t> NextTimerDue() const;
    void PresentMain();

    Form* StoredMainForm = nullptr;
    std::deque<Message> Posted;
    std::vector<Timer*> Timers;
    bool StoredTerminated = false;
    bool StoredPresentsHeld = false;
    std::optional<uint32_t> StoredLastInputMs;
    // Each pump counts up; a timer ticks at most once per pump, so a handler slower than its
    // interval cannot keep a pump from returning.
    uint64_t Pump = 0;
};

// A timer whose ticks arrive through the message queue, like the platform's timer component.
class Timer {
public:
    Timer();
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void SetInterval(uint32_t ms);
    uint32_t Interval() const { return StoredInterval; }
    void SetEnabled(bool enabled);
    bool Enabled() const { return StoredEnabled; }
    std::function<void()> OnTimer;

    // Used by Application.
    uint32_t NextDue = 0;
    uint64_t LastPump = 0;

private:
    uint32_t StoredInterval = 1000;
    bool StoredEnabled = false;
};

}  // namespace kibbo::platform
