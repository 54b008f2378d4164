// The SDL backend on SDL's display-less dummy driver, so these run without any X server.
// KIBBO_SDL_TEST_DRIVER=x11 runs them on a real display instead (cursors need one); under
// Xvfb give it -noreset, or a server reset between two tests can refuse the next connection.
#include "platform/backends/sdl/sdl_backend.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "platform/input_bindings.h"
#include "platform/keys.h"
#include "platform/raster/bitmap.h"

namespace kibbo::platform::sdl {
namespace {

// Drives the backend through SDL's own event queue and judges it by the SDL window. A test sets
// its environment variables first, calls Open, pushes made-up SDL events and reads them back
// translated with Drain; drawing is checked with WindowPixel.
class SdlBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* driver = std::getenv("KIBBO_SDL_TEST_DRIVER");
        // SDL picks a driver when the subsystem starts, so the names must be in place before a
        // test creates its backend. The last argument, 1, overwrites a value inherited from the
        // shell or left by an earlier test.
        setenv("SDL_VIDEODRIVER", driver ? driver : "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The software renderer draws into the window surface, which the tests read back.
        setenv("SDL_RENDER_DRIVER", "software", 1);
        // A scale set in the developer's shell would change the window sizes the tests expect.
        unsetenv("KIBBO_SCALE");
        unsetenv("KIBBO_TRACE");
    }
    void TearDown() override {
        backend.reset();
        unsetenv("KIBBO_SCALE");
        unsetenv("KIBBO_TRACE");
    }

    // Settings such as KIBBO_SCALE must be in the environment before this call. The closing Drain
    // throws away the events that opening the window caused, so that later event counts cover just
    // what the test pushed.
    void Open(int32_t width, int32_t height) {
        backend = CreateSdlBackend();
        backend->OpenWindow("Game", width, height);
        window = FindWindow();
        ASSERT_NE(window, nullptr);
        Drain();
    }

    // Looks the window up by number, as the tests get no handle to it from the backend. SDL window
    // ids start at 1; the lowest live id below 64 wins, and null means there is none.
    static SDL_Window* FindWindow() {
        for (Uint32 id = 1; id < 64; ++id) {
            if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
        }
        return nullptr;
    }

    std::vector<InputEvent> Drain() {
        std::vector<InputEvent> events;
        InputEvent event;
        while (backend->PollEvent(event)) events.push_back(event);
        return events;
    }

    static bool HasEvent(const std::vector<InputEvent>& events, InputEvent::Kind kind) {
        return std::any_of(events.begin(), events.end(), [kind](const InputEvent& e) { return e.Type == kind; });
    }

    // SDL_PushEvent copies the event into the queue, so the local may go out of scope. The pressed
    // state is derived from the type so that the two cannot disagree.
    void PushKey(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = SDL_GetWindowID(window);
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = scancode;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    void PushButton(Uint32 type, Uint8 button, int x, int y, Uint8 clicks = 1) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(window);
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = clicks;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    // Here state is a mask of the held buttons, such as SDL_BUTTON_LMASK, not the pressed or
    // released flag of a button event.
    void PushMotion(int x, int y, Uint32 state) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(window);
        e.motion.state = state;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }
    void PushWindowEvent(Uint8 which) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(window);
        e.window.event = which;
        SDL_PushEvent(&e);
    }

    // The colour at a window pixel, as 0xRRGGBB.
    uint32_t WindowPixel(int x, int y) {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        // The marker has bits above the low 24, so it can never equal a colour and a lookup
        // outside the window fails its comparison.
        if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h) return 0xDEADBEEF;
        const auto* row = static_cast<const uint8_t*>(surface->pixels) + size_t(y) * surface->pitch;
        Uint32 value = 0;
        // Copies just the pixel's own bytes, as the surface format may be narrower than 32 bits;
        // SDL_GetRGB then unpacks them by that format.
        std::memcpy(&value, row + size_t(x) * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
        Uint8 r, g, b;
        SDL_GetRGB(value, surface->format, &r, &g, &b);
        return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
    }

    void PresentWhole(const raster::Bitmap& client) {
        const TRect whole{0, 0, client.Width(), client.Height()};
        backend->Present(client, std::span<const TRect>(&whole, 1));
    }

