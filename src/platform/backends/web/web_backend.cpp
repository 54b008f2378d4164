// The web backend. Sections: the page's side (JavaScript); clock and waits; events (keys,
// mouse, touch, gamepads); the canvas and presenting; cursors; message box; trace and verdict.
#include "platform/backends/web/web_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/backends/web/web_audio.h"
#include "platform/backends/web/web_mapping.h"
#include "platform/backends/web/web_midi_synth.h"
#include "platform/keys.h"
#include "platform/raster/bitmap.h"

namespace kibbo::platform::web {
namespace {

// ---- the page's side ------------------------------------------------------------------------

// Sleeps until the time is up or an event wakes the program (KibboWebWake), giving the page its
// turn meanwhile. The only import that unwinds the stack (Asyncify).
// clang-format off
EM_JS(void, KibboWebWait, (double ms), {
    return Asyncify.handleSleep(function(wakeUp) {
        var done = false;
        var finish = function() {
            if (done) return;
            done = true;
            clearTimeout(timer);
            Module.kibboWake = null;
            wakeUp();
        };
        var timer = setTimeout(finish, Math.max(0, ms));
        Module.kibboWake = finish;
    });
});
// clang-format on

// Called from an event handler, inside the program: the wake-up runs once the handler is done.
// clang-format off
EM_JS(void, KibboWebWake, (), {
    if (Module.kibboWake) queueMicrotask(Module.kibboWake);
});
// clang-format on

// clang-format off
EM_JS(uint32_t, KibboWebRandomSeed, (), {
    var word = new Uint32Array(1);
    crypto.getRandomValues(word);
    return word[0];
});
// clang-format on

// clang-format off
EM_JS(void, KibboWebCanvasRect, (double* out), {
    var rect = Module.canvas.getBoundingClientRect();
    HEAPF64[out >> 3] = rect.left;
    HEAPF64[(out >> 3) + 1] = rect.top;
    HEAPF64[(out >> 3) + 2] = rect.width;
    HEAPF64[(out >> 3) + 3] = rect.height;
});
// clang-format on

// clang-format off
EM_JS(void, KibboWebOpenCanvas, (const char* title, int width, int height), {
    var canvas = Module.canvas;
    canvas.width = width;
    canvas.height = height;
    Module.kibboContext = canvas.getContext('2d', {alpha: false});
    Module.kibboContext.fillStyle = '#000';
    Module.kibboContext.fillRect(0, 0, width, height);
    document.title = UTF8ToString(title);
    if (Module.kibboLayout) Module.kibboLayout();
});
// clang-format on

// Puts the rectangles (left, top, right, bottom each) of the RGBA frame on the canvas.
// clang-format off
EM_JS(void, KibboWebPut, (const uint8_t* pixels, int width, int height, const int32_t* rects, int count), {
    var context = Module.kibboContext;
    if (!context) return;
    var image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height);
    for (var i = 0; i < count; ++i) {
        var r = (rects >> 2) + 4 * i;
        context.putImageData(image, 0, 0, HEAP32[r], HEAP32[r + 1], HEAP32[r + 2] - HEAP32[r], HEAP32[r + 3] - HEAP32[r + 1]);
    }
    if (Module.kibboPresented) Module.kibboPresented();
});
// clang-format on

// clang-format off
EM_JS(void, KibboWebSetCursor, (const char* css), {
    Module.canvas.style.cursor = UTF8ToString(css);
});
// clang-format on

// A cursor picture (ARGB words, top row first) as a CSS cursor with its hot spot.
// clang-format off
EM_JS(void, KibboWebCustomCursor, (const uint32_t* argb, int width, int height, int hotX, int hotY), {
    var picture = document.createElement('canvas');
    picture.width = width;
    picture.height = height;
    var context = picture.getContext('2d');
    var image = context.createImageData(width, height);
    for (var i = 0; i < width * height; ++i) {
        var word = HEAPU32[(argb >> 2) + i];
        image.data[4 * i] = (word >>> 16) & 255;
        image.data[4 * i + 1] = (word >>> 8) & 255;
        image.data[4 * i + 2] = word & 255;
        image.data[4 * i + 3] = (word >>> 24) & 255;
    }
    context.putImageData(image, 0, 0);
    Module.canvas.style.cursor = 'url(' + picture.toDataURL() + ') ' + hotX + ' ' + hotY + ', default';
});
// clang-format on

// clang-format off
EM_JS(void, KibboWebPageSize, (double* out), {
    HEAPF64[out >> 3] = window.innerWidth;
    HEAPF64[(out >> 3) + 1] = window.innerHeight;
});
// clang-format on

// clang-format off
EM_JS(void, KibboWebShowMessage, (const char* caption, const char* text), {
    Module.kibboMessage(UTF8ToString(caption), UTF8ToString(text));
});
// clang-format on

// clang-format off
EM_JS(int, KibboWebMessageOpen, (), {
    return Module.kibboMessageOpen ? 1 : 0;
});
// clang-format on

// clang-format off
EM_JS(void, KibboWebTellPage, (const char* hook, const char* text), {
    var name = UTF8ToString(hook);
    if (Module[name]) Module[name](UTF8ToString(text));
});
// clang-format on

// ---- helpers --------------------------------------------------------------------------------

constexpr int GamepadButtonA = 0;
constexpr int GamepadButtonB = 1;
constexpr int GamepadStart = 9;
constexpr int GamepadUp = 12;
constexpr int GamepadDown = 13;
constexpr int GamepadLeft = 14;
constexpr int GamepadRight = 15;
constexpr double StickThreshold = 0.5;
// While a gamepad is there the program looks at it this often even when nothing else happens.
constexpr uint32_t GamepadPollMs = 16;
// A touch gesture ends in one event; the press it stands for is held this long, like a finger
// on a key, since the game looks at which buttons and keys are down.
constexpr double GestureHoldMs = 60;

// The platform's own cursors, by their negative numbers, as the page names them.
const char* CssCursorOf(int number) {
    switch (number) {
        case -1: return "none";
        case -3: return "crosshair";
        case -4: return "text";
        case -6: return "nesw-resize";
        case -7: return "ns-resize";
        case -8: return "nwse-resize";
        case -9: return "ew-resize";
        case -11: return "wait";
        case -13:
        case -18: return "not-allowed";
        case -19: return "progress";
        case -21: return "pointer";
        case -22: return "move";
        default: return "default";
    }
}

TShiftState ModifiersOf(bool shift, bool ctrl, bool alt) {
    TShiftState state = 0;
    if (shift) state |= Shift::ShiftKey;
    if (ctrl) state |= Shift::Ctrl;
    if (alt) state |= Shift::Alt;
    return state;
}

class WebBackend final : public Backend {
public:
    WebBackend();
    ~WebBackend() override;
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    std::string_view Name() const override { return "web"; }

