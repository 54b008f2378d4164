/*
 * Reads the stage-wide values of the content and replaces missing or unusable ones. The stage
 * count is settled first, since it sets the size of the scene table.
 */
#include "board/stage_data.h"

#include <algorithm>

#include "board/stage_map.h"

namespace kibbo {

int32_t EntryInt32(std::span<const uint8_t> data) {
    uint32_t value = 0;
    // The bytes 44 and 1 alone give 44 + 1 * 256 = 300.
    for (size_t k = 0; k < 4 && k < data.size(); ++k) value |= uint32_t(data[k]) << (8 * k);
    return int32_t(value);
}

StageData ReadStageData(const IStageSource& source) {
    StageData data;
    if (auto version = source.LoadEntry(VersionEntry)) data.DataVersion = EntryInt32(*version);

    std::optional<int32_t> stored;
    if (auto count = source.LoadEntry(StageCountEntry)) stored = EntryInt32(*count);
    // No archive can hold maps for more stages than it has entries.
    if (stored && *stored >= 0 && *stored < source.EntryCount()) {
        data.StageCount = *stored;
    } else {
        int32_t maps = 0;
        while (maps < source.EntryCount() && source.HasEntry(MapEntryName(maps))) ++maps;
        // The run counts from stage 0, so Map000 to Map004 make 5 maps and a last stage of 4.
        data.StageCount = std::max(maps - 1, 0);
        data.StageCountRepaired = true;
    }

    // Zero-filled first; bytes beyond the last stage are ignored.
    data.SceneFlags.assign(size_t(data.StageCount) + 1, 0);
    if (auto scenes = source.LoadEntry(SceneMapEntry))
        std::copy_n(scenes->begin(), std::min(scenes->size(), data.SceneFlags.size()), data.SceneFlags.begin());
    return data;
}

}  // namespace kibbo
