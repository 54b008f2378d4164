#pragma once
// The backend of the real game: one borderless SDL2 window drawn at a whole-number scale,
// real keyboard and mouse, cursors, display modes, the message box and the audio device.
// KIBBO_SCALE=N sets the scale (1 is the original size); KIBBO_TRACE=FILE writes the trace.
// Without any display it still answers: the window cannot open, which ends the program with
// a message on standard error.
#include <memory>

#include "platform/backend.h"

namespace kibbo::platform::sdl {

std::unique_ptr<Backend> CreateSdlBackend();

}  // namespace kibbo::platform::sdl
