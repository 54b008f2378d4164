// A whole game on the headless backend: every stage of a small archive played from a script to
// the end, with matches, an enclosed block, a chain, a bomb into a hole, both kinds of exit, the
// result screens with their sounds, the save data and the high-score table; and the hidden
// stage skip in normal and in test play.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/file_bytes.h"
#include "content/fixtures.h"
#include "content/png_io.h"
#include "board/history.h"
#include "shell/game_form.h"
#include "support/game_run.h"
#include "support/script_builder.h"
#include "support/test_content.h"

namespace kibbo {
namespace {

using testing::PostArgs;
const std::string TitleShown = PostArgs(WmTitleLoop, 0, 0);

using testing::FileBytes;
using testing::GameRun;
using testing::GameRunOptions;
using testing::TestContent;
using testing::TraceLine;
using testing::WalledMap;

const std::string ClickNewGame = testing::ChooseAtTheTitle(testing::TitleItem::NewGame);
constexpr TColor ResultColour = 0x203040;
constexpr TColor FlagColour = 0x10E0A0;

// A silent wave of so many milliseconds (8-bit mono at 11025 Hz).
std::vector<uint8_t> Wave(uint32_t ms) { return content::MakeWave(std::vector<uint8_t>(11025 * ms / 1000, 128)); }

content::FixtureEntry Solid(const std::string& name, int32_t w, int32_t h, TColor colour) {
    return {name, "BMP", content::MakeBmp(w, h, 24, [colour](int32_t, int32_t) { return colour; })};
}

// The result screen's pictures and the sounds. BOMB is long, so a push soon after an explosion
// finds the player busy.
void AddScreensAndSounds(TestContent& content) {
    content.ExtraEntries.push_back(Solid("RESULT", 320, 60, ResultColour));
    content.ExtraEntries.push_back(Solid("FLAG", 40, 36, FlagColour));
    content.ExtraEntries.push_back({"Move", "", Wave(100)});
    content.ExtraEntries.push_back({"BOMB", "", Wave(4000)});
    content.ExtraEntries.push_back({"DROP", "", Wave(300)});
    content.ExtraEntries.push_back({"GETKEY", "", Wave(300)});
    content.ExtraEntries.push_back({"clear", "", Wave(500)});
    content.ExtraEntries.push_back({"DANG", "", Wave(200)});
}

// Taps with the time each move is given before the next tap: a tap while a move still runs
// would be lost.
struct Tap {
    const char* Key;
    uint32_t Gap;
};
constexpr uint32_t WalkGap = 500;
constexpr uint32_t BlastGap = 1500;
constexpr uint32_t KeyGap = 900;
constexpr uint32_t DropGap = 1700;

std::string Taps(uint32_t& at, std::initializer_list<Tap> taps) {
    std::string script;
    for (const Tap& t : taps) {
        script += std::to_string(at) + " tap " + t.Key + "\n";
        at += t.Gap;
    }
    return script;
}

class WholeGame : public ::testing::Test {
protected:
    void SetUp() override { StoredDir = std::make_unique<content::TempDir>("kibbo-game"); }
    GameRun Run(const TestContent& content, const std::string& script, uint32_t until,
                std::vector<std::string> params = {}) {
        testing::WriteContent(StoredDir->Path(), content);
        GameRunOptions options;
        options.Script = script;
        options.UntilMs = until;
        options.Shots = StoredShots;
        options.Params = std::move(params);
        return testing::RunGame(StoredDir->Path() + "/", options);
    }
    void ShotAt(uint32_t at, const std::string& name) { StoredShots.push_back({at, StoredDir->File(name)}); }
    TColor ShotPixel(const std::string& name, int32_t x, int32_t y) {
        content::RgbaImage image;
        std::string error;
        EXPECT_TRUE(content::ReadPngFile(StoredDir->File(name), image, error)) << error;
        if (image.Width == 0) return 0;
        const uint8_t* p = image.Pixel(x, y);
        return RGBColor(p[0], p[1], p[2]);
    }

