#pragma once
// What the SDL backend asks of the X server itself. SDL keeps the screen's size from start-up and
// from the events it receives, and it receives none when another program changes the desktop's
// resolution; without a window manager it also cannot move a fullscreen window. Off X11 (or
// without a window) every call answers that it could not.
#include <SDL.h>

#include <optional>

namespace kibbo::platform::sdl {

// The root window's size as the server has it now.
std::optional<SDL_Rect> X11RootBounds(SDL_Window* window);
// The window's top-left moved to (x, y) of the root window at once, fullscreen or not.
bool X11MoveWindow(SDL_Window* window, int x, int y);

}  // namespace kibbo::platform::sdl
