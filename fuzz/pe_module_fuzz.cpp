// Resource-only PE modules (MDAT.DLL): the resource tree and the resources the game asks for.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/module_resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto module = kibbo::platform::LoadModuleFromBytes(std::vector<uint8_t>(data, data + size));
    if (!module) return 0;
    constexpr std::string_view Lookups[][2] = {
        {"MIDI", "Menu"}, {"MIDI", "Visual"}, {"MIDI", "Play"}, {"#2", "LOGO"},
        {"VXC", "LOGO"},  {"WAVE", "PROBE"},  {"#10", "1"},     {"KCURSOR", "ARROW"},
    };
    for (const auto& lookup : Lookups) module->FindResource(lookup[0], lookup[1]);
    return 0;
}