    std::unique_ptr<Backend> backend;
    // Borrowed, not owned: Open looks it up, and it must not be used once the backend has been
    // reset.
    SDL_Window* window = nullptr;
};

// The frame is one game pixel wide on each side, so a 5 by 3 client makes 7 by 5 game pixels, or
// 14 by 10 real ones at scale 2. Both drawing paths must give the same picture.
TEST_F(SdlBackendTest, PresentDrawsTheClientScaledInsideAGreyFrameByEitherPath) {
    for (const char* path : {"renderer", "surface"}) {
        SCOPED_TRACE(path);
        setenv("KIBBO_PRESENT", path, 1);
        setenv("KIBBO_SCALE", "2", 1);
        // An odd width, so the bitmap's rows carry padding.
        Open(5, 3);
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        EXPECT_EQ(w, 7 * 2);
        EXPECT_EQ(h, 5 * 2);

        raster::Bitmap client(5, 3);
        for (int32_t y = 0; y < 3; ++y) {
            // A different colour for each pixel exposes swapped axes, a wrong row stride or mixed
            // channels; pixel (3, 1) is 120, 80, 200 and must show as 0x7850C8.
            for (int32_t x = 0; x < 5; ++x) client.SetPixel(x, y, RGBColor(uint8_t(40 * x), uint8_t(80 * y), 200));
        }
        PresentWhole(client);
        // Then one changed pixel, sent alone.
        client.SetPixel(4, 2, 0x123456);
        // Right and bottom are exclusive, so this part is the single pixel (4, 2). The rest of the
        // picture must survive from the first Present.
        const TRect one{4, 2, 5, 3};
        backend->Present(client, std::span<const TRect>(&one, 1));

        // The client covers columns 2 to 11 and rows 2 to 7, so (12, 8) is the first frame pixel
        // past its lower right corner.
        EXPECT_EQ(WindowPixel(0, 0), 0x404040u);
        EXPECT_EQ(WindowPixel(1, 5), 0x404040u);
        EXPECT_EQ(WindowPixel(13, 9), 0x404040u);
        EXPECT_EQ(WindowPixel(12, 8), 0x404040u);
        for (int32_t y = 0; y < 3; ++y) {
            for (int32_t x = 0; x < 5; ++x) {
                // Client colours keep red in the low byte, so the 0x123456 written above shows as
                // 0x563412.
                const uint32_t expected =
                    x == 4 && y == 2 ? 0x563412u : (uint32_t(40 * x) << 16) | (uint32_t(80 * y) << 8) | 200;
                // d walks the 2 by 2 block of one client pixel; for (4, 2) that is window columns
                // 10 and 11, rows 6 and 7.
                for (int d = 0; d < 4; ++d) {
                    EXPECT_EQ(WindowPixel(2 + 2 * x + d % 2, 2 + 2 * y + d / 2), expected)
                        << "client pixel " << x << "," << y;
                }
            }
        }
        // Without this the assignment in Open would destroy the old backend only after the new one
        // had been created, and the two would overlap.
        backend.reset();
    }
    unsetenv("KIBBO_PRESENT");
}