    uint32_t NowMs() override { return uint32_t(int64_t(emscripten_get_now())); }
    void SleepMs(uint32_t ms) override { WaitUntil(emscripten_get_now() + ms, false); }
    uint32_t RandomSeed() override { return KibboWebRandomSeed(); }

    bool PollEvent(InputEvent& event) override;
    void WaitForEvent(std::optional<uint32_t> deadline) override;

    bool OpenWindow(std::string_view title, int32_t clientWidth, int32_t clientHeight) override;
    void CloseWindow() override {}
    void MoveWindow(int32_t frameLeft, int32_t frameTop) override {}
    void Present(const raster::Bitmap& client, std::span<const TRect> changed) override;
    // The canvas lies in the page; there is no window to move.
    void BeginWindowDrag() override {}
    DisplayMode Desktop() override;
    void SetCursorPos(int32_t screenX, int32_t screenY) override {}
    void SetCursorShape(int number, const CursorImage* image) override;

    // A page cannot change the screen's mode: switching is unavailable, as the game allows.
    std::vector<DisplayMode> ListDisplayModes() override { return {}; }
    bool TestDisplayMode(const DisplayMode& mode) override { return false; }
    bool SwitchDisplayMode(const DisplayMode& mode) override { return false; }
    bool RestoreDisplayMode() override { return true; }

    void ShowMessageBox(std::string_view caption, std::string_view text) override;

