// The SDL2 backend. Sections: clock and waits; events; gamepads; the window and presenting;
// desktop fullscreen; cursors; display modes; message box; audio; pictures and the icon; trace.
#include "platform/backends/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <optional>
#include <string>

#include "platform/backends/common/png_picture.h"
#include "platform/backends/sdl/sdl_mapping.h"
#include "platform/backends/sdl/sdl_message_box.h"
#include "platform/backends/sdl/sdl_midi_synth.h"
#include "platform/backends/sdl/sdl_present.h"
#include "platform/backends/sdl/sdl_x11.h"
#include "platform/raster/bitmap.h"
#include "platform/input_bindings.h"
#include "platform/raster/canvas_font.h"
#include "platform/settings.h"

namespace kibbo::platform::sdl {
namespace {

// The clock reads nanoseconds while the game's times and SDL's timeouts are milliseconds; this
// factor joins the two.
constexpr int64_t NsPerMs = 1000000;
// SDL's own wait counts whole milliseconds and tends to overshoot by one; it is asked to wake
// this much before a deadline, and the rest is slept with the high-resolution clock.
constexpr int64_t WaitMarginMs = 2;
// How often the window drag looks at the pointer when no event arrives.
constexpr uint32_t DragPollMs = 10;
// The rate and block size asked of the device: 1024 frames at 44100 a second make about 23 ms of
// sound for one callback.
constexpr int AudioRate = 44100;
constexpr int AudioFrames = 1024;

// The monotonic clock does not jump when the wall clock is set, so deadlines built on it hold.
// SleepUntilNs uses the same clock, which is what lets a sum made from this value serve as its
// target.
int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Sleeps to an absolute instant, not for a length of time. A signal ends the sleep early with
// EINTR, and the loop then repeats with the unchanged target, so interruptions do not add up to a
// longer wait. A target already past returns at once.
void SleepUntilNs(int64_t target) {
    timespec ts{};
    ts.tv_sec = time_t(target / 1000000000);
    ts.tv_nsec = long(target % 1000000000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

// The freeing function is a template argument, so the deleter holds no state and a bare
// reset(pointer) is enough to hand over ownership. The owners made from it must let go before
// SDL_Quit, which is why the backend's destructor empties them by hand.
template <auto Free>
struct SdlDeleter {
    template <typename T>
    void operator()(T* p) const {
        if (p) Free(p);
    }
};
using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter<SDL_DestroyWindow>>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter<SDL_DestroyRenderer>>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter<SDL_DestroyTexture>>;
using CursorPtr = std::unique_ptr<SDL_Cursor, SdlDeleter<SDL_FreeCursor>>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SdlDeleter<SDL_FreeSurface>>;
using ControllerPtr = std::unique_ptr<SDL_GameController, SdlDeleter<SDL_GameControllerClose>>;

// The game controller's buttons and axes come in the order of ours.
static_assert(int(PadButton::A) == SDL_CONTROLLER_BUTTON_A && int(PadButton::Back) == SDL_CONTROLLER_BUTTON_BACK &&
              int(PadButton::Start) == SDL_CONTROLLER_BUTTON_START &&
              int(PadButton::LeftShoulder) == SDL_CONTROLLER_BUTTON_LEFTSHOULDER &&
              int(PadButton::DpadRight) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
// TranslatePad passes SDL's button and axis numbers on unconverted, so a reordered enum would
// silently swap controls. These checks turn that into a failed build.
static_assert(int(PadAxis::LeftX) == SDL_CONTROLLER_AXIS_LEFTX &&
              int(PadAxis::RightTrigger) == SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
// No null test is needed: unique_ptr does not call its deleter for a null pointer, so a failed
// fopen simply leaves an empty FilePtr.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Compares the sizes and hot spot before the pixel vector, so differing pictures are mostly told
// apart without walking the pixels. SetCursorShape uses it to decide whether a cached cursor still
// fits its number.
bool SameImage(const CursorImage& a, const CursorImage& b) {
    return a.Width == b.Width && a.Height == b.Height && a.HotX == b.HotX && a.HotY == b.HotY && a.Argb == b.Argb;
}

// The cursor picture enlarged by the window scale, so it keeps its size beside the game.
CursorPtr MakeCursor(const CursorImage& image, int scale) {
    constexpr int32_t MaxSide = 256;
    // Returns null for an empty or oversized picture; ApplyCursor then falls back to the default
    // arrow. The limit is on the unscaled side and also keeps the multiplications by the scale
    // below small.
    if (image.Width <= 0 || image.Height <= 0 || image.Width > MaxSide || image.Height > MaxSide) {
        return nullptr;
    }
    // The copy loop reads Width * Height pixels, so a shorter vector has to be refused before it
    // starts.
    if (image.Argb.size() < size_t(image.Width) * size_t(image.Height)) return nullptr;
    const int32_t w = image.Width * scale;
    const int32_t h = image.Height * scale;
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            // Nearest-neighbour enlargement: each source pixel becomes a scale by scale block. At
            // scale 3 the output column x = 7 reads source column 7 / 3 = 2.
            pixels[size_t(y) * w + x] = image.Argb[size_t(y / scale) * image.Width + x / scale];
        }
    }
    // The surface borrows the memory of pixels and does not copy it, so the vector has to outlive
    // it. Being declared first, it is destroyed last.
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888));
    if (!surface) return nullptr;
    // The hot spot goes to the middle of its enlarged pixel: at scale 3 a hot spot of 5 becomes 5
    // * 3 + 1 = 16, the centre of 15 to 17. The clamp keeps it inside the picture, where SDL
    // requires it to be.
    const int32_t hotX = std::clamp(image.HotX * scale + scale / 2, 0, w - 1);
    const int32_t hotY = std::clamp(image.HotY * scale + scale / 2, 0, h - 1);
    return CursorPtr(SDL_CreateColorCursor(surface.get(), hotX, hotY));
}

// Copies a bitmap into a streaming texture of its size, made or remade as needed.
bool Upload(SDL_Renderer* renderer, TexturePtr& texture, const raster::Bitmap& picture) {
    int width = 0;
    int height = 0;
    // With no texture yet both sizes stay 0. With one, they are its real size, and a picture of
    // another size leads to a new texture.
    if (texture) SDL_QueryTexture(texture.get(), nullptr, nullptr, &width, &height);
    if (!texture || width != picture.Width() || height != picture.Height()) {
        texture.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_BGR24, SDL_TEXTUREACCESS_STREAMING, picture.Width(),
                                        picture.Height()));
        if (!texture) return false;
        // A new texture needs its own scale mode; nearest keeps the enlarged pixels sharp instead
        // of blurring them.
        SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeNearest);
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture.get(), nullptr, &pixels, &pitch) != 0) return false;
    // The bitmap keeps its bottom row first; the texture wants the top row first.
    auto* out = static_cast<uint8_t*>(pixels);
    // Three bytes a pixel, as in BGR24. Rows are copied one at a time because the texture's pitch
    // may be longer than a row's own bytes.
    const size_t rowBytes = size_t(picture.Width()) * 3;
    for (int32_t y = 0; y < picture.Height(); ++y) {
        std::memcpy(out + size_t(y) * size_t(pitch), picture.Row(y), rowBytes);
    }
    SDL_UnlockTexture(texture.get());
    return true;
}

