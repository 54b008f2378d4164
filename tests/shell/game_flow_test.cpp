// The whole program on the headless backend: the opening, the title and its answers, the play
// starter, the command-line contract, and the play pass reading keys and the mouse. Each test
// builds a small archive in a folder of its own and reads the trace.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <array>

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
using testing::RunGame;
using testing::TestContent;
using testing::TraceLine;
using testing::WalledMap;
using testing::WriteBytes;

const std::string ClickNewGame = testing::ChooseAtTheTitle(testing::TitleItem::NewGame);
const std::string ClickContinue = testing::ChooseAtTheTitle(testing::TitleItem::Continue);

// Three stages of open floor in a walled room; the player starts at the room's top-left.
TestContent ThreeRooms() {
    TestContent content;
    for (int i = 0; i < 3; ++i) content.Stages.push_back(WalledMap(3, 3, 12, 9, {"P"}));
    return content;
}

class GameFlow : public ::testing::Test {
protected:
    void SetUp() override { StoredDir = std::make_unique<content::TempDir>("kibbo-flow"); }
    std::string Dir() const { return StoredDir->Path() + "/"; }
    std::string File(const std::string& name) const { return StoredDir->File(name); }
    GameRun Run(const TestContent& content, const std::string& script, uint32_t until,
                std::vector<std::string> params = {}, bool playerPresent = false) {
        testing::WriteContent(StoredDir->Path(), content);
        GameRunOptions options;
        options.Script = script;
        options.UntilMs = until;
        options.Params = std::move(params);
        options.PlayerPresent = playerPresent;
        return RunGame(Dir(), options);
    }
    // The stage starts of a run, "N MODE" each.
    static std::vector<std::string> Starts(const GameRun& run) { return run.Args("stage"); }

    std::unique_ptr<content::TempDir> StoredDir;
};

TEST_F(GameFlow, FirstStartTitleAndNewGame) {
    const GameRun run = Run(ThreeRooms(), std::string(ClickNewGame) + "20000 quit\n", 60000);
    ASSERT_FALSE(run.ReachedEnd) << run.Text();
    // HIST.DAT is written at once for a new player and accepted; the title follows the logo.
    ASSERT_FALSE(run.Trace.empty());
    EXPECT_EQ(run.Args("save").front(), "HIST.DAT");
    // During the window's creation, within its first second (the music player takes its time).
    EXPECT_LT(run.Lines("save").front().At, 1000u);
    EXPECT_TRUE(run.Args("msgbox").empty());
    EXPECT_EQ(int64_t(FileBytes(File("HIST.DAT")).size()), HistoryFileSize(2));
    EXPECT_TRUE(run.Has("post", TitleShown)) << run.Text();
    EXPECT_EQ(Starts(run), std::vector<std::string>{"0 0"}) << run.Text();
    EXPECT_TRUE(run.Has("mode", "3")) << run.Text();
    // The destructor writes it again when the program closes.
    EXPECT_EQ(run.Args("save").size(), 2u) << run.Text();
}

TEST_F(GameFlow, OpeningLogoThenTitle) {
    testing::WriteContent(StoredDir->Path(), ThreeRooms());
    GameRunOptions options;
    options.UntilMs = 5000;
    options.Shots = {{2200, File("logo.png")}, {4900, File("title.png")}};
    const GameRun run = RunGame(Dir(), options);
    content::RgbaImage logo, title;
    std::string error;
    ASSERT_TRUE(content::ReadPngFile(File("logo.png"), logo, error)) << error;
    ASSERT_TRUE(content::ReadPngFile(File("title.png"), title, error)) << error;
    auto at = [](const content::RgbaImage& image, int32_t x, int32_t y) {
        const uint8_t* p = image.Pixel(x, y);
        return RGBColor(p[0], p[1], p[2]);
    };
    // The logo faded in at (0, 168), the rest of the window black.
    EXPECT_EQ(at(logo, 20, 168 + 10), testing::LogoColour);
    EXPECT_EQ(at(logo, 20, 100), TColor(0));
    // Then the title with its version line: black at (561, 465) under white at (560, 464).
    EXPECT_NE(at(title, 20, 178), testing::LogoColour);
    bool white = false;
    for (int32_t y = 464; y < 478; ++y)
        for (int32_t x = 560; x < 640; ++x) white |= at(title, x, y) == TColor(0xFFFFFF);
    EXPECT_TRUE(white);
    EXPECT_TRUE(run.Has("post", TitleShown));
}

