#pragma once
// The backend of the real game: one borderless SDL2 window drawn at a whole-number scale,
// real keyboard and mouse, cursors, display modes, the message box and the audio device.
// KIBBO_SCALE=N sets the scale (1 is the original size); KIBBO_TRACE=FILE writes the trace;
// KIBBO_PRESENT=renderer|surface forces one way of presenting (sdl_present.h), otherwise the
// faster is timed when the window opens. Presents send only the changed rectangles where the
// way allows; changes of the desktop made by other programs are looked for (sdl_x11.h).
// Without any display it still answers: the window cannot open, which ends the program with
// a message on standard error.
//
// What it implements of platform::Backend (the list a new backend provides):
//   clock and sleep       SDL's millisecond ticks; waits block in SDL_WaitEventTimeout
//   window                one borderless window, whole-number scale, moved and dragged by us
//   present               the client framebuffer scaled into the window
//   input                 keyboard as virtual keys, mouse in client pixels, close requests
//   cursors               colour cursors from the game's pictures, the system arrow
//   display modes         list, test, switch and restore (where the desktop offers them)
//   message box           drawn in the canvas font in a window of its own
//   audio                 one output device with a dummy-driver fallback, locked callbacks
//   MIDI                  a FluidSynth synth on the General MIDI soundfont
//   trace                 KIBBO_TRACE=FILE; the exit status reaches the entry
//   not provided          clipboard, text input, touch, gamepads
#include <memory>

#include "platform/backend.h"

namespace kibbo::platform::sdl {

std::unique_ptr<Backend> CreateSdlBackend();

}  // namespace kibbo::platform::sdl
