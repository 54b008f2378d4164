// The system menu in play through the whole program: when it opens, what each command does to
// the stage, the scores, the songs and the save data, and a command chosen while a move still
// animates.
#include <gtest/gtest.h>

#include <filesystem>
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

using testing::FileBytes;
using testing::GameRun;
using testing::GameRunOptions;
using testing::OverTheBoard;
using testing::PostArgs;
using testing::ScriptBuilder;
using testing::TestContent;
using testing::TitleItem;
using testing::TitleMenuReady;
using testing::TraceLine;
using testing::WalledMap;
using testing::WriteBytes;

std::string NewGame() { return ScriptBuilder().At(TitleMenuReady).ChooseTitle(TitleItem::NewGame); }
std::string Quit(uint32_t at) { return ScriptBuilder().At(at).Quit(); }
// Stage 0 is in play from about 10.1 s when the game is started at 6 s.
constexpr uint32_t Stage0 = 11000;
// Stage 0 cleared by two steps right at Stage0, a click past its result: stage 1 is in play then.
constexpr uint32_t Stage1 = 22000;

std::string Tap(uint32_t at, const std::string& key) { return ScriptBuilder().At(at).Tap(key); }
// Opened by a right click over the board, then an item chosen.
std::string Menu(uint32_t at, const std::string& item) { return ScriptBuilder().At(at).SystemMenu(item); }
std::string RightClick(uint32_t at) { return ScriptBuilder().At(at).OpenSystemMenu(); }
const std::string TitleShown = PostArgs(WmTitleLoop, 0, 0);
std::string ClearStage0() {
    return ScriptBuilder()
        .At(Stage0)
        .Tap("Right")
        .At(Stage0 + 400)
        .Tap("Right")
        .At(18000)
        .Click(testing::MiddleOfTheWindow);
}

// The trace lines after the first line of this event and arguments.
std::vector<TraceLine> After(const GameRun& run, std::string_view event, std::string_view args) {
    std::vector<TraceLine> out;
    bool seen = false;
    for (const TraceLine& line : run.Trace) {
        if (seen) out.push_back(line);
        seen |= line.Event == event && line.Args == args;
    }
    return out;
}

size_t Count(const std::vector<TraceLine>& lines, std::string_view event, std::string_view args = {}) {
    size_t n = 0;
    for (const TraceLine& line : lines) n += line.Event == event && (args.empty() || line.Args == args);
    return n;
}

class SystemMenu : public ::testing::Test {
protected:
    void SetUp() override {
        StoredDir = std::make_unique<content::TempDir>("kibbo-sysmenu");
        // Stage 0: two steps to the exit, 1000 points; stage 1: an open room.
        Content.Stages.push_back(WalledMap(3, 3, 8, 5, {"P_E"}));
        Content.Stages.push_back(WalledMap(3, 3, 12, 9, {"P"}));
        Content.Songs = true;
    }
    GameRun Run(const std::string& script, uint32_t until, std::vector<std::string> params = {}) {
        testing::WriteContent(StoredDir->Path(), Content);
        GameRunOptions options;
        options.Script = script;
        options.UntilMs = until;
        options.Params = std::move(params);
        options.Shots = StoredShots;
        return testing::RunGame(StoredDir->Path() + "/", options);
    }
    std::string File(const std::string& name) const { return StoredDir->File(name); }

    std::unique_ptr<content::TempDir> StoredDir;
    TestContent Content;
    std::vector<std::pair<uint32_t, std::string>> StoredShots;
};

TEST_F(SystemMenu, OpensOnlyWhilePlayAllowsIt) {
    // A stage file and a recording for the replay, which keeps the menu off.
    const std::string stageFile = File("TRY.STG");
    const std::string recording = File("TRY.DID");
    WriteBytes(stageFile, testing::MapBytes(WalledMap(3, 3, 12, 5, {"P_______E"})));
    WriteBytes(recording, {0, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 0});  // slow: pauses between the steps
    struct Case {
        const char* what;
        std::string script;
        std::vector<std::string> params;
        bool opens;
    } cases[] = {
        {"right click at the title menu", RightClick(5000), {}, false},
        {"Shift at the title menu", Tap(5000, "Shift"), {}, false},
        {"right click in play", NewGame() + RightClick(11000), {}, true},
        {"Shift in play", NewGame() + Tap(11000, "Shift"), {}, true},
        {"right click in a replay", RightClick(4000), {stageFile, recording}, false},
    };
    for (const Case& c : cases) {
        const GameRun run = Run(c.script + Tap(13000, "Esc") + Quit(14000), 60000, c.params);
        EXPECT_EQ(run.Has("menu", "open"), c.opens) << c.what << "\n" << run.Text();
        if (c.opens) {
            EXPECT_TRUE(run.Has("menu", "close")) << c.what;
        }
    }
}

