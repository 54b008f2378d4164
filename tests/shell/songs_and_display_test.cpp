// Around play, through the whole program: which song each screen starts and stops, the three
// ways of switching the display to 640x480 and back, the cursor that shows where a click would
// move the player, and the title's attract sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/file_bytes.h"
#include "content/fixtures.h"
#include "board/history.h"
#include "support/game_run.h"
#include "support/script_builder.h"
#include "support/test_content.h"

namespace kibbo {
namespace {

using testing::GameRun;
using testing::GameRunOptions;
using testing::TestContent;
using testing::TraceLine;
using testing::WalledMap;
using testing::WriteBytes;

const std::string ClickNewGame = testing::ChooseAtTheTitle(testing::TitleItem::NewGame);

std::string Menu(uint32_t at, const std::string& item) { return testing::ScriptBuilder().At(at).SystemMenu(item); }

class AroundPlay : public ::testing::Test {
protected:
    void SetUp() override {
        StoredDir = std::make_unique<content::TempDir>("kibbo-around");
        Content.Stages.push_back(WalledMap(2, 1, 17, 12, {"", "", "", "", "", "_____P"}));
        Content.Stages.push_back(WalledMap(3, 3, 12, 9, {"P"}));
        Content.Songs = true;
    }
    GameRun Run(GameRunOptions options) {
        testing::WriteContent(StoredDir->Path(), Content);
        if (!options.UntilMs) options.UntilMs = 240000;
        return testing::RunGame(StoredDir->Path() + "/", options);
    }
    GameRun Run(const std::string& script, uint32_t until = 240000) {
        GameRunOptions options;
        options.Script = script;
        options.UntilMs = until;
        return Run(options);
    }
    void WriteBestScore(int32_t best) {
        HistoryData data;
        data.DataVersion = 3;
        data.Stages.assign(Content.Stages.size(), StageRecord{});
        data.HighScores[0] = best;
        WriteBytes(StoredDir->File("HIST.DAT"), SerializeHistory(data));
    }

