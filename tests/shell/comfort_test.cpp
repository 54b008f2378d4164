// The comforts around the game's own input, through the whole program: taps kept during a
// move, the gamepad, remapped keys, the controls help, screenshots, desktop fullscreen, the
// English texts and the title menu's time limit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "content/fixtures.h"
#include "content/png_io.h"
#include "support/game_run.h"
#include "support/test_content.h"

namespace kibbo {
namespace {

using testing::GameRun;
using testing::GameRunOptions;
using testing::TestContent;
using testing::WalledMap;

constexpr const char* ClickNewGame = "6000 press left 270 57\n+100 release left 270 57\n";
constexpr uint32_t PlayFrom = 11000;

class Comfort : public ::testing::Test {
protected:
    void SetUp() override {
        StoredDir = std::make_unique<content::TempDir>("kibbo-comfort");
        // A long corridor: the player starts on its left end.
        Content.Stages.push_back(WalledMap(1, 1, 18, 3, {"P"}));
    }
    GameRun Run(const std::string& script, uint32_t quitAt, const std::string& settings = "") {
        testing::WriteContent(StoredDir->Path(), Content);
        GameRunOptions options;
        options.Script = script + std::to_string(quitAt) + " quit\n";
        options.UntilMs = quitAt + 60000;
        options.Settings = settings;
        return testing::RunGame(StoredDir->Path() + "/", options);
    }
    // Taps of one key, `gap` ms apart from `from` on.
    static std::string Taps(const std::string& key, int count, uint32_t from, uint32_t gap) {
        std::string script;
        for (int i = 0; i < count; ++i) script += std::to_string(from + i * gap) + " tap " + key + "\n";
        return script;
    }

