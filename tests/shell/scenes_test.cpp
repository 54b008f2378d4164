// Story scenes played from archives built here, advanced by scheduled clicks: which pictures of a
// set are shown, how the text pages replace each other on the band, the before and after sets of
// stage 0, a held button at the end of a page, and the reveal and the closing fade of each kind.
// A scene that waits for more clicks than a test gives ends the headless run with an exception.
#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "rules/game_window.h"
#include "shell/scenes.h"
#include "support/screen_fixture.h"

namespace kibbo {
namespace {

constexpr int32_t Stage = 5;

TColor PictureColour(int32_t picture, bool after) {
    return after ? RGBColor(100, uint8_t(40 * picture + 20), 200) : RGBColor(200, uint8_t(40 * picture + 20), 100);
}
TColor PageColour(int32_t page) { return RGBColor(0, 0, uint8_t(10 + 20 * page)); }
// The band with a page over the picture: the picture halved, the page's light added.
TColor PageOver(TColor picture, int32_t page) {
    const TColor p = PageColour(page);
    return RGBColor(uint8_t(RedOf(picture) / 2 + RedOf(p)), uint8_t(GreenOf(picture) / 2 + GreenOf(p)),
                    uint8_t(BlueOf(picture) / 2 + BlueOf(p)));
}

content::FixtureEntry Picture(int32_t stage, int32_t i, bool after) {
    return testing::SolidEntry(ScenePictureName(stage, i, after), 640, 480, PictureColour(i, after));
}
// A text page: black but for its lit band.
content::FixtureEntry Page(int32_t stage, int32_t i, int32_t j, bool after) {
    const TColor lit = PageColour(j);
    return testing::PictureEntry(ScenePageName(stage, i, j, after), 640, 480, [lit](int32_t, int32_t y) {
        return y >= SceneTextBand.Top && y < SceneTextBand.Bottom ? lit : TColor(0);
    });
}

class Scenes : public testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        StoredOnPaint = [this] { paints.push_back({Now(), BackBuffer->GetPixel(5, 5), BackBuffer->GetPixel(5, 350)}); };
    }

    void Clicks(std::initializer_list<uint32_t> times) {
        for (uint32_t t : times) ClickAt(t, 320, 100);
    }
    // The first paint at or after `from` that shows `top` above the band and `band` on it; -1 for none.
    int64_t FirstShown(TColor top, TColor band, uint32_t from = 0) const {
        for (const Paint& p : paints) {
            if (p.At >= from && p.Top == top && p.Band == band) return p.At;
        }
        return -1;
    }
    bool BandEverShows(TColor band) const {
        for (const Paint& p : paints) {
            if (p.Band == band) return true;
        }
        return false;
    }

    struct Paint {
        uint32_t At;
        TColor Top;
        TColor Band;
    };
    std::vector<Paint> paints;
};

TEST_F(Scenes, ASetEndsAtTheFirstClearBit) {
    std::vector<content::FixtureEntry> entries;
    for (int32_t i = 0; i < 4; ++i) {
        entries.push_back(Picture(Stage, i, false));
        entries.push_back(Picture(Stage, i, true));
    }
    UseArchive(entries);
    StoredWindow->Effect = false;

    struct Case {
        int32_t Bits;
        bool After;
        std::set<int32_t> Shown;
    };
    const Case cases[] = {
        {1 | 2 | 8, false, {0, 1}},
        {2, false, {}},
        {1, false, {0}},
        {15, false, {0, 1, 2, 3}},
        {0x10 | 0x20 | 0x80, true, {0, 1}},
        {0x0F, true, {}},   // after the stage only the high four bits count
        {0xF0, false, {}},  // and before it only the low four
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "bits " << c.Bits << (c.After ? " after" : " before"));
        paints.clear();
        StoredWindow->Songs.clear();
        const uint32_t t = Now();
        for (size_t k = 0; k < c.Shown.size(); ++k) ClickAt(t + 1500 * uint32_t(k + 1), 320, 100);
        ASSERT_NO_THROW(ShowScene(*StoredWindow, Stage, c.Bits, c.After));
        EXPECT_EQ(Backend->EventsLeft(), 0u);
        std::set<int32_t> shown;
        for (int32_t i = 0; i < 4; ++i) {
            if (FirstShown(PictureColour(i, c.After), PictureColour(i, c.After)) >= 0) shown.insert(i);
        }
        EXPECT_EQ(shown, c.Shown);
        EXPECT_EQ(StoredWindow->Songs, std::vector<int32_t>{2});
        EXPECT_TRUE(testing::AllColour(*BackBuffer, 0));
    }
}