    std::unique_ptr<content::TempDir> StoredDir;
    TestContent Content;
};

TEST_F(AroundPlay, EachScreenStartsItsSongAndLeavingPlayFadesIt) {
    // Stage 0 tells a scene first; the scene waits for a click.
    Content.SceneFlags = {0x01, 0};
    Content.ExtraEntries.push_back(
        {"Vis_0000", "BMP", content::MakeBmp(640, 480, 24, [](int32_t, int32_t) { return TColor(0x804020); })});
    Content.Demo = WalledMap(3, 3, 8, 5, {"P"});
    Content.ExtraEntries.push_back({"DEMOSTEP", "", {0, 0, 9}});
    // New game, the scene clicked away, then back to the title from the menu; later the title
    // times out into the demonstration, which a key ends.
    const GameRun run = Run(std::string(ClickNewGame) + testing::ClickToGoOn("9000") + Menu(16000, "GoTitle") +
                                "45000 tap Space\n50000 quit\n",
                            60000);
    ASSERT_TRUE(run.Has("stage", "10000 1")) << run.Text();
    std::vector<std::string> songs;
    for (const TraceLine& line : run.Lines("song"))
        if (line.At < 50000) songs.push_back(line.Args);
    const std::vector<std::string> expected = {
        "Menu",                    // the window's creation; the title finds it playing
        "stop", "Visual",          // the scene
        "stop", "Play",            // the stage
        "fade", "stop",   "Menu",  // back to the title; the demonstration and its end keep the title song
    };
    EXPECT_EQ(songs, expected) << run.Text();
}

TEST_F(AroundPlay, TheDisplaySwitchesTo640x480AndBackByEachOfItsThreeWays) {
    // The title menu's item "switch the display" lies at (200, 37) + (0, 150)..(140, 190).
    const std::string titleItem = testing::ScriptBuilder().At(5000).ChooseTitle(testing::TitleItem::Display);
    const std::string titleItemAgain = testing::ScriptBuilder().At(7000).ChooseTitle(testing::TitleItem::Display);
    const std::string altEnter = testing::ScriptBuilder().At(5000).Chord("Alt", "Enter");
    const std::string altEnterAgain = testing::ScriptBuilder().At(7000).Chord("Alt", "Enter");
    struct Case {
        const char* what;
        std::string script;
        platform::DisplayMode desktop;
        std::vector<std::string> displays;
        TPoint window;
    } cases[] = {
        {"the title item", titleItem, {1920, 1080, 32}, {"640x480x16"}, {-1, -1}},
        {"the title item twice",
         titleItem + titleItemAgain,
         {1920, 1080, 32},
         {"640x480x16", "1920x1080x32"},
         {639, 299}},
        {"Alt+Enter", altEnter, {1920, 1080, 32}, {"640x480x16"}, {-1, -1}},
        {"Alt+Enter twice", altEnter + altEnterAgain, {1920, 1080, 32}, {"640x480x16", "1920x1080x32"}, {639, 299}},
        {"the menu in play",
         std::string(ClickNewGame) + Menu(11000, "ChangeResoMenu"),
         {1920, 1080, 32},
         {"640x480x16"},
         {-1, -1}},
        {"the menu in play twice",
         std::string(ClickNewGame) + Menu(11000, "ChangeResoMenu") + Menu(12000, "ChangeResoMenu"),
         {1920, 1080, 32},
         {"640x480x16", "1920x1080x32"},
         {639, 299}},
        // A desktop of 640x480 cannot be switched: the title's item is greyed.
        {"the title item on a 640x480 desktop", titleItem, {640, 480, 32}, {}, {-1, -1}},
    };
    for (const Case& c : cases) {
        GameRunOptions options;
        options.Script = c.script + "14000 quit\n";
        options.UntilMs = 60000;
        options.Desktop = c.desktop;
        options.Modes = {{640, 480, 16}, {640, 480, 32}, {1920, 1080, 32}, {640, 480, 32}};
        const GameRun run = Run(options);
        std::vector<std::string> displays;  // before the closing program restores the desktop
        for (const TraceLine& line : run.Lines("display"))
            if (line.At < 14000) displays.push_back(line.Args);
        EXPECT_EQ(displays, c.displays) << c.what << "\n" << run.Text();
        // Re-centred for the screen it now has: the frame one pixel outside the client area.
        EXPECT_EQ(run.WindowPosition, c.window) << c.what;
    }
}

TEST_F(AroundPlay, ThePointerSetsTheCursorOfTheDirectionAClickWouldMove) {
    // The player stands on (8, 7); its body's centre is at (266, 236) on the screen.
    struct Case {
        const char* what;
        int32_t x, y;
        std::string cursor;
    } cases[] = {
        {"right", 416, 240, "3"}, {"left", 116, 240, "4"},          {"up", 266, 90, "5"},
        {"down", 266, 400, "6"},  {"on the player", 266, 240, "0"},
    };
    std::string script = ClickNewGame;
    uint32_t at = 11000;
    for (const Case& c : cases) {
        script += std::to_string(at) + " move " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n";
        at += 500;
    }
    const GameRun run = Run(script + "15000 quit\n", 60000);
    at = 11000;
    for (const Case& c : cases) {
        std::string shown = "none";
        for (const TraceLine& line : run.Lines("cursor"))
            if (line.At >= at && line.At < at + 500) shown = line.Args;
        EXPECT_EQ(shown, c.cursor) << c.what << "\n" << run.Text();
        at += 500;
    }
}

TEST_F(AroundPlay, TheTitleTimeoutsRunTheAttractSequence) {
    // The demonstration clears its stage in two steps and returns to the title by itself.
    Content.Demo = WalledMap(3, 3, 8, 5, {"P_E"});
    Content.ExtraEntries.push_back({"DEMOSTEP", "", {0, 0}});
    auto sequence = [](const GameRun& run) {
        std::vector<std::string> out;
        for (const TraceLine& line : run.Trace) {
            if (line.Event == "screen") out.push_back(line.Args);
            if (line.Event == "stage" && line.Args == "10000 1") out.push_back("demonstration");
        }
        return out;
    };
    struct Case {
        const char* what;
        int32_t best;
        std::vector<std::string> expected;
    } cases[] = {
        {"with a best score",
         5000,
         {"high-scores", "demonstration", "high-scores", "staff-roll", "high-scores", "demonstration"}},
        {"with no score yet", 0, {"demonstration", "staff-roll", "demonstration", "staff-roll"}},
    };
    for (const Case& c : cases) {
        WriteBestScore(c.best);
        const GameRun run = Run("", 240000);
        std::vector<std::string> seen = sequence(run);
        if (seen.size() > c.expected.size()) seen.resize(c.expected.size());
        EXPECT_EQ(seen, c.expected) << c.what << "\n" << run.Text();
    }
    // A cancelled title menu shows the table, even when every score is 0.
    WriteBestScore(0);
    const GameRun cancelled = Run(testing::ScriptBuilder().At(5000).OpenSystemMenu(), 20000);
    EXPECT_EQ(sequence(cancelled), std::vector<std::string>{"high-scores"}) << cancelled.Text();
}

}  // namespace
}  // namespace kibbo