TEST_F(GameFlow, ClosingTheWindowAtTheTitleMenuEndsTheProgramAtOnce) {
    const GameRun run = Run(ThreeRooms(), "6000 quit\n", 60000);
    EXPECT_FALSE(run.ReachedEnd) << run.Text();
    EXPECT_TRUE(run.Args("screen").empty()) << run.Text();
    EXPECT_LT(run.EndMs, 8000u) << run.Text();
}

TEST_F(GameFlow, RefusedSaveDataEndTheProgramAndStayOnDisk) {
    // First a run that writes a good file for this content.
    Run(ThreeRooms(), "", 3000);
    const std::vector<uint8_t> good = FileBytes(File("HIST.DAT"));
    ASSERT_EQ(int64_t(good.size()), HistoryFileSize(2));
    struct Case {
        const char* what;
        size_t offset;
    } cases[] = {{"a high score", size_t(12 + 8 * 3 + 8)}, {"the version", 0}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        bad[c.offset] ^= 0x01;
        WriteBytes(File("HIST.DAT"), bad);
        const GameRun run = Run(ThreeRooms(), "", 60000);
        ASSERT_EQ(run.Args("msgbox").size(), 1u) << c.what << "\n" << run.Text();
        EXPECT_FALSE(run.ReachedEnd) << c.what;  // it ended by itself, long before the limit
        EXPECT_FALSE(run.Has("post", TitleShown)) << c.what;
        EXPECT_TRUE(run.Args("save").empty()) << c.what;
        EXPECT_EQ(FileBytes(File("HIST.DAT")), bad) << c.what;
        EXPECT_EQ(run.Status, 1) << c.what;  // a refusal is no success
    }
}

TEST_F(GameFlow, EffectSwitchOfSevenIsAcceptedAndTurnsTheOptionOff) {
    HistoryData data;
    data.DataVersion = 3;
    data.EffectSwitch = 7;
    data.Stages.assign(3, StageRecord{});
    WriteBytes(File("HIST.DAT"), SerializeHistory(data));
    const GameRun run = Run(ThreeRooms(), "8000 quit\n", 60000);
    EXPECT_TRUE(run.Args("msgbox").empty()) << run.Text();
    EXPECT_TRUE(run.Has("post", TitleShown)) << run.Text();
    // Written back as the option stands: off.
    const std::vector<uint8_t> saved = FileBytes(File("HIST.DAT"));
    ASSERT_GE(saved.size(), 12u);
    EXPECT_EQ(saved[8], 0);
    EXPECT_EQ(ParseHistory(saved, 3, 2).Status, HistoryStatus::Accepted);
}

TEST_F(GameFlow, ContinueBeyondTheLastStageStartsStageZeroWithoutScenes) {
    TestContent content = ThreeRooms();
    // Stage 0 has a scene before it; a scene waits for a click, which never comes here.
    content.SceneFlags = {0x01, 0, 0};
    content.ExtraEntries.push_back(
        {"Vis_0000", "BMP", content::MakeBmp(640, 480, 24, [](int32_t, int32_t) { return TColor(0x804020); })});
    HistoryData data;
    data.DataVersion = 3;
    data.LastStage = 7;
    data.Stages.assign(3, StageRecord{});
    WriteBytes(File("HIST.DAT"), SerializeHistory(data));
    const GameRun cont = Run(content, std::string(ClickContinue) + "20000 quit\n", 60000);
    EXPECT_TRUE(cont.Has("post", PostArgs(WmPlayLoop, -1, 2))) << cont.Text();
    EXPECT_EQ(Starts(cont), std::vector<std::string>{"0 0"}) << cont.Text();
    const TraceLine* start = cont.First("stage", "0 0");
    ASSERT_NE(start, nullptr);
    EXPECT_LT(start->At, 8000u) << cont.Text();
    EXPECT_TRUE(cont.Has("mode", "3")) << cont.Text();

    // A new game shows stage 0's scene first: the stage does not start while it waits for its
    // click (here only the window's closing ends the wait).
    const GameRun fresh = Run(content, std::string(ClickNewGame) + "20000 quit\n", 60000);
    EXPECT_TRUE(fresh.Has("post", PostArgs(WmPlayLoop, 0, 0))) << fresh.Text();
    const TraceLine* freshStart = fresh.First("stage", "0 0");
    EXPECT_TRUE(freshStart == nullptr || freshStart->At >= 20000u) << fresh.Text();
}

