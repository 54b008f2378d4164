#pragma once
// The headless backend: a virtual clock, input from a timed script, the window as a memory
// framebuffer, a simulated desktop with its display modes, PNG screenshots and a trace of
// what the game did. The same game runs on it as on the real window, deterministically and
// far faster than real time.
//
// The clock starts at 0 and moves only when the program sleeps (SleepMs) or waits with
// nothing pending (WaitForEvent): then it jumps to the next scripted event or the deadline,
// whichever comes first. A wait without deadline when nothing is left to happen ends the
// program, as does reaching --until.
//
// What it implements of platform::Backend (the list a new backend provides):
//   clock and sleep       the virtual clock above
//   window                a memory framebuffer at a simulated place on a simulated desktop
//   present               keeps the framebuffer for screenshots (--shot, the script's shot)
//   input                 keys, mouse and menu choices from the timed script
//   cursors               the cursor number, traced
//   display modes         the simulated desktop and the modes given with --modes
//   message box           traced as msgbox TEXT, answered at once
//   audio                 a render callback driven by the virtual clock, no sound
//   MIDI                  a synth that keeps time and makes no sound
//   trace                 --trace FILE, one line per event; the exit status
//   not provided          clipboard, text input, touch, gamepads
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/raster/bitmap.h"
#include "base/types.h"

namespace kibbo::platform::headless {

struct HeadlessOptions {
    std::string ProgramDir;  // "" for the binary's folder; else ends with '/'
    std::string ScriptPath;
    uint32_t Seed = 0;
    std::optional<uint32_t> UntilMs;
    std::vector<std::pair<uint32_t, std::string>> Shots;  // virtual time, PNG file
    std::string TracePath;
    std::string SettingsPath;  // "" reads no settings file
    DisplayMode Desktop{1920, 1080, 32};
    std::vector<DisplayMode> Modes;  // empty: only the desktop's own mode
    std::vector<std::string> GameParams;
    // MIDI output devices: 1 gives a synthesizer that makes no sound, so that music plays on
    // the virtual clock; 0 is a machine without one.
    int MidiDevices = 1;
    // No one watches a headless run; tests that show what a player would see set it.
    bool PlayerPresent = false;
    // --why: a replayed recording's verdict is followed by where the recording goes wrong.
    bool ExplainReplays = false;
    // Virtual milliseconds a present takes, as a slow screen's would (tests of the timeline).
    uint32_t PresentMs = 0;
    // The trace lines are kept in memory for TraceLines(), which tests read; the runner keeps
    // none, since a long run's trace would grow without bound.
    bool KeepTrace = true;
    bool Help = false;     // --help: print the usage and run nothing
    bool Version = false;  // --version
    // Called each time the virtual clock passes a multiple of WatchEveryMs (tests that watch a
    // long run: memory, files, timers).
    uint32_t WatchEveryMs = 0;
    std::function<void(uint32_t atMs)> Watch;
};

// The command line `kibbo-headless [options] [--] [stage-file [recording]]`. argv[0] is the
// program. False with a one-line error on a bad option; --help and --version only set Help and
// Version.
bool ParseHeadlessOptions(int argc, char** argv, HeadlessOptions& options, std::string& error);
const char* HeadlessUsage();

// "640x480x16"; false when it is not three positive numbers.
bool ParseDisplayMode(std::string_view text, DisplayMode& mode);
// "640x480x16,640x480x32"
bool ParseDisplayModes(std::string_view text, std::vector<DisplayMode>& modes);

struct ScriptEvent {
    uint32_t AtMs = 0;
    InputEvent Event;
};

// Script text: lines `TIME EVENT ARGS`, TIME absolute virtual ms or `+MS` after the previous
// line, `#` starts a comment. Events: key NAME down|up, tap NAME (up 30 ms after down),
// move X Y, press left|right X Y, release left|right X Y, click X Y, menu NAME, pad BUTTON
// down|up, axis NAME VALUE, shot FILE, quit. Key names are those of platform/key_names.h. The result is in time order
// (lines of one time keep their order). False with "line N: ..." in error.
bool ParseScript(std::string_view text, std::vector<ScriptEvent>& events, std::string& error);

// Thrown by a backend built with ExitProcessOnEnd false when the program would end.
struct HeadlessEnded : std::runtime_error {
    explicit HeadlessEnded(int status) : std::runtime_error("headless run ended"), Status(status) {}
    int Status;
};

class HeadlessBackend final : public Backend {
public:
    explicit HeadlessBackend(const HeadlessOptions& options);
    ~HeadlessBackend() override;

    // What happens at --until and when a wait has nothing left to wait for: the trace gets
    // "exit 0" and, when true, the process ends with status 0 at once (the program's backend);
    // when false, HeadlessEnded is thrown (tests). False unless built by CreateHeadlessBackend.
    bool ExitProcessOnEnd = false;

    // --- Test helpers ---
    // Queues a native event for the virtual time atMs (after the ones already queued for it).
    // Mouse and key events get the shift state of the held buttons and modifiers added.
    void ScheduleEvent(uint32_t atMs, InputEvent event);
    void ScheduleScript(const std::vector<ScriptEvent>& events);
    // Moves the virtual clock forward to ms (never back), taking the shots it passes.
    void AdvanceTo(uint32_t ms);
    uint32_t Now() const { return StoredNow; }
    // Events scheduled but not yet polled.
    size_t EventsLeft() const { return Queue.size(); }

