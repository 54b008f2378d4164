// The high-score table: the rows' places, colours and figures, their pace with and without the
// effects option (row by row, or each row unrolling on the window), and the ten-second wait at
// the end, which a click or key cuts short.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "rules/game_window.h"
#include "shell/high_scores.h"
#include "support/screen_fixture.h"

namespace kibbo {
namespace {

constexpr TColor Background = RGBColor(30, 0, 0);
constexpr TColor Decoration = RGBColor(0, 0, 60);
// What lies under the rows before they are drawn: the background, with the decoration added
// over its band from y = 180.
TColor Under(int32_t y) { return y >= 180 && y < 240 ? RGBColor(30, 0, 60) : Background; }

std::string Rank(int32_t i) {
    char text[8];
    std::snprintf(text, sizeof text, "%2d", int(i + 1));
    return text;
}
std::string Score(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08d", int(value));
    return text;
}

class HighScoreTable : public testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        UseArchive({testing::SolidEntry("hiscore", 420, 100, RGBColor(0, 50, 0)),
                    testing::SolidEntry("hsdeco", 640, 60, Decoration), testing::DigitFontEntry("Numeric3")});
    }
    void Show() { ShowHighScores(*StoredWindow, scores, skip); }
    // The figures of every row as the back buffer holds them.
    void ExpectRows() {
        for (int32_t i = 0; i < HighScoreRows; ++i) {
            SCOPED_TRACE(::testing::Message() << "row " << i);
            const TRect row = HighScoreRowRect(i);
            EXPECT_EQ(BackBuffer->GetPixel(row.Left + 10, row.Top + 17), HighScoreRowColor(i));
            // The strip's cells carry the panel wells' colour (the blank glyph's); on the rows that
            // colour is keyed, so a blank cell shows the row itself.
            const std::string rank = Rank(i);
            for (int32_t c = 0; c < 2; ++c) {
                const int32_t x = 220 + testing::DigitCellWidth * c;
                if (rank[size_t(c)] == ' ') {
                    EXPECT_EQ(BackBuffer->GetPixel(x + testing::DigitCellWidth / 2,
                                                   120 + 35 * i + testing::DigitCellHeight / 2),
                              HighScoreRowColor(i));
                } else {
                    EXPECT_EQ(testing::ReadDigits(*BackBuffer, x, 120 + 35 * i, 1), rank.substr(size_t(c), 1));
                }
            }
            EXPECT_EQ(testing::ReadDigits(*BackBuffer, 300, 120 + 35 * i, 8), Score(scores[size_t(i)]));
        }
    }

    std::array<int32_t, 11> scores{987654, 120000, 5000, 300, 20, 1, 0, 0, 0, 0, 77};
    bool skip = false;
};

TEST_F(HighScoreTable, RowsRunFromBlueToPurple) {
    EXPECT_EQ(HighScoreRowColor(0), RGBColor(40, 40, 230));
    EXPECT_EQ(HighScoreRowColor(9), RGBColor(184, 40, 140));
    EXPECT_EQ(HighScoreRowRect(0), (TRect{170, 119, 520, 153}));
    EXPECT_EQ(HighScoreRowRect(9), (TRect{170, 434, 520, 468}));
}

TEST_F(HighScoreTable, WithoutEffectRowsAppearOneByOneFrom50To23Ms) {
    StoredWindow->Effect = false;
    int rowsAhead = 0;
    OnFrame = [&](int frame) {
        // Row `frame` is on the window, the next one is not yet.
        const TRect row = HighScoreRowRect(frame);
        if (StoredForm->Framebuffer().GetPixel(row.Left + 10, row.Top + 17) != HighScoreRowColor(frame)) ++rowsAhead;
        if (frame < 9) {
            const TRect next = HighScoreRowRect(frame + 1);
            if (StoredForm->Framebuffer().GetPixel(next.Left + 10, next.Top + 17) != Under(next.Top + 17)) ++rowsAhead;
        }
    };
    ClickAt(5000, 320, 240);
    Show();
    EXPECT_EQ(rowsAhead, 0);
    ASSERT_EQ(Frames(), 10);
    for (int32_t i = 0; i < 10; ++i) {
        const uint32_t end = i < 9 ? FrameTimes[size_t(i) + 1] : StoredWindow->Cursors[1].At;
        const uint32_t expected = uint32_t(50 - 3 * i);
        EXPECT_GE(end - FrameTimes[size_t(i)], expected) << "row " << i;
        EXPECT_LE(end - FrameTimes[size_t(i)], expected + 1) << "row " << i;
    }
    ExpectRows();
    // Only the ten best are shown: the spare slot's 77 is nowhere.
    EXPECT_EQ(BackBuffer->GetPixel(300, 120 + 35 * 10), Background);
}