TEST_F(GameFlow, TheGameFinishedEntersTheTotalAmongTheHighScores) {
    TestContent content;
    content.Stages.push_back(testing::WalledMap(3, 3, 8, 5, {"P_E"}));
    HistoryData data;
    data.DataVersion = 3;
    data.Stages.assign(1, StageRecord{});
    data.HighScores = {5000, 900, 800, 700, 600, 500, 400, 300, 200, 100, 0};
    WriteBytes(File("HIST.DAT"), SerializeHistory(data));
    // New game, two steps right into the exit: 1000 points; then the game is finished. A click
    // ends the waiting player on the result screen, another the enlarged total.
    const GameRun run =
        Run(content,
            std::string(ClickNewGame) + testing::ScriptBuilder().At(11000).Tap("Right").At(11400).Tap("Right").Text() +
                testing::ClickToGoOn("19000") + testing::ClickToGoOn("21000") + "24000 quit\n",
            60000);
    EXPECT_TRUE(run.Has("post", PostArgs(WmPlayLoop, 1, 0))) << run.Text();
    const HistoryReadResult saved = ParseHistory(FileBytes(File("HIST.DAT")), 3, 0);
    ASSERT_EQ(saved.Status, HistoryStatus::Accepted);
    const std::array<int32_t, 10> expected = {5000, 1000, 900, 800, 700, 600, 500, 400, 300, 200};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(saved.Data.HighScores[i], expected[i]) << i;
    // Back at the title afterwards.
    const TraceLine* finished = run.First("post", PostArgs(WmPlayLoop, 1, 0));
    ASSERT_NE(finished, nullptr);
    bool titleAgain = false;
    for (const TraceLine& line : run.Lines("post")) titleAgain |= line.Args == TitleShown && line.At > finished->At;
    EXPECT_TRUE(titleAgain) << run.Text();
    EXPECT_EQ(saved.Data.LastStage, 0);
}

TEST_F(GameFlow, AStageThatStageNumPromisesButTheArchiveLacksEndsTheGame) {
    // STAGENUM says stages 0 and 1, the archive holds only Map000.
    TestContent content;
    content.Stages.push_back(testing::WalledMap(3, 3, 8, 5, {"P_E"}));
    content.StageNum = 1;
    HistoryData data;
    data.DataVersion = 3;
    data.Stages.assign(2, StageRecord{});
    WriteBytes(File("HIST.DAT"), SerializeHistory(data));
    const GameRun run =
        Run(content,
            std::string(ClickNewGame) +
                "11000 tap Right\n11400 tap Right\n19000 click 320 240\n21000 click 320 240\n24000 quit\n",
            60000);
    // Stage 1 is asked for and never started: the game ends with the total among the best.
    const TraceLine* next = run.First("post", "3025 1 0");
    ASSERT_NE(next, nullptr) << run.Text();
    EXPECT_EQ(Starts(run), std::vector<std::string>{"0 0"}) << run.Text();
    bool titleAgain = false;
    for (const TraceLine& line : run.Lines("post")) titleAgain |= line.Args == "3024 0 0" && line.At > next->At;
    EXPECT_TRUE(titleAgain) << run.Text();
    const HistoryReadResult saved = ParseHistory(FileBytes(File("HIST.DAT")), 3, 1);
    ASSERT_EQ(saved.Status, HistoryStatus::Accepted);
    EXPECT_EQ(saved.Data.HighScores[0], 1000);
}

TEST_F(GameFlow, DemonstrationAtTheTitleTimeoutReadsOnlyItsOwnSteps) {
    TestContent content = ThreeRooms();
    content.Demo = WalledMap(3, 3, 12, 6, {"P"});
    // A caption byte without its picture, a step, a pause, a step; the entry stored after it
    // holds zeros, which must not be taken for more steps to the right.
    content.ExtraEntries.push_back({"DEMOSTEP", "", {5, 0, 4, 0}});
    content.ExtraEntries.push_back({"ZEROS", "", std::vector<uint8_t>(64, 0)});
    // The menu gives up after 12 s; with no high score yet the demonstration comes first.
    const GameRun run = Run(content, "25000 tap Space\n27000 quit\n", 60000);
    EXPECT_TRUE(run.Has("post", PostArgs(WmPlayLoop, 10000, 0))) << run.Text();
    EXPECT_EQ(Starts(run), std::vector<std::string>{"10000 1"}) << run.Text();
    EXPECT_EQ(run.Args("score"), (std::vector<std::string>{"0 0 1", "0 0 2"})) << run.Text();
    // A key ends it: back to the title.
    const TraceLine* demo = run.First("stage", "10000 1");
    ASSERT_NE(demo, nullptr);
    bool titleAgain = false;
    for (const TraceLine& line : run.Lines("post")) titleAgain |= line.Args == TitleShown && line.At >= 25000;
    EXPECT_TRUE(titleAgain) << run.Text();
}

