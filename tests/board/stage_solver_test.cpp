#include "board/stage_solver.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <random>
#include <string>
#include <vector>

#include "board/moves.h"
#include "board/reference_solver.h"
#include "board/stage_replay.h"
#include "board/stage_text.h"

namespace kibbo {
namespace {

// A stage from rows drawn in the legend's characters, placed at (1, 1); the rest is empty.
StageFile StageOf(std::initializer_list<std::string> rows) {
    StageFile stage;
    int32_t y = 1;
    for (const std::string& row : rows) {
        for (size_t x = 0; x < row.size(); ++x) {
            bool found = false;
            for (const LegendEntry& e : StageLegend())
                if (e.Char == row[x]) {
                    SetCell(stage.Cells, int32_t(x) + 1, y, e.Code);
                    found = true;
                }
            EXPECT_TRUE(found) << row[x];
        }
        ++y;
    }
    stage.Author = "test";
    return stage;
}

BoardState StartOf(const StageFile& stage) {
    BoardState state;
    EXPECT_TRUE(StageStartState(stage, state));
    return state;
}

// Every step sequence up to maxDepth, tried on the rules: the fewest steps to a clear and the
// best score among clears of that length, or -1 steps when none is that short.
struct Brute {
    int32_t Steps = -1;
    int32_t Score = -1;
};
Brute BruteForce(const BoardState& start, int32_t maxSteps) {
    Brute best;
    int32_t maxDepth = 0;
    std::function<void(const BoardState&, int32_t)> walk = [&](const BoardState& s, int32_t depth) {
        if (best.Steps >= 0 && depth >= best.Steps) return;
        if (depth >= maxDepth) return;
        for (uint8_t d = 0; d < 4; ++d) {
            BoardState next = s;
            const MoveResult r = Move(next, Direction(d));
            if (r.Outcome == MoveOutcome::Turned) continue;
            if (r.Outcome == MoveOutcome::ClearedStage) {
                if (best.Steps < 0 || depth + 1 < best.Steps ||
                    (depth + 1 == best.Steps && next.StageScore > best.Score)) {
                    best.Steps = depth + 1;
                    best.Score = next.StageScore;
                }
                continue;
            }
            walk(next, depth + 1);
        }
    };
    // Iterative deepening keeps the search to the shortest length.
    for (int32_t limit = 1; limit <= maxSteps && best.Steps < 0; ++limit) {
        maxDepth = limit;
        walk(start, 0);
    }
    return best;
}

TEST(StageSolver, EqualLengthsAreDecidedByTheScore) {
    // Walking along and down leaves both bombs; pushing first blows them up and earns the
    // no-bomb bonus in the same seven steps.
    // The walk starts to the right, which the search tries first.
    const StageFile stage = StageOf({
        "#######",
        "#@    #",
        "#1    #",
        "#     #",
        "#1   E#",
        "#######",
    });
    const SolveResult result = SolveStage(StartOf(stage));
    ASSERT_EQ(result.Status, SolveStatus::Solved);
    EXPECT_EQ(result.Steps, 7);
    EXPECT_EQ(result.StageScore, 200 - 6 * 3 + 1000);
    EXPECT_EQ(result.Codes.front(), uint8_t(Direction::Down));
}

TEST(StageSolver, AStateMetAgainAtItsDepthKeepsTheBetterScore) {
    // The twins can be blown up early or late on the way to the same state; a step taken while
    // the score is still 0 costs nothing, so the late explosion is worth 3 points more.
    const StageFile stage = StageOf({
        "######",
        "#2 1 #",
        "#E 1@#",
        "######",
    });
    const BoardState start = StartOf(stage);
    const SolveResult result = SolveStage(start);
    ASSERT_EQ(result.Status, SolveStatus::Solved);
    const Brute brute = BruteForce(start, 8);
    EXPECT_EQ(result.Steps, brute.Steps);
    EXPECT_EQ(result.Steps, 7);
    EXPECT_EQ(result.StageScore, brute.Score);
    EXPECT_EQ(result.StageScore, 194);
}

TEST(StageSolver, AgreesWithEveryShortSequenceOnRandomRooms) {
    // Seeded rooms of 5x4 cells with bombs, blocks, holes, a key and an exit: the search must find
    // the same fewest steps and the same best score as trying every sequence.
    const uint32_t seed = 20240611;
    std::mt19937 random(seed);
    const char pieces[] = {' ', ' ', ' ', ' ', ' ', ' ', '1', '1', '1', '2', '2', 'b', 'o', '#', '*'};
    constexpr int32_t Rooms = 300;
    int32_t compared = 0;
    for (int32_t round = 0; round < 4000 && compared < Rooms; ++round) {
        std::vector<std::string> rows = {"#######", "#     #", "#     #", "#     #", "#     #", "#######"};
        for (int32_t y = 1; y <= 4; ++y)
            for (int32_t x = 1; x <= 5; ++x) rows[size_t(y)][size_t(x)] = pieces[random() % sizeof pieces];
        rows[1 + random() % 4][1 + random() % 5] = '@';
        int32_t ex = 1 + int32_t(random() % 5), ey = 1 + int32_t(random() % 4);
        if (rows[size_t(ey)][size_t(ex)] == '@') continue;
        const bool withKey = random() % 3 == 0;
        rows[size_t(ey)][size_t(ex)] = withKey ? 'e' : 'E';
        if (withKey) {
            int32_t kx = 1 + int32_t(random() % 5), ky = 1 + int32_t(random() % 4);
            if (rows[size_t(ky)][size_t(kx)] == '@' || rows[size_t(ky)][size_t(kx)] == 'e') continue;
            rows[size_t(ky)][size_t(kx)] = 'k';
        }
        const StageFile stage = StageOf({rows[0], rows[1], rows[2], rows[3], rows[4], rows[5]});
        const BoardState start = StartOf(stage);
        const SolveResult result = SolveStage(start);
        if (result.Status != SolveStatus::Solved || result.Steps > 10) continue;
        const Brute brute = BruteForce(start, 10);
        std::string drawn;
        for (auto& r : rows) drawn += r + "\n";
        ASSERT_EQ(result.Steps, brute.Steps) << "seed " << seed << " round " << round << "\n" << drawn;
        EXPECT_EQ(result.StageScore, brute.Score) << "seed " << seed << " round " << round << "\n" << drawn;
        const ReplayReport replay = ReplayCodes(start, result.Codes);
        EXPECT_TRUE(replay.Ok()) << replay.Problem;
        EXPECT_EQ(replay.StageScore, result.StageScore);
        ++compared;
    }
    EXPECT_EQ(compared, Rooms);
}

TEST(StageSolver, ReportsNoSolutionAndTheLimit) {
    // The closed exit is in reach and a key lies on the board, walled in: nothing tells the
    // search that it cannot be had, so every state is searched.
    const StageFile sealed = StageOf({
        "#########",
        "#@ 2  2e#",
        "#########",
        "####k####",
        "#########",
    });
    const SolveResult none = SolveStage(StartOf(sealed));
    EXPECT_EQ(none.Status, SolveStatus::NoSolution);
    EXPECT_GT(none.StatesStored, 1);
    // With the exit walled in the search sees at once that it cannot be reached.
    const SolveResult walled = SolveStage(StartOf(StageOf({"##########", "#@ 2  2#E#", "##########"})));
    EXPECT_EQ(walled.Status, SolveStatus::NoSolution);
    EXPECT_EQ(walled.StatesStored, 1);

    const StageFile wide = StageOf({
        "##########",
        "#@       #",
        "#  1  2  #",
        "#   3    #",
        "#       E#",
        "##########",
    });
    SolveOptions small;
    small.MaxStates = 50;
    const SolveResult limited = SolveStage(StartOf(wide), small);
    EXPECT_EQ(limited.Status, SolveStatus::LimitReached);
    EXPECT_EQ(limited.StatesStored, 50);
    EXPECT_EQ(SolveStage(StartOf(wide)).Status, SolveStatus::Solved);
}

TEST(StageSolver, KeysExitBlocksAndChainsAreTheRulesOwn) {
    // A key, an exit disguised as a block, a chain bomb and a cracked wall: whatever the search
    // finds must replay on the rules to the same end.
    StageFile stage = StageOf({
        "#########",
        "#@k 1 X1#",
        "#   *%  #",
        "#  1 #  #",
        "#########",
    });
    stage.Words[3] = 1;
    const SolveResult result = SolveStage(StartOf(stage));
    ASSERT_EQ(result.Status, SolveStatus::Solved);
    const ReplayReport replay = ReplayCodes(StartOf(stage), result.Codes);
    EXPECT_TRUE(replay.Ok()) << replay.Problem;
    EXPECT_EQ(replay.Steps, result.Steps);
    EXPECT_EQ(replay.StageScore, result.StageScore);
}

TEST(StageSolver, MatchesTheWholeBoardSearchOnLargerRandomRooms) {
    // Seeded 8x5 rooms with up to six bombs, blocks, cracked walls, holes, keys and exit blocks:
    // the packed and pruned search must find the very moves of the whole-board reference, and a
    // stage the reference finds unsolvable must be unsolvable.
    const uint32_t seed = 77031;
    std::mt19937 random(seed);
    const char pieces[] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', '1', '1',
                           '2', '2', '3', '*', 'b', 'o', '#', '%', 'K', 'X'};
    int32_t compared = 0, solved = 0;
    for (int32_t round = 0; round < 120; ++round) {
        std::vector<std::string> rows = {"##########", "#        #", "#        #", "#        #",
                                         "#        #", "#        #", "##########"};
        for (int32_t y = 1; y <= 5; ++y)
            for (int32_t x = 1; x <= 8; ++x) rows[size_t(y)][size_t(x)] = pieces[random() % sizeof pieces];
        rows[1 + random() % 5][1 + random() % 8] = '@';
        const int32_t ex = 1 + int32_t(random() % 8), ey = 1 + int32_t(random() % 5);
        if (rows[size_t(ey)][size_t(ex)] == '@') continue;
        const char exits[] = {'E', 'e', 'X'};
        rows[size_t(ey)][size_t(ex)] = exits[random() % 3];
        const int32_t kx = 1 + int32_t(random() % 8), ky = 1 + int32_t(random() % 5);
        if (rows[size_t(ky)][size_t(kx)] == ' ') rows[size_t(ky)][size_t(kx)] = 'k';
        StageFile stage = StageOf({rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[6]});
        stage.Words[3] = int32_t(random() % 2);
        const BoardState start = StartOf(stage);
        const testing::ReferenceSolution reference = testing::ReferenceSolve(start, 60'000);
        if (reference.LimitReached) continue;
        const SolveResult result = SolveStage(start);
        std::string drawn;
        for (auto& r : rows) drawn += r + "\n";
        ASSERT_EQ(result.Status == SolveStatus::Solved, reference.Solved)
            << "seed " << seed << " round " << round << "\n"
            << drawn;
        EXPECT_EQ(result.Steps, reference.Steps) << "round " << round << "\n" << drawn;
        EXPECT_EQ(result.StageScore, reference.StageScore) << "round " << round << "\n" << drawn;
        EXPECT_EQ(result.Codes, reference.Codes) << "round " << round << "\n" << drawn;
        ++compared;
        solved += reference.Solved ? 1 : 0;
    }
    EXPECT_GE(compared, 80);
    EXPECT_GE(solved, 25);
}

// Two reds must enclose the block in front of the exit; the blues are in the way.
StageFile OpenRoom() {
    return StageOf({
        "##########",
        "#@       #",
        "#  1   2 #",
        "#       bE",
        "#   2  1 #",
        "#        #",
        "##########",
    });
}

TEST(StageSolver, StatesArePackedIntoTwoWords) {
    const SolveResult result = SolveStage(StartOf(OpenRoom()));
    ASSERT_EQ(result.Status, SolveStatus::Solved);
    EXPECT_LE(result.StateBytes, 16);
    EXPECT_TRUE(result.Shortest);
}

TEST(StageSolver, AStageThatNeedsAnExplosionNobodyCanSetOffIsRefusedAtOnce) {
    // One bomb of each colour, and the only exit behind a block: nothing can ever explode.
    const StageFile stage = StageOf({
        "########",
        "#@ 1  bE",
        "#   2  #",
        "########",
    });
    const SolveResult result = SolveStage(StartOf(stage));
    EXPECT_EQ(result.Status, SolveStatus::NoSolution);
    EXPECT_EQ(result.StatesStored, 1);
    // Twins stuck in corners cannot meet either.
    const StageFile corners = StageOf({
        "########",
        "#1@   1#",
        "#     bE",
        "########",
    });
    const SolveResult stuck = SolveStage(StartOf(corners));
    EXPECT_EQ(stuck.Status, SolveStatus::NoSolution);
    EXPECT_EQ(stuck.StatesStored, 1);
}

TEST(StageSolver, AnyOrderFindsASolutionThatReplaysAndSaysItIsNotTheShortest) {
    const BoardState start = StartOf(OpenRoom());
    SolveOptions options;
    options.Order = SolveOrder::Any;
    const SolveResult any = SolveStage(start, options);
    ASSERT_EQ(any.Status, SolveStatus::Solved);
    EXPECT_FALSE(any.Shortest);
    const SolveResult shortest = SolveStage(start);
    EXPECT_GE(any.Steps, shortest.Steps);
    EXPECT_LT(any.StatesStored, shortest.StatesStored);
    const ReplayReport replay = ReplayCodes(start, any.Codes);
    EXPECT_TRUE(replay.Ok()) << replay.Problem;
    EXPECT_EQ(replay.StageScore, any.StageScore);

    const StageFile sealed = StageOf({"##########", "#@ 2  2#E#", "##########"});
    EXPECT_EQ(SolveStage(StartOf(sealed), options).Status, SolveStatus::NoSolution);
}

TEST(StageSolver, AnotherThreadCancelsAndWatchesTheSearch) {
    const BoardState start = StartOf(OpenRoom());
    for (const SolveOrder order : {SolveOrder::Shortest, SolveOrder::Any}) {
        SolveControl cancelled;
        cancelled.Cancel = true;
        SolveOptions options;
        options.Order = order;
        options.Control = &cancelled;
        const SolveResult none = SolveStage(start, options);
        EXPECT_EQ(none.Status, SolveStatus::Cancelled);
        EXPECT_EQ(none.StatesSearched, 0);
    }
    // A whole search on a worker thread leaves its final figures in the control.
    SolveControl control;
    SolveOptions options;
    options.Control = &control;
    SolveResult result;
    std::thread worker([&] { result = SolveStage(start, options); });
    worker.join();
    EXPECT_EQ(result.Status, SolveStatus::Solved);
    EXPECT_EQ(control.StatesSearched.load(), result.StatesSearched);
    EXPECT_EQ(control.StatesStored.load(), result.StatesStored);
    EXPECT_EQ(control.Depth.load(), result.DepthReached);
}

TEST(StageSolver, CountsWhatASolutionDoes) {
    const StageFile stage = StageOf({
        "#######",
        "#@    #",
        "#1    #",
        "#     #",
        "#1   E#",
        "#######",
    });
    const BoardState start = StartOf(stage);
    const SolveResult result = SolveStage(start);
    const SolutionFigures figures = CountSolution(start, result.Codes);
    EXPECT_EQ(figures.Steps, 7);
    EXPECT_EQ(figures.Pushes, 1);
    EXPECT_EQ(figures.Explosions, 1);
    EXPECT_EQ(figures.Drops, 0);
}

}  // namespace
}  // namespace kibbo
