// The stage-select map driven by scheduled clicks on its buttons: paging one and five stages at
// a time, the ends of the range, the number field, the slides on the window frame by frame,
// choosing, cancelling, and what the map leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/menu_screen.h"
#include "shell/stage_select.h"
#include "support/screen_fixture.h"

namespace kibbo {
namespace {

using testing::PatternSurface;
using testing::SameBitmap;

constexpr int32_t X = MapPanelX;
constexpr int32_t Y = MapPanelY;
constexpr int32_t ThumbX = X + MapThumbnailRect.Left;
constexpr int32_t ThumbY = Y + MapThumbnailRect.Top;
// Thumbnail colours depend on the column and the stage but not on the row, so one row through the
// middle stands for the whole picture.
constexpr int32_t SampleRow = 60;

// Thumbnail pixel (x, y) of stage s: its column in red, its stage in green.
TColor ThumbColour(int32_t stage, int32_t x) { return RGBColor(uint8_t(x), uint8_t(10 * stage), 77); }

// The values index ItemRects in the menu record. The four paging buttons must stay 0 to 3, because
// the hover loops and the framed array cover just that range.
enum Item { Previous = 0, Next = 1, FiveBack = 2, FiveOn = 3, Choose = 4, Cancel = 5, Thumbnail = 6 };

// Item rectangles are relative to the panel, so the panel's origin is added to the centre to get
// the screen point for a scheduled click or move.
TPoint ItemPoint(int item) {
    const TRect& r = MapMenuRecord().ItemRects[size_t(item)];
    return {X + (r.Left + r.Right) / 2, Y + (r.Top + r.Bottom) / 2};
}

// Plays the map over a patterned back buffer and samples it at every paint, so a test can check
// afterwards what was on screen at which time.
class StageMap : public testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        std::vector<content::FixtureEntry> entries{
            testing::SolidEntry("STAGER", MapPanelWidth, MapPanelHeight, RGBColor(90, 90, 90)),
            testing::DigitFontEntry("Numeric3"),
        };
        // Stages 0 to 20 have a picture and 21 onwards do not. Ten green levels per stage keep
        // stage 20 at 200, within a byte.
        for (int32_t s = 0; s <= 20; ++s) {
            entries.push_back(testing::PictureEntry(MapThumbnailName(s), 180, 120,
                                                    [s](int32_t x, int32_t) { return ThumbColour(s, x); }));
        }
        UseArchive(entries);
        const auto picture = PatternSurface(640, 480);
        BackBuffer->DrawSurface(0, 0, *picture, 0, nullptr);
        // The copy is taken before the map opens; comparing with it later shows whether the map
        // put back what it covered.
        Original = BackBuffer->CopyOut(BackBuffer->BoundsRect());
        StoredOnPaint = [this] {
            // Dividing the sampled green by 10 undoes ThumbColour: a green of 70 means that stage
            // 7 is shown.
            shown.push_back({Now(), testing::ReadDigits(*BackBuffer, X + MapNumberRect.Left, Y + MapNumberRect.Top, 3),
                             GreenOf(BackBuffer->GetPixel(ThumbX + 90, ThumbY + SampleRow)) / 10});
            for (int i = 0; i < 4; ++i) {
                const TRect& r = MapMenuRecord().ItemRects[size_t(i)];
                // A button counts as selected once this pixel near its left edge has the frame
                // colour. The flag is never cleared during a test, so it tells whether the button
                // was framed at any paint.
                if (BackBuffer->GetPixel(X + r.Left + 1, Y + r.Top + 5) == MapMenuRecord().FrameColor) {
                    framed[size_t(i)] = true;
                }
            }
        };
    }

    void ClickItem(uint32_t at, int item) {
        const TPoint p = ItemPoint(item);
        ClickAt(at, p.X, p.Y);
    }
    // Runs the map until a choice or a cancel, so the clicks must be scheduled before this call.
    // The result is the chosen stage, or -1 when cancelled.
    int32_t OpenMap(int32_t stageCount) { return ChooseStage(*StoredWindow, X, Y, stageCount, lastMapStage); }

    struct Shown {
        uint32_t At;
        std::string Number;
        int32_t Thumb;
    };
    std::vector<Shown> shown;
    std::array<bool, 4> framed{};
    // Both input and output: the map opens on this stage, and a choice stores the new one here
    // while a cancel leaves it alone.
    int32_t lastMapStage = 0;
    std::unique_ptr<TBitmapX> Original;
};

// The pointer first rests on each paging button for 200 ms or more, then the two dead buttons are
// clicked. Neither may change the page or close the map.
TEST_F(StageMap, OpeningOnStageZeroLeavesPreviousAndFiveBackUnselectable) {
    StoredWindow->Effect = true;
    for (int i = 0; i < 4; ++i) {
        const TPoint p = ItemPoint(i);
        MoveAt(300 + 200 * uint32_t(i), p.X, p.Y);
    }
    ClickItem(1200, Previous);
    ClickItem(1600, FiveBack);
    ClickItem(2000, Choose);
    EXPECT_EQ(OpenMap(20), 0);
    EXPECT_FALSE(framed[Previous]);
    EXPECT_FALSE(framed[FiveBack]);
    EXPECT_TRUE(framed[Next]);
    EXPECT_TRUE(framed[FiveOn]);
    // With the effect on, an accepted page change would have slid and counted frames, so 0 proves
    // that both clicks were ignored.
    EXPECT_EQ(Frames(), 0);
    EXPECT_GE(Now(), 2000u);
}