// An archive that opens but holds nothing used to start to a black title reading "Ver.0 1stgs.":
// it is refused like a missing one, and the message names what is missing.
TEST_F(GameFlow, AnArchiveWithNoEntriesIsRefusedLikeAMissingOne) {
    for (const bool empty : {false, true}) {
        std::filesystem::remove(File("KIBBO.QAF"));
        if (empty) WriteBytes(File("KIBBO.QAF"), std::vector<uint8_t>(64, 0));
        GameRunOptions options;
        options.UntilMs = 60000;
        const GameRun run = RunGame(Dir(), options);
        EXPECT_FALSE(run.ReachedEnd) << run.Text();
        EXPECT_EQ(run.Status, 1) << run.Text();
        ASSERT_EQ(run.Args("msgbox").size(), 1u) << run.Text();
        const std::string text = run.Args("msgbox")[0];
        EXPECT_NE(text.find("KIBBO.QAF"), std::string::npos) << text;
        if (empty) {
            EXPECT_NE(text.find("STAGENUM"), std::string::npos) << text;
        }
        EXPECT_TRUE(run.Args("mode").empty()) << run.Text();
    }
}

TEST_F(GameFlow, CommandLine) {
    // A stage file of the editor beside the recording.
    const std::string stageFile = File("TRY.STG");
    WriteBytes(stageFile, testing::MapBytes(testing::WalledMap(3, 3, 10, 5, {"P____E"})));

    // One parameter: never the title; the stage is test-played and recorded.
    {
        const GameRun run = Run(ThreeRooms(), "9000 quit\n", 60000, {stageFile});
        EXPECT_FALSE(run.Has("post", TitleShown)) << run.Text();
        EXPECT_TRUE(run.Has("post", PostArgs(WmPlayLoop, 0, 1))) << run.Text();
        EXPECT_EQ(Starts(run), std::vector<std::string>{"9999 2"}) << run.Text();
    }
    // Two parameters with a step file that is not there: with a player, the normal title, and no
    // pass of play reads steps from the missing file.
    {
        const GameRun run = Run(ThreeRooms(), std::string(ClickNewGame) + "16000 quit\n", 60000,
                                {stageFile, File("MISSING.DID")}, true);
        EXPECT_TRUE(run.Has("post", TitleShown)) << run.Text();
        EXPECT_EQ(Starts(run), std::vector<std::string>{"0 0"}) << run.Text();
        EXPECT_TRUE(run.Has("mode", "3")) << run.Text();
        EXPECT_TRUE(run.Args("score").empty()) << run.Text();
    }
    // With no player (the verifier) nobody would ever see that title: a recording that is
    // missing, a folder or a pipe ends the run at once with a message and status 1.
    std::filesystem::create_directory(File("FOLDER.DID"));
    ASSERT_EQ(::mkfifo(File("PIPE.DID").c_str(), 0600), 0);
    for (const char* name : {"MISSING.DID", "FOLDER.DID", "PIPE.DID"}) {
        const GameRun run = Run(ThreeRooms(), "", 60000, {stageFile, File(name)});
        EXPECT_FALSE(run.ReachedEnd) << name << "\n" << run.Text();
        EXPECT_EQ(run.Status, 1) << name;
        ASSERT_EQ(run.Args("msgbox").size(), 1u) << name << "\n" << run.Text();
        EXPECT_NE(run.Args("msgbox")[0].find(name), std::string::npos) << run.Text();
        EXPECT_TRUE(run.Args("stage").empty()) << run.Text();
    }
    // Two parameters with a step file: replayed at once. A recording without its end marker
    // stops where the file does, as at the marker: two steps, then nothing (and with no player
    // at a headless run, the end of the program).
    {
        const std::string steps = File("TRY.DID");
        WriteBytes(steps, {0, 4, 0});
        const GameRun run = Run(ThreeRooms(), "16000 quit\n", 60000, {stageFile, steps});
        EXPECT_FALSE(run.Has("post", TitleShown)) << run.Text();
        EXPECT_EQ(Starts(run), std::vector<std::string>{"9999 3"}) << run.Text();
        EXPECT_EQ(run.Args("score"), (std::vector<std::string>{"0 0 1", "0 0 2"})) << run.Text();
    }
    // A complete recording clears the stage, and the replay ends the program.
    {
        const std::string steps = File("FULL.DID");
        WriteBytes(steps, {0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0, 0xE8, 3, 0, 0});
        const GameRun run = Run(ThreeRooms(), "", 60000, {stageFile, steps});
        EXPECT_FALSE(run.ReachedEnd) << run.Text();
        EXPECT_EQ(run.Args("score").size(), 5u) << run.Text();
        EXPECT_EQ(run.Args("exit").back(), "0");
    }
}