// Takes the first driver SDL can offer and falls back to the software renderer. The result may
// still be null; RunDrawnMessageBox then gives up and lets its caller show the message another
// way.
RendererPtr MakeRenderer(SDL_Window* window) {
    RendererPtr renderer(SDL_CreateRenderer(window, -1, 0));
    if (!renderer) renderer.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
    return renderer;
}

// Left and top belong to the rectangle, right and bottom do not: a button from 10 to 20 is hit at
// 10 and at 19, but not at 20.
bool InsideRect(const TRect& rect, int32_t x, int32_t y) {
    return x >= rect.Left && x < rect.Right && y >= rect.Top && y < rect.Bottom;
}

// Turns CR and CR LF into a single LF; a lone LF passes unchanged. The text "a\r\nb\rc" becomes
// "a\nb\nc". The index skips the LF of a pair, so that pair does not give two line breaks.
std::string WithNewlines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The platform's own cursors, by their negative numbers: -11 the hourglass, -21 the hand.
constexpr int NoCursor = -1;
// An empty result means the number has no system shape, and ApplyCursor shows the default arrow.
// NoCursor is not listed here because it hides the pointer and is tested before this function is
// asked.
std::optional<SDL_SystemCursor> SystemCursorOf(int number) {
    switch (number) {
        case -3: return SDL_SYSTEM_CURSOR_CROSSHAIR;
        case -4: return SDL_SYSTEM_CURSOR_IBEAM;
        case -6: return SDL_SYSTEM_CURSOR_SIZENESW;
        case -7: return SDL_SYSTEM_CURSOR_SIZENS;
        case -8: return SDL_SYSTEM_CURSOR_SIZENWSE;
        case -9: return SDL_SYSTEM_CURSOR_SIZEWE;
        case -11: return SDL_SYSTEM_CURSOR_WAIT;
        case -13:
        case -18: return SDL_SYSTEM_CURSOR_NO;
        case -19: return SDL_SYSTEM_CURSOR_WAITARROW;
        case -21: return SDL_SYSTEM_CURSOR_HAND;
        case -22: return SDL_SYSTEM_CURSOR_SIZEALL;
        default: return std::nullopt;
    }
}

// Null counts as no match: SDL_GetCurrentVideoDriver returns null when video is not initialised.
bool IsDisplaylessDriver(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// SDL_GetHint also reads the environment variable of the same name, so a driver chosen from the
// shell counts as requested. An empty value does not.
bool DriverRequested() {
    const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return requested && *requested;
}

// SDL events go through Translate, which queues them in Pending as the game's own events;
// PollEvent hands them out in order and WaitForEvent sleeps until one is there or a deadline
// comes. Positions given by the game are in game pixels and are multiplied by StoredScale on the
// way to SDL. When the scale or the display state changes, ApplyScale brings window size, place,
// cursor and picture back in line. Without a display the object still works as a clock, and
// OpenWindow fails.
class SdlBackend final : public Backend {
public:
    SdlBackend();
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    std::string_view Name() const override { return "sdl"; }

    // Cut to 32 bits, the value wraps after about 49.7 days. Times are therefore compared through
    // a signed difference, as WaitForEvent and CheckDesktop do.
    uint32_t NowMs() override { return uint32_t(MonotonicNs() / NsPerMs); }
    void SleepMs(uint32_t ms) override { SleepUntilNs(MonotonicNs() + int64_t(ms) * NsPerMs); }
    uint32_t RandomSeed() override;

    bool PollEvent(InputEvent& event) override;
    void WaitForEvent(std::optional<uint32_t> deadline) override;

    bool OpenWindow(std::string_view title, int32_t clientWidth, int32_t clientHeight) override;
    // Empty while video works; otherwise the text the constructor kept when it gave up on the
    // display.
    std::string WindowProblem() override { return VideoReady ? "" : VideoError; }
    void CloseWindow() override;
    void MoveWindow(int32_t frameLeft, int32_t frameTop) override;
    void Present(const raster::Bitmap& client, std::span<const TRect> changed) override;
    void BeginWindowDrag() override;
    DisplayMode Desktop() override;
    void SetCursorPos(int32_t screenX, int32_t screenY) override;
    void SetCursorShape(int number, const CursorImage* image) override;

    std::vector<DisplayMode> ListDisplayModes() override;
    bool TestDisplayMode(const DisplayMode& mode) override;
    bool SwitchDisplayMode(const DisplayMode& mode) override;
    bool RestoreDisplayMode() override;

    void ShowMessageBox(std::string_view caption, std::string_view text) override;
    bool SetDesktopFullscreen(bool on) override;
    bool InDesktopFullscreen() override { return DesktopFullscreen; }
    int ShownScale() override { return StoredScale; }
    bool SavePicture(const raster::Bitmap& picture, const std::string& path) override {
        return backends::WritePngFile(path, picture);
    }
    void SetWindowIcon(const CursorImage& icon) override;

    int OpenAudio(AudioRender render) override;
    void LockAudio() override;
    void UnlockAudio() override;
    int MidiOutputCount() override { return FluidMidiOutputCount(); }
    std::unique_ptr<MidiSynth> CreateMidiSynth() override { return CreateFluidMidiSynth(); }

    void TraceLine(std::string_view line) override;
    void Exiting(int status) override;
    void RaiseWindowSoon() override;

private:
    // Events.
    void PumpNative();
    void Translate(const SDL_Event& event);
    void PushMouse(InputEvent::Kind kind, MouseButton button, int32_t x, int32_t y, TShiftState extra);
    void Push(InputEvent::Kind kind);
    void OnDisplayChange();
    // Another program may change the desktop's resolution without SDL telling: compared with
    // the server's answer on window events and once a second.
    void CheckDesktop(bool now);
    void TranslatePad(const SDL_Event& event);

    // Window.
    SDL_Rect ScreenBounds() const;  // the primary display in real pixels
    // The scale the desktop and the settings call for now. It changes nothing in the window;
    // callers pass the result to ApplyScale or store it.
    int AutoScale();
    void ApplyScale(int scale);
    void PlaceWindow();
    int32_t ClientOffsetX() const;
    int32_t ClientOffsetY() const;
    void CoverDesktop();
    void ApplyIcon();
    void RenderFrame();
    void FailWindow(const char* why);
    void TakeFocus(SDL_Window* window);
    bool RunDrawnMessageBox(std::string_view caption, std::string_view text);

    // Cursors.
    void ApplyCursor();

    // Set once at the end of a successful video start. Methods that would touch the display test
    // it first.
    bool VideoReady = false;
    std::string VideoError;
    uint32_t RaiseEvent = uint32_t(-1);  // SDL's event number of a raise request
    std::optional<std::string> ScaleSetting;
    bool ScaleWarned = false;
    // Real pixels for one game pixel. Some callers set it to 0 for a moment so that ApplyScale
    // cannot take its early return; nothing may divide by it until ApplyScale has run.
    int StoredScale = 1;
    int32_t ClientWidth = 640;
    int32_t ClientHeight = 480;
    // The frame's corner in game pixels, measured from the primary display's corner. The client
    // begins one game pixel further in, which is where the + 1 and - 1 in the offset and pointer
    // sums come from.
    int32_t FrameLeft = 0;
    int32_t FrameTop = 0;
    // False until the game or a drag has given a position; until then PlaceWindow centres the
    // window.
    bool Placed = false;
    // The display itself is switched to another mode. DesktopFullscreen below is the other kind, a
    // window covering the unchanged desktop; each is refused while the other is on.
    bool Fullscreen = false;
    // The desktop as CheckDesktop last saw it. A width of 0 means not known yet, and the next look
    // then records the size without reporting a change.
    SDL_Rect KnownDesktop{0, 0, 0, 0};
    uint32_t NextDesktopCheck = 0;
    // Where the window was before the game switched the display, put back after.
    std::optional<SDL_Point> BeforeSwitch;
    bool DesktopFullscreen = false;
    // The mouse buttons now held, as ButtonMask bits, kept for the shift state of key and mouse
    // events. Loops that swallow releases have to correct it afterwards.
    uint32_t Buttons = 0;
    // Keyed by SDL's instance id, which removal, button and axis events carry, and not by the
    // device index that an added event carries.
    std::map<SDL_JoystickID, ControllerPtr> Controllers;
    CursorImage Icon;
    // Translated events not yet given to the game. Methods also add events of their own here, so
    // they arrive in order with the native ones.
    std::deque<InputEvent> Pending;

    WindowPtr StoredWindow;
    SdlPresenter Presenter;
    std::optional<PresentPath> PresentSetting;

    // Image is kept beside the finished cursor so that it can be built again at another scale
    // without asking the game for the picture.
    struct CachedCursor {
        CursorImage Image;
        CursorPtr Cursor;
        int Scale = 0;
    };
    std::map<int, CachedCursor> Cursors;
    std::map<SDL_SystemCursor, CursorPtr> SystemCursors;
    int StoredCursorNumber = 0;
    bool CursorCustom = false;

    SDL_AudioDeviceID AudioDevice = 0;
    int StoredAudioRate = 0;
    AudioRender Render;  // runs on the audio thread, under the device lock

    bool TraceChecked = false;
    FilePtr Trace;
};

// ---- set-up -------------------------------------------------------------------------------

SdlBackend::SdlBackend() {
    // The variables win over the settings file, as every KIBBO_* variable does.
    if (const char* setting = std::getenv("KIBBO_SCALE")) {
        // Copied, because the memory getenv returns may change with the environment.
        ScaleSetting = std::string(setting);
    } else {
        ScaleSetting = CurrentSettings().Scale;
    }
    const char* present = std::getenv("KIBBO_PRESENT");
    const std::string& chosen = CurrentSettings().PresentPath;
    // The order is the variable, then the settings file; the word "auto" in the file is passed on
    // as null, the same as no choice.
    PresentSetting = PresentPathSetting(present ? present : chosen == "auto" ? nullptr : chosen.c_str());
    // Closing the window is the game's close request, not an immediate quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Hints come before SDL_InitSubSystem, so they are in place when the video driver starts.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A puzzle waiting at its title is no reason to keep the screen awake.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // The constructor does not throw: it keeps the reason and leaves VideoReady false.
        // OpenWindow later prints this text and queues a close request.
        VideoError = SDL_GetError();
        return;
    }
    // With no display at all SDL settles on a driver that shows nothing; the game would then
    // run unseen. Those drivers are used only when asked for by name.
    if (IsDisplaylessDriver(SDL_GetCurrentVideoDriver()) && !DriverRequested()) {
        // The message is set by hand since SDL reports no error here: its start succeeded, just
        // with a driver that has no screen.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        VideoError = "no display is available";
        return;
    }
    VideoReady = true;
    // SDL gives out a free event number at run time, or uint32_t(-1) when none is left;
    // RaiseWindowSoon does nothing in that case.
    RaiseEvent = SDL_RegisterEvents(1);
    // No text input and no input method: the game reads keys only.
    SDL_StopTextInput();
    // A first scale from the default 640x480 client. OpenWindow chooses again once the real client
    // size is known.
    StoredScale = AutoScale();
    // Gamepads are a comfort: without the subsystem the game is played with keys and mouse.
    // Pads present at start arrive as device-added events, like those plugged in later.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "kibbo: no gamepad support: %s\n", SDL_GetError());
    }
}

