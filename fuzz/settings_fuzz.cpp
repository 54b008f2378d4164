// The player's settings file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings.h"

// Parses the input as settings text under the fixed name kibbo.ini, then drops the warnings, so
// odd settings still return 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> warnings;
    kibbo::platform::ParseSettings(std::string_view(reinterpret_cast<const char*>(data), size), "kibbo.ini", nullptr,
                                   warnings);
    return 0;
}