    int OpenAudio(AudioRender render) override { return Audio.Open(std::move(render)); }
    void LockAudio() override {}
    void UnlockAudio() override {}
    int MidiOutputCount() override { return WebMidiOutputCount(); }
    std::unique_ptr<MidiSynth> CreateMidiSynth() override { return CreateWebMidiSynth(); }

    void TraceLine(std::string_view line) override;
    void Exiting(int status) override;

    // Called by the page's event handlers.
    void OnKey(int eventType, const EmscriptenKeyboardEvent& e);
    void OnMouse(int eventType, const EmscriptenMouseEvent& e);
    void OnTouch(int eventType, const EmscriptenTouchEvent& e);
    void OnFocus(int eventType);

private:
    void WaitUntil(double until, bool wakeOnEvent);
    void Push(InputEvent event);
    void PushLater(InputEvent event, double delayMs);
    void ReleaseDue();
    TPoint ToClient(double clientX, double clientY) const;
    void PollGamepads();
    void SetPadKey(int key, bool down);

    int32_t ClientWidth = 640;
    int32_t ClientHeight = 480;
    std::deque<InputEvent> Pending;
    struct Delayed {
        double Due = 0;
        InputEvent Event;
    };
    std::deque<Delayed> StoredDelayed;  // in order of Due
    bool Modal = false;                 // a message box is open: the game takes no input meanwhile
    TShiftState Buttons = 0;

    std::vector<uint32_t> Shown;  // RGBA of what the canvas shows, top row first
    std::vector<int32_t> Rects;

    struct Touch {
        long Id = -1;
        TPoint Start;
    };
    Touch StoredTouch;

    bool GamepadsOn = false;
    bool PadKeys[Vk::Count] = {};

    WebAudio Audio;
};

WebBackend* TheWeb = nullptr;

// ---- set-up ---------------------------------------------------------------------------------

WebBackend::WebBackend() {
    TheWeb = this;
    auto key = [](int type, const EmscriptenKeyboardEvent* e, void*) -> EM_BOOL {
        TheWeb->OnKey(type, *e);
        // The keys of play do not also scroll the page or leave it; every other key (reload,
        // the browser's own shortcuts) still does what the browser makes of it.
        switch (VirtualKeyOf(e->code, e->key)) {
            case Vk::Left:
            case Vk::Up:
            case Vk::Right:
            case Vk::Down:
            case Vk::Space:
            case Vk::Return:
            case Vk::Escape:
            case Vk::Back:
            case Vk::Tab:
            case Vk::Shift: return !e->ctrlKey && !e->altKey && !e->metaKey;
            default: return false;
        }
    };
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, key);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, key);
    auto mouse = [](int type, const EmscriptenMouseEvent* e, void*) -> EM_BOOL {
        TheWeb->OnMouse(type, *e);
        return type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    };
    emscripten_set_mousedown_callback("#canvas", nullptr, true, mouse);
    // Moves and releases anywhere on the page, so a drag that leaves the canvas ends.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, mouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, mouse);
    auto touch = [](int type, const EmscriptenTouchEvent* e, void*) -> EM_BOOL {
        TheWeb->OnTouch(type, *e);
        return true;  // no scrolling, no zoom, no mouse events made up from the touch
    };
    emscripten_set_touchstart_callback("#canvas", nullptr, true, touch);
    emscripten_set_touchend_callback("#canvas", nullptr, true, touch);
    emscripten_set_touchcancel_callback("#canvas", nullptr, true, touch);
    auto focus = [](int type, const EmscriptenFocusEvent*, void*) -> EM_BOOL {
        TheWeb->OnFocus(type);
        return false;
    };
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, focus);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, focus);
    auto gamepad = [](int, const EmscriptenGamepadEvent*, void*) -> EM_BOOL {
        TheWeb->GamepadsOn = true;
        KibboWebWake();
        return false;
    };
    GamepadsOn = emscripten_set_gamepadconnected_callback(nullptr, true, gamepad) == EMSCRIPTEN_RESULT_SUCCESS &&
                 emscripten_sample_gamepad_data() == EMSCRIPTEN_RESULT_SUCCESS && emscripten_get_num_gamepads() > 0;
}

WebBackend::~WebBackend() {
    emscripten_html5_remove_all_event_listeners();
    if (TheWeb == this) TheWeb = nullptr;
}

