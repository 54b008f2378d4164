#include "platform/application.h"

#include <algorithm>
#include <utility>

#include "platform/backend.h"
#include "platform/form.h"
#include "platform/input_bindings.h"
#include "platform/system.h"
#include "platform/trace.h"

namespace kibbo::platform {
namespace {

// Times on the 32-bit clock compare by their difference, so they keep working as it wraps.
bool DueBy(uint32_t due, uint32_t now) { return int32_t(now - due) >= 0; }
bool Earlier(uint32_t a, uint32_t b) { return int32_t(a - b) < 0; }

constexpr int VkLeftButton = 0x01;
constexpr int VkRightButton = 0x02;
constexpr int VkMiddleButton = 0x04;

int ButtonKey(MouseButton button) {
    switch (button) {
        case MouseButton::Left: return VkLeftButton;
        case MouseButton::Right: return VkRightButton;
        case MouseButton::Middle: return VkMiddleButton;
    }
    return 0;
}

}  // namespace

Application& Application::Instance() {
    static Application application;
    return application;
}

void Application::PostMessage(uint32_t msg, intptr_t first, intptr_t second) {
    Trace("post", msg, first, second);
    Posted.push_back(Message{msg, first, second, 0});
}

intptr_t Application::SendMessage(uint32_t msg, intptr_t first, intptr_t second) {
    Message message{msg, first, second, 0};
    if (StoredMainForm) StoredMainForm->Deliver(message);
    return message.Result;
}

void Application::Route(const InputEvent& native) {
    // What a key means is the player's choice; a gamepad's buttons become keys and commands.
    for (const InputEvent& event : InputTranslator::Instance().Translate(native)) {
        if (IsPlayerInput(event)) StoredLastInputMs = TheBackend().NowMs();
        RouteTranslated(event);
    }
}

bool Application::IsPlayerInput(const InputEvent& event) {
    using Kind = InputEvent::Kind;
    return event.Type == Kind::KeyDown || event.Type == Kind::MouseDown || event.Type == Kind::MouseMove ||
           event.Type == Kind::Command;
}

void Application::RouteTranslated(const InputEvent& event) {
    using Kind = InputEvent::Kind;
    // The held state is what the handlers of this very event read.
    switch (event.Type) {
        case Kind::KeyDown: SetKeyHeld(event.Key, true); break;
        case Kind::KeyUp: SetKeyHeld(event.Key, false); break;
        case Kind::MouseDown: SetKeyHeld(ButtonKey(event.Button), true); break;
        case Kind::MouseUp: SetKeyHeld(ButtonKey(event.Button), false); break;
        default: break;
    }
    if (ModalInput) {
        // A copy: the loop may end and take its filter away while the event is handled.
        auto filter = ModalInput;
        if (filter(event)) return;
    }
    switch (event.Type) {
        case Kind::Activate:
            if (OnActivate) OnActivate();
            return;
        case Kind::Deactivate:
            // Keys let go while another window has the keyboard would otherwise stay held.
            ReleaseAllKeys();
            InputTranslator::Instance().ReleaseAll();
            if (OnDeactivate) OnDeactivate();
            return;
        case Kind::CloseRequest:
            if (StoredMainForm) {
                StoredMainForm->Close();
            } else {
                Terminate();
            }
            return;
        default:
            if (StoredMainForm) StoredMainForm->Dispatch(event);
            return;
    }
}

bool Application::TickOneTimer() {
    if (!HasBackend()) return false;
    const uint32_t now = TheBackend().NowMs();
    Timer* chosen = nullptr;
    for (Timer* timer : Timers) {
        if (!timer->Enabled() || timer->Interval() == 0 || timer->LastPump == Pump) continue;
        if (!DueBy(timer->NextDue, now)) continue;
        if (!chosen || Earlier(timer->NextDue, chosen->NextDue)) chosen = timer;
    }
    if (!chosen) return false;
    chosen->LastPump = Pump;
    chosen->NextDue = now + chosen->Interval();
    // A copy: the handler may disable, retarget or even destroy its timer.
    auto handler = chosen->OnTimer;
    if (handler) handler();
    return true;
}

bool Application::HandleOne() {
    if (!Posted.empty()) {
        Message message = Posted.front();
        Posted.pop_front();
        if (StoredMainForm) StoredMainForm->Deliver(message);
        return true;
    }
    if (HasBackend()) {
        InputEvent event;
        if (TheBackend().PollEvent(event)) {
            Route(event);
            return true;
        }
    }
    if (StoredMainForm && StoredMainForm->Invalid()) {
        StoredMainForm->HandlePaint();
        return true;
    }
    return TickOneTimer();
}

void Application::PresentMain() {
    if (StoredMainForm) StoredMainForm->PresentIfChanged();
}

void Application::ProcessMessages() {
    ++Pump;
    while (HandleOne()) {
    }
    PresentMain();
}

std::optional<uint32_t> Application::NextTimerDue() const {
    std::optional<uint32_t> next;
    for (const Timer* timer : Timers) {
        if (!timer->Enabled() || timer->Interval() == 0) continue;
        if (!next || Earlier(timer->NextDue, *next)) next = timer->NextDue;
    }
    return next;
}

void Application::WaitAndProcess(std::optional<uint32_t> deadline) {
    // A wait for input alone ends any frame: what was drawn shows before the program sleeps.
    if (!deadline) StoredPresentsHeld = false;
    PresentMain();
    const bool pending = !Posted.empty() || (StoredMainForm && StoredMainForm->Invalid());
    if (!pending && HasBackend()) {
        std::optional<uint32_t> until = deadline;
        if (auto due = NextTimerDue(); due && (!until || Earlier(*due, *until))) until = due;
        TheBackend().WaitForEvent(until);
    }
    ProcessMessages();
}

void Application::Run() {
    // As the platform's loop: one pending item at a time; when none is left, the idle event,
    // and unless it asks to be called again, a wait for the next message or timer.
    bool pumpOpen = false;
    do {
        if (!pumpOpen) {
            ++Pump;
            pumpOpen = true;
        }
        if (HandleOne()) continue;
        pumpOpen = false;
        PresentMain();
        bool done = true;
        if (OnIdle) OnIdle(done);
        if (StoredTerminated) break;
        if (done) {
            WaitAndProcess(std::nullopt);
        } else if (HasBackend()) {
            TheBackend().BusyIdlePass();
        }
    } while (!StoredTerminated);
}

void Application::Terminate() { StoredTerminated = true; }

void Application::Reset() {
    StoredMainForm = nullptr;
    Posted.clear();
    StoredTerminated = false;
    StoredPresentsHeld = false;
    OnIdle = nullptr;
    OnActivate = nullptr;
    OnDeactivate = nullptr;
    ModalInput = nullptr;
    StoredLastInputMs.reset();
    InputTranslator::Instance().ReleaseAll();
}

void Application::AddTimer(Timer* timer) {
    if (std::find(Timers.begin(), Timers.end(), timer) == Timers.end()) Timers.push_back(timer);
}

void Application::RemoveTimer(Timer* timer) { std::erase(Timers, timer); }

Timer::Timer() { Application::Instance().AddTimer(this); }

Timer::~Timer() { Application::Instance().RemoveTimer(this); }

void Timer::SetInterval(uint32_t ms) {
    if (ms == StoredInterval) return;
    StoredInterval = ms;
    // A new interval starts the count again, as the platform's timer does.
    if (StoredEnabled && HasBackend()) NextDue = TheBackend().NowMs() + StoredInterval;
}

void Timer::SetEnabled(bool enabled) {
    if (enabled == StoredEnabled) return;
    StoredEnabled = enabled;
    if (StoredEnabled && HasBackend()) NextDue = TheBackend().NowMs() + StoredInterval;
}

}  // namespace kibbo::platform
