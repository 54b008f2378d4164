// Moves of a game rules object on its window: the walk and push frames and their times, what the
// window is told (game mode, timer, menu items), the panel and the trace after each step, undo
// and the step back, and the pointer.
#include <gtest/gtest.h>

#include "content/png_io.h"
#include "rules/anim_table.h"
#include "runtime/input.h"
#include "stage_window.h"
#include "runtime/runtime_state.h"

namespace kibbo {
namespace {

using test::BoardFromText;
using test::FrameColour;
using test::PieceSquare;
using test::ReadFigure;

enum Item { UnDo = 0, BackOne = 1, MapBack = 2 };

class StagePlay : public test::StageWindowTest {
protected:
    void SetUp() override {
        StageWindowTest::SetUp();
        UseContent({test::MapFromText({"P_"})}, {{"Move", "", content::MakeWave(std::vector<uint8_t>(2000, 128))}});
        MakeStage();
    }
    // A board already on screen, in play.
    TStage& Play(std::initializer_list<std::string_view> rows, int32_t x0 = 2, int32_t y0 = 2) {
        TStage& s = *StoredStage;
        s.State = BoardFromText(rows, x0, y0);
        s.ScrollX = 0;
        s.RedrawBoard(true);
        SetGameMode(GameModeKind::Play);
        StartAnimTimer();
        return s;
    }
};

TEST_F(StagePlay, WalkRunsSixFramesAndBooksTheStep) {
    TStage& s = Play({"P__"});
    s.State.TotalScore = 4;
    s.State.StageScore = 2;
    const int32_t px = 2 * 36 - 40, py = 2 * 36 - 36;
    const uint32_t t0 = Now();
    // Frames start every 28 ms (27 and the tick that ends the wait); frame 3 is on screen at t0 + 70.
    ShotAt(t0 + 70);
    Modes.clear();
    s.MoveRight();
    // Six frames (27 ms, 47 for the last), then the 40 ms rest; no frame is cut short.
    EXPECT_GE(Now() - t0, 5u * 27 + 47 + 40);
    EXPECT_LE(Now() - t0, 5u * 27 + 47 + 40 + 8);
    const content::RgbaImage mid = Shot(t0 + 70);
    EXPECT_EQ(PixelOf(mid, px + 18 + 2, py + 20), FrameColour(AnimTable[24 + 2]));  // moved 18 pixels
    EXPECT_EQ(PixelOf(mid, px + 1, py + 20), PieceSquare(4));                       // the cell without the player

    EXPECT_EQ(s.State.PlayerX, 3);
    EXPECT_EQ(s.State.TotalScore, 1);  // 4 becomes 1
    EXPECT_EQ(s.State.StageScore, 0);  // 2 becomes 0
    ASSERT_EQ(Modes.size(), 2u);
    EXPECT_EQ(Modes[0], GameModeKind::Busy);
    EXPECT_EQ(Modes[1], GameModeKind::Play);
    EXPECT_TRUE(AnimTimer);
    EXPECT_TRUE(Items[UnDo]);
    EXPECT_TRUE(Items[BackOne]);
    EXPECT_EQ(Trace("score"), std::vector<std::string>{"1 0 1"});
    EXPECT_EQ(ReadFigure(*StoredBack, test::Numeric3, 290, 448, 4), "0001");
    EXPECT_EQ(ReadFigure(*StoredBack, test::Numeric3, 2, 448, 8), "00000001");
    // The board is repainted with the player standing on its new cell.
    EXPECT_EQ(WindowAt(px + 36 + 18, py + 20), FrameColour(115 + int32_t(PlayerFacing::Right)));
    EXPECT_EQ(WindowAt(px + 18, py + 20), PieceSquare(4));
}

TEST_F(StagePlay, PushMovesTheBlockAheadOfThePlayer) {
    TStage& s = Play({"_", "P", "r", "_", "_"});
    const int32_t px = 2 * 36 - 40, py = 3 * 36 - 36;
    const uint32_t t0 = Now();
    ShotAt(t0 + 70);
    s.MoveDown();
    const content::RgbaImage mid = Shot(t0 + 70);
    // Frame 3 of the push: the player 18 pixels down, the bomb's moving picture a cell below it.
    EXPECT_EQ(PixelOf(mid, px + 18, py + 18 + 2), FrameColour(AnimTable[46 + 2]));
    EXPECT_EQ(PixelOf(mid, px + 18, py + 18 + 36 + 20), FrameColour(105));
    EXPECT_EQ(s.State.At(2, 5), 28);
    EXPECT_EQ(s.State.At(2, 4), CellCode::Floor);
    EXPECT_TRUE(s.State.Snapshot.Valid);
    EXPECT_TRUE(Items[UnDo]);
    EXPECT_FALSE(Items[BackOne]);
    EXPECT_EQ(Trace("sound"), std::vector<std::string>{"Move"});
    EXPECT_EQ(Trace("score"), std::vector<std::string>{"0 0 1"});
}

TEST_F(StagePlay, BlockedMoveOnlyTurns) {
    TStage& s = Play({"#P"});
    const uint32_t t0 = Now();
    s.MoveLeft();
    EXPECT_EQ(s.State.Facing, PlayerFacing::Left);
    EXPECT_EQ(s.State.Steps, 0);
    EXPECT_EQ(s.State.PlayerX, 3);
    EXPECT_TRUE(Items[UnDo]);
    EXPECT_TRUE(Trace("score").empty());
    // Only the rest after the redraw; the player is shown turned.
    EXPECT_LE(Now() - t0, 45u);
    EXPECT_EQ(WindowAt(3 * 36 - 40 + 18, 20 + 36), FrameColour(115 + int32_t(PlayerFacing::Left)));
}

TEST_F(StagePlay, UndoTakesBackThePushAtItsCost) {
    TStage& s = Play({"P", "r", "_"});
    // The push keeps the scores as they were before its step: 150 and 80.
    s.State.TotalScore = 150;
    s.State.StageScore = 80;
    s.MoveDown();
    EXPECT_EQ(s.State.TotalScore, 147);
    s.State.HasKey = true;
    s.DrawKeyIcon();
    s.State.Snapshot.HasKey = false;
    AnimTimer = false;
    s.Undo();
    EXPECT_EQ(s.State.TotalScore, 50);
    EXPECT_EQ(s.State.StageScore, 0);
    EXPECT_EQ(s.State.PlayerY, 2);
    EXPECT_EQ(s.State.At(2, 3), 28);
    EXPECT_EQ(s.State.At(2, 4), CellCode::Floor);
    EXPECT_FALSE(Items[UnDo]);
    EXPECT_FALSE(Items[BackOne]);
    EXPECT_TRUE(AnimTimer);
    EXPECT_EQ(Trace("score").back(), "50 0 0");
    // The key went back with the snapshot: its icon is erased from the panel.
    EXPECT_EQ(BackAt(490, 450), TColor(0x102030));
    EXPECT_EQ(ReadFigure(*StoredBack, test::Numeric3, 2, 448, 8), "00000050");
    EXPECT_EQ(WindowAt(2 * 36 - 40 + 18, 3 * 36 - 36 + 20), PieceSquare(28));
    // A second undo does nothing until another push.
    const size_t lines = Trace("score").size();
    s.Undo();
    EXPECT_EQ(s.State.TotalScore, 50);
    EXPECT_EQ(Trace("score").size(), lines);
}

TEST_F(StagePlay, BackOneStepTakesBackAWalkForFree) {
    TStage& s = Play({"P__"});
    s.State.TotalScore = 30;
    s.State.StageScore = 30;
    s.MoveRight();
    s.MoveDown();  // blocked: turns down, the step back keeps the facing before the walk
    s.BackOneStep();
    EXPECT_EQ(s.State.PlayerX, 2);
    EXPECT_EQ(s.State.Steps, 0);
    EXPECT_EQ(s.State.TotalScore, 30);
    EXPECT_EQ(s.State.MoveIndex, 1);
    EXPECT_EQ(s.State.Facing, PlayerFacing::Right);
    EXPECT_FALSE(Items[BackOne]);
    EXPECT_EQ(Trace("score").back(), "30 30 0");
    EXPECT_EQ(WindowAt(2 * 36 - 40 + 18, 2 * 36 - 36 + 20), FrameColour(115 + int32_t(PlayerFacing::Right)));
    // Not again: only a walk enables it.
    s.BackOneStep();
    EXPECT_EQ(Trace("score").size(), 2u);
}

TEST_F(StagePlay, MoveToPointer) {
    TStage& s = Play({"___", "_P_", "___"}, 5, 5);
    const int32_t cx = 6 * 36 - 40 + 18, cy = 6 * 36 - 36 + 24;  // the picture's centre
    struct Case {
        TPoint pointer;
        int32_t direction;
    } cases[] = {
        {{cx + 40, cy + 10}, 0}, {{cx - 40, cy - 10}, 1},  {{cx + 5, cy - 40}, 2},
        {{cx, cy + 40}, 3},      {{cx + 30, cy + 30}, 3},  {{cx - 30, cy - 30}, 2},  // ties move vertically
        {{cx, cy}, -1},          {{cx + 17, cy + 23}, -1},
    };
    for (const Case& c : cases) {
        Runtime().MousePos = c.pointer;
        EXPECT_EQ(s.PointerDirection(), c.direction) << c.pointer.X << "," << c.pointer.Y;
    }
    Runtime().MousePos = {cx + 30, cy + 30};
    s.MoveToPointer();
    EXPECT_EQ(s.State.PlayerY, 7);
    EXPECT_EQ(s.State.PlayerX, 6);
    // On the player's picture: no move, only waiting for input again.
    Runtime().MousePos = {6 * 36 - 40 + 18, 7 * 36 - 36 + 24};
    SetGameMode(GameModeKind::Busy);
    AnimTimer = false;
    s.MoveToPointer();
    EXPECT_EQ(s.State.Steps, 1);
    EXPECT_EQ(Mode, GameModeKind::Play);
    EXPECT_TRUE(AnimTimer);
}

}  // namespace
}  // namespace kibbo
