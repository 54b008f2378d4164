#pragma once
// The constant tables shared by the fades, the dither and the shard reveals, on surfaces, on the
// window's canvas and in the back-buffer transitions: brightness levels, the level schedule of a
// fade, the 4x4 dither masks and the sixteen shard polygons.
#include <array>
#include <cstdint>
#include <span>

#include "base/types.h"

namespace kibbo {

// Level L (0..14) scales a byte v to v*(L+1) div 16; no level is the identity (level 14 maps 255
// to 239), so every fade ends with an exact draw of its picture.
constexpr int32_t LevelCount = 15;
using TLevelTable = std::array<uint8_t, 256>;
const std::array<TLevelTable, LevelCount>& LevelTables();
inline const TLevelTable& LevelTable(int32_t level) { return LevelTables()[size_t(level)]; }

// Row s (0..14) lists the s+1 levels of the s+1 frames of a fade of Steps s, brightest last.
// The caller clamps s to 0..14.
std::span<const uint8_t> LevelSchedule(int32_t steps);

// A 4x4 dither mask: bit c of Rows[r] is the cell (row r, column phase c).
struct TDitherMask {
    std::array<uint8_t, 4> Rows{};
    bool Has(int32_t row, int32_t phase) const { return (Rows[size_t(row & 3)] >> (phase & 3)) & 1; }
};
// The masks of one table are disjoint and together cover all sixteen cells.
std::span<const TDitherMask> DitherTable8();
std::span<const TDitherMask> DitherTable16();
// The eight-frame table for Steps below 9, the sixteen-frame one otherwise.
inline std::span<const TDitherMask> DitherTableFor(int32_t steps) {
    return steps < 9 ? DitherTable8() : DitherTable16();
}

// Shards in a 640x480 reference frame; together they cover the whole frame (they overlap).
struct TShard {
    int32_t Count = 0;
    std::array<TPoint, 6> Points{};
    std::span<const TPoint> Vertices() const { return {Points.data(), size_t(Count)}; }
};
constexpr int32_t ShardCount = 16;
const std::array<TShard, ShardCount>& Shards();

}  // namespace kibbo
