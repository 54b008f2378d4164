// Play through the whole program: a stage played from a script with the keys and the menu, the
// play pass's choice among held keys, and the mouse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/fixtures.h"
#include "content/png_io.h"
#include "support/game_run.h"
#include "support/script_builder.h"
#include "support/test_content.h"

namespace kibbo {
namespace {

using testing::GameRun;
using testing::GameRunOptions;
using testing::TestContent;
using testing::WalledMap;

const std::string ClickNewGame = testing::ChooseAtTheTitle(testing::TitleItem::NewGame);
// Play of stage 0 begins at about 10.1 s when the game is started at 6 s.
constexpr uint32_t PlayFrom = 11000;

// The right-click menu, opened over the board and an item chosen.
std::string Menu(uint32_t at, const std::string& item) { return testing::ScriptBuilder().At(at).SystemMenu(item); }
std::string Tap(uint32_t at, const std::string& key) { return std::to_string(at) + " tap " + key + "\n"; }

// The centre of the player's body in the test sheets, for a board centred with ScrollX.
TPoint PlayerCentre(int32_t x, int32_t y, int32_t scrollX) { return {x * 36 + scrollX - 40 + 18, y * 36 - 36 + 20}; }

class Play : public ::testing::Test {
protected:
    void SetUp() override { StoredDir = std::make_unique<content::TempDir>("kibbo-play"); }
    GameRun Run(const TestContent& content, const std::string& script, uint32_t quitAt) {
        testing::WriteContent(StoredDir->Path(), content);
        GameRunOptions options;
        options.Script = script + std::to_string(quitAt) + " quit\n";
        options.UntilMs = quitAt + 60000;
        options.Shots = StoredShots;
        return testing::RunGame(StoredDir->Path() + "/", options);
    }
    void ShotAt(uint32_t at, const std::string& name) { StoredShots.push_back({at, StoredDir->File(name)}); }
    content::RgbaImage Shot(const std::string& name) {
        content::RgbaImage image;
        std::string error;
        EXPECT_TRUE(content::ReadPngFile(StoredDir->File(name), image, error)) << error;
        return image;
    }
    static TColor PixelOf(const content::RgbaImage& image, int32_t x, int32_t y) {
        const uint8_t* p = image.Pixel(x, y);
        return RGBColor(p[0], p[1], p[2]);
    }
    static bool PlayerAt(const GameRun& run, TPoint centre) {
        return run.LastFrame.GetPixel(centre.X, centre.Y) == testing::PlayerColour;
    }

