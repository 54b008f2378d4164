/*
 * Chooses the bytes of one stage map, turns them into a board and applies that to the state, then
 * fills the preview layer from the following stage. The data passes through ParseStageMap,
 * TranslateMap and ApplyMap in that order, and what they find out is gathered in the returned
 * result.
 */
#include "board/map_loading.h"

#include <optional>
#include <vector>

#include "board/stage_map.h"

namespace kibbo {

MapLoadResult LoadStageMap(BoardState& state, const IStageSource& source, int32_t stageNo, PlayModeKind mode,
                           int32_t stageCount, std::span<const uint8_t> stageFile) {
    MapLoadResult result;
    const bool fromArchive = mode == PlayModeKind::Normal || mode == PlayModeKind::Demonstration;

    // Owns the loaded data that bytes only views, so it has to live until the parsing below is
    // done.
    std::optional<std::vector<uint8_t>> entry;
    std::span<const uint8_t> bytes = stageFile;
    if (fromArchive) {
        entry = source.LoadEntry(mode == PlayModeKind::Normal ? MapEntryName(stageNo) : std::string(DemoMapEntry));
        bytes = entry ? std::span<const uint8_t>(*entry) : std::span<const uint8_t>();
        result.MapFound = entry.has_value();
    } else {
        result.MapFound = true;
    }

    // A missing map loads as an empty board: nothing can be entered, and the menu still lets the
    // player leave the stage.
    const StageMap map = ParseStageMap(bytes);
    const LoadedMap loaded = TranslateMap(map);
    ApplyMap(state, loaded);
    // A missing entry parses as zero bytes and sets Short, so MapFound is tested to keep missing
    // and damaged apart.
    result.Damaged = result.MapFound && (map.Short || map.AuthorClipped);
    result.ExitDisguised = loaded.ExitDisguised;
    result.ScrollX = loaded.ScrollX;
    result.Author = loaded.Author;

    if (fromArchive && stageNo < stageCount) {
        auto next = source.LoadEntry(MapEntryName(stageNo + 1));
        state.PreviewLayer = next ? PreviewCells(*next) : BoardLayer{};
        result.PreviewLoaded = true;
    }
    return result;
}

}  // namespace kibbo
