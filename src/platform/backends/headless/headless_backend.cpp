/*
 * Ties queued input, screenshots and the end of the run to one virtual clock, StoredNow, which
 * MoveClock alone advances. Scheduling fills two time-ordered lists, Queue for input and
 * StoredShots for pictures. WaitForEvent jumps to the next queued time or the deadline, and
 * PollEvent then hands out what has fallen due. Sleeps, idle passes and slow presents go through
 * MoveClock too, so whichever of them crosses a shot's time or the --until limit sets it off.
 * Window, pointer, held buttons and display mode are plain fields that polled events and backend
 * calls update.
 */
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
    : StoredOptions(options), StoredDesktop(options.Desktop), StoredCurrent(options.Desktop) {
    // With no modes given, the desktop's own mode is the one entry, so switching to it still
    // succeeds.
    StoredModes = StoredOptions.Modes.empty() ? std::vector<DisplayMode>{StoredDesktop} : StoredOptions.Modes;
    for (const auto& [at, file] : StoredOptions.Shots) {
        InputEvent shot;
        shot.Type = Kind::Shot;
        shot.Name = file;
        ScheduleEvent(at, shot);
    }
    // A failed open leaves TraceFile null and the object usable; CreateHeadlessBackend asks
    // TraceFileOpen afterwards and refuses such a backend.
    if (!StoredOptions.TracePath.empty()) TraceFile = std::fopen(StoredOptions.TracePath.c_str(), "w");
}

HeadlessBackend::~HeadlessBackend() {
    if (TraceFile) std::fclose(TraceFile);
}

void HeadlessBackend::Enqueue(uint32_t atMs, InputEvent event, bool first) {
    // lower_bound lands before the entries of the same time, upper_bound after them. With entries
    // at 10, 20, 20 and 30 and atMs 20, first inserts at index 1, otherwise at index 3.
    auto at = first ? std::lower_bound(Queue.begin(), Queue.end(), atMs,
                                       [](const Queued& q, uint32_t t) { return q.AtMs < t; })
                    : std::upper_bound(Queue.begin(), Queue.end(), atMs,
                                       [](uint32_t t, const Queued& q) { return t < q.AtMs; });
    Queue.insert(at, Queued{atMs, ++StoredOrder, std::move(event)});
}

void HeadlessBackend::ScheduleEvent(uint32_t atMs, InputEvent event) {
    if (event.Type == Kind::Shot) {
        // Shots are the backend's own business: taken as the clock passes their time.
        auto at = std::upper_bound(StoredShots.begin(), StoredShots.end(), atMs,
                                   [](uint32_t t, const auto& shot) { return t < shot.first; });
        // Being outside Queue, a pending shot is not counted by EventsLeft, and it does not keep a
        // WaitForEvent without deadline from ending the run.
        StoredShots.insert(at, {atMs, event.Name});
        return;
    }
    Enqueue(atMs, std::move(event), false);
}

void HeadlessBackend::ScheduleScript(const std::vector<ScriptEvent>& events) {
    for (const ScriptEvent& e : events) ScheduleEvent(e.AtMs, e.Event);
}

// Saves shots from the front of the sorted list. With shots at 100 and 200 and a limit of 200, the
// exclusive form takes the first and the inclusive form takes both.
void HeadlessBackend::TakeShotsBefore(uint32_t limit, bool inclusive) {
    while (!StoredShots.empty() &&
           (StoredShots.front().first < limit || (inclusive && StoredShots.front().first == limit))) {
        const std::string file = StoredShots.front().second;
        // Removed before the attempt, so a shot that cannot be written is reported once and not
        // tried again.
        StoredShots.erase(StoredShots.begin());
        if (!SaveShot(file)) std::fprintf(stderr, "kibbo-headless: cannot write the shot %s\n", file.c_str());
    }
}

