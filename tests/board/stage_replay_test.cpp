/*
 * Checks recordings and demonstration scripts, from their bytes to their replay on small boards,
 * and the problems reported for stages that cannot be played. Grid turns a drawn room into stage
 * text, Parse reads it, and StageStartState makes the board that the replays start from. Direction
 * codes are 0 right, 1 left, 2 up and 3 down. A drawing sits one cell in from the board's corner,
 * so character x of line y lands on cell (x+1, y+1), the numbering used in the expected messages.
 */
#include "board/stage_replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kibbo {
namespace {

// Lays the drawing over 14 rows of 20 dots. It may have at most 12 lines of 18 characters if the
// outer ring is to stay untouched.
std::string Grid(const std::vector<std::string>& inner) {
    std::vector<std::string> rows(14, "....................");
    for (size_t y = 0; y < inner.size(); ++y) rows[y + 1].replace(1, inner[y].size(), inner[y]);
    std::string out = "author: test\nmap\n";
    for (auto& r : rows) out += r + "\n";
    return out;
}

// A failed parse is reported but does not stop the test, since ASSERT macros cannot be used in a
// function that returns a value. The caller then goes on with whatever was filled in.
StageFile Parse(const std::string& text) {
    StageFile stage;
    std::string error;
    EXPECT_TRUE(ParseStageText(text, stage, error)) << error;
    return stage;
}

// Right pushes the twins together; a longer way round then ends in the exit.
const std::vector<std::string> Room = {
    "########",
    "#@1 1 E#",
    "#      #",
    "########",
};

// The trailer is 12 bytes: four 0xFF as a marker, then the steps and the score with four bytes
// each, lowest byte first. 37 steps therefore read 0x25, 0, 0, 0.
TEST(Recording, LayoutOfTheTrailer) {
    const std::vector<uint8_t> codes(37, 2);
    const std::vector<uint8_t> bytes = RecordingBytes(codes, 37, 0);
    ASSERT_EQ(bytes.size(), 37u + 12u);
    const std::vector<uint8_t> tail(bytes.end() - 12, bytes.end());
    EXPECT_EQ(tail, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0x25, 0, 0, 0, 0, 0, 0, 0}));

    Recording read;
    std::string error;
    // Bytes of a longer earlier attempt may follow the trailer.
    std::vector<uint8_t> older = RecordingBytes(std::vector<uint8_t>{0, 1, 3}, 3, 1191);
    // These extra bytes would pass as directions, so the expected codes show that reading ends at
    // the trailer.
    older.insert(older.end(), {0, 0, 1, 2});
    ASSERT_TRUE(ParseRecording(older, read, error)) << error;
    EXPECT_EQ(read.Codes, (std::vector<uint8_t>{0, 1, 3}));
    EXPECT_EQ(read.Steps, 3);
    EXPECT_EQ(read.StageScore, 1191);
}

// Each case breaks one thing. The byte in the message counts from 0, so the 7 is byte 1. The short
// trailer has its steps but no score, while the broken marker has its full length and one wrong
// byte.
TEST(Recording, RefusesDamagedRecordings) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* expected;
    } cases[] = {
        {"no marker", {0, 1, 2}, "missing"},
        {"not a direction", {0, 7, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}, "byte 1"},
        {"short trailer", {0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}, "not followed"},
        {"broken marker", {0, 0xFF, 0xFF, 0xFE, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0}, "not followed"},
    };
    for (const Case& c : cases) {
        Recording read;
        std::string error;
        EXPECT_FALSE(ParseRecording(c.bytes, read, error)) << c.what;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
    }
}

