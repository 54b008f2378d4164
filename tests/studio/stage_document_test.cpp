// The stage being edited: edits as snapshots (one undo step per edit, however many cells it
// changed), the fills, and saving in both forms as one step.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/save_file.h"
#include "board/stage_replay.h"
#include "common/file_bytes.h"
#include "content/fixtures.h"
#include "studio/recent_files.h"
#include "studio/stage_checks.h"
#include "studio/stage_document.h"
#include "studio/step_player.h"

namespace kibbo::studio {
namespace {

using testing::FileBytes;
using testing::WriteBytes;

// BeginEdit and CommitEdit bracket the seven SetCell calls into one step, while FillRectangle
// makes a step by itself, which gives the depth of 2.
TEST(StageDocument, AnEditIsOneUndoStepAndRedoComesBack) {
    StageDocument document;
    const StageFile original = document.Stage();
    document.BeginEdit();
    for (int32_t x = 3; x <= 9; ++x) document.SetCell(x, 4, CellCode::FirstBomb);
    document.CommitEdit();
    // The corners (12, 9) and (10, 6) cover x 10 to 12 and y 6 to 9, so (11, 7) lies inside and
    // serves as the probe below.
    document.FillRectangle(12, 9, 10, 6, uint8_t(1));  // corners in any order
    EXPECT_EQ(document.UndoDepth(), 2u);
    EXPECT_EQ(CellAt(document.Stage().Cells, 11, 7), 1);
    EXPECT_TRUE(document.Dirty());

    // The first undo takes back the rectangle alone and leaves the bombs; the second restores the
    // original cells, and a third has nothing left and returns false.
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(CellAt(document.Stage().Cells, 11, 7), CellCode::Floor);
    EXPECT_EQ(CellAt(document.Stage().Cells, 5, 4), CellCode::FirstBomb);
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(document.Stage().Cells, original.Cells);
    EXPECT_FALSE(document.Undo());
    ASSERT_TRUE(document.Redo());
    ASSERT_TRUE(document.Redo());
    EXPECT_EQ(CellAt(document.Stage().Cells, 11, 7), 1);
    // A new edit after undo drops what could have been redone.
    document.Undo();
    // Outside a BeginEdit bracket a single SetCell counts as an edit of its own, so it is enough
    // to empty the redo side.
    document.SetCell(1, 1, CellCode::Hole);
    EXPECT_FALSE(document.CanRedo());
    // An edit that changes nothing leaves no step.
    const size_t depth = document.UndoDepth();
    // The cell already holds Hole from the edit above, so the commit finds the same stage and the
    // depth stays put.
    document.BeginEdit();
    document.SetCell(1, 1, CellCode::Hole);
    document.CommitEdit();
    EXPECT_EQ(document.UndoDepth(), depth);
}

TEST(StageDocument, FloodFillTakesTheJoinedCellsOfOneCodeOnly) {
    StageDocument document;
    // A wall across the room at x = 9 parts the floor.
    document.FillRectangle(9, 1, 9, 12, uint8_t(1));
    // The fill starts at (3, 3) and has to reach both far corners of the left part, (1, 12) and
    // (8, 1). A gap in the wall column would let it leak through to (10, 5).
    document.FloodFill(3, 3, CellCode::Hole);
    EXPECT_EQ(CellAt(document.Stage().Cells, 1, 12), CellCode::Hole);
    EXPECT_EQ(CellAt(document.Stage().Cells, 8, 1), CellCode::Hole);
    EXPECT_EQ(CellAt(document.Stage().Cells, 10, 5), CellCode::Floor);  // beyond the wall
    EXPECT_EQ(CellAt(document.Stage().Cells, 2, 2), CellCode::Start);   // another code
    EXPECT_EQ(CellAt(document.Stage().Cells, 0, 0), 1);                 // the ring
    EXPECT_EQ(document.UndoDepth(), 2u);
}

TEST(StageDocument, SavesEachFormByItsNameAndReadsBothBack) {
    content::TempDir dir;
    StageDocument document;
    document.SetAuthor("Studio");
    document.SetScene(uint8_t(0x12));
    document.SetCell(6, 6, CellCode::KeyBlock);
    std::string error;
    // The same document is saved under each name in turn, so it has to write either form whatever
    // it wrote before. The expected form is taken from FormOfPath, which ties Save to that
    // function's reading of the name.
    for (const char* name : {"room.txt", "room.map", "ROOM.TXT"}) {
        const std::string path = dir.File(name);
        ASSERT_TRUE(document.Save(path, error)) << error;
        const std::vector<uint8_t> bytes = FileBytes(path);
        EXPECT_EQ(LooksLikeStageText(bytes), FormOfPath(path) == StageForm::Text) << name;
        StageDocument reopened;
        ASSERT_TRUE(reopened.Open(path, error)) << error;
        EXPECT_EQ(reopened.Stage().Cells, document.Stage().Cells) << name;
        EXPECT_EQ(reopened.Stage().Author, "Studio") << name;
        EXPECT_FALSE(reopened.Dirty());
        // Only the text form carries the scene byte.
        EXPECT_EQ(reopened.Stage().Scene.value_or(0), FormOfPath(path) == StageForm::Text ? 0x12 : 0) << name;
    }
    // Each save moves the document to the path it was given, so the last name in the loop is the
    // current one.
    EXPECT_EQ(document.Path(), dir.File("ROOM.TXT"));
    EXPECT_FALSE(document.Dirty());
}

TEST(StageDocument, AFailedSaveKeepsTheOldFileAndTheEdits) {
    content::TempDir dir;
    const std::string path = dir.File("keep.txt");
    StageDocument document;
    std::string error;
    ASSERT_TRUE(document.Save(path, error));
    const std::vector<uint8_t> before = FileBytes(path);
    document.SetCell(4, 4, CellCode::Key);
    // Only the rename step fails, so the steps before it run normally and the old file must
    // survive until the very last moment of a save.
    platform::SetSaveFaultHook([](platform::SaveStep step) {
        return step == platform::SaveStep::Rename ? platform::SaveFault::Fail : platform::SaveFault::None;
    });
    // An empty path saves to the document's current path, set by the first save.
    EXPECT_FALSE(document.Save("", error));
    // The hook is set for the whole process, not for this document, so it is removed before
    // anything else can save. The check above is an EXPECT, which lets the test reach this line
    // even when it fails.
    platform::SetSaveFaultHook(nullptr);
    EXPECT_NE(error.find("rename"), std::string::npos) << error;
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_TRUE(document.Dirty());
    EXPECT_EQ(CellAt(document.Stage().Cells, 4, 4), CellCode::Key);
}

TEST(StageDocument, OpenRefusesWhatIsNoStageAndKeepsTheStageInHand) {
    content::TempDir dir;
    WriteBytes(dir.File("short.map"), std::vector<uint8_t>(40, 1));
    StageDocument document;
    // This unsaved edit is the witness: it must still be there after a file that is too short and
    // after one that does not exist.
    document.SetCell(3, 3, CellCode::Hole);
    std::string error;
    EXPECT_FALSE(document.Open(dir.File("short.map"), error));
    EXPECT_FALSE(document.Open(dir.File("missing.txt"), error));
    EXPECT_EQ(CellAt(document.Stage().Cells, 3, 3), CellCode::Hole);
}

TEST(StageChecks, ALineThatNamesACellMarksIt) {
    StageFile stage = TemplateStage();
    SetCell(stage.Cells, 0, 5, CellCode::Floor);  // a gap in the ring
    SetCell(stage.Cells, 2, 2, CellCode::Floor);  // no start
    const std::vector<StageCheck> checks = CheckStage(stage);
    ASSERT_EQ(checks.size(), 2u);
    ASSERT_TRUE(checks[0].Cell.has_value()) << checks[0].Text;
    // The checks come in a fixed order here: the gap in the ring names its cell, while the missing
    // start has no cell to point at.
    EXPECT_EQ(*checks[0].Cell, (CellRef{0, 5}));
    EXPECT_FALSE(checks[1].Cell.has_value()) << checks[1].Text;
    // Of two cells in a text the first is taken. Column 19 is accepted and 20 is not, and a pair
    // with a missing or non-numeric part is passed over.
    EXPECT_EQ(CellNamedIn("at (19, 13) and (3, 4)"), (CellRef{19, 13}));
    EXPECT_FALSE(CellNamedIn("(20, 3) (1,) (x, 2)").has_value());
}

TEST(StepPlayer, StepsForwardAndBackExactlyAndStopsWhereAStepMovesNothing) {
    StageFile stage = TemplateStage();
    SetCell(stage.Cells, 3, 3, uint8_t(1));  // a wall below (3, 2)
    StepPlayer player;
    // From the start at (2, 2), code 0 leads to (3, 2) and code 3 then runs into the wall at (3,
    // 3).
    ASSERT_TRUE(player.Load(stage, {0, 3, 1}));  // right, then down into the wall
    ASSERT_TRUE(player.Forward());
    EXPECT_EQ(player.Board().PlayerX, 3);
    EXPECT_EQ(player.Board().Steps, 1);
    EXPECT_FALSE(player.Forward());
    // The blocked step is not counted and ends the playback: Stuck is 1, the index of the code
    // that moved nothing, and AtEnd holds although that code was never carried out.
    EXPECT_EQ(player.Stuck(), 1);
    EXPECT_TRUE(player.AtEnd());
    // Back has to restore the step counter along with the position, and must leave the player able
    // to go forward again.
    ASSERT_TRUE(player.Back());
    EXPECT_EQ(player.Board().PlayerX, 2);
    EXPECT_EQ(player.Board().Steps, 0);
    ASSERT_TRUE(player.Forward());
    EXPECT_EQ(player.Board().PlayerX, 3);
    StageFile noStart = TemplateStage();
    SetCell(noStart.Cells, 2, 2, CellCode::Floor);
    // A failed Load also drops the recording loaded before, unlike StageDocument::Open, which
    // keeps its stage.
    EXPECT_FALSE(player.Load(noStart, {0}));
    EXPECT_FALSE(player.Loaded());
}

TEST(RecentFiles, NewestFirstWithoutRepeatsAndKeptBetweenRuns) {
    content::TempDir dir;
    // The test does not create the folder "sub" itself, so storing the list has to cope with a
    // folder that is not there yet.
    const std::string list = dir.File("sub/recent.txt");
    {
        // The inner scope ends this object before the second one loads, so what that one shows can
        // only come from the stored list.
        RecentFiles recent(list);
        for (int i = 0; i < 10; ++i) recent.Add(dir.File("s" + std::to_string(i) + ".txt"));
        // Adding s3 again moves it to the front instead of listing it twice, so the order begins
        // s3, s9.
        recent.Add(dir.File("s3.txt"));
    }
    RecentFiles again(list);
    again.Load();
    ASSERT_EQ(again.Paths().size(), RecentFiles::Limit);
    EXPECT_EQ(again.Paths()[0], dir.File("s3.txt"));
    EXPECT_EQ(again.Paths()[1], dir.File("s9.txt"));
    EXPECT_EQ(std::count(again.Paths().begin(), again.Paths().end(), dir.File("s3.txt")), 1);
}

}  // namespace
}  // namespace kibbo::studio
