/*
 * Plays single moves on small drawn boards and checks the state they leave behind. Move turns the
 * player and then walks, pushes or stays put; a walk or push books a step, which costs 3 points
 * and adds a log entry. A push also takes a snapshot first and, for a coloured bomb that lands on
 * floor, ends with a match check. There are two ways back: Undo returns to the latest snapshot for
 * 100 points, while BackOneStep reverts one walk from PrevStep for free. A drawn board has no
 * valid snapshot, so tests that undo without a push call BeginStage and TakeSnapshot first.
 */
#include "board/moves.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "board_text.h"
#include "event_log.h"

namespace kibbo {
namespace {

using test::BoardFromText;
using test::EventLog;

TEST(Moves, WalkBooksTheStep) {
    BoardState s = BoardFromText({"P__"});
    s.TotalScore = 500;
    s.StageScore = 50;
    s.Facing = PlayerFacing::Up;
    const MoveResult r = Move(s, Direction::Right);
    EXPECT_EQ(r.Outcome, MoveOutcome::Walked);
    EXPECT_EQ(s.PlayerX, 2);
    EXPECT_EQ(s.PlayerY, 1);
    EXPECT_EQ(s.Facing, PlayerFacing::Right);
    EXPECT_EQ(s.Steps, 1);
    EXPECT_EQ(s.TotalScore, 497);
    EXPECT_EQ(s.StageScore, 47);
    // MoveIndex is the next free log slot and starts at 1, so the first move goes into slot 1 and
    // leaves the index at 2.
    EXPECT_EQ(s.MoveIndex, 2);
    EXPECT_EQ(s.MoveLog[1], uint8_t(Direction::Right));
    // PrevStep keeps the position, facing and scores from before the move, which is what
    // BackOneStep needs.
    EXPECT_EQ(s.PrevStep.X, 1);
    EXPECT_EQ(s.PrevStep.Facing, PlayerFacing::Up);
    EXPECT_EQ(s.PrevStep.TotalScore, 500);
    EXPECT_TRUE(s.UndoEnabled);
    EXPECT_TRUE(s.BackOneEnabled);
}

TEST(Moves, StepCostNeverGoesBelowZero) {
    struct Case {
        int32_t before, after;
    } cases[] = {{0, 0}, {2, 0}, {3, 0}, {4, 1}, {100, 97}, {-5, 0}};
    // Step is called directly to test the booking alone. A score already below zero is raised to
    // 0, not merely spared the cost.
    for (const Case& c : cases) {
        BoardState s = BoardFromText({"P_"});
        s.TotalScore = c.before;
        s.StageScore = c.before;
        Step(s, Direction::Right);
        EXPECT_EQ(s.TotalScore, c.after) << c.before;
        EXPECT_EQ(s.StageScore, c.after) << c.before;
    }
}

TEST(Moves, BlockedMovesOnlyTurn) {
    // The player faces down; each row puts something in front of it to the right.
    const char* rows[] = {
        "P#", "P ", "Po", "Pb", "PX", "PK", "P9", "P0", "Prr", "Pr#", "Pre", "PrE", "Prk", "Pr ", "P*b", "Pr9",
    };
    // A bomb moves only onto floor or into a hole: a wall, another bomb, an exit, a key or an
    // empty cell behind it blocks the push. Even a blocked move enables undo, but it takes no
    // snapshot and costs nothing.
    for (const char* row : rows) {
        BoardState s = BoardFromText({row});
        s.TotalScore = 10;
        const BoardLayer before = s.Board;
        const MoveResult r = Move(s, Direction::Right);
        EXPECT_EQ(r.Outcome, MoveOutcome::Turned) << row;
        EXPECT_EQ(s.Facing, PlayerFacing::Right) << row;
        EXPECT_EQ(s.PlayerX, 1) << row;
        EXPECT_EQ(s.Steps, 0) << row;
        EXPECT_EQ(s.TotalScore, 10) << row;
        EXPECT_EQ(s.MoveIndex, 1) << row;
        EXPECT_TRUE(s.UndoEnabled) << row;
        EXPECT_FALSE(s.Snapshot.Valid) << row;
        EXPECT_EQ(s.Board, before) << row;
    }
}

TEST(Moves, ClosedExitIsAPlainWalk) {
    BoardState s = BoardFromText({"Pe"});
    const MoveResult r = Move(s, Direction::Right);
    EXPECT_EQ(r.Outcome, MoveOutcome::Walked);
    EXPECT_EQ(s.PlayerX, 2);
    EXPECT_EQ(s.At(2, 1), CellCode::ClosedExit);
    EXPECT_TRUE(s.BackOneEnabled);
}

TEST(Moves, PushOntoFloorMovesTheBombAndTakesTheSnapshot) {
    BoardState s = BoardFromText({"Pr_", "___"});
    s.TotalScore = 300;
    s.StageScore = 30;
    // Switched on by hand so that the push can be seen switching it off.
    s.BackOneEnabled = true;
    EventLog log;
    const MoveResult r = Move(s, Direction::Right, &log);
    EXPECT_EQ(r.Outcome, MoveOutcome::Pushed);
    EXPECT_FALSE(r.Explosion);
    EXPECT_EQ(s.At(2, 1), CellCode::Floor);
    EXPECT_EQ(s.At(3, 1), 28);
    EXPECT_EQ(s.PlayerX, 2);
    EXPECT_FALSE(s.BackOneEnabled);
    // The snapshot holds the board and counters from before the push.
    EXPECT_TRUE(s.Snapshot.Valid);
    EXPECT_EQ(CellAt(s.PreviewLayer, 2, 1), 28);
    EXPECT_EQ(CellAt(s.PreviewLayer, 3, 1), CellCode::Floor);
    EXPECT_EQ(s.Snapshot.X, 1);
    EXPECT_EQ(s.Snapshot.MoveIndex, 1);
    EXPECT_EQ(s.Snapshot.TotalScore, 300);
    EXPECT_EQ(s.Snapshot.Steps, 0);
    // The push animation saw the old bomb cell already cleared and its new cell not yet filled.
    ASSERT_EQ(log.AnimationBoards.size(), 1u);
    EXPECT_EQ(CellAt(log.AnimationBoards[0], 2, 1), CellCode::Floor);
    EXPECT_EQ(CellAt(log.AnimationBoards[0], 3, 1), CellCode::Floor);
    // The menu hook fires twice here, first when the move enables undo and again when the push
    // disables back. The step is booked before the match check, so 297 is reported first.
    const std::vector<std::string> expected = {
        "start", "menu undo=1 back=1", "menu undo=1 back=0", "push 28", "step 297", "match", "match end", "end"};
    EXPECT_EQ(log.Names, expected);
}

TEST(Moves, ChainBombPushedNextToAnythingNeverExplodes) {
    // The pushed chain bomb ends at (3, 1), with chain bombs to its right and below it.
    BoardState s = BoardFromText({"P*_*", "  *r"});
    EventLog log;
    const MoveResult r = Move(s, Direction::Right, &log);
    EXPECT_EQ(r.Outcome, MoveOutcome::Pushed);
    EXPECT_FALSE(r.Explosion);
    EXPECT_EQ(s.At(3, 1), CellCode::ChainBomb);
    // No match test at all for a chain bomb.
    EXPECT_EQ(std::count(log.Names.begin(), log.Names.end(), "match"), 0);
}

TEST(Moves, BombIntoHoleLeavesFloorWithoutPointsOrExplosion) {
    BoardState s = BoardFromText({"Pro", "  r"});
    s.TotalScore = 100;
    EventLog log;
    const MoveResult r = Move(s, Direction::Right, &log);
    EXPECT_EQ(r.Outcome, MoveOutcome::PushedIntoHole);
    EXPECT_FALSE(r.Explosion);
    EXPECT_EQ(s.At(3, 1), CellCode::Floor);
    EXPECT_EQ(s.At(3, 2), 28);  // the bomb of its colour next to the hole is untouched
    EXPECT_EQ(s.TotalScore, 97);
    EXPECT_TRUE(s.Snapshot.Valid);
    // Only one menu entry appears, because back was already off and the push changes nothing
    // there. The hole still reads as code 2 while the drop is shown and becomes floor afterwards,
    // and no match check follows.
    const std::vector<std::string> expected = {"start",   "menu undo=1 back=0", "push 28",
                                               "step 97", "drop 28 into 2",     "end"};
    EXPECT_EQ(log.Names, expected);

    // The filled hole is floor: the player walks on it and pushes a bomb over it.
    BoardState t = BoardFromText({"Pgo__"});
    Move(t, Direction::Right);  // g falls in
    // Puts a new bomb on the filled hole. The player, at x = 2 after the first push, then follows
    // it to 3 and 4.
    t.Set(3, 1, CellCode::FirstBomb + 2);
    EXPECT_EQ(Move(t, Direction::Right).Outcome, MoveOutcome::Pushed);
    EXPECT_EQ(t.At(4, 1), CellCode::FirstBomb + 2);
    EXPECT_EQ(Move(t, Direction::Right).Outcome, MoveOutcome::Pushed);
    EXPECT_EQ(t.PlayerX, 4);
}

TEST(Moves, PushUpIntoHoleLeavesThePlayerBelowIt) {
    BoardState s = BoardFromText({"o", "r", "P"});
    Move(s, Direction::Up);
    // The player takes the cell the bomb left, y = 2, and does not follow it onto the filled hole
    // at y = 1.
    EXPECT_EQ(s.PlayerY, 2);
    EXPECT_EQ(s.At(1, 1), CellCode::Floor);
}

TEST(Moves, UndoRestoresThePushAndCosts100) {
    BoardState s = BoardFromText({"_Pr_"});
    BeginStage(s);
    TakeSnapshot(s);
    // The two walks bring 156 / 86 down to 150 / 80, and the push to 147 / 77. Undo goes back to
    // the scores in the snapshot before charging 100, so the total is 50 and not 47, and the stage
    // score stops at 0.
    s.TotalScore = 156;
    s.StageScore = 86;
    Move(s, Direction::Left);
    Move(s, Direction::Right);  // 150 / 80 when the push starts
    Move(s, Direction::Right);
    ASSERT_EQ(s.At(4, 1), 28);
    ASSERT_EQ(s.TotalScore, 147);
    const PlayerFacing facing = s.Facing;
    ASSERT_TRUE(Undo(s));
    EXPECT_EQ(s.TotalScore, 50);
    EXPECT_EQ(s.StageScore, 0);
    EXPECT_EQ(s.At(3, 1), 28);
    EXPECT_EQ(s.At(4, 1), CellCode::Floor);
    EXPECT_EQ(s.PlayerX, 2);
    EXPECT_EQ(s.PrevStep.X, 2);
    EXPECT_EQ(s.Steps, 2);
    // Two walks were logged before the push, so the next free slot is 3 again and the push drops
    // out of the log.
    EXPECT_EQ(s.MoveIndex, 3);
    EXPECT_EQ(s.Facing, facing);
    EXPECT_FALSE(s.UndoEnabled);
    EXPECT_FALSE(s.BackOneEnabled);
    // A second undo does nothing until another push.
    const BoardState after = s;
    EXPECT_FALSE(Undo(s));
    EXPECT_EQ(s.TotalScore, after.TotalScore);
    EXPECT_EQ(s.Board, after.Board);
}

TEST(Moves, UndoBeforeTheFirstPushReturnsToTheStart) {
    BoardState s = BoardFromText({"P___", "_r__"});
    BeginStage(s);
    TakeSnapshot(s);
    // Placed after the snapshot was taken. Undo must remove it, because the whole board is
    // restored and not just the player. Walking takes no new snapshot, so both steps are undone
    // together.
    s.Set(4, 2, CellCode::Block);  // something the snapshot does not hold
    Move(s, Direction::Right);
    Move(s, Direction::Right);
    ASSERT_TRUE(Undo(s));
    EXPECT_EQ(s.PlayerX, 1);
    EXPECT_EQ(s.Steps, 0);
    EXPECT_EQ(s.MoveIndex, 1);
    EXPECT_EQ(s.At(4, 2), CellCode::Floor);
}

TEST(Moves, UndoAfterTheKeyGivesTheKeyBack) {
    // The blank fourth row only moves the next row down, which puts the closed exit at (5, 5).
    // Taking the key opens that exit but takes no snapshot, so undo goes back past it to before
    // the push.
    BoardState s = BoardFromText({"_k", "Pr_", "___", "", "    e"});
    Move(s, Direction::Right);  // the bomb to (3, 2)
    Move(s, Direction::Up);     // the key at (2, 1)
    ASSERT_TRUE(s.HasKey);
    ASSERT_EQ(s.At(5, 5), CellCode::OpenExit);
    ASSERT_TRUE(Undo(s));
    EXPECT_FALSE(s.HasKey);
    EXPECT_EQ(s.At(2, 1), CellCode::Key);
    EXPECT_EQ(s.At(5, 5), CellCode::ClosedExit);
    EXPECT_EQ(s.At(2, 2), 28);
    EXPECT_EQ(s.PlayerX, 1);
    EXPECT_EQ(s.PlayerY, 2);
}

TEST(Moves, BackOneStepTakesBackAWalk) {
    BoardState s = BoardFromText({"P__"});
    s.TotalScore = 40;
    s.StageScore = 40;
    EXPECT_FALSE(BackOneStep(s));  // never enabled at the start
    Move(s, Direction::Right);
    // A blocked move still saves the facing it started from, here Right, while the position and
    // scores saved by the walk stay. That is why the step back below restores x = 1 and 40 points
    // but not the original facing.
    Move(s, Direction::Up);  // blocked: turns, BackOne stays
    ASSERT_TRUE(s.BackOneEnabled);
    ASSERT_TRUE(BackOneStep(s));
    EXPECT_EQ(s.PlayerX, 1);
    EXPECT_EQ(s.Facing, PlayerFacing::Right);  // the facing before the latest attempt
    EXPECT_EQ(s.Steps, 0);
    EXPECT_EQ(s.TotalScore, 40);
    EXPECT_EQ(s.StageScore, 40);
    EXPECT_EQ(s.MoveIndex, 1);
    // Only one step is kept, so taking it back switches the function off until the next walk.
    EXPECT_FALSE(BackOneStep(s));
}

TEST(Moves, PushesAndKeysDisableBackOne) {
    BoardState s = BoardFromText({"P_r_", "  k"});
    Move(s, Direction::Right);
    ASSERT_TRUE(s.BackOneEnabled);
    Move(s, Direction::Right);  // push
    EXPECT_FALSE(s.BackOneEnabled);
    EXPECT_FALSE(BackOneStep(s));
    // The push leaves the player at (3, 1), directly above the key. Taking the key is a step too,
    // but unlike a plain walk it must not switch BackOne on again.
    Move(s, Direction::Down);  // the key
    EXPECT_FALSE(s.BackOneEnabled);
}

TEST(Moves, LogStopsAt1999ButMoveIndexGoesOn) {
    BoardState s = BoardFromText({"P_"});
    // The last usable slot of the log. The first step fills it, and the second only counts: the
    // index goes from 2000 to 2001 while the log stays unchanged.
    s.MoveIndex = 1999;
    StepRecord a = Step(s, Direction::Left);
    EXPECT_TRUE(a.Logged);
    EXPECT_EQ(s.MoveLog[1999], uint8_t(Direction::Left));
    const auto log = s.MoveLog;
    StepRecord b = Step(s, Direction::Down);
    EXPECT_FALSE(b.Logged);
    EXPECT_EQ(s.MoveIndex, 2001);
    EXPECT_EQ(s.MoveLog, log);
}

TEST(Moves, PointerDirection) {
    // The player's picture at (100, 200), 36x48: its centre is (118, 224).
    struct Case {
        int32_t x, y, expected;
    } cases[] = {
        {100, 200, -1}, {135, 247, -1}, {136, 224, 0}, {99, 224, 1},  {118, 199, 2}, {118, 248, 3},
        {168, 260, 0},  {150, 256, 3},  {86, 192, 2},  {150, 192, 2}, {86, 256, 3},  {300, 230, 0},
    };
    // Results 0 to 3 are right, left, up and down, and -1 means the point is on the picture, whose
    // right and bottom edges are exclusive. Outside it the larger pixel distance from the centre
    // decides: (168, 260) is 50 across and 36 down, so right. On a tie, such as 32 and 32 at (150,
    // 256), up or down wins.
    for (const Case& c : cases)
        EXPECT_EQ(PointerDirection(100, 200, TPoint{c.x, c.y}), c.expected) << c.x << "," << c.y;
}

TEST(Moves, NothingBeyondTheBoardIsEnteredOrWritten) {
    // The ring cells hold floor, so the player and a bomb can reach the edge of the 20x14 layer.
    BoardState s;
    for (int32_t x = 0; x < BoardWidth; ++x) s.Set(x, 0, CellCode::Floor);
    s.PlayerX = 19;
    s.PlayerY = 0;
    // Cells outside the layer read as empty, and an empty cell blocks a walk just as it does
    // inside the board.
    EXPECT_EQ(Move(s, Direction::Right).Outcome, MoveOutcome::Turned);
    EXPECT_EQ(Move(s, Direction::Up).Outcome, MoveOutcome::Turned);
    s.Set(18, 0, 29);
    EXPECT_EQ(Move(s, Direction::Left).Outcome, MoveOutcome::Pushed);
    s.PlayerX = 1;
    // The bomb stands on the last column, so pushing it would need a cell at x = -1. The move must
    // end as a turn, with nothing written there.
    s.Set(0, 0, 29);
    EXPECT_EQ(Move(s, Direction::Left).Outcome, MoveOutcome::Turned);  // beyond x = 0 reads empty
    EXPECT_EQ(s.At(-1, 0), CellCode::Empty);

    // A bomb pushed onto the ring runs its match test there without reaching past the layer.
    BoardState t;
    for (int32_t y = 0; y < BoardHeight; ++y) t.Set(19, y, CellCode::Floor);
    t.Set(18, 5, CellCode::Floor);
    // The partner sits on the ring just below the cell where the pushed bomb will land, (19, 5).
    t.Set(19, 6, 30);
    t.PlayerX = 17;
    t.PlayerY = 5;
    t.Set(17, 5, CellCode::Floor);
    t.Set(18, 5, 30);
    t.Set(19, 5, CellCode::Floor);
    const MoveResult r = Move(t, Direction::Right);
    // The pushed bomb and its partner both lie on the ring: marked, but nothing explodes.
    ASSERT_TRUE(r.Explosion);
    EXPECT_EQ(LayerAt(r.Explosion->Marks, 19, 5), 1);
    EXPECT_EQ(LayerAt(r.Explosion->Marks, 19, 6), 1);
    EXPECT_EQ(t.At(19, 5), 30);
    EXPECT_EQ(t.At(19, 6), 30);
    // A result with zero points is still a match: Explosion is set because the bombs touch,
    // although neither of them may blow up on the ring.
    EXPECT_EQ(r.Explosion->Points, 0);
}

}  // namespace
}  // namespace kibbo