    std::unique_ptr<content::TempDir> StoredDir;
    TestContent Content;
};

TEST_F(Comfort, TapsDuringAWalkAreKeptForTheNextStep) {
    // Ten taps 100 ms apart: every one a step with the buffer; the original polling of held
    // keys loses those that come and go while the player walks.
    const std::string script = std::string(ClickNewGame) + Taps("Right", 10, PlayFrom, 100);
    const GameRun kept = Run(script, PlayFrom + 4000);
    EXPECT_EQ(kept.Args("score").size(), 10u) << kept.Text();
    const GameRun polled = Run(script, PlayFrom + 4000, "input_buffer = off\n");
    EXPECT_LT(polled.Args("score").size(), 10u) << polled.Text();
    EXPECT_GE(polled.Args("score").size(), 4u) << polled.Text();
}

TEST_F(Comfort, AStageIsPlayedWithThePadAlone) {
    // The title menu by the d-pad and A, the walk by the stick and the d-pad, undo by the
    // shoulder, the system menu by Start.
    std::string script =
        "6000 pad dpad_down down\n+50 pad dpad_down up\n"  // highlights the first item
        "+300 pad a down\n+50 pad a up\n";
    script += std::to_string(PlayFrom) + " axis left_x 30000\n+120 axis left_x 0\n";
    script += "+400 pad dpad_right down\n+60 pad dpad_right up\n";
    script += "+400 pad left_shoulder down\n+60 pad left_shoulder up\n";
    script += "+400 pad start down\n+60 pad start up\n+300 pad b down\n+60 pad b up\n";
    const GameRun run = Run(script, PlayFrom + 3000);
    ASSERT_TRUE(run.Has("stage", "0 0")) << run.Text();
    // Undo goes back to the stage's start: no push since.
    EXPECT_EQ(run.Args("score"), (std::vector<std::string>{"0 0 1", "0 0 2", "0 0 0"})) << run.Text();
    EXPECT_TRUE(run.Has("menu", "open")) << run.Text();
    EXPECT_TRUE(run.Has("menu", "close")) << run.Text();
}

TEST_F(Comfort, RemappedKeysMoveAndTheArrowTakenAwayDoesNot) {
    const std::string script = std::string(ClickNewGame) + Taps("D", 2, PlayFrom, 400) +
                               Taps("Right", 1, PlayFrom + 1000, 0) + Taps("L", 1, PlayFrom + 1400, 0);
    // D from the preset, L added by hand; Right taken away from its action.
    const GameRun run = Run(script, PlayFrom + 2500, "key_preset = wasd\nkey_right = L, D\n");
    EXPECT_EQ(run.Args("score").size(), 3u) << run.Text();
}

TEST_F(Comfort, ShoulderButtonsAndKeysRunTheMenusCommandsOnlyWhenOffered) {
    // Backspace undoes; before any move undo is greyed, so the first press does nothing.
    std::string script =
        std::string(ClickNewGame) + Taps("Backspace", 1, PlayFrom, 0) + Taps("Right", 1, PlayFrom + 300, 0);
    script += Taps("Backspace", 1, PlayFrom + 800, 0);
    script += Taps("Right", 1, PlayFrom + 1200, 0) + Taps("B", 1, PlayFrom + 1700, 0);
    const GameRun run = Run(script, PlayFrom + 2500);
    EXPECT_EQ(run.Args("score"), (std::vector<std::string>{"0 0 1", "0 0 0", "0 0 1", "0 0 0"})) << run.Text();
}

TEST_F(Comfort, F1ShowsTheControlsOverTheGameAndAnyKeyClosesIt) {
    const std::string shot = StoredDir->File("help.png");
    std::string script = std::string(ClickNewGame) + Taps("F1", 1, PlayFrom, 0);
    script += std::to_string(PlayFrom + 500) + " shot " + shot + "\n";
    script += Taps("Right", 1, PlayFrom + 1000, 0);  // closes the help, moves nothing
    script += Taps("Right", 1, PlayFrom + 1500, 0);
    const GameRun run = Run(script, PlayFrom + 2500);
    EXPECT_TRUE(run.Has("help", "open")) << run.Text();
    EXPECT_TRUE(run.Has("help", "close")) << run.Text();
    EXPECT_EQ(run.Args("score").size(), 1u) << run.Text();
    EXPECT_TRUE(std::filesystem::exists(shot));
}

TEST_F(Comfort, F12SavesTheScreenInTheScreenshotFolder) {
    const std::string folder = StoredDir->File("pictures");
    const std::string script = std::string(ClickNewGame) + Taps("F12", 2, PlayFrom, 200);
    const GameRun run = Run(script, PlayFrom + 1000, "screenshot_folder = " + folder + "\n");
    const std::vector<std::string> shots = run.Args("screenshot");
    ASSERT_EQ(shots.size(), 2u) << run.Text();
    EXPECT_NE(shots[0], shots[1]);
    for (const std::string& path : shots) {
        EXPECT_EQ(path.rfind(folder + "/kibbo-", 0), 0u) << path;
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    }
}

TEST_F(Comfort, AltEnterAndF11CoverTheDesktopWhereNo640x480ModeIsListed) {
    const std::string script = "3000 key Alt down\n+10 tap Enter\n+50 key Alt up\n+500 tap F11\n";
    const GameRun run = Run(script, 5000);
    EXPECT_EQ(run.Args("fullscreen"), (std::vector<std::string>{"desktop 2", "window"})) << run.Text();
    // The original switch only: nothing to switch to, nothing happens.
    const GameRun mode = Run(script, 5000, "fullscreen = mode\n");
    EXPECT_TRUE(mode.Args("fullscreen").empty()) << mode.Text();
    EXPECT_TRUE(mode.Args("display").empty()) << mode.Text();
}

TEST_F(Comfort, EnglishMenusAndScriptNamesInEitherLanguage) {
    std::string script = std::string(ClickNewGame) + Taps("Right", 1, PlayFrom, 0);
    script += std::to_string(PlayFrom + 500) +
              " press right 600 420\n+50 release right 600 420\n+100 menu Undo a move (-100)\n";
    script += "+600 press right 600 420\n+50 release right 600 420\n+100 menu 面をやりなおす\n";
    const GameRun run = Run(script, PlayFrom + 4000, "language = en\n");
    EXPECT_TRUE(run.Has("menu", "UnDo")) << run.Text();
    EXPECT_TRUE(run.Has("menu", "ReTry")) << run.Text();
    const GameRun japanese = Run(script, PlayFrom + 4000);
    EXPECT_TRUE(japanese.Has("menu", "UnDo")) << japanese.Text();
}

TEST_F(Comfort, ACommandKeyEndsTheDemonstrationAsAnyKeyDoes) {
    // The demonstration is in play from about 20 s; Backspace (undo) sends it back to the title
    // at once, long before it would end by itself.
    const GameRun run = Run("21000 tap Backspace\n", 24000);
    ASSERT_TRUE(run.Has("stage", "10000 1")) << run.Text();
    bool backAtTitle = false;
    for (const testing::TraceLine& line : run.Lines("mode")) {
        backAtTitle |= line.At >= 21000 && line.At < 21100 && line.Args == "0";
    }
    EXPECT_TRUE(backAtTitle) << run.Text();
}

TEST_F(Comfort, TheEnginesMessagesInEnglishAndAsTheyStand) {
    // Save data the game refuses: its message in the language of the settings, traced as shown.
    auto refused = [&](const std::string& settings) {
        testing::WriteContent(StoredDir->Path(), Content);
        std::string error;
        EXPECT_TRUE(content::WriteWholeFile(StoredDir->File("HIST.DAT"), std::vector<uint8_t>(64, 0x5A), error))
            << error;
        GameRunOptions options;
        options.UntilMs = 20000;
        options.Settings = settings;
        const GameRun run = testing::RunGame(StoredDir->Path() + "/", options);
        const std::vector<std::string> boxes = run.Args("msgbox");
        return boxes.empty() ? std::string() : boxes.front();
    };
    const std::string english = refused("language = en\n");
    EXPECT_EQ(english.rfind("The save data", 0), 0u) << english;
    const std::string japanese = refused("");
    EXPECT_EQ(japanese.rfind("セーブデータ", 0), 0u) << japanese;
}

TEST_F(Comfort, TheTitleMenusTimeCountsFromTheLastInput) {
    // The pointer moves every 5 s: with the limit from the last input the attract sequence
    // never starts while the player is there; counted from the menu's start it does.
    std::string script;
    for (uint32_t at = 5000; at < 40000; at += 5000) {
        script += std::to_string(at) + " move " + std::to_string(10 + at / 1000) + " 400\n";
    }
    auto attract = [](const GameRun& run) { return !run.Lines("screen").empty() || !run.Lines("stage").empty(); };
    const GameRun waiting = Run(script, 40000);
    EXPECT_FALSE(attract(waiting)) << waiting.Text();
    const GameRun original = Run(script, 40000, "title_timer = menu-open\n");
    EXPECT_TRUE(attract(original)) << original.Text();
}

}  // namespace
}  // namespace kibbo
