/*
 * Reaches the X server over the connection SDL already holds, to read the root window's size and
 * to move a window without going through SDL. Both calls first get the display and window handle
 * from X11Of and give up if SDL runs on another video driver.
 */
#include "platform/backends/sdl/sdl_x11.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace kibbo::platform::sdl {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
bool X11Of(SDL_Window* window, ::Display*& display, ::Window& handle) {
    if (!window) return false;
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo checks this version and fails if it is not filled in beforehand.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    // The display still belongs to SDL, so it must not be closed here.
    display = info.info.x11.display;
    handle = info.info.x11.window;
    return display != nullptr;
}
#endif

}  // namespace

std::optional<SDL_Rect> X11RootBounds(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    ::Display* display = nullptr;
    ::Window handle = 0;
    if (!X11Of(window, display, handle)) return std::nullopt;
    ::Window root = 0;
    int x = 0;
    int y = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    // A round trip: the answer is the root's size now, not one cached at start.
    if (!XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &width, &height, &border, &depth)) {
        return std::nullopt;
    }
    if (width == 0 || height == 0) return std::nullopt;
    return SDL_Rect{0, 0, int(width), int(height)};
#else
    (void)window;
    return std::nullopt;
#endif
}

bool X11MoveWindow(SDL_Window* window, int x, int y) {
#if defined(SDL_VIDEO_DRIVER_X11)
    ::Display* display = nullptr;
    ::Window handle = 0;
    if (!X11Of(window, display, handle)) return false;
    XMoveWindow(display, handle, x, y);
    // Xlib buffers requests; without the flush the move could wait until some later call.
    XFlush(display);
    return true;
#else
    (void)window;
    (void)x;
    (void)y;
    return false;
#endif
}

}  // namespace kibbo::platform::sdl