TEST_F(GameFlow, DemonstrationShowsItsCaptionsOverTheBoardAndAClickEndsIt) {
    TestContent content = ThreeRooms();
    content.Demo = WalledMap(3, 3, 12, 6, {"P"});
    // A step, the caption DEMO000, a step, a caption byte whose picture is missing, a step.
    content.ExtraEntries.push_back({"DEMOSTEP", "", {0, 5, 0, 5, 0}});
    constexpr TColor CaptionColour = 0x2020E0;
    content.ExtraEntries.push_back({"DEMO000", "BMP", content::MakeBmp(640, 480, 24, [](int32_t x, int32_t y) {
                                        const bool text = x >= 100 && x < 200 && y >= 100 && y < 150;
                                        return text ? CaptionColour : TColor(0xFF00FF);
                                    })});
    testing::WriteContent(StoredDir->Path(), content);
    GameRunOptions options;
    // The title menu gives up at 16.3 s, the demonstration is in play from 20.5 s.
    options.Script = testing::ClickToGoOn("27000") + "29000 quit\n";
    options.UntilMs = 60000;
    options.Shots = {{20690, File("board.png")}, {21600, File("caption.png")}};
    const GameRun run = RunGame(Dir(), options);
    EXPECT_EQ(Starts(run), std::vector<std::string>{"10000 1"}) << run.Text();
    const std::vector<TraceLine> steps = run.Lines("score");
    ASSERT_EQ(steps.size(), 3u) << run.Text();
    // The caption takes its effect and a pause before the next step; the missing one nothing.
    EXPECT_GE(steps[1].At - steps[0].At, 300u + 230u) << run.Text();
    EXPECT_LT(steps[2].At - steps[1].At, 300u) << run.Text();
    // The caption over the board, the board showing through its key colour.
    content::RgbaImage board, caption;
    std::string error;
    ASSERT_TRUE(content::ReadPngFile(File("board.png"), board, error)) << error;
    ASSERT_TRUE(content::ReadPngFile(File("caption.png"), caption, error)) << error;
    auto at = [](const content::RgbaImage& image, int32_t x, int32_t y) {
        const uint8_t* p = image.Pixel(x, y);
        return RGBColor(p[0], p[1], p[2]);
    };
    EXPECT_EQ(at(caption, 150, 125), CaptionColour);
    EXPECT_EQ(at(caption, 300, 200), at(board, 300, 200));
    EXPECT_EQ(at(caption, 400, 460), at(board, 400, 460));
    // A click goes back to the title, which plays on with its own song.
    bool titleAgain = false;
    for (const TraceLine& line : run.Lines("post")) titleAgain |= line.Args == TitleShown && line.At >= 27000;
    EXPECT_TRUE(titleAgain) << run.Text();
    EXPECT_TRUE(run.Has("mode", "0"));
}

}  // namespace
}  // namespace kibbo

namespace kibbo {
namespace {

// Alt+F4 in the second of the window's creation and at the title menu: both leave by the one
// shutdown order, the song fading out and stopping before the rules write the save data.
TEST(GameShutdown, AltF4DuringCreationFollowsTheOneShutdownOrder) {
    content::TempDir dir("kibbo-shutdown");
    testing::TestContent content;
    content.Songs = true;
    content.Stages.push_back(testing::WalledMap(3, 3, 12, 9, {"P"}));
    testing::WriteContent(dir.Path(), content);
    auto shutdown = [&](uint32_t at) {
        testing::GameRunOptions options;
        options.Script = testing::ScriptBuilder().At(at).Chord("Alt", "F4");
        options.UntilMs = at + 10000;
        const testing::GameRun run = testing::RunGame(dir.Path() + "/", options);
        std::vector<std::string> order;
        for (const testing::TraceLine& line : run.Trace) {
            if (line.At < at) continue;
            if (line.Event == "song" || line.Event == "save" || line.Event == "exit") {
                order.push_back(line.Event + " " + line.Args);
            }
        }
        return order;
    };
    const std::vector<std::string> expected{"song fade", "song stop", "save HIST.DAT", "exit 0"};
    EXPECT_EQ(shutdown(500), expected);
    EXPECT_EQ(shutdown(testing::TitleMenuReady), expected);
}

}  // namespace
}  // namespace kibbo