SdlBackend::~SdlBackend() {
    // Audio goes first: closing the device stops the callback, which reads Render from this object
    // on another thread. Controllers, cursors, presenter and window follow while SDL is still
    // running, since freeing them calls into it. The trace file belongs to the C library and
    // closes later with the members.
    if (AudioDevice != 0) SDL_CloseAudioDevice(AudioDevice);
    Controllers.clear();
    Cursors.clear();
    SystemCursors.clear();
    Presenter.Close();
    StoredWindow.reset();
    SDL_Quit();
}

// Mixes seconds and nanoseconds of the wall clock, then folds the upper half into the lower so the
// returned 32 bits depend on all 64. Two starts within the same second still differ by their
// nanoseconds.
uint32_t SdlBackend::RandomSeed() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    const uint64_t mixed = uint64_t(ts.tv_sec) * 1000000007ull ^ uint64_t(ts.tv_nsec);
    return uint32_t(mixed ^ (mixed >> 32));
}

// ---- clock and waits ------------------------------------------------------------------------

void SdlBackend::WaitForEvent(std::optional<uint32_t> deadline) {
    // Looks at the queue before and after pumping: an event already waiting must end the wait at
    // once, or the game would sleep with work to do.
    if (!Pending.empty()) return;
    PumpNative();
    if (!Pending.empty()) return;
    if (!deadline) {
        if (!VideoReady) {
            // No display: nothing can ever arrive. Give the caller its turn again.
            SleepMs(100);
            return;
        }
        // Woken once a second to look at the desktop, which may change without an event.
        while (Pending.empty()) {
            SDL_Event event;
            // Some SDL events translate to nothing, such as an unknown key. The loop tests Pending
            // and not SDL's answer, so those do not wake the caller.
            if (SDL_WaitEventTimeout(&event, 1000)) Translate(event);
            CheckDesktop(false);
        }
        return;
    }
    // The instant NowMs first reads the deadline.
    const int64_t startNs = MonotonicNs();
    const int64_t startMs = startNs / NsPerMs;
    // The signed difference survives the wrap of the 32-bit clock: now 0xFFFFFFF0 and deadline
    // 0x10 give 32 ms ahead. A deadline already past gives a negative number, and the first test
    // in the loop returns.
    const int32_t ahead = int32_t(*deadline - uint32_t(startMs));
    // Counted from the whole millisecond, not from startNs. Started at 5.7 ms with a deadline of
    // 8, the target is 8.0 ms; adding 3 ms to the exact start would give 8.7.
    const int64_t targetNs = (startMs + ahead) * NsPerMs;
    while (Pending.empty()) {
        const int64_t leftNs = targetNs - MonotonicNs();
        if (leftNs <= 0) return;
        const int64_t leftMs = leftNs / NsPerMs;
        // The last stretch is slept without listening for events, so one arriving in it waits for
        // the deadline, about 3 ms at most. Without a display the whole wait is done this way.
        if (!VideoReady || leftMs <= WaitMarginMs) {
            SleepUntilNs(targetNs);
            return;
        }
        SDL_Event event;
        // With 10 ms left SDL is asked for 8; the loop then measures again and leaves the rest to
        // SleepUntilNs.
        const int timeout = int(std::min<int64_t>(leftMs - WaitMarginMs, INT_MAX));
        if (SDL_WaitEventTimeout(&event, timeout)) Translate(event);
    }
}