TEST_F(StageMap, AtTheLastStageNextAndFiveOnAreUnselectable) {
    // StageCount is itself a page: the range runs from 0 to 20 inclusive, not to 19.
    lastMapStage = 20;
    for (int i = 0; i < 4; ++i) {
        const TPoint p = ItemPoint(i);
        MoveAt(300 + 200 * uint32_t(i), p.X, p.Y);
    }
    ClickItem(1200, Next);
    ClickItem(1600, Choose);
    EXPECT_EQ(OpenMap(20), 20);
    EXPECT_TRUE(framed[Previous]);
    EXPECT_FALSE(framed[Next]);
    EXPECT_FALSE(framed[FiveOn]);
    EXPECT_EQ(Frames(), 0);
}

// One press of Item with the map opened on From must lead to To.
struct PageCase {
    const char* Name;
    int Item;
    int32_t From;
    int32_t StageCount;
    int32_t To;
};

const PageCase PageCases[] = {
    {"previous", Previous, 5, 20, 4},   {"next", Next, 5, 20, 6},
    {"five back", FiveBack, 12, 20, 7}, {"five back from 3 stops at 0", FiveBack, 3, 20, 0},
    {"five on", FiveOn, 2, 20, 7},      {"five on from StageCount - 2 stops at StageCount", FiveOn, 18, 20, 20},
};

// Pads with blanks on the left, as the number field does: 7 gives two blanks and a 7.
std::string Digits3(int32_t n) {
    char text[8];
    std::snprintf(text, sizeof text, "%3d", int(n));
    return text;
}

// What the window shows at column wx of the thumbnail area while the counter is c: the stage and
// the column of its thumbnail.
std::pair<int32_t, int32_t> SlideExpected(int item, int32_t c, int32_t wx, int32_t from, int32_t to) {
    switch (item) {
        // The new page pushes the old one to the right. At c = 17 the first 10 columns show the
        // new page's columns 170 to 179 and the old page starts at column 10; at c = 0 the new
        // page fills the area.
        case Previous: return wx < 180 - 10 * c ? std::pair{to, wx + 10 * c} : std::pair{from, wx - (180 - 10 * c)};
        case Next: return wx < 170 - 10 * c ? std::pair{from, wx + 10 * c + 10} : std::pair{to, wx - (170 - 10 * c)};
        // Five stages back, the old page stays still while the new one slides over it from the
        // left; five on does the same from the right.
        case FiveBack: return wx < 180 - 10 * c ? std::pair{to, wx + 10 * c} : std::pair{from, wx};
        default: return wx < 170 - 10 * c ? std::pair{from, wx} : std::pair{to, wx - (170 - 10 * c)};
    }
}

TEST_F(StageMap, PageChangesWithoutEffectShowTheNewPageAtOnce) {
    StoredWindow->Effect = false;
    for (const PageCase& pc : PageCases) {
        SCOPED_TRACE(pc.Name);
        ResetCounts();
        shown.clear();
        lastMapStage = pc.From;
        // The clock runs on from case to case, so click times are counted from the current time.
        const uint32_t t = Now();
        ClickItem(t + 1000, pc.Item);
        ClickItem(t + 2500, Choose);
        EXPECT_EQ(OpenMap(pc.StageCount), pc.To);
        EXPECT_EQ(lastMapStage, pc.To);
        EXPECT_EQ(Frames(), 0);
        // Until the click the old page stands; the first paint with the new number, soon after
        // the click (the menu's 200 ms pause, no slide), shows the new thumbnail as well.
        bool seen = false;
        // Checking stops at the first paint with the new number; every paint before it must show
        // the old number and the old thumbnail together.
        for (const Shown& s : shown) {
            if (seen) break;
            if (s.Number == Digits3(pc.To)) {
                seen = true;
                EXPECT_EQ(s.Thumb, pc.To);
                EXPECT_GE(s.At, t + 1000);
                EXPECT_LT(s.At, t + 1300);
            } else {
                EXPECT_EQ(s.Number, Digits3(pc.From));
                EXPECT_EQ(s.Thumb, pc.From);
            }
        }
        EXPECT_TRUE(seen);
        EXPECT_TRUE(SameBitmap(*BackBuffer, *Original));
    }
}

