#pragma once
// A headless backend with a main form whose handlers feed the flags the way the game window
// does (buttons from every press and release, the keys from every key event), so waits see
// scheduled input exactly as in the game.
#include <gtest/gtest.h>

#include <memory>

#include "platform/application.h"
#include "platform/backend.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/form.h"
#include "platform/system.h"
#include "runtime/flags.h"
#include "runtime/input.h"
#include "runtime/runtime.h"

namespace kibbo::testing {

namespace headless = platform::headless;

class HeadlessWindow : public ::testing::Test {
protected:
    void SetUp() override { Start(headless::HeadlessOptions{}); }

    void Start(const headless::HeadlessOptions& options) {
        Stop();
        auto backend = std::make_unique<headless::HeadlessBackend>(options);
        backend_ = backend.get();
        platform::InstallBackend(std::move(backend));
        platform::Application::Instance().Reset();
        platform::ReleaseAllKeys();
        form_ = std::make_unique<platform::Form>(640, 480);
        auto mouse = [](MouseButton, TShiftState shift, int32_t x, int32_t y) {
            if (shift & Shift::Left) {
                Flags.SetOn(Flag::LeftButton);
                Flags.SetOn(Flag::ClickLatch);
            } else {
                Flags.SetOff(Flag::LeftButton);
            }
            if (shift & Shift::Right) {
                Flags.SetOn(Flag::RightButton);
            } else {
                Flags.SetOff(Flag::RightButton);
            }
            MouseShift = shift;
            MousePos = {x, y};
        };
        form_->OnMouseDown = mouse;
        form_->OnMouseUp = mouse;
        form_->OnKeyDown = [](int, TShiftState) { ReadKeys(); };
        form_->OnKeyUp = [](int, TShiftState) { ReadKeys(); };
        platform::Application::Instance().SetMainForm(form_.get());
        form_->Show("runtime test");
        StartRuntime("/nonexistent/");
    }

    void Stop() {
        if (!form_) return;
        EndRuntime();
        platform::Application::Instance().Reset();
        form_.reset();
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

    uint32_t Now() const { return backend_->Now(); }

    headless::HeadlessBackend* backend_ = nullptr;
    std::unique_ptr<platform::Form> form_;
};

}  // namespace kibbo::testing
