// The headless runner's input scripts.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backends/headless/headless_backend.h"

// Hands the raw input bytes to the script parser as text and ignores the events and the error, so
// rejected scripts still return 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<kibbo::platform::headless::ScriptEvent> events;
    std::string error;
    kibbo::platform::headless::ParseScript(std::string_view(reinterpret_cast<const char*>(data), size), events, error);
    return 0;
}
