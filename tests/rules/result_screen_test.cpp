// The end of a stage on a game rules object's window: the result screen's lines with their
// sounds and FLAG, the count-up of the total, the waiting player, the enlarged total after the
// last stage, the stage record in HIST.DAT, the after-stage scenes and the next stage posted;
// and the end of a test play. The screen's timeline is fixed, so a first run finds where its
// lines fall and a second one takes screenshots there.
#include <gtest/gtest.h>

#include <string>

#include "common/file_bytes.h"
#include "content/png_io.h"
#include "board/history.h"
#include "stage_window.h"

namespace kibbo {
namespace {

using test::FrameColour;
using testing::FileBytes;

constexpr TColor ResultColour = 0x203040;
constexpr TColor FlagColour = 0x10E0A0;

content::FixtureEntry Solid(const std::string& name, int32_t w, int32_t h, TColor colour) {
    return {name, "BMP", content::MakeBmp(w, h, 24, [colour](int32_t, int32_t) { return colour; })};
}

class ResultScreen : public test::StageWindowTest {
protected:
    void SetUp() override {
        StageWindowTest::SetUp();
        // Stages 0..2; stage 1 has scenes after it.
        UseContent({test::MapFromText({"P_"}), test::MapFromText({"P_"}), test::MapFromText({"P_"})},
                   {{"VISUALMAP", "", {0x00, 0x13, 0x00}},
                    Solid("RESULT", 320, 60, ResultColour),
                    Solid("FLAG", 40, 36, FlagColour),
                    {"DANG", "", content::MakeWave(std::vector<uint8_t>(2000, 128))}});
        MakeStage();
    }
    // A cleared stage in normal play, as the move leaves it.
    TStage& Cleared(int32_t stageNo, int32_t steps, int32_t score, int32_t total, bool allBombsCleared) {
        TStage& s = *StoredStage;
        s.PlayMode = PlayModeKind::Normal;
        s.StageNo = stageNo;
        s.State.Steps = steps;
        s.State.StageScore = score;
        s.State.TotalScore = total;
        s.State.AllBombsCleared = allBombsCleared;
        SetGameMode(GameModeKind::Play);
        Popup = true;
        AnimTimer = true;
        return s;
    }
    // The times of the DANG sounds from `since` on, counted from it.
    std::vector<uint32_t> Dangs(uint32_t since) const {
        std::vector<uint32_t> out;
        for (const std::string& line : Backend->TraceLines()) {
            const size_t at = line.find(' ');
            if (at == std::string::npos || line.substr(at) != " sound DANG") continue;
            const uint32_t t = uint32_t(std::stoul(line.substr(0, at)));
            if (t >= since) out.push_back(t - since);
        }
        return out;
    }
};

TEST_F(ResultScreen, LinesFlagWaitingPlayerAndTheNextStage) {
    // The first run: where the lines fall, and what the end of the stage leaves.
    uint32_t start = Now();
    Cleared(1, 37, 1234, 2999, true).ShowResult(false);
    const std::vector<uint32_t> probe = Dangs(start);
    // The stage number, the steps, the score, FLAG, then the total (2999: no count-up).
    ASSERT_EQ(probe.size(), 5u);
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(probe[i] - probe[i - 1], 501u) << i;
    EXPECT_EQ(probe[4] - probe[3], 501u);
    const uint32_t waiting = probe[4];  // the waiting player starts with the total's sound
    // Without a click the player waits 51 frames of 200 ms (a wait that also looks for a click ends at
    // its deadline, not after it).
    EXPECT_GE(Now() - start, waiting + 51 * 200);
    EXPECT_EQ(Trace("result"), std::vector<std::string>{"1 37 1234 2999"});
    EXPECT_EQ(StoredStage->StageRecords[1].BestScore, 1234);
    EXPECT_EQ(StoredStage->StageRecords[1].BestSteps, 37);
    EXPECT_EQ(Trace("save").size(), 2u);  // the new player's file, then this result's
    ASSERT_EQ(Scenes.size(), 1u);
    EXPECT_EQ(Scenes[0].Stage, 1);
    EXPECT_EQ(Scenes[0].Bits, 0x13);
    EXPECT_TRUE(Scenes[0].After);
    EXPECT_EQ(StoredStage->StageNo, 2);
    EXPECT_EQ(Posts, (std::vector<std::pair<int32_t, int32_t>>{{2, 0}}));
    EXPECT_EQ(Mode, GameModeKind::Busy);
    EXPECT_FALSE(Popup);
    EXPECT_FALSE(AnimTimer);

    // The second run, with screenshots of the waiting player's frames and a click that ends it.
    start = Now() + 1;
    Backend->AdvanceTo(start);
    for (uint32_t k : {0u, 3u, 4u}) ShotAt(start + waiting + 200 * k + 100);
    ClickAt(start + waiting + 200 * 5 + 50);
    Cleared(1, 37, 1234, 2999, true).ShowResult(false);
    EXPECT_LT(Now() - start, waiting + 200 * 6 + 200);
    const content::RgbaImage screen = Shot(start + waiting + 100);
    EXPECT_EQ(PixelOf(screen, 170, 40), ResultColour);
    EXPECT_EQ(ShotFigure(screen, test::Numeric, 330, 80, 3), "  1");
    EXPECT_EQ(ShotFigure(screen, test::Numeric, 224, 225, 8), "00000037");
    EXPECT_EQ(ShotFigure(screen, test::Numeric, 224, 315, 8), "00001234");
    EXPECT_EQ(PixelOf(screen, 190, 320), FlagColour);
    EXPECT_EQ(ShotFigure(screen, test::Numeric, 224, 410, 8), "00002999");
    // The waiting player: 8, 8, 8, 9, then from the start again.
    EXPECT_EQ(PixelOf(screen, 440 + 18, 120 + 24), FrameColour(8));
    EXPECT_EQ(PixelOf(Shot(start + waiting + 200 * 3 + 100), 458, 144), FrameColour(9));
    EXPECT_EQ(PixelOf(Shot(start + waiting + 200 * 4 + 100), 458, 144), FrameColour(8));

    // Without every bomb gone there is no FLAG and no line for it.
    start = Now() + 1;
    Backend->AdvanceTo(start);
    ShotAt(start + waiting);
    Cleared(0, 5, 100, 2999, false).ShowResult(false);
    EXPECT_EQ(Dangs(start).size(), 4u);
    EXPECT_NE(PixelOf(Shot(start + waiting), 190, 320), FlagColour);
}

TEST_F(ResultScreen, TheTotalCountsUpFromThreeThousand) {
    // Frames of the count-up and their times: thousands below 100000, ten thousands from there;
    // 10 ms frames above 30000 and above 150000.
    struct Case {
        int32_t total;
        uint32_t frames;
        uint32_t frameMs;
    } cases[] = {{2999, 0, 20}, {3000, 4, 20}, {30000, 31, 20}, {31000, 32, 10}, {100000, 11, 20}, {150001, 16, 10}};
    uint32_t scoreLine = 0;  // the score line's sound, counted from the start
    for (const Case& c : cases) {
        const uint32_t start = Now() + 1;
        Backend->AdvanceTo(start);
        const uint32_t countFrom = start + scoreLine + 501;
        if (c.total == 3000) {
            for (uint32_t i = 0; i <= 4; ++i) ShotAt(countFrom + (c.frameMs + 1) * i + 10);
        }
        Cleared(0, 5, 100, c.total, false).ShowResult(false);
        const std::vector<uint32_t> dangs = Dangs(start);
        ASSERT_EQ(dangs.size(), 4u) << c.total;
        scoreLine = dangs[2];
        EXPECT_EQ(dangs[3] - dangs[2], 501 + c.frames * (c.frameMs + 1)) << c.total;
        if (c.total == 3000) {
            // Each frame a random figure within its thousand, then the total itself.
            for (int32_t i = 0; i < 4; ++i) {
                const std::string text =
                    ShotFigure(Shot(countFrom + 21 * uint32_t(i) + 10), test::Numeric, 224, 410, 8);
                ASSERT_EQ(text.find_first_not_of("0123456789"), std::string::npos) << text;
                const int32_t shown = std::stoi(text);
                EXPECT_GE(shown, 1000 * i) << i;
                EXPECT_LT(shown, 1000 * (i + 1)) << i;
            }
            EXPECT_EQ(ShotFigure(Shot(countFrom + 21 * 4 + 10), test::Numeric, 224, 410, 8), "00003000");
        }
    }
}

TEST_F(ResultScreen, TheClearIsRecordedInHistDat) {
    for (int32_t i = 1; i < MoveLogSize; ++i) StoredStage->State.MoveLog[size_t(i)] = uint8_t(i % 4);
    struct Case {
        int32_t steps, score, bestSteps, bestScore;
        size_t endMarker;
    } cases[] = {
        {2500, 900, 2500, 900, 1999},  // 1998 codes, the end marker at byte 1999
        {40, 900, 40, 900, 41},        // the same score in fewer steps
        {60, 900, 40, 900, 61},        // more steps leave the best record
    };
    for (const Case& c : cases) {
        Cleared(0, c.steps, c.score, c.score, false).ShowResult(false);
        const HistoryReadResult saved = ParseHistory(FileBytes(HistPath()), 3, 2);
        ASSERT_EQ(saved.Status, HistoryStatus::Accepted);
        const StageRecord& record = saved.Data.Stages[0];
        EXPECT_EQ(record.BestSteps, c.bestSteps) << c.steps;
        EXPECT_EQ(record.BestScore, c.bestScore) << c.steps;
        EXPECT_EQ(record.MoveRecord[0], 0xFF);
        EXPECT_EQ(record.MoveRecord[c.endMarker - 1], uint8_t((c.endMarker - 1) % 4)) << c.steps;
        EXPECT_EQ(record.MoveRecord[c.endMarker], 0xAA) << c.steps;
    }

    // A test play ends the program instead, and leaves HIST.DAT to the end of the program.
    const size_t saves = Trace("save").size();
    TStage& s = Cleared(0, 3, 50, 50, false);
    s.PlayMode = PlayModeKind::TestReplay;
    s.StageNo = TestPlayStageNo;
    s.ShowResult(false);
    EXPECT_EQ(EndGames, 1);
    EXPECT_EQ(Trace("save").size(), saves);
    EXPECT_EQ(Trace("result").back(), "9999 3 50 50");
    EXPECT_EQ(Posts.size(), 3u);
}

TEST_F(ResultScreen, AfterTheLastStageTheTotalFillsTheScreen) {
    // Where the lines fall, from a stage that is not the last.
    uint32_t start = Now();
    Cleared(0, 5, 100, 2999, false).ShowResult(false);
    const uint32_t waiting = Dangs(start).at(3);
    for (int32_t stageNo : {2, 5}) {  // the stage numbered StageCount, and one beyond
        start = Now() + 1;
        Backend->AdvanceTo(start);
        const uint32_t click = start + waiting + 300;  // ends the waiting player
        ClickAt(click);
        ShotAt(click + 800);
        ClickAt(click + 1500);  // ends the enlarged total
        Posts.clear();
        Cleared(stageNo, 5, 100, 2999, false).ShowResult(false);
        const std::vector<uint32_t> dangs = Dangs(start);
        ASSERT_EQ(dangs.size(), 5u) << stageNo;
        EXPECT_EQ(dangs[4], click - start) << stageNo;
        EXPECT_GE(Now(), click + 1500) << stageNo;
        // The total's rectangle (160, 360)-(480, 460) stretched twice over (0, 140)-(640, 340):
        // its first digit, a 0, and its last, a 9, on black.
        const content::RgbaImage enlarged = Shot(click + 800);
        EXPECT_EQ(PixelOf(enlarged, 2 * (224 + 12 - 160), 140 + 2 * (410 + 18 - 360)), test::GlyphColour(1, 0));
        EXPECT_EQ(PixelOf(enlarged, 2 * (224 + 7 * 24 + 12 - 160), 140 + 2 * (410 + 18 - 360)),
                  test::GlyphColour(1, 9));
        EXPECT_EQ(PixelOf(enlarged, 320, 60), TColor(0));
        EXPECT_EQ(Posts, (std::vector<std::pair<int32_t, int32_t>>{{stageNo + 1, 0}}));
    }
}

}  // namespace
}  // namespace kibbo