// A replay is good only if each code moves the player and the last one clears the stage. StuckAt
// is the index of the code that moved nothing, counted from 0, and stays -1 when the codes merely
// end too early or run on too long.
TEST(Replay, CodesMustEachStepAndEndWithTheClear) {
    BoardState start;
    ASSERT_TRUE(StageStartState(Parse(Grid(Room)), start));
    struct Case {
        const char* what;
        std::vector<uint8_t> codes;
        bool ok;
        int64_t stuckAt;
    } cases[] = {
        {"solution", {0, 0, 3, 0, 0, 0, 2}, true, -1},
        {"walks into a wall first", {2, 0, 0, 3, 0, 0, 0, 2}, false, 0},
        {"stops short", {0, 0, 3}, false, -1},
        {"goes on after the clear", {0, 0, 3, 0, 0, 0, 2, 1}, false, -1},
    };
    for (const Case& c : cases) {
        const ReplayReport r = ReplayCodes(start, c.codes);
        EXPECT_EQ(r.Ok(), c.ok) << c.what << ": " << r.Problem;
        EXPECT_EQ(r.StuckAt, c.stuckAt) << c.what;
    }
    const ReplayReport r = ReplayCodes(start, std::vector<uint8_t>{0, 0, 3, 0, 0, 0, 2});
    EXPECT_EQ(r.Steps, 7);
    // The first push scores 200, the six steps after it cost 3 each, and the clear without bombs
    // adds 1000, which makes 1182.
    EXPECT_EQ(r.StageScore, 200 - 6 * 3 + 1000);
}

TEST(Replay, DemonstrationBytes) {
    BoardState start;
    ASSERT_TRUE(StageStartState(Parse(Grid(Room)), start));
    std::vector<uint8_t> actions;
    std::string error;
    // Words and letters become one byte each: directions 0 to 3, pause 4, caption 5. The text from
    // the semicolon to the end of its line is dropped, and commas and spaces only separate.
    ASSERT_TRUE(ParseDemoScript("caption pause ; the twins\nRR\npause caption D,RRR U\n", actions, error)) << error;
    EXPECT_EQ(actions, (std::vector<uint8_t>{5, 4, 0, 0, 4, 5, 3, 0, 0, 0, 2}));
    const ReplayReport ok = ReplayDemoSteps(start, actions);
    EXPECT_TRUE(ok.Ok()) << ok.Problem;
    EXPECT_EQ(ok.Captions, 2);
    EXPECT_EQ(ok.Pauses, 2);
    // The index counts pauses and captions too: the clear comes with the last of the eleven bytes.
    EXPECT_EQ(ok.ClearedAt, 10);

    // A blocked move or a byte that is no action would be read again and again.
    const ReplayReport blocked = ReplayDemoSteps(start, std::vector<uint8_t>{4, 1, 0});
    // The pause at index 0 passes; the step left at index 1 meets the wall beside the start.
    EXPECT_EQ(blocked.StuckAt, 1);
    const ReplayReport standing = ReplayDemoSteps(start, std::vector<uint8_t>{0, 9, 0});
    EXPECT_EQ(standing.StuckAt, 1);
    std::vector<uint8_t> after = actions;
    after.push_back(4);
    // Even a pause is refused once the stage is cleared.
    EXPECT_FALSE(ReplayDemoSteps(start, after).Ok());

    EXPECT_FALSE(ParseDemoScript("RR\nRX\n", actions, error));
    // Script errors name the line, counted from 1.
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
}

