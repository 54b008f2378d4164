#include "platform/form.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/backend.h"
#include "platform/changed_rects.h"
#include "platform/popup_menu.h"
#include "platform/system.h"
#include "platform/trace.h"

namespace kibbo::platform {

Form::Form(int32_t clientWidth, int32_t clientHeight) : framebuffer_(clientWidth, clientHeight) {}

Form::~Form() {
    auto& application = Application::Instance();
    if (application.MainForm() == this) application.SetMainForm(nullptr);
    if (shown_ && HasBackend()) TheBackend().CloseWindow();
}

bool Form::Show(std::string_view title) {
    if (shown_) return true;
    shown_ = true;
    if (!TheBackend().OpenWindow(title, ClientWidth(), ClientHeight())) return false;
    TheBackend().MoveWindow(left_, top_);
    invalid_ = true;
    PresentIfChanged();
    return true;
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
    const raster::Bitmap* shown = &framebuffer_;
    if (overlay_) {
        composed_ = framebuffer_;
        // Clipped to the client area; the overlay's own rows are whole.
        const int32_t left = std::max(0, overlayAt_.X);
        const int32_t right = std::min(composed_.Width(), overlayAt_.X + overlay_->Width());
        for (int32_t y = std::max(0, overlayAt_.Y); right > left && y < composed_.Height(); ++y) {
            const uint8_t* from = overlay_->Row(y - overlayAt_.Y);
            if (!from) break;
            std::memcpy(composed_.Row(y) + size_t(left) * 3, from + size_t(left - overlayAt_.X) * 3,
                        size_t(right - left) * 3);
        }
        shown = &composed_;
    }
    if (Application::Instance().PresentsHeld()) return;
    if (presented_.Width() != shown->Width() || presented_.Height() != shown->Height()) {
        presented_ = *shown;
        changed_.assign(1, TRect{0, 0, shown->Width(), shown->Height()});
    } else {
        TakeChangedRects(*shown, presented_, changed_);
        if (changed_.empty()) return;
    }
    Backend& backend = TheBackend();
    const uint32_t start = backend.NowMs();
    backend.Present(*shown, changed_);
    // A running mean, so that one slow present (a window being mapped) does not count for long.
    presentCostMs_ = 0.75 * presentCostMs_ + 0.25 * double(uint32_t(backend.NowMs() - start));
}

void Form::SetOverlay(const raster::Bitmap* picture, TPoint at) {
    overlay_ = picture;
    overlayAt_ = at;
    if (!overlay_) composed_ = raster::Bitmap();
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
            if (event.Button == MouseButton::Right) rightPressed_ = true;
            if (OnMouseDown) OnMouseDown(event.Button, event.Shift, event.X, event.Y);
            break;
        case Kind::MouseUp: {
            // A click is a left press and release on the window; released outside the client
            // area (the pointer was captured) it is no click.
            const bool clicked = event.Button == MouseButton::Left && leftPressed_;
            const bool rightClicked = event.Button == MouseButton::Right && rightPressed_;
            if (event.Button == MouseButton::Left) leftPressed_ = false;
            if (event.Button == MouseButton::Right) rightPressed_ = false;
            if (OnMouseUp) OnMouseUp(event.Button, event.Shift, event.X, event.Y);
            const bool inside = event.X >= 0 && event.Y >= 0 && event.X < ClientWidth() && event.Y < ClientHeight();
            if (clicked && inside && OnClick) OnClick();
            // The automatic popup follows the release, as the platform's context menu does: the
            // mouse-up handler has seen the button go, so no button state stays behind the menu.
            if (rightClicked && inside && Popup && Popup->AutoPopup) Popup->Popup(ClientToScreen({event.X, event.Y}));
            break;
        }
        case Kind::Command:
            if (OnCommand) OnCommand(event.Key);
            break;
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