// At scale 2 a 1024x768 screen counts as 512x384 game pixels, while the colour depth passes
// through undivided.
TEST_F(SdlBackendTest, DesktopIsReportedInGamePixels) {
    setenv("KIBBO_SCALE", "2", 1);
    Open(320, 240);  // twice its size fits the driver's 1024x768 desktop
    SDL_Rect bounds{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
    SDL_DisplayMode mode{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
    const DisplayMode desktop = backend->Desktop();
    EXPECT_EQ(desktop.Width, bounds.w / 2);
    EXPECT_EQ(desktop.Height, bounds.h / 2);
    EXPECT_EQ(desktop.BitsPerPixel, int32_t(SDL_BITSPERPIXEL(mode.format)));

    // The frame's position is in game pixels too.
    backend->MoveWindow(10, 20);
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    EXPECT_EQ(x, bounds.x + 20);
    EXPECT_EQ(y, bounds.y + 40);
}

// Twelve events go in and ten come out, as the mute key and the X1 button are dropped. The frame
// is 2 real pixels wide here, so a client position is (window - 2) / 2 rounded down: 5, 7 becomes
// 1, 2.
TEST_F(SdlBackendTest, InputArrivesInClientPixelsWithItsShiftState) {
    setenv("KIBBO_SCALE", "2", 1);
    Open(320, 240);  // twice its size fits the driver's 1024x768 desktop
    PushKey(SDL_KEYDOWN, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT);
    PushKey(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_RALT);
    PushKey(SDL_KEYDOWN, SDLK_MUTE, SDL_SCANCODE_MUTE, 0);  // no virtual key: dropped
    PushKey(SDL_KEYUP, SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_LCTRL);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 7);
    PushMotion(0, 1, SDL_BUTTON_LMASK);
    // This point lies outside the 644 by 484 window, and its result (639, 479) lies outside the
    // 320 by 240 client: positions are not clamped.
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1281, 961);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 2, 2, 2);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 2, 2);  // not a button of the game
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);

    const std::vector<InputEvent> events = Drain();
    ASSERT_EQ(events.size(), 10u);
    using K = InputEvent::Kind;
    EXPECT_EQ(events[0].Type, K::KeyDown);
    EXPECT_EQ(events[0].Key, Vk::F4);
    EXPECT_EQ(events[0].Shift, Shift::Alt);
    EXPECT_EQ(events[1].Key, Vk::Return);
    EXPECT_EQ(events[1].Shift, Shift::Alt);
    EXPECT_EQ(events[2].Type, K::KeyUp);
    EXPECT_EQ(events[2].Key, Vk::Delete);
    EXPECT_EQ(events[2].Shift, Shift::Ctrl);

    EXPECT_EQ(events[3].Type, K::MouseDown);
    EXPECT_EQ(events[3].Button, MouseButton::Left);
    EXPECT_EQ((TPoint{events[3].X, events[3].Y}), (TPoint{1, 2}));
    EXPECT_EQ(events[3].Shift, Shift::Left);
    EXPECT_EQ(events[4].Type, K::MouseMove);
    // Rounding must go down, not towards zero: (1 - 2) / 2 has to give -1, or part of the frame
    // would pass for client row 0.
    EXPECT_EQ((TPoint{events[4].X, events[4].Y}), (TPoint{-1, -1}));  // on the frame
    EXPECT_EQ(events[4].Shift, Shift::Left);
    EXPECT_EQ(events[5].Type, K::MouseUp);
    EXPECT_EQ((TPoint{events[5].X, events[5].Y}), (TPoint{639, 479}));
    EXPECT_EQ(events[5].Shift, 0u);  // the released button is no longer held
    EXPECT_EQ(events[6].Type, K::MouseDown);
    EXPECT_EQ(events[6].Button, MouseButton::Right);
    // A click count of 2 adds Double, and a press includes its own button among the held ones.
    EXPECT_EQ(events[6].Shift, Shift::Right | Shift::Double);

    EXPECT_EQ(events[7].Type, K::Activate);
    EXPECT_EQ(events[8].Type, K::Deactivate);
    EXPECT_EQ(events[9].Type, K::CloseRequest);
}

// On a 1024x768 screen 320x200 fits 3 times each way (3.2 and 3.84 are cut to 3), so the picture
// is 960x600 with 32 black pixels on its left and 84 above.
TEST_F(SdlBackendTest, DesktopFullscreenCoversTheScreenWithTheClientCentredAtAWholeScale) {
    setenv("KIBBO_SCALE", "1", 1);
    Open(320, 200);
    SDL_Rect bounds{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
    ASSERT_TRUE(backend->SetDesktopFullscreen(true));
    EXPECT_TRUE(backend->InDesktopFullscreen());
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, bounds.w);
    EXPECT_EQ(h, bounds.h);
    const int scale = std::min(bounds.w / 320, bounds.h / 200);
    EXPECT_EQ(backend->ShownScale(), scale);
    const int left = (bounds.w - 320 * scale) / 2;
    const int top = (bounds.h - 200 * scale) / 2;
    // Entering fullscreen may queue events of its own; they are discarded so that the press below
    // is the whole list.
    Drain();

    raster::Bitmap client(320, 200);
    for (int32_t y = 0; y < 200; ++y) {
        for (int32_t x = 0; x < 320; ++x) client.SetPixel(x, y, RGBColor(200, 100, 50));
    }
    const TRect whole{0, 0, 320, 200};
    backend->Present(client, std::span<const TRect>(&whole, 1));
    // Black bars, no frame, the picture scaled in the middle.
    EXPECT_EQ(WindowPixel(0, 0), 0u);
    // Probing on both sides of the picture's edges finds an offset that is wrong by a single
    // pixel.
    EXPECT_EQ(WindowPixel(left - 1, top), 0u);
    EXPECT_EQ(WindowPixel(left, top), 0xC86432u);
    EXPECT_EQ(WindowPixel(left + 320 * scale - 1, top + 200 * scale - 1), 0xC86432u);
    EXPECT_EQ(WindowPixel(left + 320 * scale, top), 0u);
    // The pointer is mapped through it.
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, left + 5 * scale, top + 7 * scale);
    const std::vector<InputEvent> events = Drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ((TPoint{events[0].X, events[0].Y}), (TPoint{5, 7}));

    ASSERT_TRUE(backend->SetDesktopFullscreen(false));
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 322);
    EXPECT_EQ(h, 202);
    EXPECT_TRUE(HasEvent(Drain(), InputEvent::Kind::DisplayChanged));
}

