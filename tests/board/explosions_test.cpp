/*
 * Checks how a match is found, scored and played out in frames. Some tests push a bomb with Move,
 * so the step cost and the frame sequence take part; others place the bomb and call CheckMatch
 * directly, which leaves the explosion points alone in the score. An exploding cell scores 100
 * times its wave: matching bombs are wave 1, the single piece enclosed between them wave 2, and
 * whatever an enclosed chain bomb sets off wave 3 or later. Cells on the outer ring of the board
 * can be marked but neither explode nor score.
 */
#include "board/explosions.h"

#include <gtest/gtest.h>

#include <vector>

#include "board_text.h"
#include "event_log.h"
#include "board/moves.h"

namespace kibbo {
namespace {

using test::BoardFromText;
using test::EventLog;

// The step is paid before the explosion is counted: 1000 - 3 + 200 = 1197. StageScore starts at 0,
// where the step cost cannot lower it, so it ends at 200 and not 197.
TEST(Explosions, TouchingBombsScore100Each) {
    BoardState s = BoardFromText({"Pr_", "  r"});
    s.TotalScore = 1000;
    const MoveResult r = Move(s, Direction::Right);
    ASSERT_TRUE(r.Explosion);
    EXPECT_EQ(r.Explosion->Points, 200);
    EXPECT_EQ(s.TotalScore, 1197);
    EXPECT_EQ(s.StageScore, 200);
    EXPECT_EQ(s.At(3, 1), CellCode::Floor);
    EXPECT_EQ(s.At(3, 2), CellCode::Floor);
    // Three wave frames, then finishing frames until the cells of frame 1 change on frame 10.
    EXPECT_EQ(r.Explosion->LastWave, 3);
    EXPECT_EQ(r.Explosion->FrameCount, 10);
}

// The push puts the bomb at x = 3, beside the block at 4 with a partner at 5: 100 + 200 + 100 =
// 400.
TEST(Explosions, EnclosedBlockScores200) {
    BoardState s = BoardFromText({"Pr_br"});
    const MoveResult r = Move(s, Direction::Right);
    ASSERT_TRUE(r.Explosion);
    EXPECT_EQ(r.Explosion->Points, 400);
    for (int32_t x = 3; x <= 5; ++x) EXPECT_EQ(s.At(x, 1), CellCode::Floor) << x;
    EXPECT_EQ(LayerAt(r.Explosion->Marks, 4, 1), 2);
}

TEST(Explosions, ChainScoresByWaveAndRunsFrameByFrame) {
    // The pushed bomb and its partner enclose a chain bomb, which sets off the blocks above and
    // below it: 100 + 200 + 100 + 600.
    BoardState s = BoardFromText({"   b ", "Pr_*r", "   b "});
    EventLog log;
    log.WatchX = 4;
    log.WatchY = 1;
    const MoveResult r = Move(s, Direction::Right, &log);
    ASSERT_TRUE(r.Explosion);
    const ExplosionResult& e = *r.Explosion;
    EXPECT_EQ(e.Points, 1000);
    // The marks add up the wave numbers, 1 + 1 + 2 + 3 + 3 = 10. That is still one short of
    // showing the bonus figure.
    EXPECT_EQ(e.MarkTotal, 10);
    EXPECT_FALSE(e.ShowsBonus());
    EXPECT_EQ(e.LastWave, 4);

    struct Expected {
        int32_t x, y, wave, total;
    } expected[] = {{3, 2, 1, 100}, {5, 2, 1, 200}, {4, 2, 2, 400}, {4, 1, 3, 700}, {4, 3, 3, 1000}};
    // Cells come in wave order, and StageAfter is the running total once that cell has scored: the
    // chain bomb raises 200 to 400, then each block adds 300. The size check is fatal because the
    // loop indexes both lists.
    ASSERT_EQ(e.Cells.size(), std::size(expected));
    for (size_t i = 0; i < e.Cells.size(); ++i) {
        EXPECT_EQ(e.Cells[i].X, expected[i].x) << i;
        EXPECT_EQ(e.Cells[i].Y, expected[i].y) << i;
        EXPECT_EQ(e.Cells[i].Wave, expected[i].wave) << i;
        EXPECT_EQ(e.Cells[i].StageAfter, expected[i].total) << i;
    }

    // A wave-3 block starts on frame 3, shows frames 0..8 on frames 3..11 and becomes floor on
    // frame 12, the last one; until then the board keeps its old code.
    ASSERT_EQ(e.FrameCount, 12);
    ASSERT_EQ(log.WatchCounter.size(), 12u);
    // Entry 0 belongs to frame 1, and -1 means the cell has not started. The watched block at (4,
    // 1) starts on frame 3, so its counter reaches 9 on frame 12, when the code changes.
    const std::vector<int32_t> counters = {-1, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(log.WatchCounter, counters);
    for (size_t f = 0; f < 11; ++f) EXPECT_EQ(log.WatchCode[f], CellCode::Block) << f;
    EXPECT_EQ(log.WatchCode[11], CellCode::Floor);
    for (const ExplosionFrameInfo& f : log.Frames) EXPECT_EQ(f.WaveFrame, f.Number <= 4) << f.Number;
    EXPECT_EQ(s.At(4, 1), CellCode::Floor);
    EXPECT_EQ(s.At(4, 3), CellCode::Floor);
}

TEST(Explosions, BonusFigureFrom11Marks) {
    // The same chain as above with one more red bomb below the pushed one. Its single mark lifts
    // the total from 10 to 11, and the figure is 100 times that.
    BoardState s = BoardFromText({"   b ", "Pr_*r", "  rb"});
    const MoveResult r = Move(s, Direction::Right);
    ASSERT_TRUE(r.Explosion);
    EXPECT_EQ(r.Explosion->MarkTotal, 11);
    EXPECT_TRUE(r.Explosion->ShowsBonus());
    EXPECT_EQ(r.Explosion->BonusFigure(), 1100);
}

struct CellAfter {
    int32_t x, y;
    uint8_t code;
};

// The rows are placed at (x0, y0), which may lie on the ring, and bombX and bombY name the bomb
// that starts the check. The cells in after are compared even when no match is expected, to show
// that nothing changed.
struct MatchCase {
    const char* name;
    std::vector<std::string_view> rows;
    int32_t x0, y0;
    int32_t bombX, bombY;
    bool hasKey;
    int32_t points;  // -1: no match at all
    std::vector<CellAfter> after;
};

// Sets only cells and the key. Unlike BoardFromText it records neither a player nor an exit
// position, so a plain block in these cases is not taken for a disguised exit.
BoardState Build(const MatchCase& c) {
    BoardState s;
    int32_t y = c.y0;
    for (std::string_view row : c.rows) {
        for (size_t i = 0; i < row.size(); ++i) s.Set(c.x0 + int32_t(i), y, test::CodeOfChar(row[i]));
        ++y;
    }
    s.HasKey = c.hasKey;
    return s;
}

TEST(Explosions, MatchCases) {
    // Chain through chain bombs, traced: the two red bombs give 200, the chain bomb between them
    // 200, the one above it 300 in wave 3 and the block on top 400 in wave 4, together 1100.
    const MatchCase cases[] = {
        {"another colour enclosed, passes nothing on", {" b ", "rgr"}, 1, 1, 1, 2, false, 400, {{2, 2, 4}, {2, 1, 24}}},
        {"wall 9 is never enclosed", {"r9r"}, 1, 1, 1, 1, false, -1, {{2, 1, 9}}},
        {"wall 10 is never enclosed", {"r0r"}, 1, 1, 1, 1, false, -1, {{2, 1, 10}}},
        {"two pieces between do nothing", {"rbbr"}, 1, 1, 1, 1, false, -1, {{2, 1, 24}, {3, 1, 24}}},
        {"below and above at once",
         {"r", "b", "r", "r"},
         2,
         1,
         2,
         3,
         false,
         500,
         {{2, 1, 4}, {2, 2, 4}, {2, 3, 4}, {2, 4, 4}}},
        {"walls fall to a chain", {" 9 ", "r*r", " 0 "}, 1, 1, 1, 2, false, 1000, {{2, 1, 4}, {2, 3, 4}}},
        {"chain through chain bombs", {" b ", " * ", "r*r"}, 1, 1, 1, 3, false, 1100, {{2, 1, 4}, {2, 2, 4}}},
        {"row 11 encloses with the partner on the ring",
         {"r", "b", "r"},
         5,
         11,
         5,
         11,
         false,
         300,
         {{5, 11, 4}, {5, 12, 4}, {5, 13, 28}}},
        {"a ring partner is marked but stays", {"r", "r"}, 5, 12, 5, 12, false, 100, {{5, 12, 4}, {5, 13, 28}}},
        {"a chain reaching the ring leaves it", {" b ", "r*r"}, 1, 0, 1, 1, false, 400, {{2, 0, 24}, {2, 1, 4}}},
        {"exit block without the key", {"rXr"}, 1, 1, 1, 1, false, 400, {{2, 1, 6}}},
        {"exit block with the key", {"rXr"}, 1, 1, 1, 1, true, 400, {{2, 1, 3}}},
        {"key block leaves a key even when the key is held", {"rKr"}, 1, 1, 1, 1, true, 400, {{2, 1, 7}}},
        {"chain bomb enclosed by chain bombs is no match", {"*b*"}, 1, 1, 1, 1, false, -1, {{2, 1, 24}}},
    };
    for (const MatchCase& c : cases) {
        BoardState s = Build(c);
        const std::optional<ExplosionResult> r = CheckMatch(s, c.bombX, c.bombY);
        if (c.points < 0) {
            EXPECT_FALSE(r) << c.name;
        } else {
            ASSERT_TRUE(r) << c.name;
            EXPECT_EQ(r->Points, c.points) << c.name;
            // No step is made here, so the total is exactly the explosion's points.
            EXPECT_EQ(s.TotalScore, c.points) << c.name;
        }
        for (const CellAfter& a : c.after) EXPECT_EQ(s.At(a.x, a.y), a.code) << c.name << " at " << a.x << "," << a.y;
    }
}

TEST(Explosions, DisguisedExitShowsAsExitBlockWhenHit) {
    BoardState s = BoardFromText({"rbr"});
    // The board text sets an exit position only for exit cells. A block hiding the exit needs its
    // coordinates set by hand.
    s.ExitX = 2;
    s.ExitY = 1;
    const std::optional<ExplosionResult> r = CheckMatch(s, 1, 1);
    ASSERT_TRUE(r);
    const BlastCell& exit = r->Cells[2];
    // The enclosed cell is listed after the two wave-1 bombs, and this confirms that the entry
    // really is the block at x = 2.
    ASSERT_EQ(exit.X, 2);
    EXPECT_TRUE(exit.RevealedExit);
    EXPECT_EQ(exit.CodeBefore, CellCode::Block);
    EXPECT_EQ(exit.CodeExploding, CellCode::ExitBlock);
    EXPECT_EQ(exit.AnimRow, 2);
    EXPECT_EQ(s.At(2, 1), CellCode::ClosedExit);

    // A plain block elsewhere is just a block.
    BoardState t = BoardFromText({"rbr"});
    t.ExitX = 9;
    t.ExitY = 9;
    ASSERT_TRUE(CheckMatch(t, 1, 1));
    EXPECT_EQ(t.At(2, 1), CellCode::Floor);
}

TEST(Explosions, AnimationRowsAndLeftovers) {
    struct Case {
        uint8_t code;
        bool key;
        int32_t row;
        uint8_t leaves;
    } cases[] = {{9, false, 12, 4}, {10, false, 13, 4}, {24, false, 1, 4}, {25, false, 2, 6}, {25, true, 3, 3},
                 {26, false, 4, 7}, {26, true, 4, 7},   {28, false, 5, 4}, {32, true, 9, 4},  {36, false, 10, 4}};
    // Of the codes tried with and without the key, only exit block 25 depends on it: row 2 and a
    // closed exit without, row 3 and an open exit with. Bombs 28 and 32 use rows 5 and 9, the code
    // minus 23.
    for (const Case& c : cases) {
        EXPECT_EQ(BlastAnimRow(c.code, c.key), c.row) << int(c.code);
        EXPECT_EQ(BlastNewCode(c.code, c.key), c.leaves) << int(c.code);
    }
}

}  // namespace
}  // namespace kibbo