TEST_F(HighScoreTable, WithEffectEachRowUnrollsOnTheWindowAndEndsAsWithout) {
    StoredWindow->Effect = false;
    ClickAt(5000, 320, 240);
    Show();
    const auto plain = BackBuffer->CopyOut(BackBuffer->BoundsRect());

    BackBuffer->Clear(0);
    ResetCounts();
    StoredWindow->Effect = true;
    int wrong = 0;
    OnFrame = [&](int frame) {
        const int32_t row = frame / 34;
        const int32_t h = frame % 34 + 1;
        const TRect r = HighScoreRowRect(row);
        const auto& window = StoredForm->Framebuffer();
        if (window.GetPixel(260, r.Top + h - 1) != HighScoreRowColor(row)) ++wrong;
        if (h < 34 && window.GetPixel(260, r.Top + h) != Under(r.Top + h)) ++wrong;
    };
    const uint32_t t = Now();
    ClickAt(t + 5000, 320, 240);
    Show();
    EXPECT_EQ(Frames(), 340);
    EXPECT_EQ(wrong, 0);
    for (size_t i = 1; i < FrameTimes.size(); ++i) {
        EXPECT_GE(FrameTimes[i] - FrameTimes[i - 1], 5u);
        EXPECT_LE(FrameTimes[i] - FrameTimes[i - 1], 6u);
    }
    EXPECT_TRUE(testing::SameBitmap(*BackBuffer, *plain));
}

TEST_F(HighScoreTable, AllZeroScoresStillShowTenRowsOfZeros) {
    scores.fill(0);
    StoredWindow->Effect = true;
    ClickAt(5000, 320, 240);
    Show();
    ExpectRows();
}

TEST_F(HighScoreTable, TheWaitAtTheEndLastsTenSecondsOrUntilAClickOrKey) {
    StoredWindow->Effect = false;
    struct Case {
        const char* Name;
        int Input;  // 0 none, 1 click, 2 key
    };
    for (const Case c : {Case{"nothing", 0}, Case{"a click", 1}, Case{"a key", 2}}) {
        SCOPED_TRACE(c.Name);
        StoredWindow->Cursors.clear();
        StoredWindow->Mode = GameModeKind::Busy;
        const bool skipBefore = skip;
        const uint32_t t = Now();
        // The table is drawn within its first second.
        if (c.Input == 1) ClickAt(t + 2000, 320, 240);
        if (c.Input == 2) TapAt(t + 2000, Vk::Space);
        Show();
        ASSERT_EQ(StoredWindow->Cursors.size(), 3u);
        const uint32_t waitFrom = StoredWindow->Cursors[1].At;
        EXPECT_EQ(StoredWindow->Cursors[1].Cursor, GameCursor::Click);
        EXPECT_LT(waitFrom, t + 1000);
        const uint32_t ended = StoredWindow->Cursors[2].At;
        if (c.Input == 0) {
            EXPECT_GE(ended, waitFrom + 10000);
            EXPECT_LE(ended, waitFrom + 10001);
        } else {
            EXPECT_GE(ended, t + 2000);
            EXPECT_LE(ended, t + 2001);
        }
        EXPECT_EQ(StoredWindow->Mode, GameModeKind::TitleIdle);
        EXPECT_EQ(skip, !skipBefore);
        // Let the key or button go before the next round.
        Backend->AdvanceTo(Now() + 100);
        Pump();
    }
}

}  // namespace
}  // namespace kibbo
