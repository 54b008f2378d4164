// The text form of stage files, and the Shift JIS author names it converts.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "board/stage_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kibbo::StageFile stage;
    std::string error;
    if (kibbo::ParseStageText(text, stage, error)) {
        kibbo::StageBinary(stage);
        std::string again;
        kibbo::FormatStageText(stage, again, error);
    }
    kibbo::ParseStageAny(std::span<const uint8_t>(data, size), stage, error);
    std::string converted;
    kibbo::ShiftJisToUtf8(text, converted);
    kibbo::Utf8ToShiftJis(text, converted);
    return 0;
}
