#pragma once
// The one seam between the game and the machine. Everything the platform layer needs from a
// real system is here; the SDL backend and the headless backend each implement it once.
// Nothing above src/platform/ includes this file.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display_types.h"
#include "platform/midi_synth.h"
#include "base/types.h"

namespace kibbo::raster {
class Bitmap;
}

namespace kibbo::platform {

// Native input translated to client coordinates of the game window (game pixels).
struct InputEvent {
    enum class Kind {
        KeyDown,
        KeyUp,
        MouseDown,
        MouseUp,
        MouseMove,
        Activate,
        Deactivate,
        CloseRequest,    // the user closed the window
        DisplayChanged,  // the desktop size or depth changed
        MenuChoose,      // headless script: choose the popup item named Name
        Shot,            // headless script: save the client area as PNG to Name
        WindowMoved,     // a window drag ended: X, Y the frame's new top-left (screen, game pixels)
        PadButtonDown,   // a gamepad button: Key is its PadButton
        PadButtonUp,
        PadAxis,     // a gamepad axis moved: Key is its PadAxis, X its value (-32768..32767)
        PadRemoved,  // a gamepad went away: whatever it held is let go
        Command,     // made by the input translator: Key is the Action of a bound key or button
    };
    Kind Type = Kind::MouseMove;
    int Key = 0;  // virtual key number (platform/keys.h)
    TShiftState Shift = 0;
    MouseButton Button = MouseButton::Left;
    int32_t X = 0;
    int32_t Y = 0;
    std::string Name;
};

// Fills `frames` interleaved stereo 16-bit frames; called on the audio thread.
using AudioRender = std::function<void(int16_t* stereo, int frames)>;

class Backend {
public:
    virtual ~Backend() = default;
    virtual std::string_view Name() const = 0;

    // Milliseconds from an arbitrary origin; wraps like a 32-bit tick count.
    virtual uint32_t NowMs() = 0;
    virtual void SleepMs(uint32_t ms) = 0;

    // Next pending native event, without blocking.
    virtual bool PollEvent(InputEvent& event) = 0;
    // Blocks until a native event is pending or NowMs reaches the deadline (nullopt: no
    // deadline). Never spins. The headless backend advances its virtual clock here.
    virtual void WaitForEvent(std::optional<uint32_t> deadline) = 0;

    // The seed of the shared random generator, taken once at start-up: from the clock on a
    // real machine, from the command line in headless runs so that they repeat exactly.
    virtual uint32_t RandomSeed() = 0;

    // The message loop's idle handler asked to be called again at once. A real machine just
    // carries on; the headless backend lets one virtual millisecond pass, so that an idle
    // handler that polls keeps seeing time move and the scripted input arrive.
    virtual void BusyIdlePass() {}

    // Whether someone sits at the machine to watch the window and close it. A real machine has
    // a player; the headless backend has none, so what would wait for the player to close the
    // window (a replayed recording that has run out) ends the program instead.
    virtual bool PlayerPresent() { return true; }

    // Whether the verdict of a replayed recording should be followed by where it goes wrong in
    // the trace (the headless runner's --why).
    virtual bool ExplainReplays() { return false; }

    // Why no window can be opened, as far as is known before trying (no display at all); ""
    // when one may be.
    virtual std::string WindowProblem() { return ""; }
    // The window: a client area of the given size with a one-pixel frame around it. False when
    // no window can be opened (the reason is on standard error; a close request is queued so
    // the game ends through its ordinary path).
    virtual bool OpenWindow(std::string_view title, int32_t clientWidth, int32_t clientHeight) = 0;
    virtual void CloseWindow() = 0;
    // Position of the frame's top-left corner in screen coordinates (game pixels).
    virtual void MoveWindow(int32_t frameLeft, int32_t frameTop) = 0;
    // Shows the client picture. `changed` names the client rectangles in which it differs from
    // the picture presented before (the whole client the first time; never empty): a backend
    // that can update part of its window sends only those, any other shows the whole picture.
    virtual void Present(const raster::Bitmap& client, std::span<const TRect> changed) = 0;
    // A later start asked for the window: bring it to the front and give it the keyboard.
    // Called from another thread; the window changes on the program's own thread.
    virtual void RaiseWindowSoon() {}
    // Move by caption: the window follows the pointer until the left button is released.
    virtual void BeginWindowDrag() = 0;
    // The desktop in game pixels (the real desktop divided by the window scale).
    virtual DisplayMode Desktop() = 0;
    virtual void SetCursorPos(int32_t screenX, int32_t screenY) = 0;
    // nullptr: the default arrow. number is the cursor table number, for the trace.
    virtual void SetCursorShape(int number, const CursorImage* image) = 0;

    virtual std::vector<DisplayMode> ListDisplayModes() = 0;
    virtual bool TestDisplayMode(const DisplayMode& mode) = 0;
    virtual bool SwitchDisplayMode(const DisplayMode& mode) = 0;
    virtual bool RestoreDisplayMode() = 0;

    virtual void ShowMessageBox(std::string_view caption, std::string_view text) = 0;

    // Desktop fullscreen: a borderless window over the whole desktop with the client area at
    // the largest whole-number scale that fits, black around it, the pointer mapped through
    // it. No display mode changes. False when the backend cannot (then nothing changed).
    virtual bool SetDesktopFullscreen(bool on) { return false; }
    virtual bool InDesktopFullscreen() { return false; }
    // The scale the client area is shown at now (1 for a backend without a real window).
    virtual int ShownScale() { return 1; }

    // Saves a picture as PNG; false when it cannot be written.
    virtual bool SavePicture(const raster::Bitmap& picture, const std::string& path) { return false; }
    // The window's icon (the hot spot is not used).
    virtual void SetWindowIcon(const CursorImage& icon) {}

    // Opens the audio device and starts pulling from render; the sample rate, or 0 when
    // there is no device. LockAudio/UnlockAudio keep render from running meanwhile.
    virtual int OpenAudio(AudioRender render) = 0;
    virtual void LockAudio() = 0;
    virtual void UnlockAudio() = 0;

    // MIDI output: how many devices there are (0 when no synthesizer can play: the game then
    // runs without music), and a new synthesizer on the default one (nullptr when none).
    // One synthesizer exists at a time; the real backend's renders into the audio mixer.
    virtual int MidiOutputCount() { return 0; }
    virtual std::unique_ptr<MidiSynth> CreateMidiSynth() { return nullptr; }

    // One line of what the game did, already formatted as "MS EVENT ARGS".
    virtual void TraceLine(std::string_view line) = 0;
    // The program is ending with this status (after the trace line "exit STATUS").
    virtual void Exiting(int status) = 0;
};

// The backend in use; installed once by the program's entry before anything else runs.
void InstallBackend(std::unique_ptr<Backend> backend);
Backend& TheBackend();
bool HasBackend();

}  // namespace kibbo::platform