// The button or axis number arrives in Key and the axis value in X, unscaled: -20000 goes in and
// comes out.
TEST_F(SdlBackendTest, GameControllerButtonsAndAxesArriveAsPadEvents) {
    Open(640, 480);
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_START;
    SDL_PushEvent(&e);
    // SDL_Event is a union, so it is cleared before each reuse; otherwise bytes of the last event
    // would show through in the next.
    e = SDL_Event{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    e.caxis.value = -20000;
    SDL_PushEvent(&e);
    e = SDL_Event{};
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = 7;
    SDL_PushEvent(&e);
    const std::vector<InputEvent> events = Drain();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].Type, InputEvent::Kind::PadButtonDown);
    EXPECT_EQ(events[0].Key, int(PadButton::Start));
    EXPECT_EQ(events[1].Type, InputEvent::Kind::PadAxis);
    EXPECT_EQ(events[1].Key, int(PadAxis::LeftY));
    EXPECT_EQ(events[1].X, -20000);
    EXPECT_EQ(events[2].Type, InputEvent::Kind::PadRemoved);
}

TEST_F(SdlBackendTest, WaitReturnsAtOnceForPendingInputOrAPassedDeadline) {
    Open(640, 480);
    PushKey(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE, 0);
    // A wait that missed the pending key would block for ten minutes.
    backend->WaitForEvent(backend->NowMs() + 600000);
    InputEvent event;
    ASSERT_TRUE(backend->PollEvent(event));
    EXPECT_EQ(event.Key, Vk::Space);

    // A deadline already in the past must end the wait at once and must not produce an event.
    backend->WaitForEvent(backend->NowMs() - 5);
    EXPECT_FALSE(backend->PollEvent(event));
}

// A switched mode runs at scale 1 although KIBBO_SCALE says 2, and restoring brings scale 2 back.
// The desktop size, the mouse mapping and the window size all have to follow.
TEST_F(SdlBackendTest, SwitchingToAListedModeAndBack) {
    setenv("KIBBO_SCALE", "2", 1);
    Open(320, 240);  // twice its size fits the driver's 1024x768 desktop
    const std::vector<DisplayMode> modes = backend->ListDisplayModes();
    ASSERT_FALSE(modes.empty());
    EXPECT_TRUE(backend->TestDisplayMode(modes[0]));
    const DisplayMode unlisted{641, 479, 16};
    EXPECT_FALSE(backend->TestDisplayMode(unlisted));
    // A refused switch must not announce a change, which the empty Drain after it checks.
    EXPECT_FALSE(backend->SwitchDisplayMode(unlisted));
    EXPECT_TRUE(Drain().empty());

    // The display-less driver lists only its current mode, which it can "switch" to.
    ASSERT_TRUE(backend->SwitchDisplayMode(modes[0]));
    EXPECT_EQ(backend->Desktop(), modes[0]);  // switched: scale 1
    // A second switch is refused while one is in force, even to the same mode.
    EXPECT_FALSE(backend->SwitchDisplayMode(modes[0]));
    EXPECT_TRUE(HasEvent(Drain(), InputEvent::Kind::DisplayChanged));

    // On the switched screen the frame lies outside it and the client starts at the origin.
    backend->MoveWindow(-1, -1);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, 4);
    std::vector<InputEvent> events = Drain();
    // Searched for rather than indexed, because moving the window may queue events ahead of the
    // press.
    const auto press = std::find_if(events.begin(), events.end(),
                                    [](const InputEvent& e) { return e.Type == InputEvent::Kind::MouseDown; });
    ASSERT_NE(press, events.end());
    EXPECT_EQ((TPoint{press->X, press->Y}), (TPoint{3, 4}));

    ASSERT_TRUE(backend->RestoreDisplayMode());
    EXPECT_EQ(backend->Desktop().Width, modes[0].Width / 2);
    EXPECT_TRUE(HasEvent(Drain(), InputEvent::Kind::DisplayChanged));
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 322 * 2);
    EXPECT_EQ(h, 242 * 2);
}