// ---- clock and waits ------------------------------------------------------------------------

void WebBackend::WaitUntil(double until, bool wakeOnEvent) {
    for (;;) {
        const double left = until - emscripten_get_now();
        if (left <= 0) return;
        if (wakeOnEvent) {
            PollGamepads();
            if (!Pending.empty()) return;
        }
        // A gamepad has no events of its own: with one there, look at it now and then.
        double slice = wakeOnEvent && GamepadsOn ? std::min<double>(left, GamepadPollMs) : left;
        if (wakeOnEvent && !StoredDelayed.empty())
            slice = std::min(slice, std::max(0.0, StoredDelayed.front().Due - emscripten_get_now()));
        KibboWebWait(slice);
        if (wakeOnEvent && !Pending.empty()) return;
    }
}

void WebBackend::WaitForEvent(std::optional<uint32_t> deadline) {
    PollGamepads();
    if (!Pending.empty()) return;
    if (!deadline) {
        // Nothing scheduled: sleep until an event (a long slice, renewed while nothing comes).
        while (Pending.empty()) {
            double slice = GamepadsOn ? GamepadPollMs : 1000;
            if (!StoredDelayed.empty())
                slice = std::min(slice, std::max(0.0, StoredDelayed.front().Due - emscripten_get_now()));
            KibboWebWait(slice);
            PollGamepads();
        }
        return;
    }
    const int32_t ahead = int32_t(*deadline - NowMs());
    if (ahead <= 0) return;
    WaitUntil(emscripten_get_now() + ahead, true);
}

// ---- events ---------------------------------------------------------------------------------

bool WebBackend::PollEvent(InputEvent& event) {
    if (Pending.empty()) PollGamepads();
    if (Pending.empty()) return false;
    event = std::move(Pending.front());
    Pending.pop_front();
    return true;
}

void WebBackend::Push(InputEvent event) {
    Pending.push_back(std::move(event));
    KibboWebWake();
}

void WebBackend::PushLater(InputEvent event, double delayMs) {
    StoredDelayed.push_back({emscripten_get_now() + delayMs, std::move(event)});
}

void WebBackend::ReleaseDue() {
    const double now = emscripten_get_now();
    while (!StoredDelayed.empty() && StoredDelayed.front().Due <= now) {
        Pending.push_back(std::move(StoredDelayed.front().Event));
        StoredDelayed.pop_front();
    }
}

TPoint WebBackend::ToClient(double clientX, double clientY) const {
    double rect[4] = {};
    KibboWebCanvasRect(rect);
    if (rect[2] <= 0 || rect[3] <= 0) return {0, 0};
    return {int32_t(std::floor((clientX - rect[0]) * ClientWidth / rect[2])),
            int32_t(std::floor((clientY - rect[1]) * ClientHeight / rect[3]))};
}

void WebBackend::OnKey(int eventType, const EmscriptenKeyboardEvent& e) {
    if (Modal) return;
    const int key = VirtualKeyOf(e.code, e.key);
    if (key == 0) return;
    InputEvent event;
    event.Type = eventType == EMSCRIPTEN_EVENT_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    event.Key = key;
    event.Shift = ModifiersOf(e.shiftKey, e.ctrlKey, e.altKey) | Buttons;
    Push(std::move(event));
}

void WebBackend::OnMouse(int eventType, const EmscriptenMouseEvent& e) {
    if (Modal) return;
    InputEvent event;
    const TPoint at = ToClient(e.clientX, e.clientY);
    event.X = at.X;
    event.Y = at.Y;
    if (eventType == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        event.Type = InputEvent::Kind::MouseMove;
    } else {
        // Left and right only; the middle button is nothing to the game.
        if (e.button != 0 && e.button != 2) return;
        event.Button = e.button == 0 ? MouseButton::Left : MouseButton::Right;
        const TShiftState bit = e.button == 0 ? Shift::Left : Shift::Right;
        if (eventType == EMSCRIPTEN_EVENT_MOUSEDOWN) {
            event.Type = InputEvent::Kind::MouseDown;
            Buttons |= bit;
        } else {
            // A release of a press the canvas never saw is no click.
            if (!(Buttons & bit)) return;
            event.Type = InputEvent::Kind::MouseUp;
            Buttons &= ~bit;
        }
    }
    event.Shift = ModifiersOf(e.shiftKey, e.ctrlKey, e.altKey) | Buttons;
    Push(std::move(event));
}