// ---- events -------------------------------------------------------------------------------

bool SdlBackend::PollEvent(InputEvent& event) {
    // SDL is pumped when the queue has run dry, so everything from one pump is handed out before
    // the next one starts.
    if (Pending.empty()) PumpNative();
    if (Pending.empty()) return false;
    event = std::move(Pending.front());
    Pending.pop_front();
    return true;
}

void SdlBackend::PumpNative() {
    if (!VideoReady) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) Translate(event);
    CheckDesktop(false);
}

void SdlBackend::CheckDesktop(bool now) {
    // While the mode is switched the screen differs from the desktop on purpose, so the comparison
    // would report a false change.
    if (!StoredWindow || Fullscreen) return;
    const uint32_t ms = NowMs();
    // The signed difference keeps the once-a-second limit right across the clock's wrap. Passing
    // now = true skips the limit, for window events that may come with a new resolution.
    if (!now && int32_t(ms - NextDesktopCheck) < 0) return;
    NextDesktopCheck = ms + 1000;
    const SDL_Rect screen = ScreenBounds();
    if (KnownDesktop.w == 0) {
        KnownDesktop = screen;
        return;
    }
    if (screen.w == KnownDesktop.w && screen.h == KnownDesktop.h && screen.x == KnownDesktop.x &&
        screen.y == KnownDesktop.y) {
        return;
    }
    KnownDesktop = screen;
    OnDisplayChange();
}

void SdlBackend::Push(InputEvent::Kind kind) {
    InputEvent event;
    event.Type = kind;
    Pending.push_back(std::move(event));
}

void SdlBackend::PushMouse(InputEvent::Kind kind, MouseButton button, int32_t x, int32_t y, TShiftState extra) {
    InputEvent event;
    event.Type = kind;
    event.Button = button;
    // SDL gives window pixels; the game gets client pixels, through the same offsets and scale
    // that RenderFrame gives the presenter. The two must agree, or clicks land beside what is
    // shown.
    const TPoint client = MapToClient(x, y, ClientOffsetX(), ClientOffsetY(), StoredScale);
    event.X = client.X;
    event.Y = client.Y;
    event.Shift = ShiftStateOf(uint16_t(SDL_GetModState()), Buttons) | extra;
    Pending.push_back(std::move(event));
}

void SdlBackend::Translate(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const int key = VirtualKeyOf(e.key.keysym.sym, e.key.keysym.scancode, e.key.keysym.mod);
            // A key without a virtual key number is dropped here and does not reach the game.
            if (key == 0) return;
            InputEvent event;
            event.Type = e.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
            event.Key = key;
            // The modifiers come from the event itself, so they are those of the moment the key
            // moved, even if the event waited in SDL's queue.
            event.Shift = ShiftStateOf(e.key.keysym.mod, Buttons);
            Pending.push_back(std::move(event));
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            MouseButton button;
            uint32_t mask;
            switch (e.button.button) {
                case SDL_BUTTON_LEFT:
                    button = MouseButton::Left;
                    mask = ButtonMask::Left;
                    break;
                case SDL_BUTTON_RIGHT:
                    button = MouseButton::Right;
                    mask = ButtonMask::Right;
                    break;
                case SDL_BUTTON_MIDDLE:
                    button = MouseButton::Middle;
                    mask = ButtonMask::Middle;
                    break;
                default: return;
            }
            // The shift state is the one after the event: a press includes its button, a
            // release no longer does.
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            Buttons = down ? (Buttons | mask) : (Buttons & ~mask);
            // SDL keeps counting quick clicks, while the game wants pairs: clicks 2 and 4 are
            // doubles, 1 and 3 are plain presses. A release is not marked.
            const TShiftState extra = (down && e.button.clicks >= 2 && e.button.clicks % 2 == 0) ? Shift::Double : 0;
            PushMouse(down ? InputEvent::Kind::MouseDown : InputEvent::Kind::MouseUp, button, e.button.x, e.button.y,
                      extra);
            return;
        }
        case SDL_MOUSEMOTION:
            // Takes the held buttons from the event instead of from what was counted, which
            // repairs the state if a press or release was missed. The Left passed below just fills
            // the argument; a move has no button of its own.
            Buttons = e.motion.state & (ButtonMask::Left | ButtonMask::Right | ButtonMask::Middle);
            PushMouse(InputEvent::Kind::MouseMove, MouseButton::Left, e.motion.x, e.motion.y, 0);
            return;
        case SDL_WINDOWEVENT:
            // Done before the event itself, so a new desktop size is queued, and the scale
            // corrected, ahead of an activation or a redraw.
            CheckDesktop(true);
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED: Push(InputEvent::Kind::Activate); return;
                case SDL_WINDOWEVENT_FOCUS_LOST: Push(InputEvent::Kind::Deactivate); return;
                case SDL_WINDOWEVENT_CLOSE: Push(InputEvent::Kind::CloseRequest); return;
                case SDL_WINDOWEVENT_DISPLAY_CHANGED: OnDisplayChange(); return;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_RESTORED:
                // The window's content may be lost or stretched after these, so the frame is drawn
                // again without waiting for the game to present.
                case SDL_WINDOWEVENT_SIZE_CHANGED: RenderFrame(); return;
                default: return;
            }
        case SDL_DISPLAYEVENT: OnDisplayChange(); return;
        case SDL_QUIT:  // a signal asked the program to end
            Push(InputEvent::Kind::CloseRequest);
            return;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION: TranslatePad(e); return;
        default:
            // The number is known at run time only and cannot be a case label. A minimised window
            // is restored first, as raising alone would not bring it back.
            if (e.type == RaiseEvent && StoredWindow) {
                SDL_RestoreWindow(StoredWindow.get());
                TakeFocus(StoredWindow.get());
            }
            return;
    }
}

// ---- gamepads -----------------------------------------------------------------------------

void SdlBackend::TranslatePad(const SDL_Event& e) {
    InputEvent event;
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // Plugged in: opened now, and heard from the next event on.
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                // The added event names a device index, which shifts as pads come and go. The
                // instance id stays with the pad while it is connected, so it is asked for and
                // used as the key.
                const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                Controllers[id].reset(pad);
            }
            return;
        case SDL_CONTROLLERDEVICEREMOVED:
            // Erasing closes the controller through its owner. The game is told as well, so that
            // it can let go of what the pad was holding.
            Controllers.erase(e.cdevice.which);
            event.Type = InputEvent::Kind::PadRemoved;
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // SDL knows buttons beyond those of PadButton on some pads; numbers past ours are
            // dropped rather than passed on with no meaning.
            if (e.cbutton.button >= PadButtonCount) return;
            event.Type =
                e.type == SDL_CONTROLLERBUTTONDOWN ? InputEvent::Kind::PadButtonDown : InputEvent::Kind::PadButtonUp;
            event.Key = e.cbutton.button;
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis >= PadAxisCount) return;
            event.Type = InputEvent::Kind::PadAxis;
            event.Key = e.caxis.axis;
            event.X = e.caxis.value;
            break;
        default: return;
    }
    Pending.push_back(std::move(event));
}

