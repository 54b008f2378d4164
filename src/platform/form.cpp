/*
 * Holds the game's picture and brings it to the screen, and turns backend events into the
 * callbacks bound to the window. Painting fills the framebuffer; PresentIfChanged then lays any
 * overlay over a copy, compares the result with what was last presented and sends only the
 * differences. Dispatch routes one event at a time and remembers button presses, from which it
 * makes clicks and the right-click menu. A position set before Show is kept and applied when the
 * window opens.
 */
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

Form::Form(int32_t clientWidth, int32_t clientHeight) : StoredFramebuffer(clientWidth, clientHeight) {}

Form::~Form() {
    auto& application = Application::Instance();
    // The application must not keep a pointer to a form that is gone; another main form is left
    // alone.
    if (application.MainForm() == this) application.SetMainForm(nullptr);
    if (Shown && HasBackend()) TheBackend().CloseWindow();
}

bool Form::Show(std::string_view title) {
    if (Shown) return true;
    Shown = true;
    if (!TheBackend().OpenWindow(title, ClientWidth(), ClientHeight())) return false;
    TheBackend().MoveWindow(StoredLeft, StoredTop);
    // The framebuffer is presented as it stands; the paint itself is still pending after this.
    StoredInvalid = true;
    PresentIfChanged();
    return true;
}

void Form::Close() {
    if (OnClose) OnClose();
    Application::Instance().Terminate();
}

void Form::SetPosition(int32_t left, int32_t top) {
    StoredLeft = left;
    StoredTop = top;
    if (Shown) TheBackend().MoveWindow(StoredLeft, StoredTop);
}

void Form::HandlePaint() {
    // Cleared first, so that an Invalidate made by OnPaint asks for another paint instead of being
    // lost.
    StoredInvalid = false;
    if (OnPaint) OnPaint();
}

void Form::Repaint() {
    HandlePaint();
    PresentIfChanged();
}

void Form::PresentIfChanged() {
    if (!Shown) return;
    const raster::Bitmap* shown = &StoredFramebuffer;
    if (Overlay) {
        Composed = StoredFramebuffer;
        // Clipped to the client area; the overlay's own rows are whole.
        const int32_t left = std::max(0, OverlayAt.X);
        // An overlay 100 wide at X -10 gives left 0 and right 90 (in a client area at least that
        // wide), and copying starts at its column 10.
        const int32_t right = std::min(Composed.Width(), OverlayAt.X + Overlay->Width());
        for (int32_t y = std::max(0, OverlayAt.Y); right > left && y < Composed.Height(); ++y) {
            const uint8_t* from = Overlay->Row(y - OverlayAt.Y);
            if (!from) break;
            std::memcpy(Composed.Row(y) + size_t(left) * 3, from + size_t(left - OverlayAt.X) * 3,
                        size_t(right - left) * 3);
        }
        shown = &Composed;
    }
    // Checked before Presented is touched, so changes made while presents are held pile up and are
    // found by the first comparison afterwards.
    if (Application::Instance().PresentsHeld()) return;
    if (Presented.Width() != shown->Width() || Presented.Height() != shown->Height()) {
        Presented = *shown;
        Changed.assign(1, TRect{0, 0, shown->Width(), shown->Height()});
    } else {
        TakeChangedRects(*shown, Presented, Changed);
        if (Changed.empty()) return;
    }
    Backend& backend = TheBackend();
    // The difference is taken as uint32_t, so it survives the counter wrapping round. A mean of 4
    // ms and a present of 20 give 8.
    const uint32_t start = backend.NowMs();
    backend.Present(*shown, Changed);
    // A running mean, so that one slow present (a window being mapped) does not count for long.
    StoredPresentCostMs = 0.75 * StoredPresentCostMs + 0.25 * double(uint32_t(backend.NowMs() - start));
}

// Only records the overlay; the screen follows at the next PresentIfChanged, which reads the
// picture again each time.
void Form::SetOverlay(const raster::Bitmap* picture, TPoint at) {
    Overlay = picture;
    OverlayAt = at;
    if (!Overlay) Composed = raster::Bitmap();
}

void Form::BeginWindowDrag() {
    LeftPressed = false;
    if (HasBackend()) TheBackend().BeginWindowDrag();
}

void Form::SetCursor(int number) {
    if (number == StoredCursor) return;
    StoredCursor = number;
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
            if (event.Button == MouseButton::Left) LeftPressed = true;
            if (event.Button == MouseButton::Right) RightPressed = true;
            if (OnMouseDown) OnMouseDown(event.Button, event.Shift, event.X, event.Y);
            break;
        case Kind::MouseUp: {
            // A click is a left press and release on the window; released outside the client
            // area (the pointer was captured) it is no click.
            const bool clicked = event.Button == MouseButton::Left && LeftPressed;
            const bool rightClicked = event.Button == MouseButton::Right && RightPressed;
            // Cleared before any handler below runs, and for a release outside too, so an old
            // press cannot pair with a later release.
            if (event.Button == MouseButton::Left) LeftPressed = false;
            if (event.Button == MouseButton::Right) RightPressed = false;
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
            // Width goes in the low 16 bits and height in the high ones: 640x480 gives 0x01E00280.
            Message message{Wm::DisplayChange, ScreenBitsPerPixel(),
                            intptr_t((uint32_t(ScreenHeight()) << 16) | (uint32_t(ScreenWidth()) & 0xFFFF)), 0};
            Deliver(message);
            break;
        }
        case Kind::WindowMoved:
            // The user moved the window: only the record follows.
            StoredLeft = event.X;
            StoredTop = event.Y;
            break;
        case Kind::MenuChoose:
            if (OnMenuChoose) OnMenuChoose(event.Name);
            break;
        default: break;
    }
}

void Form::Deliver(Message& message) {
    if (OnMessage && OnMessage(message)) return;
    // An unhandled message answers 0, whatever a handler wrote into Result.
    message.Result = 0;
}

}  // namespace kibbo::platform
