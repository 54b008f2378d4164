/*
 * Brings the window and the runtime up before each test and takes them down afterwards, so a
 * derived test can work with Backend and Runtime() directly.
 */
#pragma once
// The game window on the headless backend (see common/headless_window.h), the runtime started
// on a program folder that does not exist, and input events to schedule.
#include "common/headless_window.h"
#include "platform/backend.h"
#include "runtime/runtime.h"

namespace kibbo::testing {

namespace headless = platform::headless;

class HeadlessWindow : public HeadlessWindowTest {
protected:
    void SetUp() override { Start(headless::HeadlessOptions{}); }

    // Stopping first lets a test restart with other options halfway through. The backend is
    // installed before the form is made, and the runtime starts last, once the window is shown.
    void Start(const headless::HeadlessOptions& options) {
        Stop();
        InstallHeadless(options);
        MakeGameForm();
        ShowMainForm("runtime test");
        StartRuntime("/nonexistent/");
    }

    void Stop() {
        // No form means nothing was started, as on the first Start or in a test that never called
        // it.
        if (!StoredForm) return;
        // The runtime ends while its window still exists, the reverse of the starting order.
        EndRuntime();
        CloseWindow();
    }

    void TearDown() override { Stop(); }

    static platform::InputEvent Press(MouseButton button, int32_t x = 10, int32_t y = 10) {
        platform::InputEvent e;
        e.Type = platform::InputEvent::Kind::MouseDown;
        e.Button = button;
        e.X = x;
        e.Y = y;
        return e;
    }
    static platform::InputEvent Release(MouseButton button, int32_t x = 10, int32_t y = 10) {
        platform::InputEvent e = Press(button, x, y);
        e.Type = platform::InputEvent::Kind::MouseUp;
        return e;
    }
    static platform::InputEvent Key(int key, bool down) {
        platform::InputEvent e;
        e.Type = down ? platform::InputEvent::Kind::KeyDown : platform::InputEvent::Kind::KeyUp;
        e.Key = key;
        return e;
    }
};

}  // namespace kibbo::testing