    std::unique_ptr<content::TempDir> StoredDir;
    std::vector<std::pair<uint32_t, std::string>> StoredShots;
};

TEST_F(WholeGame, EveryStagePlayedToTheHighScoreTable) {
    TestContent content;
    // Stage 0: two touching bombs, a block enclosed between two others, a bomb pushed into a
    // hole, the key that opens a closed exit; nothing is left, so the clear gives 1000 and FLAG.
    content.Stages.push_back(WalledMap(2, 2, 13, 6, {"Pr_r_g_bg_", "__________", "_yo___k__e"}));
    // Stage 1: a chain bomb enclosed between two bombs sets off the blocks above and below it
    // (100 + 200 + 100 + 600); the exit hides in a block that the key reveals and a match opens;
    // a chain bomb stays, so there is no bonus.
    testing::TestMap second = WalledMap(2, 2, 10, 8, {"___b___", "Pr_*r__", "___b___", "_k_____", "__c_Xc*"});
    second.ExitDisguised = 1;
    content.Stages.push_back(second);
    AddScreensAndSounds(content);

    uint32_t at = 11000;
    std::string script = ClickNewGame;
    script +=
        Taps(at, {{"Right", BlastGap}, {"Right", WalkGap}, {"Right", WalkGap}, {"Right", WalkGap}, {"Right", BlastGap},
                  {"Down", WalkGap},   {"Left", WalkGap},  {"Left", WalkGap},  {"Left", WalkGap},  {"Left", WalkGap},
                  {"Left", WalkGap},   {"Down", WalkGap},  {"Right", DropGap}, {"Right", WalkGap}, {"Right", WalkGap},
                  {"Right", WalkGap},  {"Right", WalkGap}, {"Right", KeyGap},  {"Right", WalkGap}, {"Right", WalkGap},
                  {"Right", 0}});
    // The result screen is up within seven seconds of the clear; a click ends its waiting player.
    const uint32_t result0 = at + 8000;
    ShotAt(result0, "result0.png");
    script += testing::ClickToGoOn(std::to_string(result0 + 200));
    at = result0 + 5000;  // stage 1 is in play by then
    const uint32_t stage1 = at;
    ShotAt(stage1 - 100, "stage1.png");
    script += Taps(at, {{"Right", BlastGap},
                        {"Down", WalkGap},
                        {"Down", KeyGap},
                        {"Down", WalkGap},
                        {"Right", BlastGap},
                        {"Right", WalkGap},
                        {"Right", 0}});
    const uint32_t result1 = at + 8000;
    ShotAt(result1, "result1.png");
    script += testing::ClickToGoOn(std::to_string(result1 + 200));   // the waiting player
    script += testing::ClickToGoOn(std::to_string(result1 + 2000));  // the enlarged total
    const uint32_t end = result1 + 6000;
    script += std::to_string(end) + " quit\n";
    const GameRun run = Run(content, script, end + 30000);
    ASSERT_FALSE(run.ReachedEnd) << run.Text();

    EXPECT_EQ(run.Args("stage"), (std::vector<std::string>{"0 0", "1 0"})) << run.Text();
    EXPECT_EQ(run.Args("result"), (std::vector<std::string>{"0 21 1540 1540", "1 7 1382 2919"})) << run.Text();
    const std::vector<std::string> scores = run.Args("score");
    ASSERT_EQ(scores.size(), 28u) << run.Text();
    // Each line is booked with its step, before the points of what the step set off.
    EXPECT_EQ(scores[0], "0 0 1");         // the step cost met 0
    EXPECT_EQ(scores[1], "197 197 2");     // the touching bombs: 100 + 100
    EXPECT_EQ(scores[5], "585 585 6");     // the enclosed block: 100 + 200 + 100
    EXPECT_EQ(scores[12], "564 564 13");   // into the hole ...
    EXPECT_EQ(scores[13], "561 561 14");   // ... only the step cost
    EXPECT_EQ(scores[21], "1537 0 1");     // the total goes on from stage 0's
    EXPECT_EQ(scores[22], "2534 997 2");   // the chain: 100 + 200 + 100 + 600
    EXPECT_EQ(scores[26], "2922 1385 6");  // the exit block: 100 + 200 + 100

    // Every wave as it starts: the push soon after the first explosion is not heard; each result
    // line, the total and the enlarged total have their DANG.
    const std::vector<std::string> dang5(5, "DANG");
    std::vector<std::string> sounds = {"Move", "BOMB", "BOMB", "Move", "DROP", "GETKEY", "clear"};
    sounds.insert(sounds.end(), dang5.begin(), dang5.end());
    for (const char* s : {"Move", "BOMB", "GETKEY", "Move", "BOMB", "clear"}) sounds.push_back(s);
    sounds.insert(sounds.end(), dang5.begin(), dang5.end());
    EXPECT_EQ(run.Args("sound"), sounds) << run.Text();

    // The result screens: FLAG beside the stage score only after the clear without a bomb.
    EXPECT_EQ(ShotPixel("result0.png", 170 + 160, 35 + 30), ResultColour);
    EXPECT_EQ(ShotPixel("result0.png", 200, 333), FlagColour);
    EXPECT_EQ(ShotPixel("result1.png", 170 + 160, 35 + 30), ResultColour);
    EXPECT_NE(ShotPixel("result1.png", 200, 333), FlagColour);
    // Stage 1 is on screen in play: its first bomb on its cell.
    const int32_t scroll1 = 342 - 18 * (2 + 10);
    EXPECT_EQ(ShotPixel("stage1.png", 4 * 36 + scroll1 - 40 + 18, 4 * 36 - 36 + 18), testing::PieceColour(28));

    // HIST.DAT after each result (and at the very start and the end), the records of both
    // stages, and the total among the high scores.
    const TraceLine* firstResult = run.First("result", "0 21 1540 1540");
    ASSERT_NE(firstResult, nullptr);
    int savesAfter = 0;
    for (const TraceLine& line : run.Lines("save")) savesAfter += line.At >= firstResult->At ? 1 : 0;
    EXPECT_EQ(savesAfter, 3) << run.Text();
    EXPECT_TRUE(run.Has("post", PostArgs(WmPlayLoop, 1, 0)));
    EXPECT_TRUE(run.Has("post", PostArgs(WmPlayLoop, 2, 0)));
    const HistoryReadResult saved = ParseHistory(FileBytes(StoredDir->File("HIST.DAT")), 3, 1);
    ASSERT_EQ(saved.Status, HistoryStatus::Accepted);
    EXPECT_EQ(saved.Data.HighScores[0], 2919);
    EXPECT_EQ(saved.Data.Stages[0].BestScore, 1540);
    EXPECT_EQ(saved.Data.Stages[0].BestSteps, 21);
    EXPECT_EQ(saved.Data.Stages[1].BestScore, 1382);
    EXPECT_EQ(saved.Data.Stages[1].BestSteps, 7);
    const std::array<uint8_t, 9> record = {0xFF, 0, 3, 3, 3, 0, 0, 0, 0xAA};
    for (size_t i = 0; i < record.size(); ++i) EXPECT_EQ(saved.Data.Stages[1].MoveRecord[i], record[i]) << i;
    // Back at the title after the table took the total.
    const TraceLine* finished = run.First("post", PostArgs(WmPlayLoop, 2, 0));
    ASSERT_NE(finished, nullptr);
    bool title = false;
    for (const TraceLine& line : run.Lines("post")) title |= line.Args == TitleShown && line.At > finished->At;
    EXPECT_TRUE(title) << run.Text();
}

TEST_F(WholeGame, CtrlDeleteClearsTheStageAtOnce) {
    TestContent content;
    content.Stages.push_back(WalledMap(2, 2, 9, 6, {"P_r_", "____", "___e"}));
    content.Stages.push_back(WalledMap(2, 2, 9, 6, {"P"}));
    AddScreensAndSounds(content);
    // Two steps, then the skip: the counters start again from 0, the stage is cleared with its
    // bomb still there (no bonus, no FLAG) and the next stage starts.
    std::string script = ClickNewGame;
    script += "11000 tap Down\n11500 tap Down\n12000 key Ctrl down\n12100 tap Delete\n12200 key Ctrl up\n";
    script += testing::ClickToGoOn("22000");
    ShotAt(21000, "skip.png");
    const GameRun run = Run(content, script + "30000 quit\n", 60000);
    ASSERT_FALSE(run.ReachedEnd) << run.Text();
    EXPECT_EQ(run.Args("result"), std::vector<std::string>{"0 2 0 0"}) << run.Text();
    EXPECT_EQ(run.Args("stage"), (std::vector<std::string>{"0 0", "1 0"})) << run.Text();
    const std::vector<std::string> sounds = {"clear", "DANG", "DANG", "DANG", "DANG"};
    EXPECT_EQ(run.Args("sound"), sounds) << run.Text();
    EXPECT_NE(ShotPixel("skip.png", 200, 333), FlagColour);
    // The key's release after the skip does not clear the next stage too.
    const HistoryReadResult saved = ParseHistory(FileBytes(StoredDir->File("HIST.DAT")), 3, 1);
    ASSERT_EQ(saved.Status, HistoryStatus::Accepted);
    EXPECT_EQ(saved.Data.Stages[0].MoveRecord[3], 0xAA);
    EXPECT_EQ(saved.Data.Stages[0].BestScore, 0);
}

TEST_F(WholeGame, CtrlDeleteInRecordedTestPlayDropsTheRecordingAndEnds) {
    TestContent content;
    content.Stages.push_back(WalledMap(2, 2, 9, 6, {"P"}));
    const std::string stageFile = StoredDir->File("MINE.STG");
    {
        std::ofstream out(stageFile, std::ios::binary);
        const std::vector<uint8_t> map = testing::MapBytes(WalledMap(2, 2, 9, 6, {"P___", "___e"}));
        out.write(reinterpret_cast<const char*>(map.data()), std::streamsize(map.size()));
    }
    // The visited cells of the clear wait for a click; then the program ends.
    const std::string script =
        "4000 tap Right\n4500 key Ctrl down\n4600 tap Delete\n4700 key Ctrl up\n" + testing::ClickToGoOn("10000");
    const GameRun run = Run(content, script, 60000, {stageFile});
    ASSERT_FALSE(run.ReachedEnd) << run.Text();
    // No bomb on this board: the skip's clear still gives its 1000.
    EXPECT_EQ(run.Args("result"), std::vector<std::string>{"9999 1 1000 1000"}) << run.Text();
    EXPECT_FALSE(std::filesystem::exists(StoredDir->File("MINE.DID")));
    for (const auto& entry : std::filesystem::directory_iterator(StoredDir->Path()))
        EXPECT_NE(entry.path().filename().string().rfind("KD", 0), 0u) << entry.path();
    ASSERT_FALSE(run.Args("exit").empty());
}

}  // namespace
}  // namespace kibbo