// Refits the window before telling the game, so Desktop() already answers with the new size and
// scale when the game handles the event. In a switched mode neither the scale nor the window is
// touched.
void SdlBackend::OnDisplayChange() {
    if (DesktopFullscreen) {
        CoverDesktop();
    } else if (!Fullscreen) {
        ApplyScale(AutoScale());
    }
    Push(InputEvent::Kind::DisplayChanged);
}

// ---- window -------------------------------------------------------------------------------

SDL_Rect SdlBackend::ScreenBounds() const {
    // The fallback size stays if SDL cannot answer or there is no display, so callers can divide
    // and centre without a test of their own.
    SDL_Rect bounds{0, 0, 640, 480};
    if (!VideoReady) return bounds;
    SDL_GetDisplayBounds(0, &bounds);
    // SDL's answer is the size it saw last; the server's is the size now. With one screen
    // they describe the same area.
    if (SDL_GetNumVideoDisplays() == 1) {
        if (const auto root = X11RootBounds(StoredWindow.get())) bounds = *root;
    }
    return bounds;
}

int SdlBackend::AutoScale() {
    SDL_Rect usable{0, 0, 640, 480};
    SDL_Rect cached{0, 0, 0, 0};
    SDL_GetDisplayBounds(0, &cached);
    // Without a window manager's work area the usable area is the whole screen, as it is now.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 ||
        (usable.x == cached.x && usable.y == cached.y && usable.w == cached.w && usable.h == cached.h)) {
        usable = ScreenBounds();
    }
    const ScaleChoice choice =
        ChooseScale(usable.w, usable.h, ClientWidth, ClientHeight,
                    ScaleSetting ? std::optional<std::string_view>(*ScaleSetting) : std::nullopt);
    // Said once: the choice is made again whenever the desktop changes.
    if (!choice.Warning.empty() && !ScaleWarned) {
        ScaleWarned = true;
        std::fprintf(stderr, "kibbo: %s\n", choice.Warning.c_str());
    }
    return choice.Scale;
}

void SdlBackend::ApplyScale(int scale) {
    // The usual case when a display event changed nothing that matters. Callers that need the
    // window, cursor and picture redone at an equal scale set StoredScale to 0 first.
    if (scale == StoredScale) return;
    StoredScale = scale;
    // In either fullscreen the window's size is ruled by the screen, so just the cursor and the
    // picture follow the scale.
    if (StoredWindow && !Fullscreen && !DesktopFullscreen) {
        SDL_SetWindowSize(StoredWindow.get(), FramedWidth(ClientWidth) * StoredScale,
                          FramedHeight(ClientHeight) * StoredScale);
        PlaceWindow();
    }
    ApplyCursor();
    RenderFrame();
}

void SdlBackend::PlaceWindow() {
    if (!StoredWindow || Fullscreen || DesktopFullscreen) return;
    if (!Placed) {
        SDL_SetWindowPosition(StoredWindow.get(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        return;
    }
    const SDL_Rect screen = ScreenBounds();
    // Game pixels become real ones here: at scale 2 a FrameLeft of 100 puts the window 200 pixels
    // from the display's left edge.
    SDL_SetWindowPosition(StoredWindow.get(), screen.x + FrameLeft * StoredScale, screen.y + FrameTop * StoredScale);
}

// Shared by each way OpenWindow can fail. The presenter closes before its window goes, and the
// queued request reaches the game through PollEvent.
void SdlBackend::FailWindow(const char* why) {
    std::fprintf(stderr, "kibbo: cannot open a window: %s\n", why);
    Presenter.Close();
    StoredWindow.reset();
    // The game ends through its ordinary close path.
    Push(InputEvent::Kind::CloseRequest);
}

bool SdlBackend::OpenWindow(std::string_view title, int32_t clientWidth, int32_t clientHeight) {
    if (!VideoReady) {
        FailWindow(VideoError.c_str());
        return false;
    }
    const std::string titleText(title);
    // A second call changes the title and keeps the window; the sizes given with it are not used.
    if (StoredWindow) {
        SDL_SetWindowTitle(StoredWindow.get(), titleText.c_str());
        return true;
    }
    // At least 1 each way, as the sizes go into window creation and the division in CoverDesktop.
    ClientWidth = std::max<int32_t>(clientWidth, 1);
    ClientHeight = std::max<int32_t>(clientHeight, 1);
    StoredScale = AutoScale();
    // Created hidden, then placed and given its icon, then shown, so the user does not see it jump
    // or appear without its icon. The framed size includes the border around the client.
    StoredWindow.reset(SDL_CreateWindow(
        titleText.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, FramedWidth(ClientWidth) * StoredScale,
        FramedHeight(ClientHeight) * StoredScale, SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN));
    if (!StoredWindow) {
        FailWindow(SDL_GetError());
        return false;
    }
    PlaceWindow();
    ApplyIcon();
    SDL_ShowWindow(StoredWindow.get());
    if (!Presenter.Open(StoredWindow.get(), ClientWidth, ClientHeight, PresentSetting)) {
        FailWindow(SDL_GetError());
        return false;
    }
    TraceLine(std::to_string(NowMs()) + " present " + std::string(PresentPathName(Presenter.Path())));
    TakeFocus(StoredWindow.get());
    ApplyCursor();
    // RenderFrame also gives the presenter its first offsets and scale; Present relies on them
    // having been set.
    RenderFrame();
    return true;
}

void SdlBackend::TakeFocus(SDL_Window* window) {
    SDL_RaiseWindow(window);
    // Without a window manager nobody gives a new window the keyboard; take it as a newly
    // started program's window gets it.
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::strcmp(driver, "x11") == 0) {
        SDL_SetWindowInputFocus(window);
    }
}

void SdlBackend::CloseWindow() {
    // The desktop's own mode comes back while the window still exists, since the switch is tied to
    // it. FrameLeft, FrameTop and Placed are kept, so a window opened later returns to the same
    // place.
    if (Fullscreen && StoredWindow) SDL_SetWindowFullscreen(StoredWindow.get(), 0);
    Fullscreen = false;
    Presenter.Close();
    DesktopFullscreen = false;
    StoredWindow.reset();
}

void SdlBackend::MoveWindow(int32_t frameLeft, int32_t frameTop) {
    FrameLeft = frameLeft;
    FrameTop = frameTop;
    Placed = true;
    if (Fullscreen || DesktopFullscreen) {
        RenderFrame();  // the client's place on the switched screen follows the frame
    } else {
        PlaceWindow();
    }
}

// Only hands the picture over. Where it goes was settled by the last RenderFrame, so a change of
// offset or scale must be followed by that call. An empty picture or a closed presenter is passed
// by quietly.
void SdlBackend::Present(const raster::Bitmap& client, std::span<const TRect> changed) {
    if (!Presenter.Ready() || client.Empty()) return;
    Presenter.Present(client, changed);
}

void SdlBackend::RenderFrame() {
    if (!Presenter.Ready()) return;
    Presenter.Place(ClientOffsetX(), ClientOffsetY(), StoredScale, !DesktopFullscreen);
    Presenter.Redraw();
}

void SdlBackend::BeginWindowDrag() {
    if (!StoredWindow || Fullscreen || DesktopFullscreen) return;
    int pointerX = 0;
    int pointerY = 0;
    // The button may be up again by the time the game asks for the drag; entering the loop then
    // would make no sense. Its real state is read from the system, not from Buttons.
    if (!(SDL_GetGlobalMouseState(&pointerX, &pointerY) & ButtonMask::Left)) return;
    int windowX = 0;
    int windowY = 0;
    SDL_GetWindowPosition(StoredWindow.get(), &windowX, &windowY);
    // The distance from the window's corner to the pointer stays fixed during the drag. Pointer at
    // 530 and window at 500 give 30; with the pointer at 600 the window goes to 570.
    const int grabX = pointerX - windowX;
    const int grabY = pointerY - windowY;
    SDL_CaptureMouse(SDL_FALSE);
    // A modal loop, like the platform's move by caption: pointer events belong to the drag,
    // everything else is kept for the game.
    for (;;) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, int(DragPollMs))) {
            do {
                switch (event.type) {
                    case SDL_MOUSEMOTION:
                    case SDL_MOUSEBUTTONDOWN:
                    case SDL_MOUSEBUTTONUP:
                    case SDL_MOUSEWHEEL: break;
                    default: Translate(event);
                }
            } while (SDL_PollEvent(&event));
        }
        // The end of the drag is read from the pointer's global state, so dropping the release
        // event above loses nothing. Global positions are also unaffected by the window moving
        // under the pointer.
        const uint32_t held = SDL_GetGlobalMouseState(&pointerX, &pointerY);
        if (!(held & ButtonMask::Left)) break;
        const int nextX = pointerX - grabX;
        const int nextY = pointerY - grabY;
        if (nextX != windowX || nextY != windowY) {
            windowX = nextX;
            windowY = nextY;
            SDL_SetWindowPosition(StoredWindow.get(), windowX, windowY);
        }
    }
    // The release was swallowed by the loop, so the button is cleared by hand; otherwise later key
    // events would still report it as held.
    Buttons &= ~ButtonMask::Left;
    const SDL_Rect screen = ScreenBounds();
    // Back from real to game pixels, relative to the display's corner. The window itself stays
    // where it was dropped, but a later PlaceWindow uses these rounded values.
    const TPoint frame = MapToClient(windowX, windowY, screen.x, screen.y, StoredScale);
    FrameLeft = frame.X;
    FrameTop = frame.Y;
    Placed = true;
    // The game did not choose this position, so it is told, in the same units MoveWindow takes.
    InputEvent moved;
    moved.Type = InputEvent::Kind::WindowMoved;
    moved.X = frame.X;
    moved.Y = frame.Y;
    Pending.push_back(std::move(moved));
}