TEST_F(StageMap, PageChangesWithEffectSlideOnTheWindowFrameByFrame) {
    StoredWindow->Effect = true;
    for (const PageCase& pc : PageCases) {
        SCOPED_TRACE(pc.Name);
        ResetCounts();
        shown.clear();
        lastMapStage = pc.From;
        const bool backward = pc.Item == Previous || pc.Item == FiveBack;
        int mismatches = 0;
        OnFrame = [&](int frame) {
            // A backward slide counts down from 17 to 0 and a forward one up from 0 to 17, so both
            // take 18 frames and end with the new page filling the area.
            const int32_t c = backward ? 17 - frame : frame;
            for (int32_t wx = 0; wx < 180; ++wx) {
                const auto [stage, column] = SlideExpected(pc.Item, c, wx, pc.From, pc.To);
                // The slide is drawn on the window itself, so the form's framebuffer is read here
                // instead of the back buffer.
                if (StoredForm->Framebuffer().GetPixel(ThumbX + wx, ThumbY + SampleRow) != ThumbColour(stage, column)) {
                    ++mismatches;
                }
            }
        };
        const uint32_t t = Now();
        ClickItem(t + 1000, pc.Item);
        ClickItem(t + 2500, Choose);
        EXPECT_EQ(OpenMap(pc.StageCount), pc.To);
        // The callback holds references to this iteration's locals and must be dropped before they
        // go out of scope.
        OnFrame = nullptr;
        // An assertion, since FrameTimes.back() below needs at least one frame. Eighteen frames
        // give the 17 intervals compared next.
        ASSERT_EQ(Frames(), 18);
        EXPECT_EQ(mismatches, 0);
        // Fast frames, then four slower ones as the slide comes to rest.
        std::vector<uint32_t> durations;
        for (size_t i = 1; i < FrameTimes.size(); ++i) durations.push_back(FrameTimes[i] - FrameTimes[i - 1]);
        const std::vector<uint32_t> expected =
            backward ? std::vector<uint32_t>{5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 17, 29, 41}
                     : std::vector<uint32_t>{5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 20, 35};
        ASSERT_EQ(durations.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            // A wait ends once the clock is past its deadline: the step time, or 1 ms more.
            EXPECT_GE(durations[i], expected[i]) << "frame " << i;
            EXPECT_LE(durations[i], expected[i] + 1) << "frame " << i;
        }
        // The number follows once the slide is done.
        bool numberShown = false;
        for (const Shown& s : shown) {
            if (s.At > FrameTimes.back() && s.Number == Digits3(pc.To) && s.Thumb == pc.To) numberShown = true;
        }
        EXPECT_TRUE(numberShown);
        EXPECT_TRUE(SameBitmap(*BackBuffer, *Original));
    }
}

TEST_F(StageMap, StagesFromAThousandOnShowAs999) {
    lastMapStage = 1000;
    ClickItem(1000, Choose);
    // Only the displayed number is capped; the map still returns the real stage, 1000.
    EXPECT_EQ(OpenMap(1005), 1000);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().Number, "999");
}

TEST_F(StageMap, CancelKeepsTheLastStageAndRestoresTheScreen) {
    lastMapStage = 4;
    ClickItem(1000, Next);
    ClickItem(2500, Cancel);
    // Next had already moved the page to 5, yet cancelling discards that and the stored stage
    // stays 4.
    EXPECT_EQ(OpenMap(20), -1);
    EXPECT_EQ(lastMapStage, 4);
    EXPECT_TRUE(SameBitmap(*BackBuffer, *Original));
    EXPECT_TRUE(SameBitmap(StoredForm->Framebuffer(), *BackBuffer));

    // The right button cancels too.
    const uint32_t t = Now();
    ClickAt(t + 1000, 10, 10, MouseButton::Right);
    EXPECT_EQ(OpenMap(20), -1);
    EXPECT_EQ(lastMapStage, 4);
}

TEST_F(StageMap, AChosenStageIsWhereTheMapOpensNextTime) {
    lastMapStage = 6;
    ClickItem(1000, Next);
    ClickItem(2500, Choose);
    EXPECT_EQ(OpenMap(20), 7);
    EXPECT_EQ(lastMapStage, 7);

    shown.clear();
    const uint32_t t = Now();
    // A click on the thumbnail chooses the page shown, just as the Choose button does.
    ClickItem(t + 1000, Thumbnail);
    EXPECT_EQ(OpenMap(20), 7);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().Number, "  7");
    EXPECT_EQ(shown.front().Thumb, 7);
    EXPECT_TRUE(SameBitmap(*BackBuffer, *Original));
}

TEST_F(StageMap, AMissingThumbnailLeavesTheOldOneAndTheMapGoesOn) {
    // Stage 21 has no thumbnail in the archive.
    lastMapStage = 20;
    StoredWindow->Effect = true;
    ClickItem(1000, Next);
    ClickItem(2500, Choose);
    // Stage 21 lies within the count of 25, so Next accepts it; the slide runs its full 18 frames
    // and the stage can be chosen without a picture.
    EXPECT_EQ(OpenMap(25), 21);
    EXPECT_EQ(Frames(), 18);
    EXPECT_TRUE(SameBitmap(*BackBuffer, *Original));
}

}  // namespace
}  // namespace kibbo
