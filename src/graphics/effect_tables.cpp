/*
 * Builds the constant tables of the effects at compile time and hands them out by reference or
 * span. They have static storage, so what the accessors return stays valid for the whole run and
 * can be shared freely. LevelSchedule yields level numbers, which in turn select a row of
 * LevelTables.
 */
#include "graphics/effect_tables.h"

namespace kibbo {

namespace {

constexpr std::array<TLevelTable, LevelCount> MakeLevelTables() {
    std::array<TLevelTable, LevelCount> tables{};
    for (int32_t level = 0; level < LevelCount; ++level) {
        // The product is computed in 32 bits and divided before the cast, so it fits a byte: v =
        // 200 at level 3 gives 800 / 16 = 50.
        for (int32_t v = 0; v < 256; ++v) tables[size_t(level)][size_t(v)] = uint8_t(v * (level + 1) / 16);
    }
    return tables;
}

constexpr std::array<TLevelTable, LevelCount> LevelTableData = MakeLevelTables();

// Row s holds s+1 levels; the rest of each row is unused.
constexpr uint8_t ScheduleData[LevelCount][LevelCount] = {
    {7},
    {5, 10},
    {4, 8, 12},
    {3, 6, 9, 12},
    {2, 4, 7, 9, 12},
    {1, 3, 5, 8, 10, 12},
    {1, 3, 5, 7, 9, 11, 13},
    {1, 2, 4, 6, 7, 10, 12, 14},
    {1, 2, 4, 5, 7, 9, 11, 12, 14},
    {0, 2, 3, 4, 6, 7, 9, 10, 12, 14},
    {0, 2, 3, 4, 5, 7, 8, 9, 10, 12, 14},
    {0, 1, 2, 4, 5, 6, 7, 8, 9, 11, 13, 14},
    {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 12, 13, 14},
    {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
};

struct TCell {
    int32_t Row, Column;
};

constexpr TDitherMask MaskOf(std::initializer_list<TCell> cells) {
    TDitherMask mask;
    // Cells of one row are combined by OR: {3, 0} and {3, 2} make Rows[3] = 1 | 4 = 5. Row and
    // column must be 0 to 3.
    for (const TCell& cell : cells) mask.Rows[size_t(cell.Row)] |= uint8_t(1u << cell.Column);
    return mask;
}

// When editing, keep each of the sixteen cells in exactly one mask; a cell left out would belong
// to no frame.
constexpr std::array<TDitherMask, 8> Dither8Data = {
    MaskOf({{0, 0}, {3, 1}}), MaskOf({{1, 2}, {2, 3}}), MaskOf({{0, 2}, {3, 3}}), MaskOf({{1, 0}, {2, 1}}),
    MaskOf({{1, 3}, {2, 2}}), MaskOf({{0, 1}, {0, 3}}), MaskOf({{1, 1}, {2, 0}}), MaskOf({{3, 0}, {3, 2}}),
};

// Masks 2k and 2k + 1 here together hold the two cells of mask k in Dither8Data, so both tables
// cover the cells in nearly the same order, this one in finer steps.
constexpr std::array<TDitherMask, 16> Dither16Data = {
    MaskOf({{0, 0}}), MaskOf({{3, 1}}), MaskOf({{2, 3}}), MaskOf({{1, 2}}), MaskOf({{0, 2}}), MaskOf({{3, 3}}),
    MaskOf({{2, 1}}), MaskOf({{1, 0}}), MaskOf({{1, 3}}), MaskOf({{2, 2}}), MaskOf({{0, 1}}), MaskOf({{0, 3}}),
    MaskOf({{1, 1}}), MaskOf({{2, 0}}), MaskOf({{3, 0}}), MaskOf({{3, 2}}),
};

// The leading number must equal the count of points listed, as Vertices stops there; the array has
// room for six, and entries past the count are not corners.
constexpr std::array<TShard, ShardCount> ShardData = {{
    {5, {{{0, 0}, {143, 0}, {302, 182}, {208, 288}, {0, 50}}}},
    {4, {{{98, 0}, {302, 0}, {307, 186}, {80, 40}}}},
    {4, {{{329, 0}, {464, 0}, {452, 325}, {327, 277}}}},
    {5, {{{474, 0}, {640, 0}, {640, 112}, {490, 170}, {415, 58}}}},
    {5, {{{217, 0}, {514, 0}, {640, 255}, {392, 69}, {193, 63}}}},
    {5, {{{245, 310}, {640, 433}, {640, 480}, {456, 480}, {263, 378}}}},
    {4, {{{71, 113}, {408, 346}, {195, 415}, {170, 390}}}},
    {5, {{{0, 420}, {296, 339}, {362, 450}, {302, 480}, {0, 480}}}},
    {5, {{{372, 63}, {640, 101}, {640, 180}, {524, 236}, {389, 134}}}},
    {6, {{{386, 321}, {565, 343}, {416, 416}, {368, 480}, {258, 480}, {223, 429}}}},
    {6, {{{489, 284}, {638, 350}, {640, 389}, {517, 480}, {331, 480}, {320, 411}}}},
    {4, {{{393, 146}, {536, 314}, {330, 309}, {96, 197}}}},
    {5, {{{0, 30}, {375, 63}, {497, 191}, {437, 246}, {0, 165}}}},
    {6, {{{640, 261}, {640, 267}, {542, 341}, {93, 414}, {0, 348}, {0, 335}}}},
    {5, {{{505, 131}, {640, 161}, {640, 451}, {523, 420}, {425, 210}}}},
    {4, {{{0, 150}, {174, 180}, {169, 455}, {0, 448}}}},
}};

}  // namespace

const std::array<TLevelTable, LevelCount>& LevelTables() { return LevelTableData; }

std::span<const uint8_t> LevelSchedule(int32_t steps) {
    // Clamping keeps the row index inside the table: 20 uses row 14, and -3 uses row 0 with its
    // single level 7. The length s + 1 keeps the unused zeros of the row out of the span.
    const int32_t s = steps < 0 ? 0 : (steps >= LevelCount ? LevelCount - 1 : steps);
    return {ScheduleData[s], size_t(s + 1)};
}

std::span<const TDitherMask> DitherTable8() { return Dither8Data; }
std::span<const TDitherMask> DitherTable16() { return Dither16Data; }

const std::array<TShard, ShardCount>& Shards() { return ShardData; }

}  // namespace kibbo
