#pragma once
// The trace: one line per thing the game did, "MS EVENT ARGS". Adding an event is one call:
//   Trace("stage", stageNo, playMode);
#include <sstream>
#include <string>
#include <string_view>

namespace kibbo::platform {

void TraceText(std::string_view event, std::string_view args);

template <typename... Args>
void Trace(std::string_view event, const Args&... args) {
    std::ostringstream out;
    bool first = true;
    ((out << (first ? "" : " ") << args, first = false), ...);
    TraceText(event, out.str());
}

}  // namespace kibbo::platform
