#include "platform/form.h"

#include <algorithm>
#include <cstring>

#include "platform/backend.h"
#include "platform/system.h"
#include "platform/trace.h"

namespace kibbo::platform {

Form::Form(int32_t clientWidth, int32_t clientHeight) : framebuffer_(clientWidth, clientHeight) {}

Form::~Form() {
    auto& application = Application::Instance();
    if (application.MainForm() == this) application.SetMainForm(nullptr);
    if (shown_ && HasBackend()) TheBackend().CloseWindow();
}

void Form::Show(std::string_view title) {
    if (shown_) return;
    shown_ = true;
    TheBackend().OpenWindow(title, ClientWidth(), ClientHeight());
    TheBackend().MoveWindow(left_, top_);
    invalid_ = true;
    PresentIfChanged();
}

void Form::Close() {
    if (OnClose) OnClose();
    Application::Instance().Terminate();
}

void Form::SetPosition(int32_t left, int32_t top) {
    left_ = left;
    top_ = top;
    if (shown_) TheBackend().MoveWindow(left_, top_);
}

void Form::HandlePaint() {
    invalid_ = false;
    if (OnPaint) OnPaint();
}

void Form::Repaint() {
    HandlePaint();
    PresentIfChanged();
}

void Form::PresentIfChanged() {
    if (!shown_) return;
    // A plain compare costs a fraction of a millisecond for the whole client area, far less
    // than presenting an unchanged picture again.
    const auto now = framebuffer_.Pixels();
    const auto last = presented_.Pixels();
    const bool same = presented_.Width() == framebuffer_.Width() && presented_.Height() == framebuffer_.Height() &&
                      now.size() == last.size() && std::memcmp(now.data(), last.data(), now.size()) == 0;
    if (same && !presented_.Empty()) return;
    TheBackend().Present(framebuffer_);
    presented_ = framebuffer_;
}

void Form::BeginWindowDrag() {
    leftPressed_ = false;
    if (HasBackend()) TheBackend().BeginWindowDrag();
}

void Form::SetCursor(int number) {
    if (number == cursor_) return;
    cursor_ = number;
    Trace("cursor", number);
    if (HasBackend()) TheBackend().SetCursorShape(number, number == 0 ? nullptr : ScreenCursor(number));
}

void Form::Dispatch(const InputEvent& event) {
    using Kind = InputEvent::Kind;
    switch (event.Type) {
        case Kind::KeyDown:
            if (OnKeyDown) OnKeyDown(event.Key, event.Shift);
            break;
        case Kind::KeyUp:
            if (OnKeyUp) OnKeyUp(event.Key, event.Shift);
            break;
        case Kind::MouseDown:
            if (event.Button == MouseButton::Left) leftPressed_ = true;
            if (OnMouseDown) OnMouseDown(event.Button, event.Shift, event.X, event.Y);
            break;
        case Kind::MouseUp: {
            // A click is a left press and release on the window; released outside the client
            // area (the pointer was captured) it is no click.
            const bool clicked = event.Button == MouseButton::Left && leftPressed_;
            if (event.Button == MouseButton::Left) leftPressed_ = false;
            if (OnMouseUp) OnMouseUp(event.Button, event.Shift, event.X, event.Y);
            const bool inside = event.X >= 0 && event.Y >= 0 && event.X < ClientWidth() && event.Y < ClientHeight();
            if (clicked && inside && OnClick) OnClick();
            break;
        }
        case Kind::MouseMove:
            if (OnMouseMove) OnMouseMove(event.Shift, event.X, event.Y);
            break;
        case Kind::DisplayChanged: {
            Message message{Wm::DisplayChange, ScreenBitsPerPixel(),
                            intptr_t((uint32_t(ScreenHeight()) << 16) | (uint32_t(ScreenWidth()) & 0xFFFF)), 0};
            Deliver(message);
            break;
        }
        case Kind::WindowMoved:
            // The user moved the window: only the record follows.
            left_ = event.X;
            top_ = event.Y;
            break;
        case Kind::MenuChoose:
            if (OnMenuChoose) OnMenuChoose(event.Name);
            break;
        default:
            break;
    }
}

void Form::Deliver(Message& message) {
    if (OnMessage && OnMessage(message)) return;
    message.Result = 0;
}

}  // namespace kibbo::platform