// Number 1 comes with a picture, the negative numbers used here name system cursors and need none,
// and 0 gives the arrow. Cursors are compared by pointer, so equal means the very same SDL cursor.
TEST_F(SdlBackendTest, CursorsFromPicturesSystemCursorsAndTheArrow) {
    Open(640, 480);
    CursorImage image;
    image.Width = 2;
    image.Height = 2;
    image.HotX = 1;
    image.HotY = 1;
    // One value per pixel with alpha in the top byte, so the third pixel is fully transparent.
    // Width * Height = 4 entries are needed.
    image.Argb = {0xFF000000, 0xFFFFFFFF, 0x00000000, 0xFF00FF00};

    if (!SDL_GetDefaultCursor()) GTEST_SKIP() << "this video driver has no cursors";
    SDL_Cursor* arrow = SDL_GetCursor();
    backend->SetCursorShape(1, &image);
    SDL_Cursor* first = SDL_GetCursor();
    EXPECT_NE(first, arrow);
    backend->SetCursorShape(-11, nullptr);
    EXPECT_NE(SDL_GetCursor(), first);
    backend->SetCursorShape(1, &image);
    EXPECT_EQ(SDL_GetCursor(), first);      // cached per number
    backend->SetCursorShape(-21, nullptr);  // the hand over menu items
    SDL_Cursor* hand = SDL_GetCursor();
    EXPECT_NE(hand, first);
    EXPECT_NE(hand, SDL_GetDefaultCursor());

    // A picture that does not hold its pixels falls back to the arrow.
    CursorImage broken = image;
    broken.Argb.resize(1);
    backend->SetCursorShape(2, &broken);
    EXPECT_EQ(SDL_GetCursor(), SDL_GetDefaultCursor());
    // Puts a picture cursor back first: the arrow was already showing after the broken picture, so
    // the last check would prove nothing without a change.
    backend->SetCursorShape(1, &image);
    backend->SetCursorShape(0, nullptr);
    EXPECT_EQ(SDL_GetCursor(), SDL_GetDefaultCursor());
}

TEST_F(SdlBackendTest, AudioOpensOnTheDummyDeviceAndFallsBackToIt) {
    // "nosuchdriver" fails as a machine without a sound card does: the backend must retry on
    // the silent device.
    for (const char* driver : {"dummy", "nosuchdriver"}) {
        // Set before the backend is created, so that audio starts with this name; SetUp puts the
        // dummy driver back for the next test.
        setenv("SDL_AUDIODRIVER", driver, 1);
        backend = CreateSdlBackend();
        // The buffer is interleaved stereo with two samples per frame, so 512 frames take 1024
        // values. The result is the sample rate.
        EXPECT_EQ(
            backend->OpenAudio([](int16_t* stereo, int frames) { std::fill(stereo, stereo + 2 * frames, int16_t(0)); }),
            44100)
            << driver;
        backend->LockAudio();
        backend->UnlockAudio();
        // Opening again replaces the render function on the open device.
        EXPECT_EQ(backend->OpenAudio([](int16_t*, int) {}), 44100) << driver;
        backend.reset();
    }
}

// ShowMessageBox returns only when the box is closed, so the closing key has to be queued
// beforehand or the test would hang.
TEST_F(SdlBackendTest, TheDrawnMessageBoxIsModalAndClosesWithTheKeyboard) {
    Open(640, 480);
    for (SDL_Keycode key : {SDLK_RETURN, SDLK_ESCAPE}) {
        // Waiting in the queue already: the box must take it and close.
        PushKey(SDL_KEYDOWN, key, SDL_SCANCODE_UNKNOWN, 0);
        // Without a window the text goes to stderr instead, so an empty capture shows that the box
        // was really drawn.
        testing::internal::CaptureStderr();
        backend->ShowMessageBox("Kibbo", "２５６色以下では\r実行できません。");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // The key belonged to the box, not to the game.
        for (const InputEvent& event : Drain()) EXPECT_NE(event.Type, InputEvent::Kind::KeyDown);
    }
}

