#pragma once
// The game window: a client framebuffer with its canvas, position, cursor, and the events the
// platform delivers to it. Handlers are plain callbacks that the shell's window binds.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/application.h"
#include "platform/raster/bitmap.h"
#include "platform/raster/canvas.h"
#include "base/types.h"

namespace kibbo::platform {

class PopupMenu;
struct InputEvent;

class Form {
public:
    Form(int32_t clientWidth, int32_t clientHeight);
    ~Form();

    // Opens the real window (after the handlers are bound); false when none can be opened.
    bool Show(std::string_view title);
    void Close();  // runs OnClose, then ends the message loop

    raster::Bitmap& Framebuffer() { return StoredFramebuffer; }
    raster::Canvas& Canvas() { return StoredFramebuffer.GetCanvas(); }
    int32_t ClientWidth() const { return StoredFramebuffer.Width(); }
    int32_t ClientHeight() const { return StoredFramebuffer.Height(); }

    // Frame position on the screen; the client area starts one pixel inside it.
    int32_t Left() const { return StoredLeft; }
    int32_t Top() const { return StoredTop; }
    void SetPosition(int32_t left, int32_t top);
    TPoint ClientToScreen(TPoint client) const { return {client.X + StoredLeft + 1, client.Y + StoredTop + 1}; }

    // Invalidate asks for a paint at the next pump; Repaint paints now (OnPaint, then present).
    void Invalidate() { StoredInvalid = true; }
    bool Invalid() const { return StoredInvalid; }
    void Repaint();
    // Shows the framebuffer now if it changed since it was last shown, sending the backend only
    // the rectangles that changed. Put off while the application holds presents.
    void PresentIfChanged();
    // What a present has cost lately, in ms (a running mean).
    double PresentCostMs() const { return StoredPresentCostMs; }
    // A picture shown over the client area at `at` without becoming part of the framebuffer,
    // as a window above this one would be (the open popup menu): what is drawn meanwhile lies
    // under it and shows when it goes. nullptr removes it. The caller keeps it alive.
    void SetOverlay(const raster::Bitmap* picture, TPoint at);

    // Move by caption: the window follows the pointer until the left button is released.
    // The press that began it no longer makes a click.
    void BeginWindowDrag();

    // Cursor table number; 0 the default arrow, -11 the hourglass.
    void SetCursor(int number);
    int Cursor() const { return StoredCursor; }

    // A right click on the client area (press and release) opens it at the pointer while its
    // AutoPopup is true, after OnMouseUp has run.
    PopupMenu* Popup = nullptr;

    std::function<void()> OnPaint;
    std::function<void()> OnResize;
    std::function<void()> OnClose;
    std::function<void()> OnClick;
    std::function<void(int key, TShiftState shift)> OnKeyDown;
    std::function<void(int key, TShiftState shift)> OnKeyUp;
    std::function<void(MouseButton button, TShiftState shift, int32_t x, int32_t y)> OnMouseDown;
    std::function<void(MouseButton button, TShiftState shift, int32_t x, int32_t y)> OnMouseUp;
    std::function<void(TShiftState shift, int32_t x, int32_t y)> OnMouseMove;
    // Messages posted or sent to the window and the system messages it answers; returns true
    // when handled (then Message::Result is the answer).
    std::function<bool(Message& message)> OnMessage;
    // A scripted choice of a popup item by component name (headless runs) that arrives while
    // no popup menu is open; an open menu takes the choice itself.
    std::function<void(const std::string& name)> OnMenuChoose;
    // A bound key or gamepad button whose action is a command (undo, help, ...): the Action's
    // number (platform/input_bindings.h).
    std::function<void(int action)> OnCommand;

    // Used by Application: route one native event or message, run a pending paint.
    void Dispatch(const InputEvent& event);
    void Deliver(Message& message);
    void HandlePaint();

private:
    raster::Bitmap StoredFramebuffer;
    raster::Bitmap Presented;
    raster::Bitmap Composed;  // framebuffer with the overlay, while there is one
    const raster::Bitmap* Overlay = nullptr;
    TPoint OverlayAt;
    int32_t StoredLeft = 0;
    int32_t StoredTop = 0;
    int StoredCursor = 0;
    std::vector<TRect> Changed;
    double StoredPresentCostMs = 0;
    bool StoredInvalid = false;
    bool Shown = false;
    bool LeftPressed = false;
    bool RightPressed = false;
};

}  // namespace kibbo::platform