    const std::vector<std::string>& TraceLines() const { return StoredTraceLines; }
    // The last presented client area (empty before the first present) and how many presents.
    const raster::Bitmap& LastFrame() const { return StoredLastFrame; }
    int PresentCount() const { return StoredPresentCount; }
    // Shows a picture whole, as a present of all of it (the effect viewer's frames).
    void PresentWhole(const raster::Bitmap& client) {
        const TRect whole{0, 0, client.Width(), client.Height()};
        Present(client, std::span<const TRect>(&whole, 1));
    }
    // The rectangles the last present was told had changed.
    const std::vector<TRect>& LastChanged() const { return StoredLastChanged; }
    bool WindowOpen() const { return StoredWindowOpen; }
    std::string_view WindowTitle() const { return Title; }
    TPoint WindowPosition() const { return {FrameLeft, FrameTop}; }
    bool Dragging() const { return StoredDragging; }
    // The pointer in client coordinates.
    TPoint PointerPos() const { return Pointer; }
    int CursorNumber() const { return StoredCursorNumber; }
    DisplayMode CurrentMode() const { return StoredCurrent; }
    bool ModeSwitched() const { return Switched; }
    // Saves the client area as PNG; false when the file cannot be written.
    bool SaveShot(const std::string& path) const;
    // False when a trace file was asked for and could not be opened.
    bool TraceFileOpen() const { return StoredOptions.TracePath.empty() || TraceFile != nullptr; }

    // --- Backend ---
    std::string_view Name() const override { return "headless"; }
    uint32_t NowMs() override { return StoredNow; }
    void SleepMs(uint32_t ms) override;
    bool PollEvent(InputEvent& event) override;
    void WaitForEvent(std::optional<uint32_t> deadline) override;
    uint32_t RandomSeed() override { return StoredOptions.Seed; }
    bool OpenWindow(std::string_view title, int32_t clientWidth, int32_t clientHeight) override;
    void CloseWindow() override;
    void MoveWindow(int32_t frameLeft, int32_t frameTop) override;
    void Present(const raster::Bitmap& client, std::span<const TRect> changed) override;
    void BeginWindowDrag() override;
    void BusyIdlePass() override;
    bool PlayerPresent() override { return StoredOptions.PlayerPresent; }
    bool ExplainReplays() override { return StoredOptions.ExplainReplays; }
    DisplayMode Desktop() override { return StoredCurrent; }
    void SetCursorPos(int32_t screenX, int32_t screenY) override;
    void SetCursorShape(int number, const CursorImage* image) override;
    std::vector<DisplayMode> ListDisplayModes() override { return StoredModes; }
    bool TestDisplayMode(const DisplayMode& mode) override;
    bool SwitchDisplayMode(const DisplayMode& mode) override;
    bool RestoreDisplayMode() override;
    // With no one to see it, a message box is written to standard error as well as traced.
    void ShowMessageBox(std::string_view caption, std::string_view text) override;
    // The simulated desktop takes the whole-number scale that fits it; nothing else changes.
    bool SetDesktopFullscreen(bool on) override;
    bool InDesktopFullscreen() override { return DesktopFullscreen; }
    int ShownScale() override;
    bool SavePicture(const raster::Bitmap& picture, const std::string& path) override;
    void SetWindowIcon(const CursorImage& icon) override { IconWidth = icon.Width; }
    int WindowIconWidth() const { return IconWidth; }
    int OpenAudio(AudioRender render) override { return 44100; }
    void LockAudio() override {}
    void UnlockAudio() override {}
    int MidiOutputCount() override { return StoredOptions.MidiDevices; }
    std::unique_ptr<MidiSynth> CreateMidiSynth() override;
    void TraceLine(std::string_view line) override;
    void Exiting(int status) override;

private:
    struct Queued {
        uint32_t AtMs;
        uint64_t Order;
        InputEvent Event;
    };
    bool Due(const Queued& q) const { return q.AtMs <= StoredNow; }
    // Queues at atMs after the events already there, or with first before them.
    void Enqueue(uint32_t atMs, InputEvent event, bool first);
    void MoveClock(uint32_t to);  // forward only; shots, --until
    void TakeShotsBefore(uint32_t limit, bool inclusive);
    [[noreturn]] void End(int status);
    void ApplyHeldState(InputEvent& event);  // updates held keys and buttons, fills Shift

    HeadlessOptions StoredOptions;
    uint32_t StoredNow = 0;
    bool Ended = false;
    uint64_t StoredOrder = 0;
    uint32_t NextWatchMs = 0;
    std::deque<Queued> Queue;                                   // sorted by (AtMs, Order)
    std::vector<std::pair<uint32_t, std::string>> StoredShots;  // sorted by time
    std::vector<std::string> StoredTraceLines;
    std::FILE* TraceFile = nullptr;

    raster::Bitmap StoredLastFrame;
    int StoredPresentCount = 0;
    std::vector<TRect> StoredLastChanged;
    bool StoredWindowOpen = false;
    std::string Title;
    int32_t ClientWidth = 640;
    int32_t ClientHeight = 480;
    int32_t FrameLeft = 0;
    int32_t FrameTop = 0;
    TPoint Pointer;
    bool StoredDragging = false;
    TPoint DragGrab;        // the pointer in client coordinates when the drag began
    TPoint DragFrameStart;  // the frame's position then
    int StoredCursorNumber = 0;

    DisplayMode StoredDesktop;
    DisplayMode StoredCurrent;
    bool Switched = false;
    std::vector<DisplayMode> StoredModes;

    bool DesktopFullscreen = false;
    int IconWidth = 0;

    bool ShiftHeld = false;
    bool CtrlHeld = false;
    bool AltHeld = false;
    bool LeftHeld = false;
    bool RightHeld = false;
};

// The program's backend: reads the script (an unreadable or bad script: a message on stderr
// and nullptr), opens the trace file, ends the process at --until.
std::unique_ptr<Backend> CreateHeadlessBackend(const HeadlessOptions& options);

}  // namespace kibbo::platform::headless
