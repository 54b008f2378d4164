#include "board/stage_clear.h"

#include <gtest/gtest.h>

#include "board_text.h"
#include "event_log.h"
#include "board/moves.h"

namespace kibbo {
namespace {

using test::BoardFromText;
using test::EventLog;

TEST(Keys, KeyOpensAVisibleClosedExit) {
    BoardState s = BoardFromText({"Pk_e"});
    EventLog log;
    const MoveResult r = Move(s, Direction::Right, &log);
    EXPECT_EQ(r.Outcome, MoveOutcome::TookKey);
    ASSERT_TRUE(r.Key);
    EXPECT_TRUE(r.Key->OpeningPlayed);
    EXPECT_TRUE(r.Key->ExitOpened);
    EXPECT_TRUE(s.HasKey);
    EXPECT_EQ(s.At(2, 1), CellCode::Floor);
    EXPECT_EQ(s.At(4, 1), CellCode::OpenExit);
    EXPECT_FALSE(s.BackOneEnabled);
    // The walk shows the key still lying there; the opening plays on the closed exit.
    EXPECT_EQ(CellAt(log.AnimationBoards[0], 2, 1), CellCode::Key);
    const std::vector<std::string> expected = {
        "start", "menu undo=1 back=0", "walk", "menu undo=1 back=1", "menu undo=1 back=0", "step 0",
        "key",   "opening 4,1 code 6", "end"};
    EXPECT_EQ(log.Names, expected);
}

TEST(Keys, KeyLeavesAnExitBlockAsItIs) {
    BoardState s = BoardFromText({"Pk_X"});
    const MoveResult r = Move(s, Direction::Right);
    EXPECT_FALSE(r.Key->OpeningPlayed);
    EXPECT_EQ(s.At(4, 1), CellCode::ExitBlock);
}

TEST(Keys, KeyRevealsADisguisedExit) {
    BoardState s = BoardFromText({"Pk_b"});
    s.ExitX = 4;
    s.ExitY = 1;
    const MoveResult r = Move(s, Direction::Right);
    EXPECT_TRUE(r.Key->ExitSetToBlock);
    EXPECT_EQ(s.At(4, 1), CellCode::ExitBlock);
}

TEST(Keys, SecondKeyCoversTheOpenExit) {
    BoardState s = BoardFromText({"Pkke"});
    Move(s, Direction::Right);
    EXPECT_EQ(s.At(4, 1), CellCode::OpenExit);
    const MoveResult r = Move(s, Direction::Right);
    EXPECT_TRUE(r.Key->ExitSetToBlock);
    EXPECT_FALSE(r.Key->OpeningPlayed);
    EXPECT_EQ(s.At(4, 1), CellCode::ExitBlock);
}

TEST(Keys, KeyFromABlockRevealsTheExitThatAMatchThenOpens) {
    // The key lies in a key block, the exit is disguised as a plain block at (4, 4).
    BoardState s = BoardFromText({"Pr_Kr", "   g", "   _", "   b", "   g"});
    s.ExitX = 4;
    s.ExitY = 4;
    ASSERT_TRUE(Move(s, Direction::Right).Explosion);  // r, K, r: the key block leaves a key
    EXPECT_EQ(s.At(4, 1), CellCode::Key);
    Move(s, Direction::Right);
    const MoveResult key = Move(s, Direction::Right);
    ASSERT_EQ(key.Outcome, MoveOutcome::TookKey);
    EXPECT_TRUE(key.Key->ExitSetToBlock);
    EXPECT_EQ(s.At(4, 4), CellCode::ExitBlock);
    const MoveResult push = Move(s, Direction::Down);  // g encloses the exit block with the other g
    ASSERT_TRUE(push.Explosion);
    EXPECT_EQ(s.At(4, 4), CellCode::OpenExit);
    Move(s, Direction::Down);
    const MoveResult clear = Move(s, Direction::Down);
    EXPECT_EQ(clear.Outcome, MoveOutcome::ClearedStage);
    EXPECT_TRUE(clear.Clear->AllBombsCleared);
}

// The opening's pause lets the window handle messages, so an undo can run in the middle of the move.
class UndoDuringOpening : public MoveObserver {
public:
    explicit UndoDuringOpening(BoardState& state) : StoredState(state) {}
    void ExitOpening(const BoardState&, int32_t, int32_t) override { Undo(StoredState); }

private:
    BoardState& StoredState;
};

TEST(Keys, UndoDuringTheOpeningKeepsTheKeyOnTheBoard) {
    BoardState s = BoardFromText({"Pr_", " k", " _", " e"});
    Move(s, Direction::Right);  // push: the snapshot
    UndoDuringOpening undo(s);
    ASSERT_EQ(Move(s, Direction::Down, &undo).Outcome, MoveOutcome::TookKey);
    EXPECT_EQ(s.PlayerX, 1);
    EXPECT_EQ(s.PlayerY, 1);
    EXPECT_EQ(s.At(1, 1), CellCode::Floor);
    EXPECT_EQ(s.At(2, 2), CellCode::Key);
    EXPECT_FALSE(s.HasKey);
    EXPECT_EQ(s.At(2, 4), CellCode::ClosedExit);
}

TEST(StageClear, BonusWhenNoBombIsLeft) {
    BoardState s = BoardFromText({"PE"});
    s.HasKey = true;
    s.TotalScore = 50;
    s.StageScore = 10;
    EventLog log;
    const MoveResult r = Move(s, Direction::Right, &log);
    EXPECT_EQ(r.Outcome, MoveOutcome::ClearedStage);
    ASSERT_TRUE(r.Clear);
    EXPECT_TRUE(r.Clear->AllBombsCleared);
    EXPECT_EQ(r.Clear->Bonus, 1000);
    EXPECT_TRUE(s.AllBombsCleared);
    EXPECT_EQ(s.TotalScore, 1047);
    EXPECT_EQ(s.StageScore, 1007);
    EXPECT_EQ(s.PlayerX, 2);
    // The move ends with the clear: no redraw-and-wait ending.
    const std::vector<std::string> expected = {
        "start", "menu undo=1 back=0", "exit", "walk", "menu undo=1 back=1", "step 47", "clear", "clear bonus 1000"};
    EXPECT_EQ(log.Names, expected);
}

TEST(StageClear, NoBonusWithAChainBombLeft) {
    for (char bomb : {'*', 'r', 'm'}) {
        BoardState s = BoardFromText({"PE", std::string(1, bomb) + "_"});
        const MoveResult r = Move(s, Direction::Right);
        ASSERT_TRUE(r.Clear) << bomb;
        EXPECT_FALSE(r.Clear->AllBombsCleared) << bomb;
        EXPECT_EQ(r.Clear->Bonus, 0) << bomb;
        EXPECT_EQ(s.TotalScore, 0) << bomb;
    }
    // Bombs on the outer ring do not count.
    BoardState s = BoardFromText({"r", "PE"}, 1, 0);
    EXPECT_TRUE(Move(s, Direction::Right).Clear->AllBombsCleared);
}

}  // namespace
}  // namespace kibbo
