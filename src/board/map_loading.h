#pragma once
// Loading the map of a stage into the board: the source by play mode, the translation of the
// cells, the centring, and the preview of the next stage.
#include <cstdint>
#include <span>
#include <string>

#include "board/board.h"
#include "board/board_state.h"
#include "board/stage_data.h"

namespace kibbo {

struct MapLoadResult {
    bool MapFound = false;  // false: the archive has no such entry and the board is left empty
    bool Damaged = false;   // the map was shorter than its layout or its author text
    int32_t ExitDisguised = 0;
    int32_t ScrollX = 0;
    std::string Author;  // only meaningful when MapFound
    bool PreviewLoaded = false;
};

// Normal play reads "Map%3.3d" of stageNo, the demonstration DEMOMAP, test play the stage file's
// bytes (the caller has already refused one shorter than 300 bytes). In normal play and the
// demonstration, when stageNo < stageCount, PreviewLayer receives the next stage's cells (all
// empty when that entry is missing); otherwise PreviewLayer is left alone.
MapLoadResult LoadStageMap(BoardState& state, const IStageSource& source, int32_t stageNo, PlayModeKind mode,
                           int32_t stageCount, std::span<const uint8_t> stageFile = {});

}  // namespace kibbo
