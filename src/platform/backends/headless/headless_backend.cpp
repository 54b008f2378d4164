#include "platform/backends/headless/headless_backend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/keys.h"

namespace kibbo::platform::headless {

using Kind = InputEvent::Kind;

HeadlessBackend::HeadlessBackend(const HeadlessOptions& options)
    : options_(options), desktop_(options.Desktop), current_(options.Desktop) {
    modes_ = options_.Modes.empty() ? std::vector<DisplayMode>{desktop_} : options_.Modes;
    for (const auto& [at, file] : options_.Shots) {
        InputEvent shot;
        shot.Type = Kind::Shot;
        shot.Name = file;
        ScheduleEvent(at, shot);
    }
    if (!options_.TracePath.empty()) traceFile_ = std::fopen(options_.TracePath.c_str(), "w");
}

HeadlessBackend::~HeadlessBackend() {
    if (traceFile_) std::fclose(traceFile_);
}

void HeadlessBackend::Enqueue(uint32_t atMs, InputEvent event, bool first) {
    auto at = first ? std::lower_bound(queue_.begin(), queue_.end(), atMs,
                                       [](const Queued& q, uint32_t t) { return q.AtMs < t; })
                    : std::upper_bound(queue_.begin(), queue_.end(), atMs,
                                       [](uint32_t t, const Queued& q) { return t < q.AtMs; });
    queue_.insert(at, Queued{atMs, ++order_, std::move(event)});
}

void HeadlessBackend::ScheduleEvent(uint32_t atMs, InputEvent event) {
    if (event.Type == Kind::Shot) {
        // Shots are the backend's own business: taken as the clock passes their time.
        auto at = std::upper_bound(shots_.begin(), shots_.end(), atMs,
                                   [](uint32_t t, const auto& shot) { return t < shot.first; });
        shots_.insert(at, {atMs, event.Name});
        return;
    }
    Enqueue(atMs, std::move(event), false);
}

void HeadlessBackend::ScheduleScript(const std::vector<ScriptEvent>& events) {
    for (const ScriptEvent& e : events) ScheduleEvent(e.AtMs, e.Event);
}

void HeadlessBackend::TakeShotsBefore(uint32_t limit, bool inclusive) {
    while (!shots_.empty() && (shots_.front().first < limit || (inclusive && shots_.front().first == limit))) {
        const std::string file = shots_.front().second;
        shots_.erase(shots_.begin());
        if (!SaveShot(file)) std::fprintf(stderr, "kibbo-headless: cannot write the shot %s\n", file.c_str());
    }
}

void HeadlessBackend::MoveClock(uint32_t to) {
    if (to <= now_) return;
    // Once ended, the shutdown that a test does after the run (a song's fade, the sleeps of
    // its stop) moves the clock on without ending the run a second time mid-unwinding.
    if (options_.UntilMs && to >= *options_.UntilMs && !ended_) {
        if (*options_.UntilMs > now_) {
            TakeShotsBefore(*options_.UntilMs, false);
            now_ = *options_.UntilMs;
        }
        End(0);
    }
    // A shot at time T shows the window as everything done at T left it.
    TakeShotsBefore(to, false);
    if (options_.WatchEveryMs > 0 && options_.Watch) {
        if (nextWatchMs_ == 0) nextWatchMs_ = options_.WatchEveryMs;
        while (nextWatchMs_ <= to && nextWatchMs_ >= options_.WatchEveryMs) {
            options_.Watch(nextWatchMs_);
            nextWatchMs_ += options_.WatchEveryMs;
        }
    }
    now_ = to;
}

void HeadlessBackend::AdvanceTo(uint32_t ms) { MoveClock(ms); }

void HeadlessBackend::End(int status) {
    ended_ = true;
    TakeShotsBefore(now_, true);
    TraceLine(std::to_string(now_) + " exit " + std::to_string(status));
    if (!ExitProcessOnEnd) throw HeadlessEnded(status);
    // At once, as the option promises: no shutdown of the game.
    if (traceFile_) {
        std::fclose(traceFile_);
        traceFile_ = nullptr;
    }
    std::fflush(nullptr);
    std::exit(status);
}

void HeadlessBackend::SleepMs(uint32_t ms) {
    if (ms > 0) MoveClock(now_ + ms);
}

void HeadlessBackend::BusyIdlePass() { MoveClock(now_ + 1); }

void HeadlessBackend::ApplyHeldState(InputEvent& event) {
    const bool down = event.Type == Kind::KeyDown || event.Type == Kind::MouseDown;
    switch (event.Type) {
        case Kind::KeyDown:
        case Kind::KeyUp:
            if (event.Key == Vk::Shift) shiftHeld_ = down;
            if (event.Key == Vk::Control) ctrlHeld_ = down;
            if (event.Key == Vk::Menu) altHeld_ = down;
            break;
        case Kind::MouseDown:
        case Kind::MouseUp:
            if (event.Button == MouseButton::Left) leftHeld_ = down;
            if (event.Button == MouseButton::Right) rightHeld_ = down;
            break;
        case Kind::MouseMove:
            break;
        default:
            return;
    }
    // As the platform reports it: the state after this event, so a press carries its own
    // button and a release no longer does.
    TShiftState shift = 0;
    if (shiftHeld_) shift |= Shift::ShiftKey;
    if (altHeld_) shift |= Shift::Alt;
    if (ctrlHeld_) shift |= Shift::Ctrl;
    if (leftHeld_) shift |= Shift::Left;
    if (rightHeld_) shift |= Shift::Right;
    event.Shift |= shift;
}

bool HeadlessBackend::PollEvent(InputEvent& event) {
    while (!queue_.empty() && Due(queue_.front())) {
        InputEvent e = std::move(queue_.front().Event);
        queue_.erase(queue_.begin());
        ApplyHeldState(e);
        const bool mouse = e.Type == Kind::MouseDown || e.Type == Kind::MouseUp || e.Type == Kind::MouseMove;
        if (dragging_ && mouse) {
            // The window follows the pointer; the program sees none of it until the release.
            // Script points during a drag are client points of the window where it started.
            if (e.Type == Kind::MouseMove) {
                frameLeft_ = dragFrameStart_.X + (e.X - dragGrab_.X);
                frameTop_ = dragFrameStart_.Y + (e.Y - dragGrab_.Y);
                continue;
            }
            if (e.Type == Kind::MouseUp && e.Button == MouseButton::Left) {
                dragging_ = false;
                frameLeft_ = dragFrameStart_.X + (e.X - dragGrab_.X);
                frameTop_ = dragFrameStart_.Y + (e.Y - dragGrab_.Y);
                pointer_ = dragGrab_;
                event = InputEvent{};
                event.Type = Kind::WindowMoved;
                event.X = frameLeft_;
                event.Y = frameTop_;
                return true;
            }
            continue;
        }
        if (mouse) pointer_ = {e.X, e.Y};
        event = std::move(e);
        return true;
    }
    return false;
}

void HeadlessBackend::WaitForEvent(std::optional<uint32_t> deadline) {
    if (!queue_.empty() && Due(queue_.front())) return;
    std::optional<uint32_t> target;
    if (!queue_.empty()) target = queue_.front().AtMs;
    if (deadline) {
        const int32_t ahead = int32_t(*deadline - now_);
        if (ahead <= 0) return;
        const uint32_t at = now_ + uint32_t(ahead);
        if (!target || at < *target) target = at;
    }
    if (!target) {
        // Waiting for something that can never come: the run is over, as at --until.
        if (options_.UntilMs) MoveClock(*options_.UntilMs);
        End(0);
    }
    MoveClock(*target);
}

bool HeadlessBackend::OpenWindow(std::string_view title, int32_t clientWidth, int32_t clientHeight) {
    windowOpen_ = true;
    title_ = std::string(title);
    clientWidth_ = clientWidth;
    clientHeight_ = clientHeight;
    // A window that opens becomes the active one.
    InputEvent activate;
    activate.Type = Kind::Activate;
    Enqueue(now_, activate, true);
    return true;
}

void HeadlessBackend::CloseWindow() {
    windowOpen_ = false;
    dragging_ = false;
}

void HeadlessBackend::MoveWindow(int32_t frameLeft, int32_t frameTop) {
    frameLeft_ = frameLeft;
    frameTop_ = frameTop;
}

void HeadlessBackend::Present(const raster::Bitmap& client, std::span<const TRect> changed) {
    lastFrame_ = client;
    lastChanged_.assign(changed.begin(), changed.end());
    if (options_.PresentMs > 0) MoveClock(now_ + options_.PresentMs);
    ++presentCount_;
}

void HeadlessBackend::BeginWindowDrag() {
    if (!windowOpen_ || !leftHeld_) return;
    dragging_ = true;
    dragGrab_ = pointer_;
    dragFrameStart_ = {frameLeft_, frameTop_};
}

void HeadlessBackend::SetCursorPos(int32_t screenX, int32_t screenY) {
    const TPoint client{screenX - frameLeft_ - 1, screenY - frameTop_ - 1};
    if (client == pointer_) return;
    // Moving the pointer is a mouse move like any other.
    pointer_ = client;
    InputEvent move;
    move.Type = Kind::MouseMove;
    move.X = client.X;
    move.Y = client.Y;
    Enqueue(now_, move, false);
}

void HeadlessBackend::SetCursorShape(int number, const CursorImage*) { cursorNumber_ = number; }

bool HeadlessBackend::TestDisplayMode(const DisplayMode& mode) {
    return std::find(modes_.begin(), modes_.end(), mode) != modes_.end();
}

bool HeadlessBackend::SwitchDisplayMode(const DisplayMode& mode) {
    if (!TestDisplayMode(mode)) return false;
    const bool changed = !(current_ == mode);
    current_ = mode;
    switched_ = true;
    if (changed) {
        InputEvent notice;
        notice.Type = Kind::DisplayChanged;
        Enqueue(now_, notice, false);
    }
    return true;
}

bool HeadlessBackend::RestoreDisplayMode() {
    if (!switched_) return true;
    const bool changed = !(current_ == desktop_);
    current_ = desktop_;
    switched_ = false;
    if (changed) {
        InputEvent notice;
        notice.Type = Kind::DisplayChanged;
        Enqueue(now_, notice, false);
    }
    return true;
}

void HeadlessBackend::TraceLine(std::string_view line) {
    if (options_.KeepTrace) traceLines_.emplace_back(line);
    if (traceFile_) {
        std::fwrite(line.data(), 1, line.size(), traceFile_);
        std::fputc('\n', traceFile_);
        std::fflush(traceFile_);
    }
}

void HeadlessBackend::ShowMessageBox(std::string_view caption, std::string_view text) {
    if (options_.PlayerPresent) return;
    std::string lines(text);
    std::replace(lines.begin(), lines.end(), '\r', '\n');
    std::fprintf(stderr, "kibbo-headless: %.*s: %s\n", int(caption.size()), caption.data(), lines.c_str());
}

void HeadlessBackend::Exiting(int status) {
    // The program has traced its "exit" line; what was due until now is still saved.
    TakeShotsBefore(now_, true);
    if (traceFile_) std::fflush(traceFile_);
}

std::unique_ptr<Backend> CreateHeadlessBackend(const HeadlessOptions& options) {
    auto backend = std::make_unique<HeadlessBackend>(options);
    if (!backend->TraceFileOpen()) {
        std::fprintf(stderr, "kibbo-headless: cannot write the trace %s\n", options.TracePath.c_str());
        return nullptr;
    }
    if (!options.ScriptPath.empty()) {
        std::ifstream file(options.ScriptPath, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "kibbo-headless: cannot read the script %s\n", options.ScriptPath.c_str());
            return nullptr;
        }
        std::ostringstream text;
        text << file.rdbuf();
        std::vector<ScriptEvent> events;
        std::string error;
        if (!ParseScript(text.str(), events, error)) {
            std::fprintf(stderr, "kibbo-headless: %s: %s\n", options.ScriptPath.c_str(), error.c_str());
            return nullptr;
        }
        backend->ScheduleScript(events);
    }
    backend->ExitProcessOnEnd = true;
    return backend;
}

bool HeadlessBackend::SetDesktopFullscreen(bool on) {
    if (!windowOpen_) return false;
    desktopFullscreen_ = on;
    return true;
}

int HeadlessBackend::ShownScale() {
    if (!desktopFullscreen_ || clientWidth_ <= 0 || clientHeight_ <= 0) return 1;
    return std::max(1, std::min(current_.Width / clientWidth_, current_.Height / clientHeight_));
}

}  // namespace kibbo::platform::headless