TEST_F(SystemMenu, Close1ChangesNothing) {
    StoredShots = {{Stage0 + 300, File("before.png")}, {Stage0 + 700, File("after.png")}};
    const GameRun run = Run(NewGame() + Menu(Stage0 + 400, "Close1") + Tap(Stage0 + 800, "Right") + Quit(14000), 60000);
    const std::vector<TraceLine> after = After(run, "menu", "Close1");
    ASSERT_FALSE(after.empty()) << run.Text();
    EXPECT_EQ(after.front().Event, "menu");
    EXPECT_EQ(after.front().Args, "close");
    // Nothing between the menu and the next step but the cursor over the board.
    for (const TraceLine& line : after) {
        if (line.At >= Stage0 + 800) break;
        EXPECT_TRUE(line.Event == "menu" || line.Event == "cursor") << line.Event << " " << line.Args;
    }
    EXPECT_EQ(run.Args("score"), std::vector<std::string>{"0 0 1"}) << run.Text();
    content::RgbaImage before, later;
    std::string error;
    ASSERT_TRUE(content::ReadPngFile(File("before.png"), before, error)) << error;
    ASSERT_TRUE(content::ReadPngFile(File("after.png"), later, error)) << error;
    EXPECT_TRUE(before.Rgba == later.Rgba);
}

TEST_F(SystemMenu, ReTryRestoresTheTotalTheStageStartedWith) {
    const GameRun run = Run(NewGame() + ClearStage0() + Tap(Stage1, "Right") + Tap(Stage1 + 400, "Down") +
                                Menu(Stage1 + 1000, "ReTry") + Tap(Stage1 + 6000, "Right") + Quit(30000),
                            60000);
    EXPECT_EQ(run.Args("stage"), (std::vector<std::string>{"0 0", "1 0", "1 0"})) << run.Text();
    const std::vector<std::string> scores = run.Args("score");
    ASSERT_EQ(scores.size(), 5u) << run.Text();
    EXPECT_EQ(scores[2], "997 0 1");
    EXPECT_EQ(scores[3], "994 0 2");
    // The retried stage starts again from the 1000 it began with.
    EXPECT_EQ(scores[4], "997 0 1");
}

TEST_F(SystemMenu, MapBackOnStageOneStartsStageZeroWithATotalOfZero) {
    // On stage 0 the item is greyed: choosing it closes the menu and nothing else.
    const GameRun run = Run(NewGame() + Menu(Stage0 - 500, "MapBack") + ClearStage0() + Tap(Stage1, "Right") +
                                Menu(Stage1 + 600, "MapBack") + Tap(Stage1 + 6000, "Right") + Quit(30000),
                            60000);
    EXPECT_EQ(run.Args("menu"), (std::vector<std::string>{"open", "close", "open", "MapBack", "close"})) << run.Text();
    EXPECT_EQ(run.Args("stage"), (std::vector<std::string>{"0 0", "1 0", "0 0"})) << run.Text();
    const std::vector<std::string> scores = run.Args("score");
    ASSERT_EQ(scores.size(), 4u) << run.Text();
    EXPECT_EQ(scores[2], "997 0 1");
    EXPECT_EQ(scores[3], "0 0 1");  // stage 0 again, with nothing carried over
}

TEST_F(SystemMenu, GoTitleFadesThePlaySongAndShowsTheTitle) {
    const GameRun run = Run(NewGame() + Menu(Stage0, "GoTitle") + Quit(20000), 60000);
    // Up to the title's menu.
    std::vector<TraceLine> after;
    for (const TraceLine& line : After(run, "menu", "GoTitle")) {
        after.push_back(line);
        if (line.Event == "post" && line.Args == TitleShown) break;
    }
    EXPECT_EQ(Count(after, "mode", "0"), 1u) << run.Text();
    EXPECT_EQ(Count(after, "song", "fade"), 1u) << run.Text();
    EXPECT_EQ(Count(after, "song", "Menu"), 1u) << run.Text();
    EXPECT_EQ(Count(after, "post", TitleShown), 1u) << run.Text();
    EXPECT_EQ(Count(after, "stage"), 0u) << run.Text();
}

TEST_F(SystemMenu, EndGameSavesExceptInTestPlayAndEnds) {
    const std::string stageFile = File("TRY.STG");
    WriteBytes(stageFile, testing::MapBytes(WalledMap(3, 3, 12, 5, {"P_______E"})));
    struct Case {
        const char* what;
        std::string script;
        std::vector<std::string> params;
        size_t saves;  // after the menu: the command's own, then the one at closing
    } cases[] = {
        {"normal play", NewGame() + Menu(Stage0, "EndGame"), {}, 2},
        {"test play", Menu(5000, "EndGame"), {stageFile}, 1},
    };
    for (const Case& c : cases) {
        const GameRun run = Run(c.script, 60000, c.params);
        EXPECT_FALSE(run.ReachedEnd) << c.what << "\n" << run.Text();
        const std::vector<TraceLine> after = After(run, "menu", "EndGame");
        EXPECT_EQ(Count(after, "save", "HIST.DAT"), c.saves) << c.what << "\n" << run.Text();
        EXPECT_EQ(Count(after, "song", "fade"), 1u) << c.what;
        EXPECT_EQ(run.Args("exit"), std::vector<std::string>{"0"}) << c.what;
    }
}