DisplayMode SdlBackend::Desktop() {
    if (!VideoReady) return {640, 480, 32};
    SDL_DisplayMode mode{};
    if (Fullscreen) {
        // In a switched mode the display's current size is the answer, undivided, as the scale
        // there is 1.
        if (SDL_GetCurrentDisplayMode(0, &mode) != 0) return {640, 480, 32};
        return {mode.w, mode.h, int32_t(SDL_BITSPERPIXEL(mode.format))};
    }
    const SDL_Rect screen = ScreenBounds();
    int32_t bits = 32;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) bits = int32_t(SDL_BITSPERPIXEL(mode.format));
    // The desktop in the game's units: 1920x1080 at scale 2 is reported as 960x540, so positions
    // worked out from it fit PlaceWindow.
    return {screen.w / StoredScale, screen.h / StoredScale, bits};
}

void SdlBackend::SetCursorPos(int32_t screenX, int32_t screenY) {
    if (!VideoReady) return;
    if (DesktopFullscreen && StoredWindow) {
        // Through the client's place in the covering window.
        int windowX = 0;
        int windowY = 0;
        SDL_GetWindowPosition(StoredWindow.get(), &windowX, &windowY);
        // Undoes the frame's place and its one-pixel border to get the client point, then scales
        // that from the picture's corner. With FrameLeft 100, a screenX of 111 is client column
        // 10.
        SDL_WarpMouseGlobal(windowX + ClientOffsetX() + (screenX - FrameLeft - 1) * StoredScale + StoredScale / 2,
                            windowY + ClientOffsetY() + (screenY - FrameTop - 1) * StoredScale + StoredScale / 2);
        return;
    }
    const SDL_Rect screen = Fullscreen ? SDL_Rect{0, 0, 0, 0} : ScreenBounds();
    // The middle of the game pixel, so the pointer maps back to the same client point.
    SDL_WarpMouseGlobal(screen.x + screenX * StoredScale + StoredScale / 2,
                        screen.y + screenY * StoredScale + StoredScale / 2);
}

// ---- desktop fullscreen ---------------------------------------------------------------------

int32_t SdlBackend::ClientOffsetX() const {
    // Centres the picture: a 640-wide client at scale 2 on a 1920 screen starts at (1920 - 1280) /
    // 2 = 320. In a window the offset is just the one-pixel border, enlarged.
    if (DesktopFullscreen) return (ScreenBounds().w - ClientWidth * StoredScale) / 2;
    return Fullscreen ? (FrameLeft + 1) * StoredScale : StoredScale;
}

int32_t SdlBackend::ClientOffsetY() const {
    if (DesktopFullscreen) return (ScreenBounds().h - ClientHeight * StoredScale) / 2;
    return Fullscreen ? (FrameTop + 1) * StoredScale : StoredScale;
}

// The window over the whole primary display, the picture at the largest whole scale in it.
void SdlBackend::CoverDesktop() {
    const SDL_Rect screen = ScreenBounds();
    SDL_SetWindowPosition(StoredWindow.get(), screen.x, screen.y);
    SDL_SetWindowSize(StoredWindow.get(), screen.w, screen.h);
    // The smaller of the two whole quotients, so the picture fits both ways: 1920x1080 with a
    // 640x480 client gives min(3, 2) = 2. A screen smaller than the client gives 0, which is
    // raised to 1.
    const int fit = std::max(1, std::min(screen.w / std::max(ClientWidth, 1), screen.h / std::max(ClientHeight, 1)));
    StoredScale = 0;  // the cursor follows the new scale
    ApplyScale(std::min(fit, MaxScale));
}

bool SdlBackend::SetDesktopFullscreen(bool on) {
    // False also when the state is already the wanted one: the result says whether something
    // changed. A switched display mode has to be restored first.
    if (!StoredWindow || Fullscreen || on == DesktopFullscreen) return false;
    // Set before the window is touched, because ApplyScale, the offsets and PlaceWindow all choose
    // by this flag.
    DesktopFullscreen = on;
    if (on) {
        SDL_SetWindowAlwaysOnTop(StoredWindow.get(), SDL_TRUE);
        CoverDesktop();
    } else {
        SDL_SetWindowAlwaysOnTop(StoredWindow.get(), SDL_FALSE);
        const int scale = AutoScale();
        StoredScale = 0;
        ApplyScale(scale);
    }
    // The desktop in game pixels follows the scale.
    Push(InputEvent::Kind::DisplayChanged);
    return true;
}

// ---- cursors ------------------------------------------------------------------------------

void SdlBackend::SetCursorShape(int number, const CursorImage* image) {
    StoredCursorNumber = number;
    // A picture counts only with a positive number; zero and negative ones mean the platform's
    // shapes, even if an image came along.
    CursorCustom = image != nullptr && number > 0;
    if (CursorCustom) {
        CachedCursor& cached = Cursors[number];
        // The game may give an old number a new picture, so the cache compares contents. Dropping
        // the cursor makes ApplyCursor build it anew.
        if (!SameImage(cached.Image, *image)) {
            cached.Image = *image;
            cached.Cursor.reset();
            cached.Scale = 0;
        }
    }
    ApplyCursor();
}