void WebBackend::OnTouch(int eventType, const EmscriptenTouchEvent& e) {
    if (Modal || e.numTouches <= 0) return;
    const EmscriptenTouchPoint* point = nullptr;
    for (int i = 0; i < e.numTouches; ++i) {
        if (e.touches[i].isChanged) point = &e.touches[i];
    }
    if (!point) return;
    const TPoint at = ToClient(point->clientX, point->clientY);
    if (eventType == EMSCRIPTEN_EVENT_TOUCHSTART) {
        // One finger plays; a second one while the first is down is ignored.
        if (StoredTouch.Id < 0) StoredTouch = {point->identifier, at};
        return;
    }
    if (point->identifier != StoredTouch.Id) return;
    // The release of the gesture before comes first, whatever its time.
    while (!StoredDelayed.empty()) {
        Pending.push_back(std::move(StoredDelayed.front().Event));
        StoredDelayed.pop_front();
    }
    const TPoint start = StoredTouch.Start;
    StoredTouch = {};
    if (eventType == EMSCRIPTEN_EVENT_TOUCHCANCEL) return;
    if (const auto key = SwipeKey(start.X, start.Y, at.X, at.Y)) {
        InputEvent down;
        down.Type = InputEvent::Kind::KeyDown;
        down.Key = *key;
        InputEvent up = down;
        up.Type = InputEvent::Kind::KeyUp;
        Push(std::move(down));
        PushLater(std::move(up), GestureHoldMs);
        return;
    }
    // A tap is a left click where the finger went down.
    InputEvent move;
    move.Type = InputEvent::Kind::MouseMove;
    move.X = start.X;
    move.Y = start.Y;
    InputEvent down = move;
    down.Type = InputEvent::Kind::MouseDown;
    down.Button = MouseButton::Left;
    down.Shift = Shift::Left;
    InputEvent up = down;
    up.Type = InputEvent::Kind::MouseUp;
    up.Shift = 0;
    Push(std::move(move));
    Push(std::move(down));
    PushLater(std::move(up), GestureHoldMs);
}

void WebBackend::OnFocus(int eventType) {
    InputEvent event;
    event.Type = eventType == EMSCRIPTEN_EVENT_FOCUS ? InputEvent::Kind::Activate : InputEvent::Kind::Deactivate;
    Push(std::move(event));
}

void WebBackend::SetPadKey(int key, bool down) {
    if (PadKeys[key] == down) return;
    PadKeys[key] = down;
    InputEvent event;
    event.Type = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    event.Key = key;
    Push(std::move(event));
}

// The pads as held keys: the d-pad and the left stick are the arrows, A is Enter, B is Esc,
// Start is Shift (the system menu at the player).
void WebBackend::PollGamepads() {
    ReleaseDue();
    if (!GamepadsOn || Modal) return;
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
    bool held[Vk::Count] = {};
    const int count = emscripten_get_num_gamepads();
    for (int i = 0; i < count; ++i) {
        EmscriptenGamepadEvent pad{};
        if (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected) continue;
        auto button = [&](int n) { return n < pad.numButtons && pad.digitalButton[n]; };
        const double x = pad.numAxes > 0 ? pad.axis[0] : 0;
        const double y = pad.numAxes > 1 ? pad.axis[1] : 0;
        held[Vk::Left] |= button(GamepadLeft) || x < -StickThreshold;
        held[Vk::Right] |= button(GamepadRight) || x > StickThreshold;
        held[Vk::Up] |= button(GamepadUp) || y < -StickThreshold;
        held[Vk::Down] |= button(GamepadDown) || y > StickThreshold;
        held[Vk::Return] |= button(GamepadButtonA);
        held[Vk::Escape] |= button(GamepadButtonB);
        held[Vk::Shift] |= button(GamepadStart);
    }
    for (const int key : {Vk::Left, Vk::Right, Vk::Up, Vk::Down, Vk::Return, Vk::Escape, Vk::Shift}) {
        SetPadKey(key, held[key]);
    }
}