TEST_F(SystemMenu, SilenterOffThenOnStartsThePlaySongAndMeanwhileNothingPlays) {
    const GameRun run = Run(NewGame() + Menu(Stage0, "Silenter") + Menu(Stage0 + 3000, "GoTitle") +
                                ScriptBuilder().At(23000).ChooseTitle(TitleItem::NewGame).Text() +
                                Menu(30000, "Silenter") + Quit(34000),
                            60000);
    // Off: the play song fades; the title and the next stage start no song.
    const std::vector<TraceLine> off = After(run, "menu", "Silenter");
    ASSERT_FALSE(off.empty()) << run.Text();
    EXPECT_EQ(off[1].Event, "song");
    EXPECT_EQ(off[1].Args, "fade");
    size_t songsWhileOff = 0;
    for (const TraceLine& line : off)
        if (line.At < 30000 && line.Event == "song" && line.Args != "fade" && line.Args != "stop") ++songsWhileOff;
    EXPECT_EQ(songsWhileOff, 0u) << run.Text();
    EXPECT_EQ(run.Args("stage"), (std::vector<std::string>{"0 0", "0 0"})) << run.Text();
    // On again: the play song, from its beginning.
    const std::vector<TraceLine> songs = run.Lines("song");
    const TraceLine* started = nullptr;
    for (const TraceLine& line : songs)
        if (line.At >= 30000 && line.Args != "fade" && line.Args != "stop" && !started) started = &line;
    ASSERT_NE(started, nullptr) << run.Text();
    EXPECT_EQ(started->Args, "Play");
}

TEST_F(SystemMenu, EffectFlipsTheScreenEffectsAndIsSaved) {
    struct Case {
        int flips;
        uint8_t saved;
    } cases[] = {{1, 0}, {2, 1}};
    for (const Case& c : cases) {
        std::string script = NewGame();
        for (int i = 0; i < c.flips; ++i) script += Menu(Stage0 + 1000 * uint32_t(i), "Effect");
        script += Menu(Stage0 + 3000, "EndGame");
        std::filesystem::remove(File("HIST.DAT"));
        Run(script, 60000);
        const std::vector<uint8_t> saved = FileBytes(File("HIST.DAT"));
        ASSERT_GE(saved.size(), 12u);
        EXPECT_EQ(saved[8], c.saved) << c.flips;
    }
}

TEST_F(SystemMenu, ACommandChosenWhileAMoveAnimatesRunsWhenTheMoveHasEnded) {
    // The step onto the key opens the closed exit, and the move pumps messages in the short
    // pause after the opening: a right click given during the walk opens the menu there, in
    // the middle of the move, and the retry is chosen while the move waits under the menu.
    Content.Stages[0] = WalledMap(3, 3, 12, 5, {"Pk__e"});
    const uint32_t walk = Stage0;
    const GameRun run = Run(NewGame() + ScriptBuilder()
                                            .At(walk)
                                            .Tap("Right")
                                            .At(walk + 50)
                                            .Press("right", OverTheBoard)
                                            .At(walk + 60)
                                            .Release("right", OverTheBoard)
                                            .At(walk + 600)
                                            .ChooseMenuItem("ReTry")
                                            .At(16000)
                                            .Quit()
                                            .Text(),
                            60000);
    const TraceLine* opened = run.First("menu", "open");
    ASSERT_NE(opened, nullptr) << run.Text();
    ASSERT_TRUE(run.Has("menu", "ReTry")) << run.Text();
    // The move was still running when the menu opened: play had not yet come back to mode 3.
    const std::vector<TraceLine> afterStep = After(run, "score", "0 0 1");
    ASSERT_FALSE(afterStep.empty()) << run.Text();
    const TraceLine* resumed = nullptr;
    for (const TraceLine& line : afterStep)
        if (!resumed && line.Event == "mode" && line.Args == "3") resumed = &line;
    ASSERT_NE(resumed, nullptr) << run.Text();
    EXPECT_LT(opened->At, resumed->At) << run.Text();
    // The move ends first; then the retry starts the stage again.
    std::vector<std::string> order;
    for (const TraceLine& line : After(run, "menu", "ReTry"))
        if (line.Event == "mode" || line.Event == "stage") order.push_back(line.Event + " " + line.Args);
    ASSERT_GE(order.size(), 4u) << run.Text();
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 4),
              (std::vector<std::string>{"mode 3", "mode 4", "stage 0 0", "mode 3"}))
        << run.Text();
}

}  // namespace
}  // namespace kibbo
