#pragma once
// The pure translations of the web backend: page keys, the canvas scale, touch gestures and
// the verdict line. Free of Emscripten so they are checked natively too.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/types.h"

namespace kibbo::platform::web {

// The virtual key number (platform/keys.h) of a page key event: its physical code (such as
// "ArrowLeft", "KeyZ", "Numpad4") first, the character it types where the code is not one we
// name. 0 when the key has no virtual key.
int VirtualKeyOf(std::string_view code, std::string_view key);

// The largest whole-number scale at which a client of that size fits the page, at least 1.
int CanvasScale(double pageWidth, double pageHeight, int32_t clientWidth, int32_t clientHeight);

// What a touch that went from (x0, y0) to (x1, y1), in client pixels, means: a tap (nullopt)
// or a swipe in the direction of its larger move (a virtual arrow key).
std::optional<int> SwipeKey(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// The verdict of a replayed recording in a trace line ("MS cleared STEPS SCORE" or
// "MS not-cleared STEPS SCORE"): the text after the time, or nullopt for any other line.
std::optional<std::string> VerdictOf(std::string_view traceLine);
// Whether the trace line says the save data were written.
bool IsSaveLine(std::string_view traceLine);

}  // namespace kibbo::platform::web
