// The animations of what a move sets off, on a game rules object's window: explosion frames
// with their pop-up scores and the panel, the bonus figure, the block sinking into a hole, the
// exit opening after the key, and the stage clear with the visited cells of a test play. The
// frames are read from screenshots taken on the virtual clock.
#include <gtest/gtest.h>

#include <string>

#include "content/png_io.h"
#include "rules/anim_table.h"
#include "stage_window.h"

namespace kibbo {
namespace {

using test::BoardFromText;
using test::FrameColour;
using test::PieceFace;
using test::PieceSquare;
using test::ReadFigure;

// The duration of a step of StartTimer(ms) and its wait: the wait ends once the deadline is past.
constexpr uint32_t Step(uint32_t ms) { return ms + 1; }
// A walk or push of six frames (27 ms, 47 for the last).
constexpr uint32_t MoveFrames = 5 * Step(27) + Step(47);

std::vector<uint8_t> Wave(uint32_t ms) { return content::MakeWave(std::vector<uint8_t>(11025 * ms / 1000, 128)); }

// A figure of the half-blend draw mode drawn twice over a colour.
TColor TwiceHalf(TColor glyph, TColor under) {
    auto channel = [](uint8_t s, uint8_t d) {
        const uint8_t once = uint8_t((s >> 1) + (d >> 1));
        return uint8_t((s >> 1) + (once >> 1));
    };
    return RGBColor(channel(RedOf(glyph), RedOf(under)), channel(GreenOf(glyph), GreenOf(under)),
                    channel(BlueOf(glyph), BlueOf(under)));
}

class StageEvents : public test::StageWindowTest {
protected:
    void SetUp() override {
        StageWindowTest::SetUp();
        std::vector<content::FixtureEntry> extra;
        for (const char* name : {"Move", "BOMB", "DROP", "GETKEY", "clear", "DANG"})
            extra.push_back({name, "", Wave(200)});
        UseContent({test::MapFromText({"P_"}), test::MapFromText({"P_"}), test::MapFromText({"P_"})}, extra);
        MakeStage();
        StoredStage->StageNo = 0;
    }
    TStage& Play(std::initializer_list<std::string_view> rows, int32_t x0 = 2, int32_t y0 = 2) {
        TStage& s = *StoredStage;
        s.State = BoardFromText(rows, x0, y0);
        s.ScrollX = 0;
        s.RedrawBoard(true);
        SetGameMode(GameModeKind::Play);
        return s;
    }
    // The virtual time of the latest trace line of the event with these arguments, or 0.
    uint32_t TraceTime(std::string_view event, std::string_view args) const {
        const std::string tail = " " + std::string(event) + (args.empty() ? "" : " " + std::string(args));
        uint32_t found = 0;
        for (const std::string& line : Backend->TraceLines()) {
            const size_t at = line.find(' ');
            if (at != std::string::npos && line.substr(at) == tail) found = uint32_t(std::stoul(line.substr(0, at)));
        }
        return found;
    }
    static int32_t Px(int32_t x) { return x * 36 - 40; }
    static int32_t Py(int32_t y) { return y * 36 - 36; }
};

TEST_F(StageEvents, ExplosionFramesPopUpScoresAndThePanel) {
    // The pushed bomb, an enclosed chain bomb and its partner; the chain sets off the blocks above
    // and below: waves 1, 2 and 3, ten marks, 1000 points.
    TStage& s = Play({"___b_", "Pr_*r", "___b_"});
    const uint32_t t0 = Now();
    const uint32_t blast = t0 + MoveFrames;  // the explosion follows the push at once
    const uint32_t frame = Step(50);
    // Frame f is drawn at its start and shown when its wait ends: a shot in frame f + 1 shows it.
    auto shown = [&](uint32_t f) { return blast + frame * f + frame / 2; };
    ShotAt(blast + frame / 2);  // the panel during frame 1
    for (uint32_t f : {1u, 2u, 3u, 10u, 12u}) ShotAt(shown(f));
    s.MoveRight();
    EXPECT_EQ(TraceTime("sound", "BOMB"), blast);
    // Four wave frames and eight to finish the last wave: twelve in all, then the move's rest.
    EXPECT_EQ(Now(), blast + 12 * frame + Step(40));

    const int32_t bomb = Px(4), bombY = Py(3), chain = Px(5), other = Px(6);
    // The panel takes each cell's points as it starts.
    EXPECT_EQ(ShotFigure(Shot(blast + frame / 2), test::Numeric3, 2, 448, 8), "00000200");
    auto at = [&](uint32_t f, int32_t x, int32_t y) { return PixelOf(Shot(shown(f)), x, y); };
    // Frame 1: the two bombs show frame 0 of their row, the score 100 eight pixels low over it.
    EXPECT_EQ(at(1, bomb + 18, bombY + 34), FrameColour(AnimRowFrame(5, 0)));
    EXPECT_EQ(at(1, other + 18, bombY + 34), FrameColour(AnimRowFrame(5, 0)));
    EXPECT_EQ(at(1, bomb + 25, bombY + 8 + 7), TwiceHalf(test::GlyphColour(4, 1), FrameColour(AnimRowFrame(5, 0))));
    EXPECT_EQ(at(1, bomb + 25, bombY + 7), FrameColour(AnimRowFrame(5, 0)));
    EXPECT_EQ(at(1, chain + 18, bombY + 20), PieceSquare(36));
    // Frame 2: the chain bomb starts with 200; the bombs' second frame, their figure one higher.
    EXPECT_EQ(at(2, chain + 18, bombY + 34), FrameColour(AnimRowFrame(10, 0)));
    EXPECT_EQ(at(2, chain + 25, bombY + 8 + 7), TwiceHalf(test::GlyphColour(4, 2), FrameColour(AnimRowFrame(10, 0))));
    EXPECT_EQ(at(2, bomb + 18, bombY + 34), FrameColour(AnimRowFrame(5, 1)));
    EXPECT_EQ(at(2, bomb + 25, bombY + 7), TwiceHalf(test::GlyphColour(4, 1), FrameColour(AnimRowFrame(5, 1))));
    // Frame 3: the blocks start with 300.
    EXPECT_EQ(at(3, chain + 18, Py(2) + 30), FrameColour(AnimRowFrame(1, 0)));
    // Frame 10: the bombs took floor on it; the chain bomb shows its last frame, 8.
    EXPECT_EQ(at(10, bomb + 18, bombY + 20), PieceSquare(4));
    EXPECT_EQ(at(10, chain + 18, bombY + 34), FrameColour(AnimRowFrame(10, 8)));
    // Frame 12: everything is floor.
    for (int32_t y : {2, 3, 4}) EXPECT_EQ(at(12, chain + 18, Py(y) + 20), PieceSquare(4)) << y;

    EXPECT_EQ(s.State.TotalScore, 1000);
    EXPECT_EQ(ReadFigure(*StoredBack, test::Numeric3, 2, 448, 8), "00001000");
    EXPECT_EQ(ReadFigure(*StoredBack, test::Numeric2, 184, 448, 7), "0001000");
    EXPECT_EQ(LayerAt(s.BlastMarks, 5, 2), 3);
    EXPECT_TRUE(Popup);
    EXPECT_EQ(Mode, GameModeKind::Play);

    // Without the effects: 1 ms frames, no figures, the same outcome.
    TStage& quick = Play({"___b_", "Pr_*r", "___b_"});
    Effect = false;
    const uint32_t q0 = Now();
    ShotAt(q0 + MoveFrames + 2);
    quick.MoveRight();
    EXPECT_LE(Now() - q0, MoveFrames + 12 * 3 + Step(40));
    EXPECT_EQ(PixelOf(Shot(q0 + MoveFrames + 2), bomb + 25, bombY + 8 + 7), FrameColour(AnimRowFrame(5, 0)));
    EXPECT_EQ(quick.State.TotalScore, 1000);
}

TEST_F(StageEvents, BonusFigureFromElevenMarks) {
    // Low on the board, so the figure's place at (240, 180) is black. One more touching bomb below
    // the pushed one makes eleven marks.
    // A click while the figure stands ends the display early, but the board under it comes back.
    struct Case {
        const char* below;
        int32_t points;
        bool shown;
        bool click;
    } cases[] = {{"__rb_", 1100, true, false}, {"___b_", 1000, false, false}, {"__rb_", 1100, true, true}};
    for (const Case& c : cases) {
        TStage& s = Play({"___b_", "Pr_*r", c.below}, 2, 9);
        s.State.TotalScore = 0;
        const uint32_t t0 = Now();
        const uint32_t end = t0 + MoveFrames + 12 * Step(50);  // the last explosion frame
        if (c.click) {
            ClickAt(end + 500);
        } else if (c.shown) {
            ShotAt(end + 700);
            ShotAt(end + 1150);
        }
        s.MoveRight();
        EXPECT_EQ(s.State.TotalScore, c.points) << c.points;
        if (c.click) {
            EXPECT_LT(Now() - end, 600u);
        } else if (c.shown) {
            // Four digits centred on x = 320, rolled in; then wiped and the board given back.
            EXPECT_EQ(ShotFigure(Shot(end + 700), test::Numeric3, 280, 180, 4), "1100");
            EXPECT_EQ(PixelOf(Shot(end + 1150), 290, 195), TColor(0));
            EXPECT_GE(Now() - end, 1000u);
        } else {
            EXPECT_LT(Now() - end, 100u);
        }
        EXPECT_EQ(WindowAt(290, 195), TColor(0));
        EXPECT_EQ(BackAt(290, 195), TColor(0));
    }
}

TEST_F(StageEvents, BlockSinksIntoTheHoleAndTheFloorFillsIt) {
    // Pushed right, and pushed up: the player then stands below the hole, drawn before the sinking.
    struct Case {
        std::initializer_list<std::string_view> rows;
        bool up;
    } cases[] = {{{"Pro"}, false}, {{"o", "r", "P"}, true}};
    for (const Case& c : cases) {
        TStage& s = Play(c.rows);
        const int32_t hx = c.up ? 2 : 4, hy = 2;
        const uint32_t drop = Now() + MoveFrames;
        const uint32_t sink = Step(40), fill = Step(100);
        ShotAt(drop + 4 * sink + 20);
        ShotAt(drop + 8 * sink + fill / 2);
        ShotAt(drop + 8 * sink + 7 * fill + fill / 2);
        if (c.up)
            s.MoveUp();
        else
            s.MoveRight();
        EXPECT_EQ(TraceTime("sound", "DROP"), drop);
        EXPECT_EQ(Now(), drop + 8 * sink + 8 * fill + Step(40));
        const int32_t px = Px(hx), py = Py(hy);
        // Sinking frame 4: the hole's top shows above the block, cut 8 rows short at the bottom
        // (after a push upward the cell below covers that part).
        const content::RgbaImage sunk = Shot(drop + 4 * sink + 20);
        EXPECT_EQ(PixelOf(sunk, px + 18, py + 6), PieceSquare(2));
        EXPECT_EQ(PixelOf(sunk, px + 18, py + 20), FrameColour(105));
        if (!c.up) {
            EXPECT_EQ(PixelOf(sunk, px + 18, py + 46), PieceFace(2));
        }
        // The first half blend of the floor over the last sinking frame, and after the eighth the
        // floor nearly at full strength.
        const TColor floor = PieceSquare(4);
        const TColor lastSink = FrameColour(105);
        const TColor once = RGBColor(uint8_t((RedOf(floor) >> 1) + (RedOf(lastSink) >> 1)),
                                     uint8_t((GreenOf(floor) >> 1) + (GreenOf(lastSink) >> 1)),
                                     uint8_t((BlueOf(floor) >> 1) + (BlueOf(lastSink) >> 1)));
        EXPECT_EQ(PixelOf(Shot(drop + 8 * sink + fill / 2), px + 18, py + 20), once);
        const TColor filled = PixelOf(Shot(drop + 8 * sink + 7 * fill + fill / 2), px + 18, py + 20);
        EXPECT_LE(std::abs(int(RedOf(filled)) - int(RedOf(floor))), 2);
        EXPECT_LE(std::abs(int(BlueOf(filled)) - int(BlueOf(floor))), 2);
        // The hole is floor now, no points were given and nothing exploded.
        EXPECT_EQ(s.State.At(hx, hy), CellCode::Floor);
        EXPECT_EQ(WindowAt(px + 18, py + 20), floor);
        EXPECT_EQ(s.State.TotalScore, 0);
    }
    EXPECT_EQ(Trace("sound"), (std::vector<std::string>{"Move", "DROP", "Move", "DROP"}));

    // Without the effects the drop takes sixteen 1 ms frames.
    TStage& s = Play({"Pro"});
    Effect = false;
    const uint32_t t0 = Now();
    s.MoveRight();
    EXPECT_LE(Now() - t0, MoveFrames + 16 * 2 + Step(40));
}

TEST_F(StageEvents, KeyOpensTheExitInFiveQuickerFrames) {
    TStage& s = Play({"Pk_e"});
    const uint32_t key = Now() + MoveFrames;
    uint32_t at = key;
    std::vector<uint32_t> shots;
    for (int32_t i = 0; i <= 4; ++i) {
        shots.push_back(at + 5);
        ShotAt(at + 5);
        at += Step(60 - 10 * i);
    }
    s.MoveRight();
    EXPECT_EQ(TraceTime("sound", "GETKEY"), key);
    // The five frames (60, 50, 40, 30, 20 ms), the 60 ms pause, the move's rest.
    EXPECT_EQ(Now(), at + Step(60) + Step(40));
    for (int32_t i = 0; i <= 4; ++i)
        EXPECT_EQ(PixelOf(Shot(shots[size_t(i)]), Px(5) + 18, Py(2) + 30), FrameColour(95 + i)) << i;
    EXPECT_EQ(PixelOf(Shot(shots[0]), 490, 450), test::KeyIconColour);
    EXPECT_EQ(s.State.At(5, 2), CellCode::OpenExit);
    EXPECT_EQ(WindowAt(Px(5) + 18, Py(2) + 20), PieceSquare(3));

    // A second key finds no closed exit: no frames, and the open exit is covered by an exit block.
    TStage& again = Play({"Pkke"});
    again.MoveRight();
    const uint32_t t1 = Now();
    again.MoveRight();
    EXPECT_EQ(Now() - t1, MoveFrames + Step(40));
    EXPECT_EQ(again.State.At(5, 2), CellCode::ExitBlock);
    EXPECT_EQ(WindowAt(Px(5) + 18, Py(2) + 20), PieceSquare(25));
}

TEST_F(StageEvents, StageClearThePlayerGoesDownTheExit) {
    TStage& s = Play({"_PE"});
    s.PlayMode = PlayModeKind::TestRecord;
    SetLayerAt(s.VisitedLayer, 3, 2, uint8_t(1));
    SetLayerAt(s.VisitedLayer, 4, 2, uint8_t(1));
    const uint32_t clear = Now() + MoveFrames;
    const uint32_t first = Step(90), second = Step(100);
    const uint32_t secondFrom = clear + 11 * first + Step(500);
    const uint32_t visited = secondFrom + 6 * second;
    for (uint32_t f : {0u, 5u, 10u}) ShotAt(clear + f * first + 40);
    for (uint32_t f : {0u, 5u}) ShotAt(secondFrom + f * second + 50);
    ShotAt(visited + 1000);
    ClickAt(visited + 2000);
    ShotAt(visited + 2000 + 450);
    s.MoveRight();
    EXPECT_EQ(TraceTime("sound", "clear"), clear);
    const int32_t px = Px(4) + 18, py = Py(2) + 30;
    EXPECT_EQ(PixelOf(Shot(clear + 40), px, py), FrameColour(AnimTable[90]));
    EXPECT_EQ(PixelOf(Shot(clear + 5 * first + 40), px, py), FrameColour(AnimTable[95]));
    EXPECT_EQ(PixelOf(Shot(clear + 10 * first + 40), px, py), FrameColour(AnimTable[100]));
    EXPECT_EQ(PixelOf(Shot(secondFrom + 50), px, py), FrameColour(AnimTable[101]));
    EXPECT_EQ(PixelOf(Shot(secondFrom + 5 * second + 50), px, py), FrameColour(AnimTable[106]));
    // The cells walked on in the test play light up by 80 until a click; the one not walked on
    // stays as it was.
    const content::RgbaImage lit = Shot(visited + 1000);
    const TColor floor = PieceSquare(4);
    EXPECT_EQ(PixelOf(lit, 3 * 36 - 36 + 14, 2 * 36 - 20 + 14),
              RGBColor(uint8_t(std::min(255, RedOf(floor) + 80)), uint8_t(std::min(255, GreenOf(floor) + 80)),
                       uint8_t(std::min(255, BlueOf(floor) + 80))));
    EXPECT_EQ(PixelOf(lit, 2 * 36 - 36 + 14, 2 * 36 - 20 + 14), floor);
    // Then the bonus of a board without bombs rolls in.
    EXPECT_EQ(ShotFigure(Shot(visited + 2000 + 450), test::Numeric3, 280, 180, 4), "1000");
    EXPECT_TRUE(s.State.AllBombsCleared);
    EXPECT_EQ(s.State.StageScore, 1000);
    EXPECT_EQ(EndGames, 1);  // the test play is over
}

}  // namespace
}  // namespace kibbo
