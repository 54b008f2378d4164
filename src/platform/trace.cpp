/*
 * Stamps an event with the backend's clock and passes it on as one line; without a backend the
 * event is dropped.
 */
#include "platform/trace.h"

#include <string>

#include "platform/backend.h"
#include "platform/system.h"

namespace kibbo::platform {

void TraceText(std::string_view event, std::string_view args) {
    if (!HasBackend()) return;
    std::string line = std::to_string(NowMs());
    line += ' ';
    line += event;
    if (!args.empty()) {
        line += ' ';
        line += args;
    }
    TheBackend().TraceLine(line);
}

}  // namespace kibbo::platform