    std::unique_ptr<content::TempDir> StoredDir;
    std::vector<std::pair<uint32_t, std::string>> StoredShots;
};

TEST_F(Play, AWholeStageFromTheScript) {
    // Stage 0 is cleared in two steps (1000 points, no bombs), so stage 1 starts with a total.
    TestContent content;
    content.Stages.push_back(WalledMap(3, 3, 8, 5, {"P_E"}));
    // Stage 1: a wall right of the first cell, a bomb below it.
    content.Stages.push_back(WalledMap(3, 3, 9, 8, {"P_#", "_r__", "____", "____"}));
    const uint32_t s1 = 22000;  // stage 1 is in play by then
    std::string script = ClickNewGame;
    script += Tap(PlayFrom, "Right") + Tap(PlayFrom + 400, "Right");
    script += testing::ClickToGoOn("18000");  // the result screen's waiting player
    script += Tap(s1, "Right");               // walk
    script += Tap(s1 + 400, "Right");         // blocked by the wall: only turns
    script += Tap(s1 + 800, "Down");          // push the bomb down
    script += Menu(s1 + 1400, "UnDo");
    script += Tap(s1 + 2000, "Left");  // walk back
    script += Menu(s1 + 2600, "BackOne");
    ShotAt(7500, "card.png");
    ShotAt(7900, "drop.png");
    const GameRun run = Run(content, script, s1 + 4000);
    ASSERT_FALSE(run.ReachedEnd) << run.Text();

    // The start card of stage 0, then the player falling onto it above its cell (4, 4).
    const content::RgbaImage card = Shot("card.png");
    EXPECT_EQ(PixelOf(card, 240, 180), TColor(0x804020));
    const content::RgbaImage drop = Shot("drop.png");
    const TPoint cell = PlayerCentre(4, 4, 342 - 18 * (3 + 8));
    bool falling = false;
    for (int32_t y = 0; y < 100; ++y) falling |= PixelOf(drop, cell.X, y) == testing::PlayerColour;
    EXPECT_TRUE(falling);
    EXPECT_NE(PixelOf(drop, cell.X, cell.Y), testing::PlayerColour);

    EXPECT_EQ(run.Args("stage"), (std::vector<std::string>{"0 0", "1 0"})) << run.Text();
    const std::vector<std::string> scores = run.Args("score");
    const std::vector<std::string> expected = {
        "0 0 1",   "0 0 2",  // stage 0: the step cost takes nothing below 0
        "997 0 1",           // stage 1 starts with the 1000 of stage 0's clear
        "994 0 2",           // the push (the blocked move booked nothing)
        "897 0 1",           // undo: the push's snapshot, 100 points off (the stage score stays 0)
        "894 0 2",           // the walk back
        "897 0 1",           // one step back, free
    };
    EXPECT_EQ(scores, expected) << run.Text();
    EXPECT_TRUE(run.Has("menu", "UnDo")) << run.Text();
    EXPECT_TRUE(run.Has("menu", "BackOne")) << run.Text();
    EXPECT_TRUE(run.Has("save", "HIST.DAT"));

    // Stage 1 is centred on columns 3..9; the player stands on (5, 4) again, the bomb at (5, 5).
    const int32_t scroll = 342 - 18 * (3 + 9);
    EXPECT_TRUE(PlayerAt(run, PlayerCentre(5, 4, scroll)));
    EXPECT_EQ(run.LastFrame.GetPixel(PlayerCentre(5, 5, scroll).X, PlayerCentre(5, 5, scroll).Y - 2),
              testing::PieceColour(28));
}

TEST_F(Play, HeldKeysUpFirstAndTheMouseTowardThePointer) {
    TestContent content;
    content.Stages.push_back(WalledMap(2, 1, 17, 12, {"", "", "", "", "", "_____P"}));
    const int32_t scroll = 342 - 18 * (2 + 17);
    // The player starts on (8, 7). Up and Right held together for a second: up only.
    std::string script = ClickNewGame;
    script += std::to_string(PlayFrom) + " key Up down\n" + std::to_string(PlayFrom) + " key Right down\n";
    script += std::to_string(PlayFrom + 700) + " key Up up\n" + std::to_string(PlayFrom + 700) + " key Right up\n";
    const GameRun keys = Run(content, script, PlayFrom + 2000);
    const size_t steps = keys.Args("score").size();
    ASSERT_GE(steps, 2u) << keys.Text();
    EXPECT_TRUE(PlayerAt(keys, PlayerCentre(8, 7 - int32_t(steps), scroll))) << steps;

    // The left button held exactly diagonal below-right of the player: a tie moves vertically.
    const TPoint start = PlayerCentre(8, 7, scroll);
    const TPoint pointer{start.X + 100, start.Y + 4 + 100};  // the picture's centre lies 4 below the body's
    std::string mouse = ClickNewGame;
    mouse += std::to_string(PlayFrom) + " move " + std::to_string(pointer.X) + " " + std::to_string(pointer.Y) + "\n";
    mouse += std::to_string(PlayFrom + 100) + " press left " + std::to_string(pointer.X) + " " +
             std::to_string(pointer.Y) + "\n";
    mouse += "+150 release left " + std::to_string(pointer.X) + " " + std::to_string(pointer.Y) + "\n";
    const GameRun run = Run(content, mouse, PlayFrom + 2000);
    EXPECT_EQ(run.Args("score"), std::vector<std::string>{"0 0 1"}) << run.Text();
    EXPECT_TRUE(PlayerAt(run, PlayerCentre(8, 8, scroll)));
    // The pointer now lies more to the right than below: the cursor says "right".
    EXPECT_EQ(run.Args("cursor").back(), "3") << run.Text();
}

}  // namespace
}  // namespace kibbo