void HeadlessBackend::MoveClock(uint32_t to) {
    // A move to the present time does nothing, so a shot due right now keeps waiting until the
    // clock really leaves this moment or the run ends.
    if (to <= StoredNow) return;
    // Once ended, the shutdown that a test does after the run (a song's fade, the sleeps of
    // its stop) moves the clock on without ending the run a second time mid-unwinding.
    if (StoredOptions.UntilMs && to >= *StoredOptions.UntilMs && !Ended) {
        // The clock stops at the limit and does not overshoot: at 4990 with a limit of 5000, a
        // sleep of 100 ends the run at 5000, not 5090. Shots before the limit are taken here,
        // those exactly on it by End.
        if (*StoredOptions.UntilMs > StoredNow) {
            TakeShotsBefore(*StoredOptions.UntilMs, false);
            StoredNow = *StoredOptions.UntilMs;
        }
        End(0);
    }
    // A shot at time T shows the window as everything done at T left it.
    TakeShotsBefore(to, false);
    if (StoredOptions.WatchEveryMs > 0 && StoredOptions.Watch) {
        // Zero means that the first watch time has not been set yet.
        if (NextWatchMs == 0) NextWatchMs = StoredOptions.WatchEveryMs;
        // Catches up on each multiple passed: with a step of 1000, a move from 0 to 2500 calls
        // Watch for 1000 and 2000 and leaves 3000 as next. The second test stops the loop when the
        // addition wraps round and the next time falls below one step.
        while (NextWatchMs <= to && NextWatchMs >= StoredOptions.WatchEveryMs) {
            // StoredNow still holds the time before the move here, so the callback must use its
            // argument and not Now().
            StoredOptions.Watch(NextWatchMs);
            NextWatchMs += StoredOptions.WatchEveryMs;
        }
    }
    StoredNow = to;
}

void HeadlessBackend::AdvanceTo(uint32_t ms) { MoveClock(ms); }

// Does not return: it either throws HeadlessEnded or exits the process. The trace line is written
// before that choice, so both ways of ending leave the same "exit" line.
void HeadlessBackend::End(int status) {
    Ended = true;
    TakeShotsBefore(StoredNow, true);
    TraceLine(std::to_string(StoredNow) + " exit " + std::to_string(status));
    if (!ExitProcessOnEnd) throw HeadlessEnded(status);
    // At once, as the option promises: no shutdown of the game.
    if (TraceFile) {
        // std::exit does not destroy a backend held by a local or a unique_ptr up the stack, so
        // the destructor cannot be relied on to close the file.
        std::fclose(TraceFile);
        TraceFile = nullptr;
    }
    std::fflush(nullptr);
    std::exit(status);
}

void HeadlessBackend::SleepMs(uint32_t ms) {
    if (ms > 0) MoveClock(StoredNow + ms);
}

// An idle pass costs one virtual millisecond. Without it, a loop that polls for a later time and
// does not sleep would spin forever on a clock that stands still.
void HeadlessBackend::BusyIdlePass() { MoveClock(StoredNow + 1); }

void HeadlessBackend::ApplyHeldState(InputEvent& event) {
    const bool down = event.Type == Kind::KeyDown || event.Type == Kind::MouseDown;
    switch (event.Type) {
        case Kind::KeyDown:
        case Kind::KeyUp:
            if (event.Key == Vk::Shift) ShiftHeld = down;
            if (event.Key == Vk::Control) CtrlHeld = down;
            if (event.Key == Vk::Menu) AltHeld = down;
            break;
        case Kind::MouseDown:
        case Kind::MouseUp:
            if (event.Button == MouseButton::Left) LeftHeld = down;
            if (event.Button == MouseButton::Right) RightHeld = down;
            break;
        // A move changes no held state but still gets the shift bits below; kinds that are neither
        // key nor mouse leave the function untouched.
        case Kind::MouseMove: break;
        default: return;
    }
    // As the platform reports it: the state after this event, so a press carries its own
    // button and a release no longer does.
    TShiftState shift = 0;
    if (ShiftHeld) shift |= Shift::ShiftKey;
    if (AltHeld) shift |= Shift::Alt;
    if (CtrlHeld) shift |= Shift::Ctrl;
    if (LeftHeld) shift |= Shift::Left;
    if (RightHeld) shift |= Shift::Right;
    // Added to the bits already set, so a scheduled event can carry shift state of its own.
    event.Shift |= shift;
}

