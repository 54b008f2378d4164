// The board and the panel drawn by a game rules object into the back buffer: the cell painters
// and their bands, the preview, the panel figures, the rolling figures and the waiting animation.
#include <gtest/gtest.h>

#include "rules/anim_table.h"
#include "stage_window.h"

namespace kibbo {
namespace {

using test::BoardFromText;
using test::FrameColour;
using test::PieceFace;
using test::PieceSquare;
using test::ReadFigure;

constexpr TColor Old = 0x123456;

class StageDrawing : public test::StageWindowTest {
protected:
    void SetUp() override {
        StageWindowTest::SetUp();
        UseContent({test::MapFromText({"P_"}), test::MapFromText({"_P"})});
        MakeStage();
        StoredBack->Clear(Old);
        FillAll(Old);
    }
    void FillAll(TColor colour) {
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x) StoredBack->SetPixel(x, y, colour);
    }
    TStage& S() { return *StoredStage; }
};

TEST_F(StageDrawing, CellsAndTheirBands) {
    S().State = BoardFromText({"___", "_P_", "___"}, 3, 1);
    S().State.Facing = PlayerFacing::Right;
    S().ScrollX = 0;
    const int32_t px = 3 * 36 - 40;  // column 3

    // A row-1 picture is drawn over a black band: its transparent top shows black.
    S().DrawCell(3, 1, false);
    EXPECT_EQ(BackAt(px + 5, 1), 0u);
    EXPECT_EQ(BackAt(px + 5, 20), PieceSquare(4));
    EXPECT_EQ(BackAt(px + 5, 40), PieceFace(4));
    // Lower rows keep what lay under the transparent top.
    S().DrawCell(3, 3, false);
    EXPECT_EQ(BackAt(px + 5, 72 + 1), Old);
    // The player's cell with the player: the standing picture of its facing on top.
    S().DrawCell(4, 2, true);
    EXPECT_EQ(BackAt(px + 36 + 18, 36 + 20), FrameColour(115 + int32_t(PlayerFacing::Right)));

    // A cell of code 0 draws nothing at all, not even the band of row 1.
    FillAll(Old);
    S().DrawCell(10, 1, true);
    EXPECT_EQ(BackAt(10 * 36 - 40 + 5, 1), Old);
    EXPECT_EQ(BackAt(10 * 36 - 40 + 5, 20), Old);

    // The bottom band of row 0 blacks out exactly the 36x12 band at the top edge.
    S().DrawCellBottom(3, 0);
    EXPECT_EQ(BackAt(px, 0), 0u);
    EXPECT_EQ(BackAt(px + 35, 11), 0u);
    EXPECT_EQ(BackAt(px - 1, 5), Old);
    EXPECT_EQ(BackAt(px + 36, 5), Old);
    EXPECT_EQ(BackAt(px, 12), Old);

    // Bottom band of a row: the piece's front face below the square, the player's band on top.
    S().DrawCellBottom(3, 1);
    EXPECT_EQ(BackAt(px + 5, 36 + 5), PieceFace(4));
    S().DrawCellBottom(4, 2);
    EXPECT_EQ(BackAt(px + 36 + 5, 72 + 5), FrameColour(2 * int32_t(PlayerFacing::Right) + 0));
    EXPECT_EQ(BackAt(px + 36 + 5, 72 + 12), Old);

    // Top band: the top 12 rows of the picture; the player's cell adds the player's top band.
    FillAll(Old);
    S().DrawCellTop(3, 3);
    EXPECT_EQ(BackAt(px + 5, 72 + 1), Old);
    EXPECT_EQ(BackAt(px + 5, 72 + 6), PieceSquare(4));
    EXPECT_EQ(BackAt(px + 5, 72 + 12), Old);
    S().DrawCellTop(4, 2);
    EXPECT_EQ(BackAt(px + 36 + 5, 36 + 6), FrameColour(2 * int32_t(PlayerFacing::Right)));
    // Nothing below row 12.
    S().State.Set(3, 13, 4);
    S().DrawCellTop(3, 13);
    EXPECT_EQ(BackAt(px + 5, 13 * 36 - 36 + 6), Old);
}

TEST_F(StageDrawing, StageOrderAndPreview) {
    // Stage 0 of two: the next stage shows dimmed behind this one, uncentred.
    S().StageNo = 0;
    S().PlayMode = PlayModeKind::Normal;
    S().State = BoardFromText({"P"}, 1, 1);
    S().State.PreviewLayer = BoardFromText({"", "", "", "_"}, 5, 1).Board;
    S().ScrollX = 36;
    FillAll(0);
    S().DrawStage();
    const TColor dim = BackAt(5 * 36 - 40 + 10, 4 * 36 - 36 + 20);
    EXPECT_NE(dim, 0u);
    EXPECT_LT(GreenOf(dim), GreenOf(PieceSquare(4)));
    // The board itself is drawn after the dimming, at full strength and with ScrollX.
    EXPECT_EQ(BackAt(36 - 40 + 36 + 10, 20), FrameColour(115));

    // The last stage has no next one: no preview. Neither has play outside normal play.
    struct Case {
        int32_t stageNo;
        PlayModeKind mode;
    } cases[] = {{1, PlayModeKind::Normal}, {0, PlayModeKind::TestRecord}, {0, PlayModeKind::Demonstration}};
    for (const Case& c : cases) {
        S().StageNo = c.stageNo;
        S().PlayMode = c.mode;
        FillAll(0);
        S().DrawStage();
        EXPECT_EQ(BackAt(5 * 36 - 40 + 10, 4 * 36 - 36 + 20), 0u) << c.stageNo << " " << int(c.mode);
    }
}

TEST_F(StageDrawing, PanelFigures) {
    S().State.TotalScore = 100000000;
    S().State.StageScore = 4321;
    S().State.Steps = 12345;
    S().DrawScores(false);
    S().DrawSteps();
    EXPECT_EQ(ReadFigure(*StoredBack, test::Numeric3, 2, 448, 8), "99999999");
    EXPECT_EQ(ReadFigure(*StoredBack, test::Numeric2, 184, 448, 7), "0004321");
    EXPECT_EQ(ReadFigure(*StoredBack, test::Numeric3, 290, 448, 4), "9999");

    struct Case {
        int32_t stageNo;
        const char* panel;
    } cases[] = {{7, "  7"}, {123, "123"}, {999, "999"}, {1000, "---"}, {9999, "---"}, {10000, "---"}};
    for (const Case& c : cases) {
        S().StageNo = c.stageNo;
        FillAll(0);
        S().DrawPanelStageNo();
        S().DrawBigStageNo(286, 220);
        EXPECT_EQ(ReadFigure(*StoredBack, test::Numeric3, 424, 448, 3), c.panel) << c.stageNo;
        EXPECT_EQ(ReadFigure(*StoredBack, test::Numeric, 286, 220, 3), c.panel) << c.stageNo;
    }

    // The best line: the record in normal play, dashes without one or outside normal play.
    S().StageNo = 1;
    S().PlayMode = PlayModeKind::Normal;
    S().DrawBestLine();
    EXPECT_EQ(ReadFigure(*StoredBack, test::Numeric2, 184, 464, 7), "-------");
    EXPECT_EQ(ReadFigure(*StoredBack, test::Numeric2, 372, 464, 4), "----");
    S().StageRecords[1].BestScore = 250;
    S().StageRecords[1].BestSteps = 37;
    S().DrawBestLine();
    EXPECT_EQ(ReadFigure(*StoredBack, test::Numeric2, 184, 464, 7), "0000250");
    EXPECT_EQ(ReadFigure(*StoredBack, test::Numeric2, 372, 464, 4), "0037");
    S().PlayMode = PlayModeKind::TestRecord;
    S().DrawBestLine();
    EXPECT_EQ(ReadFigure(*StoredBack, test::Numeric2, 184, 464, 7), "-------");

    // The key icon, and its erase from the panel picture.
    S().DrawKeyIcon();
    EXPECT_EQ(BackAt(490, 450), test::KeyIconColour);
    EXPECT_EQ(WindowAt(490, 450), test::KeyIconColour);
    S().EraseKeyIcon();
    EXPECT_EQ(BackAt(490, 450), TColor(0x102030));
}

TEST_F(StageDrawing, RollNumberSlidesDigitsIntoPlace) {
    FillAll(0);
    const uint32_t t0 = Now();
    EXPECT_EQ(S().RollNumber(320, 180, 1000), 4);
    // Four digits from x = 280, left to right, each sliding in over 15 steps of 6 ms.
    EXPECT_EQ(ReadFigure(*StoredBack, test::Numeric3, 280, 180, 4), "1000");
    EXPECT_EQ(ReadFigure(StoredForm->Framebuffer(), test::Numeric3, 280, 180, 4), "1000");
    EXPECT_GE(Now() - t0, 4u * 15u * 6u);
    // Figures are capped at seven digits.
    EXPECT_EQ(S().RollNumber(320, 260, 123456789), 7);
    EXPECT_EQ(ReadFigure(*StoredBack, test::Numeric3, 250, 260, 7), "9999999");
}

TEST_F(StageDrawing, WaitingAnimation) {
    S().State = BoardFromText({"___", "_P_", "___"}, 3, 3);
    S().State.Facing = PlayerFacing::Left;
    S().ScrollX = 0;
    FillAll(0);
    StoredForm->Repaint();
    const int32_t px = 4 * 36 - 40, py = 4 * 36 - 36;
    for (int32_t tick = 1; tick <= 200; ++tick) S().IdleTick();
    EXPECT_EQ(S().State.Facing, PlayerFacing::Left);
    EXPECT_EQ(WindowAt(px + 18, py + 20), 0u);
    S().IdleTick();  // 201: facing the viewer, nothing drawn yet
    EXPECT_EQ(S().State.Facing, PlayerFacing::Down);
    EXPECT_EQ(WindowAt(px + 18, py + 20), 0u);
    struct Step {
        int32_t tick;
        int32_t frame;
    } steps[] = {{202, 8}, {203, 8}, {204, 8}, {205, 8}, {206, 9}, {207, 9}, {208, 8}};
    for (const Step& s : steps) {
        S().IdleTick();
        EXPECT_EQ(WindowAt(px + 18, py + 20), FrameColour(s.frame)) << s.tick;
    }
    EXPECT_EQ(S().IdleTicks, 208);
}

}  // namespace
}  // namespace kibbo
