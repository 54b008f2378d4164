// The start of a stage on the window: scenes, song, the start card and its author line, the drop,
// the board handed to play; retry; test play with its recording; and what the end of a stage
// leaves behind in each mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/file_bytes.h"
#include "content/png_io.h"
#include "platform/system.h"
#include "rules/anim_table.h"
#include "board/stage_map.h"
#include "stage_window.h"

namespace kibbo {
namespace {

using test::FrameColour;
using test::ReadFigure;
using testing::FileBytes;

enum Item { UnDo = 0, BackOne = 1, MapBack = 2 };

class StageStart : public test::StageWindowTest {
protected:
    void SetUp() override {
        StageWindowTest::SetUp();
        UseContent({test::MapFromText({"P_E"}, 2, 3), test::MapFromText({"", "_P_E"}, 4, 5, "someone"),
                    test::MapFromText({"P"}, 1, 12)},
                   {{"VISUALMAP", "", {0x00, 0x13, 0x00}}});
        MakeStage();
    }
    TStage& S() { return *StoredStage; }
    // A new rules object on other content, for a new player.
    void Remake(const std::vector<std::vector<uint8_t>>& maps, std::vector<content::FixtureEntry> extra) {
        StoredStage.reset();
        std::filesystem::remove(HistPath());
        UseContent(maps, std::move(extra));
        MakeStage();
    }
};

TEST_F(StageStart, NormalStageFromCardToPlay) {
    S().State.TotalScore = 500;
    ScheduleShot(Now() + 300, "card.png");
    const uint32_t t0 = Now();
    S().StartStage(1, PlayModeKind::Normal, false);

    EXPECT_EQ(Trace("stage"), std::vector<std::string>{"1 0"});
    ASSERT_EQ(Scenes.size(), 1u);
    EXPECT_EQ(Scenes[0].Stage, 1);
    EXPECT_EQ(Scenes[0].Bits, 3);
    EXPECT_FALSE(Scenes[0].After);
    EXPECT_EQ(Songs, std::vector<int32_t>{3});
    EXPECT_EQ(S().LastStage, 1);
    EXPECT_EQ(S().ScoreAtStart, 500);
    EXPECT_EQ(S().State.TotalScore, 500);
    EXPECT_TRUE(Items[MapBack]);
    EXPECT_FALSE(Items[UnDo]);
    EXPECT_FALSE(Items[BackOne]);
    EXPECT_EQ(Mode, GameModeKind::Play);
    EXPECT_TRUE(AnimTimer);
    EXPECT_TRUE(Popup);
    EXPECT_TRUE(S().State.Snapshot.Valid);
    EXPECT_EQ(S().Author, "someone");
    // The card's 500 ms, the drop (row 6: frames -5..15, 41 ms each) and the board's 300 ms.
    EXPECT_GE(Now() - t0, 500u + 21u * 40u + 300u);

    // The card: START, the stage number, the author line centred on 9-pixel glyphs.
    const content::RgbaImage card = Shot("card.png");
    EXPECT_EQ(PixelOf(card, 240, 180), test::CardColour);
    EXPECT_EQ(PixelOf(card, 286 + 2 * 24 + 12, 220 + 18), test::GlyphColour(1, 1));
    const std::string line = "Stage constructor is someone.";
    const int32_t lineX = TStage::AuthorLineX(line);
    EXPECT_EQ(lineX, (640 - 9 * 28) / 2);
    EXPECT_EQ(PixelOf(card, lineX + 4, 365), RGBColor(uint8_t('S'), 255, 255));

    // The board in the window: the player facing down on the start cell, the panel's figures.
    const int32_t scroll = S().ScrollX;
    EXPECT_EQ(WindowAt(5 * 36 + scroll - 40 + 18, 6 * 36 - 36 + 20), FrameColour(115));
    EXPECT_EQ(ReadFigure(StoredForm->Framebuffer(), test::Numeric3, 424, 448, 3), "  1");
    EXPECT_EQ(ReadFigure(StoredForm->Framebuffer(), test::Numeric3, 2, 448, 8), "00000500");
    EXPECT_EQ(ReadFigure(StoredForm->Framebuffer(), test::Numeric2, 184, 464, 7), "-------");
}

TEST_F(StageStart, TotalsScenesSongsAndRetry) {
    // Stage 0 always starts from 0; skipping scenes shows none.
    S().State.TotalScore = 700;
    S().StartStage(0, PlayModeKind::Normal, true);
    EXPECT_EQ(S().State.TotalScore, 0);
    EXPECT_FALSE(Items[MapBack]);
    EXPECT_TRUE(Scenes.empty());

    // A retry: the total of the stage's first start, LastStage and the mode as they were.
    S().StartStage(1, PlayModeKind::Normal, true);
    EXPECT_TRUE(Scenes.empty());
    S().State.TotalScore = 999;
    S().State.Steps = 5;
    S().LastStage = 1;
    S().StartStage(-1, PlayModeKind::Normal, true);
    EXPECT_EQ(S().State.TotalScore, 0);
    EXPECT_EQ(S().State.Steps, 0);
    EXPECT_EQ(S().StageNo, 1);
    EXPECT_EQ(Trace("stage"), (std::vector<std::string>{"0 0", "1 0", "1 0"}));

    // The demonstration: no song, the menu off, the click cursor.
    Songs.clear();
    Remake({test::MapFromText({"P_"})}, {{"DEMOMAP", "", test::MapFromText({"P__"}, 3, 3)}});
    S().StartStage(DemonstrationStageNo, PlayModeKind::Demonstration, false);
    EXPECT_TRUE(Songs.empty());
    EXPECT_FALSE(Popup);
    EXPECT_EQ(StoredForm->Cursor(), 1);
    EXPECT_EQ(S().State.PlayerX, 3);
    // The demonstration's number lies beyond the content: continue keeps the player's stage.
    EXPECT_EQ(S().LastStage, 0);
}

TEST_F(StageStart, AuthorLineAndDrop) {
    struct Case {
        int32_t stage;
        std::string author;
        std::string line;
        int32_t x;
    } cases[] = {
        {3, std::string(60, 'a'), "Stage constructor is " + std::string(60, 'a') + ".", -44},
        {TestPlayStageNo, "me", "Now onto the TestPlay me.", (640 - 9 * 24) / 2},
        {DemonstrationStageNo, "anyone", "-DEMO*PLAY-", 270},
        {999, "", "Stage constructor is .", (640 - 9 * 21) / 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TStage::AuthorLine(c.stage, c.author), c.line) << c.stage;
        EXPECT_EQ(TStage::AuthorLineX(c.line), c.x) << c.stage;
    }

    // The drop: i = -5..(3y - 3), one frame each; 40 ms with effects, 1 ms without.
    struct Drop {
        int32_t row;
        bool effect;
        uint32_t frames;
        uint32_t frameMs;
    } drops[] = {{1, true, 6, 41}, {12, true, 39, 41}, {12, false, 39, 2}};
    for (const Drop& d : drops) {
        S().State.PlayerX = 3;
        S().State.PlayerY = d.row;
        Effect = d.effect;
        const uint32_t t0 = Now();
        S().DropIn();
        EXPECT_EQ(Now() - t0, d.frames * d.frameMs) << d.row;
        // The last frame stands facing down on the cell.
        EXPECT_EQ(WindowAt(3 * 36 + S().ScrollX - 40 + 18, d.row * 36 - 36 + 20), FrameColour(115)) << d.row;
    }
}

TEST_F(StageStart, TestPlayReadsTheStageFileAndRecords) {
    const std::string stageFile = StoredDir->File("MYSTAGE.STG");
    {
        std::ofstream out(stageFile, std::ios::binary);
        const std::vector<uint8_t> map = test::MapFromText({"P_E"}, 3, 3, "me");
        out.write(reinterpret_cast<const char*>(map.data()), std::streamsize(map.size()));
    }
    platform::SetParams({stageFile});
    S().LastStage = 1;
    S().StartStage(TestPlayStageNo, PlayModeKind::TestRecord, false);
    EXPECT_EQ(Trace("stage"), std::vector<std::string>{"9999 2"});
    EXPECT_EQ(S().Author, "me");
    EXPECT_EQ(S().LastStage, 1);  // test play leaves the stage to continue from alone
    EXPECT_FALSE(Items[MapBack]);
    EXPECT_TRUE(Popup);
    ASSERT_TRUE(S().RecordFile.Open);
    EXPECT_EQ(std::filesystem::path(S().RecordFile.FileName).parent_path(), std::filesystem::path(StoredDir->Path()));
    EXPECT_EQ(LayerAt(S().VisitedLayer, 3, 3), 1);

    // Two steps: the second enters the exit; the recording becomes MYSTAGE.DID and the program ends.
    S().MoveRight();
    EXPECT_EQ(LayerAt(S().VisitedLayer, 4, 3), 1);
    const std::string temp = S().RecordFile.FileName;
    // The clear shows the visited cells until a click.
    ClickAt(Now() + 3000);
    S().MoveRight();
    EXPECT_EQ(EndGames, 1);
    EXPECT_FALSE(std::filesystem::exists(temp));
    const std::vector<uint8_t> expected = {0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 0xE8, 0x03, 0, 0};
    EXPECT_EQ(FileBytes(StoredDir->File("MYSTAGE.DID")), expected);
    EXPECT_TRUE(Posts.empty());

    // A retry in recorded test play starts the recording again from its start.
    S().StartStage(TestPlayStageNo, PlayModeKind::TestRecord, false);
    S().MoveRight();
    S().StartStage(-1, PlayModeKind::TestRecord, true);
    S().MoveRight();
    const std::string again = S().RecordFile.FileName;
    S().EndPlay();
    EXPECT_FALSE(S().RecordFile.Open);
    EXPECT_FALSE(std::filesystem::exists(again));
}

TEST_F(StageStart, TestPlayStageFileTooShortOrMissing) {
    const std::string shortFile = StoredDir->File("OLD.STG");
    {
        std::ofstream out(shortFile, std::ios::binary);
        out << std::string(299, '\0');
    }
    struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {shortFile, OldStageFileMessage("OLD.STG")},
        {StoredDir->File("GONE.STG"), UnreadableStageFileMessage("GONE.STG")},
    };
    for (const Case& c : cases) {
        platform::SetParams({c.path});
        EXPECT_THROW(S().StartStage(TestPlayStageNo, PlayModeKind::TestReplay, false), Halted) << c.path;
        const std::vector<std::string> boxes = Trace("msgbox");
        ASSERT_FALSE(boxes.empty());
        EXPECT_NE(boxes.back().find(c.message.substr(0, 7)), std::string::npos) << boxes.back();
    }
}

TEST_F(StageStart, ClearInNormalPlayRecordsSavesAndPostsTheNextStage) {
    S().StartStage(0, PlayModeKind::Normal, true);
    S().MoveRight();
    S().MoveRight();  // into the open exit
    EXPECT_EQ(S().StageRecords[0].BestScore, 1000 - 0);
    EXPECT_EQ(S().StageRecords[0].BestSteps, 2);
    EXPECT_EQ(S().StageRecords[0].MoveRecord[0], 0xFF);
    EXPECT_EQ(S().StageRecords[0].MoveRecord[3], 0xAA);
    EXPECT_EQ(S().StageNo, 1);
    EXPECT_EQ(Posts, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}}));
    EXPECT_EQ(Trace("save").size(), 2u);  // the first start's HIST.DAT, then the clear's
    EXPECT_FALSE(Popup);
    EXPECT_FALSE(AnimTimer);
    EXPECT_EQ(Mode, GameModeKind::Busy);

    // The demonstration's clear goes back to the title and runs the idle handler once.
    Remake({test::MapFromText({"P_"})}, {{"DEMOMAP", "", test::MapFromText({"PE"}, 3, 3)}});
    S().StartStage(DemonstrationStageNo, PlayModeKind::Demonstration, false);
    S().MoveRight();
    EXPECT_EQ(GoTitles, 1);
    EXPECT_EQ(IdlePasses, 1);
}

}  // namespace
}  // namespace kibbo
