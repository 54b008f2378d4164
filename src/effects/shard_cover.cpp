#include "effects/shard_cover.h"

#include <span>

namespace kibbo::effects {

ShardCover::ShardCover(const TRect& area) {
    const int64_t w = area.Width();
    const int64_t h = area.Height();
    raster::Region covered;
    for (size_t i = 0; i < StoredShards.size(); ++i) {
        const TShard& shard = Shards()[i];
        // The vertices are scaled exactly, x*W/640 and y*H/480 truncated: single-precision factors
        // fall a hair short for most sizes, and an edge at 640 or 480 would land one pixel in.
        std::array<TPoint, 6> points{};
        for (int32_t v = 0; v < shard.Count; ++v) {
            const TPoint& p = shard.Points[size_t(v)];
            points[size_t(v)] = TPoint{area.Left + int32_t(p.X * w / 640), area.Top + int32_t(p.Y * h / 480)};
        }
        StoredShards[i] = raster::Region::Polygon(std::span<const TPoint>(points.data(), size_t(shard.Count)),
                                                  raster::PolyFill::Winding);
        covered.CombineWith(StoredShards[i], raster::Combine::Union);
    }
    Uncovered = raster::Region::Combined(raster::Region::FromRect(area), covered, raster::Combine::Diff);
}

raster::Region ShardCover::ClipFor(int32_t index, bool lastFrame) const {
    const raster::Region& shard = StoredShards[size_t(index)];
    if (!lastFrame || Uncovered.Empty()) return shard;
    return raster::Region::Combined(shard, Uncovered, raster::Combine::Union);
}

}  // namespace kibbo::effects
