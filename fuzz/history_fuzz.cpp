// HIST.DAT, the save data, read for contents of a few sizes.
#include <cstdint>
#include <span>

#include "board/history.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    for (const int32_t stageCount : {0, 2, 29}) {
        const kibbo::HistoryReadResult read = kibbo::ParseHistory(bytes, 3, stageCount);
        if (read.Status == kibbo::HistoryStatus::Accepted) kibbo::SerializeHistory(read.Data);
    }
    return 0;
}