// ---- the canvas and presenting --------------------------------------------------------------

bool WebBackend::OpenWindow(std::string_view title, int32_t clientWidth, int32_t clientHeight) {
    ClientWidth = clientWidth;
    ClientHeight = clientHeight;
    const std::string text(title);
    KibboWebOpenCanvas(text.c_str(), clientWidth, clientHeight);
    // Opaque black, as the freshly opened canvas is.
    Shown.assign(size_t(clientWidth) * size_t(clientHeight), 0xFF000000u);
    return true;
}

// Only the rectangles that changed are converted and put on the canvas.
void WebBackend::Present(const raster::Bitmap& client, std::span<const TRect> changed) {
    if (client.Empty() || client.Width() != ClientWidth || client.Height() != ClientHeight) return;
    const size_t width = size_t(ClientWidth);
    Rects.clear();
    for (const TRect& asked : changed) {
        const TRect r{std::max(asked.Left, 0), std::max(asked.Top, 0), std::min(asked.Right, ClientWidth),
                      std::min(asked.Bottom, ClientHeight)};
        if (r.Left >= r.Right || r.Top >= r.Bottom) continue;
        for (int32_t y = r.Top; y < r.Bottom; ++y) {
            // The bitmap keeps blue first; the canvas wants RGBA.
            const uint8_t* in = client.Row(y) + size_t(r.Left) * 3;
            uint32_t* out = Shown.data() + size_t(y) * width;
            for (int32_t x = r.Left; x < r.Right; ++x, in += 3) {
                out[x] = 0xFF000000u | uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
            }
        }
        Rects.insert(Rects.end(), {r.Left, r.Top, r.Right, r.Bottom});
    }
    if (Rects.empty()) return;
    KibboWebPut(reinterpret_cast<const uint8_t*>(Shown.data()), ClientWidth, ClientHeight, Rects.data(),
                int(Rects.size() / 4));
}

DisplayMode WebBackend::Desktop() {
    double page[2] = {};
    KibboWebPageSize(page);
    const int scale = CanvasScale(page[0], page[1], ClientWidth, ClientHeight);
    return {std::max(ClientWidth, int32_t(page[0]) / scale), std::max(ClientHeight, int32_t(page[1]) / scale), 32};
}

// ---- cursors --------------------------------------------------------------------------------

void WebBackend::SetCursorShape(int number, const CursorImage* image) {
    constexpr int32_t MaxSide = 128;
    if (image && number > 0 && image->Width > 0 && image->Height > 0 && image->Width <= MaxSide &&
        image->Height <= MaxSide && image->Argb.size() >= size_t(image->Width) * size_t(image->Height)) {
        KibboWebCustomCursor(image->Argb.data(), image->Width, image->Height,
                             std::clamp(image->HotX, 0, image->Width - 1),
                             std::clamp(image->HotY, 0, image->Height - 1));
        return;
    }
    KibboWebSetCursor(CssCursorOf(number));
}

// ---- message box ----------------------------------------------------------------------------

void WebBackend::ShowMessageBox(std::string_view caption, std::string_view text) {
    const std::string title(caption);
    const std::string message(text);
    std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
    KibboWebShowMessage(title.c_str(), message.c_str());
    // Modal: what the player does meanwhile is for the box, not the game.
    Modal = true;
    while (KibboWebMessageOpen()) KibboWebWait(1000);
    Modal = false;
    Buttons = 0;
}

// ---- trace and verdict ----------------------------------------------------------------------

void WebBackend::TraceLine(std::string_view line) {
    const std::string text(line);
    KibboWebTellPage("kibboTrace", text.c_str());
    if (IsSaveLine(line)) KibboWebTellPage("kibboSaved", text.c_str());
    if (const auto verdict = VerdictOf(line)) KibboWebTellPage("kibboVerdict", verdict->c_str());
}

void WebBackend::Exiting(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    const std::string text = std::to_string(status);
    KibboWebTellPage("kibboExited", text.c_str());
}

}  // namespace

std::unique_ptr<Backend> CreateWebBackend() { return std::make_unique<WebBackend>(); }

}  // namespace kibbo::platform::web
