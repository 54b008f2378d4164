#pragma once
// The base of the test fixtures that open a game window on the headless backend: a fresh backend,
// and a 640x480 main form whose mouse and key handlers feed the flags and the mouse state the way
// the game window does (buttons from every press and release, the keys from every key event), so
// waits see scheduled input exactly as in the game. Fixtures add their own paint, back buffer and
// helpers between the steps.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/application.h"
#include "platform/backend.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/form.h"
#include "platform/system.h"
#include "runtime/flags.h"
#include "runtime/input.h"
#include "runtime/runtime_state.h"

namespace kibbo::testing {

// A press or release as the game window takes it: the held buttons from the shift state, a left
// press also latching a click.
inline void FeedMouseFlags(MouseButton, TShiftState shift, int32_t x, int32_t y) {
    if (shift & Shift::Left) {
        Runtime().Flags.SetOn(Flag::LeftButton);
        Runtime().Flags.SetOn(Flag::ClickLatch);
    } else {
        Runtime().Flags.SetOff(Flag::LeftButton);
    }
    if (shift & Shift::Right) {
        Runtime().Flags.SetOn(Flag::RightButton);
    } else {
        Runtime().Flags.SetOff(Flag::RightButton);
    }
    Runtime().MouseShift = shift;
    Runtime().MousePos = {x, y};
}

class HeadlessWindowTest : public ::testing::Test {
protected:
    // Installs a new headless backend and clears what an earlier window left behind.
    void InstallHeadless(const platform::headless::HeadlessOptions& options = {}) {
        auto backend = std::make_unique<platform::headless::HeadlessBackend>(options);
        Backend = backend.get();
        platform::InstallBackend(std::move(backend));
        platform::Application::Instance().Reset();
        platform::ReleaseAllKeys();
    }

    // The 640x480 form with the game window's mouse and key handlers; not yet shown.
    void MakeGameForm() {
        StoredForm = std::make_unique<platform::Form>(640, 480);
        StoredForm->OnMouseDown = FeedMouseFlags;
        StoredForm->OnMouseUp = FeedMouseFlags;
        StoredForm->OnKeyDown = [](int, TShiftState) { ReadKeys(); };
        StoredForm->OnKeyUp = [](int, TShiftState) { ReadKeys(); };
    }

    void ShowMainForm(std::string_view title) {
        platform::Application::Instance().SetMainForm(StoredForm.get());
        StoredForm->Show(title);
    }

    // Drops the form after the application lets go of it.
    void CloseWindow() {
        platform::Application::Instance().Reset();
        StoredForm.reset();
    }

    uint32_t Now() const { return Backend->Now(); }

    platform::headless::HeadlessBackend* Backend = nullptr;
    std::unique_ptr<platform::Form> StoredForm;
};

}  // namespace kibbo::testing
