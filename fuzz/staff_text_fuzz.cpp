// The staff text (STAFFTXT): split into lines as the staff roll does, to ":END" or the end.
#include <cstdint>
#include <span>
#include <string_view>

#include "shell/staff_roll.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> text(data, size);
    size_t pos = 0;
    std::string_view line;
    while (kibbo::NextStaffLine(text, pos, line) && line != ":END") kibbo::StaffLineX(line.size());
    return 0;
}