TEST_F(Scenes, PagesReplaceEachOtherAndAPictureWithoutAFirstPageWaitsForOneClick) {
    // Picture 1's page 1 is there but its page 0 is not: the picture has no pages.
    UseArchive({Picture(Stage, 0, false), Page(Stage, 0, 0, false), Page(Stage, 0, 1, false), Picture(Stage, 1, false),
                Page(Stage, 1, 1, false)});
    StoredWindow->Effect = false;
    Clicks({1500, 3000, 4500, 6000});
    ASSERT_NO_THROW(ShowScene(*StoredWindow, Stage, 1 | 2, false));
    EXPECT_EQ(Backend->EventsLeft(), 0u);

    const TColor p0 = PictureColour(0, false);
    const TColor p1 = PictureColour(1, false);
    const int64_t picture0 = FirstShown(p0, p0);
    const int64_t page0 = FirstShown(p0, PageOver(p0, 0));
    const int64_t page1 = FirstShown(p0, PageOver(p0, 1));
    const int64_t picture1 = FirstShown(p1, p1);
    EXPECT_GE(picture0, 0);
    EXPECT_LT(picture0, 1500);
    EXPECT_GE(page0, 1500);
    EXPECT_LT(page0, 3000);
    // The band is the picture's again before the second page darkens it.
    EXPECT_GE(page1, 3000);
    EXPECT_LT(page1, 4500);
    EXPECT_GE(picture1, 4500);
    EXPECT_LT(picture1, 6000);
    EXPECT_FALSE(BandEverShows(PageOver(p1, 1)));
    // The closing fade follows the last click.
    EXPECT_GE(Now(), 6000u);
    EXPECT_LT(Now(), 7000u);
}

TEST_F(Scenes, StageZeroAfterTheStagePlaysItsOwnSet) {
    const TColor before = PictureColour(0, false);
    const TColor after = PictureColour(0, true);
    UseArchive(
        {Picture(0, 0, false), Page(0, 0, 0, false), testing::SolidEntry(ScenePictureName(0, 0, true), 640, 480, after),
         testing::PictureEntry(ScenePageName(0, 0, 0, true), 640, 480,
                               [](int32_t, int32_t y) { return y >= 300 && y < 446 ? PageColour(2) : TColor(0); })});
    EXPECT_EQ(ScenePictureName(0, 0, true), "VisP0000");
    EXPECT_EQ(ScenePageName(0, 0, 0, true), "TxtP0000_0");
    StoredWindow->Effect = true;
    Clicks({1500, 3000});
    ASSERT_NO_THROW(ShowScene(*StoredWindow, 0, 0x10, true));
    EXPECT_GE(FirstShown(after, after), 0);
    EXPECT_GE(FirstShown(after, PageOver(after, 2), 1500), 0);
    for (const Paint& p : paints) EXPECT_NE(p.Top, before);
    EXPECT_FALSE(BandEverShows(PageOver(after, 0)));
}

TEST_F(Scenes, AButtonHeldThroughTheEndOfAPageHoldsTheNextPageBack) {
    UseArchive({Picture(Stage, 0, false), Page(Stage, 0, 0, false), Page(Stage, 0, 1, false)});
    StoredWindow->Effect = false;
    ClickAt(1500, 320, 100);
    PressAt(3000, MouseButton::Left, 320, 100);
    ReleaseAt(6000, MouseButton::Left, 320, 100);
    ClickAt(7000, 320, 100);
    ASSERT_NO_THROW(ShowScene(*StoredWindow, Stage, 1, false));
    const TColor p0 = PictureColour(0, false);
    const int64_t page1 = FirstShown(p0, PageOver(p0, 1));
    EXPECT_GE(page1, 6000);
    EXPECT_LT(page1, 7000);
    EXPECT_GE(Now(), 7000u);
}

TEST_F(Scenes, TheRevealFollowsTheEffectOptionAndTheSetFadesToBlack) {
    UseArchive({Picture(Stage, 0, false)});
    struct Case {
        bool Effect;
        uint32_t RevealFrameMs;
    };
    for (const Case c : {Case{true, 60}, Case{false, 10}}) {
        SCOPED_TRACE(c.Effect ? "effect on" : "effect off");
        ResetCounts();
        StoredWindow->Cursors.clear();
        StoredWindow->Effect = c.Effect;
        const uint32_t t = Now();
        ClickAt(t + 1500, 320, 100);
        ASSERT_NO_THROW(ShowScene(*StoredWindow, Stage, 1, false));

        std::vector<uint32_t> reveal, fade;
        for (size_t i = 1; i < FrameTimes.size(); ++i) {
            (FrameTimes[i] < t + 1500 ? reveal : fade).push_back(FrameTimes[i] - FrameTimes[i - 1]);
        }
        ASSERT_FALSE(reveal.empty());
        for (uint32_t d : reveal) {
            EXPECT_GE(d, c.RevealFrameMs);
            EXPECT_LE(d, c.RevealFrameMs + 1);
        }
        // Seven fade steps of 50 ms after the click: eight frames, then black.
        int fadeFrames = 0;
        for (uint32_t at : FrameTimes) fadeFrames += at >= t + 1500;
        EXPECT_EQ(fadeFrames, 8);
        EXPECT_TRUE(testing::AllColour(*BackBuffer, 0));

        ASSERT_EQ(StoredWindow->Cursors.size(), 3u);
        EXPECT_EQ(StoredWindow->Cursors[0].Cursor, GameCursor::Busy);
        EXPECT_TRUE(StoredWindow->Cursors[0].Show);
        EXPECT_EQ(StoredWindow->Cursors[1].Cursor, GameCursor::Click);
        EXPECT_TRUE(StoredWindow->Cursors[1].Show);
        EXPECT_LT(StoredWindow->Cursors[1].At, t + 1500);
        EXPECT_FALSE(StoredWindow->Cursors[2].Show);
    }
}

}  // namespace
}  // namespace kibbo