void SdlBackend::ApplyCursor() {
    if (!VideoReady) return;
    if (CursorCustom) {
        CachedCursor& cached = Cursors[StoredCursorNumber];
        // Built when first shown and again after a change of scale, so pictures that are set but
        // not shown at a scale cost nothing there.
        if (!cached.Cursor || cached.Scale != StoredScale) {
            cached.Cursor = MakeCursor(cached.Image, StoredScale);
            cached.Scale = StoredScale;
        }
        if (cached.Cursor) {
            SDL_SetCursor(cached.Cursor.get());
            return;
        }
    } else if (StoredCursorNumber == NoCursor) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    } else if (const auto shape = SystemCursorOf(StoredCursorNumber)) {
        CursorPtr& cursor = SystemCursors[*shape];
        // System cursors are made once and shared between numbers with the same shape, such as -13
        // and -18. SDL does not own them, so they live in the map until the destructor.
        if (!cursor) cursor.reset(SDL_CreateSystemCursor(*shape));
        if (cursor) {
            SDL_ShowCursor(SDL_ENABLE);
            SDL_SetCursor(cursor.get());
            return;
        }
    }
    SDL_ShowCursor(SDL_ENABLE);
    SDL_SetCursor(SDL_GetDefaultCursor());
}

// ---- display modes ------------------------------------------------------------------------

std::vector<DisplayMode> SdlBackend::ListDisplayModes() {
    std::vector<DisplayMode> modes;
    if (!VideoReady) return modes;
    // A negative count, SDL's sign of an error, makes the loop run zero times and the list come
    // back empty.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        // Some drivers list a blank mode; it is nothing a screen can show.
        if (SDL_GetDisplayMode(0, i, &mode) != 0 || mode.w <= 0 || mode.h <= 0) continue;
        modes.push_back({mode.w, mode.h, int32_t(SDL_BITSPERPIXEL(mode.format))});
    }
    return modes;
}

bool SdlBackend::TestDisplayMode(const DisplayMode& mode) {
    const auto modes = ListDisplayModes();
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

bool SdlBackend::SwitchDisplayMode(const DisplayMode& wanted) {
    if (!StoredWindow || Fullscreen || DesktopFullscreen) return false;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
        // Size and depth must match exactly; the refresh rate is not compared, so the first such
        // mode in SDL's order is taken.
        if (mode.w != wanted.Width || mode.h != wanted.Height ||
            int32_t(SDL_BITSPERPIXEL(mode.format)) != wanted.BitsPerPixel) {
            continue;
        }
        // The mode is chosen before going fullscreen, since SDL switches to the mode stored with
        // the window. The position is read before as well, while it still describes the desktop.
        if (SDL_SetWindowDisplayMode(StoredWindow.get(), &mode) != 0) return false;
        SDL_Point before{0, 0};
        SDL_GetWindowPosition(StoredWindow.get(), &before.x, &before.y);
        if (SDL_SetWindowFullscreen(StoredWindow.get(), SDL_WINDOW_FULLSCREEN) != 0) return false;
        Fullscreen = true;
        // A window manager puts a fullscreen window on the switched screen; without one the
        // window stays where it was, mostly outside the 640x480 that the screen now shows.
        BeforeSwitch = before;
        X11MoveWindow(StoredWindow.get(), 0, 0);
        StoredScale = 0;  // forces ApplyScale to redo the cursor and the picture
        // One game pixel is one screen pixel in a switched mode. Fullscreen is already true here,
        // so ApplyScale leaves the window's size alone.
        ApplyScale(1);
        // The platform announces its own mode changes too.
        Push(InputEvent::Kind::DisplayChanged);
        return true;
    }
    return false;
}

bool SdlBackend::RestoreDisplayMode() {
    // Nothing to restore counts as success, so the call may be repeated. If SDL cannot leave
    // fullscreen, the flag stays set and a later call can try again.
    if (!Fullscreen) return true;
    if (!StoredWindow || SDL_SetWindowFullscreen(StoredWindow.get(), 0) != 0) return false;
    Fullscreen = false;
    if (BeforeSwitch) {
        X11MoveWindow(StoredWindow.get(), BeforeSwitch->x, BeforeSwitch->y);
        SDL_SetWindowPosition(StoredWindow.get(), BeforeSwitch->x, BeforeSwitch->y);
        BeforeSwitch.reset();
    }
    // Forgets the old reading, so the next CheckDesktop records the restored size quietly and does
    // not announce this return a second time.
    KnownDesktop = SDL_Rect{0, 0, 0, 0};
    const int scale = AutoScale();
    StoredScale = 0;
    ApplyScale(scale);
    Push(InputEvent::Kind::DisplayChanged);
    return true;
}

// ---- message box --------------------------------------------------------------------------

void SdlBackend::ShowMessageBox(std::string_view caption, std::string_view text) {
    const std::string title(caption);
    const std::string message = WithNewlines(text);
    if (VideoReady) {
        // Three ways in turn: the box drawn here, which needs the canvas font, then SDL's own,
        // then the error output. Each is tried when the one before could not show the message, so
        // the text is not lost.
        if (raster::CanvasFont::Default().Loaded() && RunDrawnMessageBox(caption, text)) return;
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), message.c_str(), StoredWindow.get()) ==
            0) {
            return;
        }
    }
    std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
    std::fflush(stderr);
}

