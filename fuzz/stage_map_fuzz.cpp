// Binary stage maps, as the archive's MAPnnn entries and the editor's stage files hold them: read,
// translated for the board, put on a board, and checked as the stage tools check them.
#include <cstdint>
#include <span>
#include <string>

#include "board/stage_map.h"
#include "board/stage_replay.h"
#include "board/stage_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const kibbo::StageMap map = kibbo::ParseStageMap(bytes);
    const kibbo::LoadedMap loaded = kibbo::TranslateMap(map);
    kibbo::BoardState state;
    kibbo::ApplyMap(state, loaded);
    kibbo::CentringScrollX(loaded.Board);
    kibbo::PreviewCells(bytes);

    kibbo::StageFile stage;
    std::string error;
    size_t trailing = 0;
    if (kibbo::ParseStageBinary(bytes, stage, error, &trailing)) {
        kibbo::StageProblems(stage);
        kibbo::StageStartState(stage, state);
        std::string text;
        kibbo::FormatStageText(stage, text, error);
    }
    return 0;
}
