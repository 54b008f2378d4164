// TStage's side of the board rules: its save data and its map loading over the pure readers.
#include <gtest/gtest.h>

#include "board/board_text.h"
#include "board/history.h"
#include "board/map_loading.h"
#include "board/stage_map.h"
#include "rules/stage.h"

namespace kibbo {
namespace {

using test::MapBytes;
using test::MemoryStageSource;

// Any number would do here, as long as the writing stage and ParseHistory are given the same one.
constexpr int32_t Version = 6;
constexpr int32_t Stages = 2;  // stages 0..2

TEST(StageHistory, FirstStartWritesWhatItAccepts) {
    TStage stage;
    stage.DataVersion = Version;
    stage.StageCount = Stages;
    // StageCount holds the last stage number, so stages 0 to 2 need three records.
    stage.StageRecords.assign(Stages + 1, StageRecord{});
    const std::vector<uint8_t> bytes = SerializeHistory(stage.CollectHistory(true));
    const HistoryReadResult r = ParseHistory(bytes, Version, Stages);
    ASSERT_EQ(r.Status, HistoryStatus::Accepted);
    EXPECT_EQ(r.Data.LastStage, 0);
    for (const StageRecord& s : r.Data.Stages) EXPECT_EQ(s.BestScore, 0);
    // Set only after the bytes were made and parsed: if TakeHistory copied this slot too, the 77
    // would be lost.
    stage.HighScores[10] = 77;
    stage.TakeHistory(r.Data);
    EXPECT_EQ(stage.HighScores[10], 77);  // the spare slot is not stored
}

TEST(StageMapLoading, KeepsTheAuthorOfAMissingMapAndTakesATestPlayFile) {
    MemoryStageSource source;
    BoardLayer walls{};
    for (int32_t x = 1; x <= 18; ++x)
        for (int32_t y = 1; y <= 12; ++y) SetCell(walls, x, y, 1);
    SetCell(walls, 5, 5, CellCode::Start);
    // Only stages 0 and 1 get an entry, so stage 2 lies within StageCount but has no map to load.
    for (int32_t stage = 0; stage <= 1; ++stage) source.Entries[MapEntryName(stage)] = MapBytes(walls, 0, 0, "stage");
    BoardLayer own{};
    SetCell(own, 8, 8, CellCode::Start);
    const std::vector<uint8_t> file = MapBytes(own, 1, 0, "me");

    TStage stage;
    stage.StageNo = 2;
    stage.StageCount = 2;
    stage.Author = "Unknown";
    // Filled with ones so that a clearing shows: the load without a map must leave them, the test
    // play load must zero them.
    stage.VisitedLayer.fill(1);
    stage.LoadMapData(source);
    EXPECT_EQ(stage.Author, "Unknown");
    EXPECT_EQ(CellAt(stage.VisitedLayer, 4, 4), 1);
    stage.PlayMode = PlayModeKind::TestReplay;
    stage.StageNo = TestPlayStageNo;
    // The author "me" occurs only in this file, the source's maps say "stage", so the name tells
    // which one was read.
    stage.LoadMapData(source, file);
    EXPECT_EQ(stage.Author, "me");
    EXPECT_EQ(stage.ScrollX, 0);
    EXPECT_EQ(stage.VisitedLayer, BoardLayer{});
}

}  // namespace
}  // namespace kibbo
