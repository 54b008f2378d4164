#include "board/stage_map.h"

#include <gtest/gtest.h>

#include "board_text.h"
#include "board/map_loading.h"
#include "board/stage_data.h"

namespace kibbo {
namespace {

using test::MapBytes;
using test::MemoryStageSource;
using test::WordBytes;

// Cells with columns from..to of rows 1..12 filled with walls.
BoardLayer Columns(int32_t from, int32_t to) {
    BoardLayer cells{};
    for (int32_t x = from; x <= to; ++x)
        for (int32_t y = 1; y <= 12; ++y) SetCell(cells, x, y, 1);
    return cells;
}

TEST(StageMap, Centring) {
    struct Case {
        const char* what;
        BoardLayer cells;
        int32_t centring;
        int32_t scrollX;
    } cases[] = {
        {"columns 1..18", Columns(1, 18), 0, 0},   {"columns 3..14", Columns(3, 14), 0, 36},
        {"columns 2..18", Columns(2, 18), 0, -18}, {"nothing in columns 1..18", BoardLayer{}, 0, 0},
        {"switch off", Columns(3, 14), 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranslateMap(ParseStageMap(MapBytes(c.cells, c.centring))).ScrollX, c.scrollX) << c.what;

    // Every non-zero code counts, in all fourteen rows.
    BoardLayer ring = Columns(3, 14);
    SetCell(ring, 16, 0, CellCode::Floor);
    EXPECT_EQ(CentringScrollX(ring), 342 - 18 * (3 + 16));
    BoardLayer bottom = Columns(5, 14);
    SetCell(bottom, 3, 13, 1);
    EXPECT_EQ(CentringScrollX(bottom), 342 - 18 * (3 + 14));
}

TEST(StageMap, StartCellsAndExits) {
    BoardLayer cells{};
    SetCell(cells, 2, 3, CellCode::Start);
    SetCell(cells, 2, 9, CellCode::Start);  // later in column order
    SetCell(cells, 7, 1, CellCode::ClosedExit);
    SetCell(cells, 4, 4, 1);
    const LoadedMap plain = TranslateMap(ParseStageMap(MapBytes(cells)));
    EXPECT_EQ(CellAt(plain.Board, 2, 3), CellCode::Floor);
    EXPECT_EQ(CellAt(plain.Board, 2, 9), CellCode::Floor);
    EXPECT_EQ(plain.StartX, 2);
    EXPECT_EQ(plain.StartY, 9);
    EXPECT_EQ(plain.ExitX, 7);

    BoardState s;
    ApplyMap(s, plain);
    EXPECT_EQ(s.PlayerY, 9);
    EXPECT_EQ(s.Snapshot.Y, 9);
    EXPECT_EQ(s.PrevStep.Y, 9);

    // A disguised exit block is stored as a plain block; the rules still know where it is.
    SetCell(cells, 9, 5, CellCode::ExitBlock);
    const LoadedMap disguised = TranslateMap(ParseStageMap(MapBytes(cells, 0, 1)));
    EXPECT_EQ(CellAt(disguised.Board, 9, 5), CellCode::Block);
    EXPECT_EQ(disguised.ExitX, 9);
    EXPECT_EQ(disguised.ExitY, 5);
    EXPECT_EQ(CellAt(TranslateMap(ParseStageMap(MapBytes(cells))).Board, 9, 5), CellCode::ExitBlock);
}

TEST(StageMap, AuthorAndDamagedMaps) {
    BoardLayer cells = Columns(1, 18);
    EXPECT_EQ(ParseStageMap(MapBytes(cells, 0, 0, "Tanaka")).Author, "Tanaka");
    EXPECT_EQ(ParseStageMap(MapBytes(cells)).Author, "");

    // The author length runs past the data: the bytes that are there.
    std::vector<uint8_t> longer = MapBytes(cells, 0, 0, "abc");
    longer[296] = 200;
    StageMap clipped = ParseStageMap(longer);
    EXPECT_EQ(clipped.Author, "abc");
    EXPECT_TRUE(clipped.AuthorClipped);
    // A negative length gives no author.
    longer[299] = 0x80;
    EXPECT_EQ(ParseStageMap(longer).Author, "");

    // A map cut inside its cells: what is there loads, the rest is empty.
    std::vector<uint8_t> cut = MapBytes(cells);
    cut.resize(16 + 14 * 5 + 3);  // columns 0..4 and three cells of column 5
    const StageMap partial = ParseStageMap(cut);
    EXPECT_TRUE(partial.Short);
    EXPECT_EQ(CellAt(partial.Cells, 4, 12), 1);
    EXPECT_EQ(CellAt(partial.Cells, 5, 2), 1);
    EXPECT_EQ(CellAt(partial.Cells, 5, 3), 0);
    EXPECT_EQ(CellAt(partial.Cells, 18, 6), 0);
    // Even the header may be cut short.
    const std::vector<uint8_t> tiny = {1, 0};
    EXPECT_EQ(ParseStageMap(tiny).CentringSwitch, 1);
    EXPECT_EQ(ParseStageMap({}).Cells, BoardLayer{});
}

TEST(StageMap, EntryNamesAndMessages) {
    EXPECT_EQ(MapEntryName(0), "Map000");
    EXPECT_EQ(MapEntryName(7), "Map007");
    EXPECT_EQ(MapEntryName(12), "Map012");
    EXPECT_EQ(MapEntryName(1000), "Map1000");
    EXPECT_EQ(OldStageFileMessage("TEST.STG"),
              "TEST.STGは、Version４以前のファイルです。\r一度LOAD→SAVEしてから、もう一度試してください。");
}

MemoryStageSource ThreeStages() {
    MemoryStageSource source;
    for (int32_t stage = 0; stage <= 2; ++stage) {
        BoardLayer cells = Columns(1, 18);
        SetCell(cells, 5, 5, CellCode::Start);
        SetCell(cells, 6, 6, CellCode::ExitBlock);
        SetCell(cells, 1, 1, uint8_t(40 + stage));  // tells the stages apart
        source.Entries[MapEntryName(stage)] = MapBytes(cells, 0, 0, "stage" + std::to_string(stage));
    }
    BoardLayer demo = Columns(3, 14);
    source.Entries["DEMOMAP"] = MapBytes(demo, 0, 0, "demo");
    return source;
}

TEST(MapLoading, ThePreviewOfTheNextStage) {
    const MemoryStageSource source = ThreeStages();
    BoardState s;
    const MapLoadResult first = LoadStageMap(s, source, 1, PlayModeKind::Normal, 2);
    EXPECT_EQ(first.Author, "stage1");
    EXPECT_EQ(s.At(1, 1), 41);
    EXPECT_TRUE(first.PreviewLoaded);
    EXPECT_EQ(CellAt(s.PreviewLayer, 1, 1), 42);
    EXPECT_EQ(CellAt(s.PreviewLayer, 5, 5), CellCode::Floor);  // the start becomes floor
    EXPECT_EQ(CellAt(s.PreviewLayer, 6, 6), CellCode::Block);  // exit blocks show as blocks

    // Never for the last stage, the demonstration or test play: the layer keeps what it had.
    struct Case {
        int32_t stageNo;
        PlayModeKind mode;
    } cases[] = {{2, PlayModeKind::Normal},
                 {DemonstrationStageNo, PlayModeKind::Demonstration},
                 {TestPlayStageNo, PlayModeKind::TestRecord},
                 {TestPlayStageNo, PlayModeKind::TestReplay}};
    for (const Case& c : cases) {
        BoardState t;
        t.PreviewLayer.fill(9);
        const std::vector<uint8_t> file = source.Entries.at("Map000");
        const MapLoadResult r = LoadStageMap(t, source, c.stageNo, c.mode, 2, file);
        EXPECT_FALSE(r.PreviewLoaded) << c.stageNo;
        EXPECT_EQ(CellAt(t.PreviewLayer, 3, 3), 9) << c.stageNo;
    }
}

TEST(MapLoading, SourcesByPlayMode) {
    MemoryStageSource source = ThreeStages();
    BoardState s;
    const MapLoadResult demo = LoadStageMap(s, source, DemonstrationStageNo, PlayModeKind::Demonstration, 2);
    EXPECT_EQ(demo.Author, "demo");
    EXPECT_EQ(demo.ScrollX, 36);

    BoardLayer own{};
    SetCell(own, 8, 8, CellCode::Start);
    const std::vector<uint8_t> file = MapBytes(own, 1, 0, "me");
    const MapLoadResult test = LoadStageMap(s, source, TestPlayStageNo, PlayModeKind::TestRecord, 2, file);
    EXPECT_EQ(test.Author, "me");
    EXPECT_EQ(s.PlayerX, 8);

    // A missing map entry: an empty board, the player where it was, the author left to the caller.
    source.Entries.erase("Map002");
    const MapLoadResult missing = LoadStageMap(s, source, 2, PlayModeKind::Normal, 2);
    EXPECT_FALSE(missing.MapFound);
    EXPECT_EQ(s.Board, BoardLayer{});
    EXPECT_EQ(s.PlayerX, 8);
    // ... and a missing next entry gives an empty preview.
    s.PreviewLayer.fill(9);
    EXPECT_TRUE(LoadStageMap(s, source, 1, PlayModeKind::Normal, 2).PreviewLoaded);
    EXPECT_EQ(s.PreviewLayer, BoardLayer{});
}

TEST(StageData, CountVersionAndScenes) {
    MemoryStageSource source = ThreeStages();
    source.ExtraEntries = 20;
    source.Entries["A_VERSION"] = WordBytes(6);
    source.Entries["STAGENUM"] = WordBytes(2);
    source.Entries["VISUALMAP"] = {0x01, 0x13};  // shorter than the three stages
    StageData data = ReadStageData(source);
    EXPECT_EQ(data.DataVersion, 6);
    EXPECT_EQ(data.StageCount, 2);
    EXPECT_FALSE(data.StageCountRepaired);
    const std::vector<uint8_t> scenes = {0x01, 0x13, 0x00};
    EXPECT_EQ(data.SceneFlags, scenes);
    EXPECT_EQ(BeforeSceneBits(0x13), 3);
    EXPECT_TRUE(HasAfterScenes(0x13));
    EXPECT_FALSE(HasAfterScenes(0x0F));

    // A valid count beyond the maps is kept: the archive is trusted as far as it could be right.
    source.Entries["STAGENUM"] = WordBytes(5);
    EXPECT_EQ(ReadStageData(source).StageCount, 5);

    // Missing, negative or absurd counts become the run of maps the archive really has.
    struct Case {
        const char* what;
        std::optional<std::vector<uint8_t>> entry;
    } cases[] = {{"missing", std::nullopt},
                 {"negative", WordBytes(-1)},
                 {"absurd", WordBytes(0x7FFFFFFF)},
                 {"more than the entries", WordBytes(1000)}};
    for (const Case& c : cases) {
        MemoryStageSource t = ThreeStages();
        t.ExtraEntries = 20;
        if (c.entry) t.Entries["STAGENUM"] = *c.entry;
        const StageData d = ReadStageData(t);
        EXPECT_EQ(d.StageCount, 2) << c.what;
        EXPECT_TRUE(d.StageCountRepaired) << c.what;
        EXPECT_EQ(d.SceneFlags.size(), 3u) << c.what;
    }

    // Short integers take the bytes they have; an empty archive still has stage 0.
    EXPECT_EQ(EntryInt32(std::vector<uint8_t>{0x34, 0x12}), 0x1234);
    MemoryStageSource empty;
    const StageData none = ReadStageData(empty);
    EXPECT_EQ(none.DataVersion, 0);
    EXPECT_EQ(none.StageCount, 0);
    EXPECT_EQ(none.SceneFlags.size(), 1u);

    EXPECT_EQ(ContinueStage(3, 5), 3);
    EXPECT_EQ(ContinueStage(6, 5), 0);
    EXPECT_EQ(ContinueStage(TestPlayStageNo, 5), 0);
    EXPECT_EQ(ContinueStage(-4, 5), 0);
}

}  // namespace
}  // namespace kibbo