bool SdlBackend::RunDrawnMessageBox(std::string_view caption, std::string_view text) {
    const MessageBoxPicture box = DrawMessageBox(caption, text);
    // The box has the same pixel size as the game beside it. Its layout is unscaled, which is why
    // pointer positions are divided by this scale before the button is tested.
    const int scale = Fullscreen ? 1 : StoredScale;
    const int w = box.Picture.Width() * scale;
    const int h = box.Picture.Height() * scale;
    // Centred over the game window, or on the screen before it exists.
    SDL_Rect over = ScreenBounds();
    if (StoredWindow) {
        SDL_GetWindowPosition(StoredWindow.get(), &over.x, &over.y);
        SDL_GetWindowSize(StoredWindow.get(), &over.w, &over.h);
    }
    const std::string title(caption);
    WindowPtr window(SDL_CreateWindow(
        title.c_str(), over.x + (over.w - w) / 2, over.y + (over.h - h) / 2, w, h,
        SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_HIDDEN));
    // Up to here a failure returns false with nothing shown, and the caller goes on to the next
    // way.
    if (!window) return false;
    RendererPtr renderer = MakeRenderer(window.get());
    TexturePtr texture;
    if (!renderer || !Upload(renderer.get(), texture, box.Picture)) return false;
    const SDL_Rect whole{0, 0, w, h};
    auto draw = [&] {
        SDL_RenderCopy(renderer.get(), texture.get(), nullptr, &whole);
        SDL_RenderPresent(renderer.get());
    };
    draw();
    SDL_ShowWindow(window.get());
    TakeFocus(window.get());
    // The arrow over the box, as over any dialog; the game's cursor comes back after.
    SDL_ShowCursor(SDL_ENABLE);
    SDL_SetCursor(SDL_GetDefaultCursor());

    // Modal: the game window takes no input meanwhile, as a window under a dialog.
    const Uint32 boxId = SDL_GetWindowID(window.get());
    const Uint32 mainId = StoredWindow ? SDL_GetWindowID(StoredWindow.get()) : 0;
    bool pressed = false;
    for (bool done = false; !done;) {
        SDL_Event e;
        if (!SDL_WaitEvent(&e)) break;
        switch (e.type) {
            case SDL_KEYDOWN:
                // Repeats are ignored, so a key still held from the game does not close the box
                // before it can be read.
                if (!e.key.repeat) {
                    const SDL_Keycode sym = e.key.keysym.sym;
                    done = sym == SDLK_RETURN || sym == SDLK_KP_ENTER || sym == SDLK_SPACE || sym == SDLK_ESCAPE;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.windowID == boxId && e.button.button == SDL_BUTTON_LEFT) {
                    const bool inside = InsideRect(box.Button, e.button.x / scale, e.button.y / scale);
                    if (e.type == SDL_MOUSEBUTTONDOWN) {
                        pressed = inside;
                    } else {
                        // The button works when both press and release fall on it. Pressing
                        // outside and releasing inside does nothing, and sliding off before the
                        // release cancels.
                        done = pressed && inside;
                        pressed = false;
                    }
                }
                break;
            case SDL_WINDOWEVENT:
                if (e.window.windowID == boxId) {
                    if (e.window.event == SDL_WINDOWEVENT_CLOSE) done = true;
                    if (e.window.event == SDL_WINDOWEVENT_EXPOSED) draw();
                } else if (e.window.windowID == mainId) {
                    if (e.window.event == SDL_WINDOWEVENT_EXPOSED) RenderFrame();
                    // Changes of focus still reach the game, queued until the box closes, so it
                    // knows whether it is the active program. The exposed case above keeps its
                    // picture whole meanwhile.
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                        e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                        Translate(e);
                    }
                }
                break;
            case SDL_QUIT:
                Translate(e);  // the close request waits for the box to go
                done = true;
                break;
            default: break;
        }
    }
    // Released from the inside out, as the texture belongs to the renderer and the renderer to the
    // window. The box is gone before the game window takes the keyboard back.
    texture.reset();
    renderer.reset();
    window.reset();
    // Releases seen during the box were not counted, so the held buttons start from none; the next
    // motion event brings the true state.
    Buttons = 0;
    if (StoredWindow) TakeFocus(StoredWindow.get());
    ApplyCursor();
    return true;
}

// ---- audio --------------------------------------------------------------------------------

int SdlBackend::OpenAudio(AudioRender render) {
    if (AudioDevice != 0) {
        // The device stays open and just the source of sound changes. The lock keeps the callback
        // from running while Render is replaced.
        SDL_LockAudioDevice(AudioDevice);
        Render = std::move(render);
        SDL_UnlockAudioDevice(AudioDevice);
        return StoredAudioRate;
    }
    // In place before the device exists, so the first callback already finds it.
    Render = std::move(render);
    SDL_AudioSpec want{};
    want.freq = AudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = AudioFrames;
    want.userdata = this;
    want.callback = [](void* userdata, Uint8* stream, int length) {
        auto* self = static_cast<SdlBackend*>(userdata);
        // A frame is one 16-bit sample for each of two channels, 4 bytes: a buffer of 4096 bytes
        // holds 1024 frames.
        const int frames = length / int(2 * sizeof(int16_t));
        if (self->Render) {
            self->Render(reinterpret_cast<int16_t*>(stream), frames);
        } else {
            // SDL does not promise a cleared buffer, so with nothing to play silence is written;
            // otherwise leftover bytes would be heard.
            std::memset(stream, 0, size_t(length));
        }
    };
    auto open = [&]() -> SDL_AudioDeviceID {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to whatever the device really takes.
        return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    };
    AudioDevice = open();
    if (AudioDevice == 0) {
        // A machine without a sound card: play into the silent device that keeps real time.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // Set with override priority so that it wins over a driver named in the environment, which
        // may be the one that just failed.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        AudioDevice = open();
    }
    if (AudioDevice == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    StoredAudioRate = AudioRate;
    // SDL opens devices paused; the callback starts with this call. A return of 0 above tells the
    // game that there is no sound.
    SDL_PauseAudioDevice(AudioDevice, 0);
    return StoredAudioRate;
}

// Holds the callback off while the game changes what it plays. Each lock needs its unlock, and the
// audio thread waits meanwhile, so the time between them should be short.
void SdlBackend::LockAudio() {
    if (AudioDevice != 0) SDL_LockAudioDevice(AudioDevice);
}

void SdlBackend::UnlockAudio() {
    if (AudioDevice != 0) SDL_UnlockAudioDevice(AudioDevice);
}

// ---- pictures and the icon ------------------------------------------------------------------

void SdlBackend::SetWindowIcon(const CursorImage& icon) {
    // Kept as well as applied, so the icon may be set before a window exists; OpenWindow applies
    // it then.
    Icon = icon;
    ApplyIcon();
}

void SdlBackend::ApplyIcon() {
    if (!StoredWindow || Icon.Width <= 0 || Icon.Height <= 0 ||
        Icon.Argb.size() < size_t(Icon.Width) * size_t(Icon.Height)) {
        return;
    }
    // The surface points into Icon's pixels and lives just for this call. A missing or short
    // picture was turned away above, and the window keeps the icon it had.
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(Icon.Argb.data(), Icon.Width, Icon.Height, 32, Icon.Width * 4,
                                                          SDL_PIXELFORMAT_ARGB8888));
    if (surface) SDL_SetWindowIcon(StoredWindow.get(), surface.get());
}

// ---- trace --------------------------------------------------------------------------------

void SdlBackend::TraceLine(std::string_view line) {
    if (!TraceChecked) {
        // The variable is read once, at the first line; a file that cannot be opened leaves
        // tracing off for the rest of the run. An existing file is overwritten.
        TraceChecked = true;
        if (const char* path = std::getenv("KIBBO_TRACE"); path && *path) {
            Trace.reset(std::fopen(path, "w"));
        }
    }
    if (!Trace) return;
    // Written by length, because a string_view need not end in a zero. Lines may stay in the C
    // library's buffer until Exiting flushes it.
    std::fwrite(line.data(), 1, line.size(), Trace.get());
    std::fputc('\n', Trace.get());
}

void SdlBackend::RaiseWindowSoon() {
    // SDL takes events from any thread; the window is raised when the program pumps.
    if (!VideoReady || RaiseEvent == uint32_t(-1)) return;
    // Carries just its number; Translate recognises it and does the raising on the thread that
    // pumps. An event posted during WaitForEvent also wakes SDL's wait.
    SDL_Event event{};
    event.type = RaiseEvent;
    SDL_PushEvent(&event);
}

void SdlBackend::Exiting(int status) {
    // The trace is flushed here because a program may end without the backend's destructor
    // running, and buffered lines could then be lost.
    if (Trace) std::fflush(Trace.get());
    std::fflush(stdout);
    std::fflush(stderr);
}

}  // namespace

// Gives back an object even when video could not start; the caller learns of that from
// WindowProblem or a failed OpenWindow.
std::unique_ptr<Backend> CreateSdlBackend() { return std::make_unique<SdlBackend>(); }

}  // namespace kibbo::platform::sdl