// Held state follows the order of polling, not of scheduling, and is updated before the drag
// check. A release that ends a drag therefore clears LeftHeld although the program never receives
// that MouseUp.
bool HeadlessBackend::PollEvent(InputEvent& event) {
    while (!Queue.empty() && Due(Queue.front())) {
        InputEvent e = std::move(Queue.front().Event);
        Queue.erase(Queue.begin());
        ApplyHeldState(e);
        const bool mouse = e.Type == Kind::MouseDown || e.Type == Kind::MouseUp || e.Type == Kind::MouseMove;
        if (StoredDragging && mouse) {
            // The window follows the pointer; the program sees none of it until the release.
            // Script points during a drag are client points of the window where it started.
            if (e.Type == Kind::MouseMove) {
                // The new place is worked out from where the drag began, so moves do not add up.
                // With the frame at 100,50 and the grab at 20,10, a point 35,10 puts the frame at
                // 115,50.
                FrameLeft = DragFrameStart.X + (e.X - DragGrab.X);
                FrameTop = DragFrameStart.Y + (e.Y - DragGrab.Y);
                continue;
            }
            if (e.Type == Kind::MouseUp && e.Button == MouseButton::Left) {
                StoredDragging = false;
                FrameLeft = DragFrameStart.X + (e.X - DragGrab.X);
                FrameTop = DragFrameStart.Y + (e.Y - DragGrab.Y);
                // The window moved along with the pointer, so in client coordinates the pointer is
                // back at the grab point.
                Pointer = DragGrab;
                event = InputEvent{};
                event.Type = Kind::WindowMoved;
                event.X = FrameLeft;
                event.Y = FrameTop;
                return true;
            }
            // Presses and right-button releases during a drag are dropped; key events do not enter
            // this block and are delivered as usual.
            continue;
        }
        if (mouse) Pointer = {e.X, e.Y};
        event = std::move(e);
        return true;
    }
    return false;
}

void HeadlessBackend::WaitForEvent(std::optional<uint32_t> deadline) {
    if (!Queue.empty() && Due(Queue.front())) return;
    std::optional<uint32_t> target;
    if (!Queue.empty()) target = Queue.front().AtMs;
    if (deadline) {
        // The signed difference tells a deadline already passed from one ahead: at 1000, a
        // deadline of 990 gives -10 and returns at once, where an unsigned result would look like
        // a wait of weeks.
        const int32_t ahead = int32_t(*deadline - StoredNow);
        if (ahead <= 0) return;
        const uint32_t at = StoredNow + uint32_t(ahead);
        if (!target || at < *target) target = at;
    }
    if (!target) {
        // Waiting for something that can never come: the run is over, as at --until.
        if (StoredOptions.UntilMs) MoveClock(*StoredOptions.UntilMs);
        End(0);
    }
    MoveClock(*target);
}

bool HeadlessBackend::OpenWindow(std::string_view title, int32_t clientWidth, int32_t clientHeight) {
    StoredWindowOpen = true;
    Title = std::string(title);
    ClientWidth = clientWidth;
    ClientHeight = clientHeight;
    // A window that opens becomes the active one.
    InputEvent activate;
    activate.Type = Kind::Activate;
    // Put ahead of events already queued for this same time, so a script line at the moment of
    // opening is polled after the activation.
    Enqueue(StoredNow, activate, true);
    return true;
}

void HeadlessBackend::CloseWindow() {
    StoredWindowOpen = false;
    // Left set, the flag would make PollEvent go on swallowing mouse events for a window that is
    // gone.
    StoredDragging = false;
}

void HeadlessBackend::MoveWindow(int32_t frameLeft, int32_t frameTop) {
    FrameLeft = frameLeft;
    FrameTop = frameTop;
}