// Each case pairs codes with promised steps and score that need not fit them, and expects the
// first step at which the promise can no longer be kept. Steps count from 1, and the cell in
// brackets is where the player stands before that step. With 5 steps promised, the twins' 200
// points can lose only 4 times 3 and so stay at 188 or more. With 2000 promised, even the clear's
// 1000 would bring them to no more than 1200.
TEST(Replay, WhereARecordingLeavesWhatItsTrailerPromises) {
    // Walking right: R R R R clears in 4 steps with score 1000 (no bombs).
    const std::vector<std::string> corridor = {"######", "#@   E", "######"};
    // Pushing the left red into the hole leaves one red: the block before the exit stays.
    const std::vector<std::string> hole = {"#######", "#@1o  #", "#   1bE", "#######"};
    // The twins meet at the first push (200 points), the exit is far away.
    const std::vector<std::string> twins = {"##########", "#@1 1    #", "#       E#", "##########"};
    struct Case {
        const char* what;
        std::vector<std::string> stage;
        std::vector<uint8_t> codes;
        int32_t steps, score;
        std::string line;  // empty: the recording keeps its promise
    } cases[] = {
        {"kept", corridor, {0, 0, 0, 0}, 4, 1000, ""},
        {"too few steps promised",
         corridor,
         {0, 1, 0, 0, 0, 0},
         3,
         1000,
         "diverged at step 4 (3,2): the stage is not cleared within the 3 steps the trailer promises"},
        {"a step into the wall",
         corridor,
         {0, 2, 0, 0},
         4,
         1000,
         "diverged at step 2 (3,2): U moves nothing: (3,1) holds '#' stone wall"},
        {"a bomb pushed against the wall",
         {"#####", "#@1##", "#####"},
         {0},
         2,
         1000,
         "diverged at step 1 (2,2): R moves nothing: (3,2) holds '1' bomb, colour 1 (red), and (4,2) beyond it '#' "
         "stone wall"},
        {"the board can no longer be cleared",
         hole,
         {0, 0, 0},
         9,
         1391,
         "diverged at step 1 (2,2): the board can no longer be cleared: no explosion can come, and every way out "
         "needs one"},
        {"the score cannot come down",
         twins,
         {0, 0},
         5,
         0,
         "diverged at step 1 (2,2): the score 200 can come down to no less than 188 in the 4 steps left; the "
         "trailer promises 5 steps and score 0"},
        {"the score cannot rise",
         twins,
         {0, 0},
         30,
         2000,
         "diverged at step 1 (2,2): the score 200 can no longer rise to the trailer's 2000: no explosion can come"},
        {"other figures at the clear",
         corridor,
         {0, 0, 0, 0},
         4,
         999,
         "diverged at step 4 (5,2): the stage is cleared with 4 steps and score 1000; the trailer promises 4 steps "
         "and score 999"},
    };
    for (const Case& c : cases) {
        BoardState start;
        ASSERT_TRUE(StageStartState(Parse(Grid(c.stage)), start)) << c.what;
        // Steps and score come from the case and not from its codes, so the trailer can promise
        // something the codes do not do.
        const ReplayDivergence found = FindReplayDivergence(start, RecordingBytes(c.codes, c.steps, c.score));
        EXPECT_EQ(found.Found, !c.line.empty()) << c.what;
        if (found.Found) {
            EXPECT_EQ(found.Line(), c.line) << c.what;
        }
    }
}

// Every faulty stage differs from Room in one cell and must give exactly one problem, so a check
// that also fires on a neighbouring fault fails here.
TEST(StageChecks, StartsAndTheOuterRing) {
    std::vector<std::string> noStart = Room;
    noStart[1][1] = ' ';
    std::vector<std::string> twoStarts = Room;
    twoStarts[2][1] = '@';
    std::string leaking = Grid(Room);
    // Floor on the outer ring at (0, 2): the rules would look past the board.
    leaking.replace(leaking.find("\n.#@") + 1, 1, " ");
    // Room's exit is already open, so the added key has no closed exit to open.
    std::vector<std::string> keyOnly = Room;
    keyOnly[2][3] = 'k';
    struct Case {
        const char* what;
        std::string text;
        const char* expected;
    } cases[] = {
        {"no start", Grid(noStart), "no start"},
        {"key with an open exit only", Grid(keyOnly), "previous stage's exit"},
        {"two starts", Grid(twoStarts), "2 start cells"},
        {"open ring", leaking, "outer ring"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> problems = StageProblems(Parse(c.text));
        ASSERT_EQ(problems.size(), 1u) << c.what;
        EXPECT_NE(problems[0].find(c.expected), std::string::npos) << c.what << ": " << problems[0];
    }
    EXPECT_TRUE(StageProblems(Parse(Grid(Room))).empty());
    BoardState state;
    // Without a start cell there is no start board, which is why the replay tests assert this call
    // before they go on.
    EXPECT_FALSE(StageStartState(Parse(Grid(noStart)), state));
}

}  // namespace
}  // namespace kibbo