// The reason and the message box text both go to stderr, and a close request is queued. A carriage
// return, alone or followed by a line feed, must come out as a single line break.
TEST_F(SdlBackendTest, WithoutADisplayTheWindowFailsWithAMessage) {
    setenv("SDL_VIDEODRIVER", "nosuchdriver", 1);
    backend = CreateSdlBackend();
    testing::internal::CaptureStderr();
    backend->OpenWindow("Game", 640, 480);
    backend->ShowMessageBox("Kibbo", "first\rsecond\r\nthird");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("kibbo: cannot open a window: "), std::string::npos) << err;
    EXPECT_NE(err.find("Kibbo: first\nsecond\nthird\n"), std::string::npos) << err;

    // The game is asked to close, so it ends through its own shutdown.
    backend->WaitForEvent(std::nullopt);
    InputEvent event;
    // The wait above has no deadline, so it can return only because the close request is pending
    // already.
    ASSERT_TRUE(backend->PollEvent(event));
    EXPECT_EQ(event.Type, InputEvent::Kind::CloseRequest);

    // Everything else answers harmlessly.
    raster::Bitmap client(640, 480);
    PresentWhole(client);
    backend->MoveWindow(1, 1);
    backend->BeginWindowDrag();
    backend->SetCursorShape(-11, nullptr);
    backend->SetCursorPos(5, 5);
    EXPECT_TRUE(backend->ListDisplayModes().empty());
    EXPECT_FALSE(backend->SwitchDisplayMode({640, 480, 16}));
    EXPECT_GT(backend->Desktop().BitsPerPixel, 8);
    // The close request was delivered once, and none of the calls above may have queued another
    // event.
    EXPECT_FALSE(backend->PollEvent(event));
}

// With no display variables SDL could settle on a driver that shows nothing, and the game would
// run unseen. The backend must turn such drivers down and report the missing display.
TEST_F(SdlBackendTest, NoDisplayIsNotMistakenForAnInvisibleOne) {
    // Later tests may run on a real display: put its name back.
    struct SavedVariable {
        const char* Name;
        std::optional<std::string> Value;
        ~SavedVariable() {
            if (Value) setenv(Name, Value->c_str(), 1);
        }
    };
    SavedVariable saved[] = {{"DISPLAY", {}}, {"WAYLAND_DISPLAY", {}}};
    for (SavedVariable& variable : saved) {
        // Copied into a string before unsetenv, because the pointer from getenv may not outlive
        // the change. A variable that was not set keeps an empty Value and stays unset afterwards.
        if (const char* value = std::getenv(variable.Name)) variable.Value = value;
        unsetenv(variable.Name);
    }
    unsetenv("SDL_VIDEODRIVER");
    backend = CreateSdlBackend();
    // Either a real display driver came up, or none did: never the ones that show nothing.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        const std::string driver = SDL_GetCurrentVideoDriver();
        EXPECT_NE(driver, "offscreen");
        EXPECT_NE(driver, "dummy");
    } else {
        testing::internal::CaptureStderr();
        backend->OpenWindow("Game", 640, 480);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "kibbo: cannot open a window: no display is available\n");
    }
}

// The file name comes from the environment, so it is set before the backend is created. Tracing
// has to work without a window, and each TraceLine call makes one line, in call order.
TEST_F(SdlBackendTest, TraceGoesToTheNamedFile) {
    const std::string path = ::testing::TempDir() + "sdl_trace.txt";
    std::remove(path.c_str());
    setenv("KIBBO_TRACE", path.c_str(), 1);
    backend = CreateSdlBackend();
    backend->TraceLine("0 mode 0");
    backend->TraceLine("15 exit 0");
    // The file is read while the backend still exists, so after this call the lines must have left
    // any buffer.
    backend->Exiting(0);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "0 mode 0\n15 exit 0\n");
    std::remove(path.c_str());
}

}  // namespace
}  // namespace kibbo::platform::sdl
