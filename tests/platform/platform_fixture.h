/*
 * Puts a test on scripted input and virtual time: Start clears what the last run left, installs a
 * new backend and shows a 640 by 480 form on it. Tests feed in events built by Mouse, Key and Of,
 * and read what happened from the backend's trace through Events. A derived SetUp must call this
 * one first, since Backend and StoredForm are null until then.
 */
#pragma once
// A fresh headless backend and application for each test, with a main form shown on it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/backend.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/form.h"
#include "platform/system.h"

namespace kibbo::platform::testing {

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override { Start(headless::HeadlessOptions{}); }

    void Start(const headless::HeadlessOptions& options) {
        // The old form goes while the backend it was shown on is still installed.
        StoredForm.reset();
        Application::Instance().Reset();
        ReleaseAllKeys();
        auto backend = std::make_unique<headless::HeadlessBackend>(options);
        Backend = backend.get();
        InstallBackend(std::move(backend));
        StoredForm = std::make_unique<Form>(640, 480);
        Application::Instance().SetMainForm(StoredForm.get());
        StoredForm->Show("test");
    }

    void TearDown() override {
        StoredForm.reset();
        Application::Instance().Reset();
    }

    Application& App() { return Application::Instance(); }

    static InputEvent Mouse(InputEvent::Kind kind, MouseButton button, int32_t x, int32_t y) {
        InputEvent e;
        e.Type = kind;
        e.Button = button;
        e.X = x;
        e.Y = y;
        return e;
    }
    static InputEvent Key(int key, bool down) {
        InputEvent e;
        e.Type = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
        e.Key = key;
        return e;
    }
    static InputEvent Of(InputEvent::Kind kind) {
        InputEvent e;
        e.Type = kind;
        return e;
    }

    // Trace lines after the time stamp, e.g. "post 3024 1 2".
    std::vector<std::string> Events() const {
        std::vector<std::string> out;
        // Cuts through the first space: "120 menu close" becomes "menu close". A line without a
        // space stays whole, as npos + 1 is 0.
        for (const std::string& line : Backend->TraceLines()) out.push_back(line.substr(line.find(' ') + 1));
        return out;
    }

    headless::HeadlessBackend* Backend = nullptr;
    std::unique_ptr<Form> StoredForm;
};

}  // namespace kibbo::platform::testing
