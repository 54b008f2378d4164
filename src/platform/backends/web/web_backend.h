#pragma once
// The backend of the game in a web page (Emscripten): the canvas "#canvas" drawn at the largest
// whole-number scale that fits the page, keys, mouse, touch and gamepads through the page's own
// events, sound through the page's audio, the message box as a box over the page. The game's
// blocking waits stay blocking: they yield to the page through Asyncify while they wait.
//
// The page (web/kibbo-page.js) puts the content into the program folder before main runs and
// reads what the backend tells it: Module.kibboTrace(line) for every trace line,
// Module.kibboSaved() after each save, Module.kibboVerdict(text) for the replay's verdict and
// Module.kibboExited(status) at the end.
#include <memory>

#include "platform/backend.h"

namespace kibbo::platform::web {

std::unique_ptr<Backend> CreateWebBackend();

}  // namespace kibbo::platform::web
