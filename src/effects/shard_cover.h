#pragma once
// The sixteen shards scaled to an area, as the clip regions of the shard effects (reveal and canvas
// kind 31, back-buffer clear 16). Scaled down to a thin area, slivers of the shards hold no pixel
// centre and the union leaves holes (a 638x8 picture kept 15 old pixels): whatever no shard covers
// goes with the last shard shown, so the effect always ends with the whole area done.
#include <array>
#include <cstdint>

#include "base/types.h"
#include "graphics/effect_tables.h"
#include "platform/raster/region.h"

namespace kibbo::effects {

class ShardCover {
public:
    explicit ShardCover(const TRect& area);

    // The clip of the frame that shows shard `index`; the last frame also takes the pixels no
    // shard covers.
    raster::Region ClipFor(int32_t index, bool lastFrame) const;

private:
    std::array<raster::Region, ShardCount> StoredShards;
    raster::Region Uncovered;
};

}  // namespace kibbo::effects