void HeadlessBackend::Present(const raster::Bitmap& client, std::span<const TRect> changed) {
    // Stored before the present's time passes, since MoveClock may end the run; LastFrame then
    // already holds this picture, though PresentCount does not include it.
    StoredLastFrame = client;
    StoredLastChanged.assign(changed.begin(), changed.end());
    if (StoredOptions.PresentMs > 0) MoveClock(StoredNow + StoredOptions.PresentMs);
    ++StoredPresentCount;
}

void HeadlessBackend::BeginWindowDrag() {
    // LeftHeld reflects polled events, so a press still waiting in Queue does not allow a drag.
    if (!StoredWindowOpen || !LeftHeld) return;
    StoredDragging = true;
    DragGrab = Pointer;
    DragFrameStart = {FrameLeft, FrameTop};
}

void HeadlessBackend::SetCursorPos(int32_t screenX, int32_t screenY) {
    // The client area starts one pixel in from the frame's corner: with the frame at 100,50,
    // screen point 121,61 is client point 20,10.
    const TPoint client{screenX - FrameLeft - 1, screenY - FrameTop - 1};
    if (client == Pointer) return;
    // Moving the pointer is a mouse move like any other.
    Pointer = client;
    InputEvent move;
    move.Type = Kind::MouseMove;
    move.X = client.X;
    move.Y = client.Y;
    Enqueue(StoredNow, move, false);
}

void HeadlessBackend::SetCursorShape(int number, const CursorImage*) { StoredCursorNumber = number; }

bool HeadlessBackend::TestDisplayMode(const DisplayMode& mode) {
    return std::find(StoredModes.begin(), StoredModes.end(), mode) != StoredModes.end();
}

bool HeadlessBackend::SwitchDisplayMode(const DisplayMode& mode) {
    if (!TestDisplayMode(mode)) return false;
    const bool changed = !(StoredCurrent == mode);
    StoredCurrent = mode;
    // Set even when the mode equals the current one, while the notice is queued just for a real
    // change. RestoreDisplayMode follows the same split.
    Switched = true;
    if (changed) {
        InputEvent notice;
        notice.Type = Kind::DisplayChanged;
        Enqueue(StoredNow, notice, false);
    }
    return true;
}

bool HeadlessBackend::RestoreDisplayMode() {
    if (!Switched) return true;
    const bool changed = !(StoredCurrent == StoredDesktop);
    StoredCurrent = StoredDesktop;
    Switched = false;
    if (changed) {
        InputEvent notice;
        notice.Type = Kind::DisplayChanged;
        Enqueue(StoredNow, notice, false);
    }
    return true;
}

void HeadlessBackend::TraceLine(std::string_view line) {
    if (StoredOptions.KeepTrace) StoredTraceLines.emplace_back(line);
    if (TraceFile) {
        std::fwrite(line.data(), 1, line.size(), TraceFile);
        std::fputc('\n', TraceFile);
        // Flushed line by line, so a run that dies midway leaves its trace up to that point.
        std::fflush(TraceFile);
    }
}

void HeadlessBackend::ShowMessageBox(std::string_view caption, std::string_view text) {
    if (StoredOptions.PlayerPresent) return;
    std::string lines(text);
    // A bare carriage return would make a terminal write the next line over the last one.
    std::replace(lines.begin(), lines.end(), '\r', '\n');
    std::fprintf(stderr, "kibbo-headless: %.*s: %s\n", int(caption.size()), caption.data(), lines.c_str());
}

void HeadlessBackend::Exiting(int status) {
    // The program has traced its "exit" line; what was due until now is still saved.
    TakeShotsBefore(StoredNow, true);
    if (TraceFile) std::fflush(TraceFile);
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
    if (!StoredWindowOpen) return false;
    DesktopFullscreen = on;
    return true;
}

int HeadlessBackend::ShownScale() {
    if (!DesktopFullscreen || ClientWidth <= 0 || ClientHeight <= 0) return 1;
    // Integer division gives whole scales, and the smaller one fits both ways: 640x480 on
    // 1920x1080 gives 3 and 2, so 2. A window larger than the desktop gives 0, raised to 1.
    return std::max(1, std::min(StoredCurrent.Width / ClientWidth, StoredCurrent.Height / ClientHeight));
}

}  // namespace kibbo::platform::headless
