// The fades, the overlay and the dither: the values of each frame, the clamps, and the fast fade
// kernels held to the tables.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "effects/canvas_effects.h"
#include "effects/effect_test_window.h"
#include "effects/fade_kernels.h"
#include "effects/reveal_effects.h"
#include "graphics/effect_tables.h"

namespace kibbo {
namespace {

using testing::PatternSurface;
using testing::Shows;
using testing::SolidSurface;

// Runs the fades, the overlay and the dither on the headless window and checks the values that
// each frame shows. WatchByte hooks the frame observer, which runs before the frame's wait, and
// collects one byte per frame in StoredValues, so it must be called before the reveal it watches.
// The last recorded frame of a fade is still a mix; the exact picture comes after it, and the
// tests check that separately on the back buffer. The kernel and table tests at the end need no
// window.
class Fades : public testing::EffectWindow {
protected:
    // The blue byte of (x, y) of the back buffer in every frame.
    std::vector<int> WatchByte(int32_t x, int32_t y) {
        StoredValues.clear();
        // x and y are captured by value because the hook runs long after this call has returned.
        // It replaces any hook set earlier.
        OnFrame = [this, x, y](int) { StoredValues.push_back(BlueOf(BackBuffer->GetPixel(x, y))); };
        return {};
    }
    std::vector<int> StoredValues;
};

TEST_F(Fades, CrossFadeFromBlackToWhiteStepsBySixteenths) {
    const auto white = SolidSurface(32, 32, 0xFFFFFF);
    WatchByte(5, 5);
    RevealCrossFade(*BackBuffer, 0, 0, *white, 14, 10, StoredForm.get());
    std::vector<int> expected;
    // Level L shows (L + 1) sixteenths, rounded down: 255 / 16 is 15 at level 0, and level 14
    // reaches 239. Each frame mixes with the original background, not with the frame before: level
    // 1 gives 31, whereas mixing over the earlier 15 would give 45.
    for (int level = 0; level < 15; ++level) expected.push_back(16 * level + 15);
    EXPECT_EQ(StoredValues, expected);
    EXPECT_TRUE(Shows(*BackBuffer, 0, 0, *white));
}

TEST_F(Fades, CrossFadeClampsItsSteps) {
    const auto white = SolidSurface(16, 16, 0xFFFFFF);
    WatchByte(1, 1);
    RevealCrossFade(*BackBuffer, 0, 0, *white, 20, 10, StoredForm.get());
    // 20 is clamped to 14, and a fade of s steps has s + 1 levels, hence 15 frames.
    EXPECT_EQ(Frames(), 15);
    BackBuffer->Clear(0);
    ResetCounts();
    // ResetCounts clears only the frame times and paints; without this call the 15 values of the
    // first fade would still be in StoredValues.
    WatchByte(1, 1);
    RevealCrossFade(*BackBuffer, 0, 0, *white, -3, 10, StoredForm.get());
    // -3 is clamped to 0, which leaves a single frame at level 7: 255 * 8 / 16 = 127.
    EXPECT_EQ(StoredValues, std::vector<int>{127});
    EXPECT_TRUE(Shows(*BackBuffer, 0, 0, *white));
}

TEST_F(Fades, CrossFadeMovesTowardsThePictureRoundedTowardsTheBackground) {
    // Background 200 under a picture of 40: the step of 160 at level 4 is 50, so 150.
    BackBuffer->Clear(RGBColor(0, 0, 200));
    const auto dark = SolidSurface(8, 8, RGBColor(0, 0, 40));
    WatchByte(2, 2);
    RevealCrossFade(*BackBuffer, 0, 0, *dark, 2, 10, StoredForm.get());
    // Two steps give levels 4, 8 and 12, so the frames show 150, 110 and 70 before the final 40.
    EXPECT_EQ(StoredValues, (std::vector<int>{200 - 160 * 5 / 16, 200 - 160 * 9 / 16, 200 - 160 * 13 / 16}));
    EXPECT_EQ(BlueOf(BackBuffer->GetPixel(2, 2)), 40);
}

TEST_F(Fades, FadeFromBlackShowsTheScheduleLevelsThenThePicture) {
    BackBuffer->Clear(RGBColor(0, 0, 90));
    const auto picture = SolidSurface(8, 8, RGBColor(0, 0, 200));
    WatchByte(3, 3);
    RunReveal(RevealKind::FadeFromBlack, *BackBuffer, 0, 0, *picture, 2, 10, StoredForm.get());
    // The values are 62, 112 and 162, each rounded down. The background of 90 has no part in them:
    // this fade scales the picture alone.
    EXPECT_EQ(StoredValues, (std::vector<int>{200 * 5 / 16, 200 * 9 / 16, 200 * 13 / 16}));
    EXPECT_EQ(BlueOf(BackBuffer->GetPixel(3, 3)), 200);
}

TEST_F(Fades, TranslucentOverlayByPercentage) {
    struct Case {
        int32_t Steps;
        int32_t Wait;
        std::vector<int> Values;
        int Final;
    };
    std::vector<int> upTo8;
    for (int level = 0; level <= 7; ++level) upTo8.push_back(16 * level + 15);
    std::vector<int> all;
    for (int level = 0; level <= 14; ++level) all.push_back(16 * level + 15);
    // Below 6 percent nothing is drawn. Without a wait the overlay goes straight to its last level
    // in one frame; with one it climbs from level 0. At 50 percent it stops at level 7 and stays
    // mixed, while 100 percent goes on past level 14 (239) to the full picture.
    const Case cases[] = {
        {5, 20, {}, 0},      {6, 0, {15}, 15},     {6, 20, {15}, 15},
        {50, 0, {127}, 127}, {50, 20, upTo8, 127}, {100, 20, all, 255},
    };
    const auto white = SolidSurface(8, 8, 0xFFFFFF);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "steps " << c.Steps << " wait " << c.Wait);
        BackBuffer->Clear(0);
        ResetCounts();
        WatchByte(4, 4);
        RunReveal(RevealKind::Translucent, *BackBuffer, 0, 0, *white, c.Steps, c.Wait, StoredForm.get());
        EXPECT_EQ(StoredValues, c.Values);
        EXPECT_EQ(BlueOf(BackBuffer->GetPixel(4, 4)), c.Final);
    }
}

TEST_F(Fades, TranslucentOverlayWithoutAControlStillMakesItsFrames) {
    const auto white = SolidSurface(8, 8, 0xFFFFFF);
    RunReveal(RevealKind::Translucent, *BackBuffer, 0, 0, *white, 50, 20, nullptr);
    EXPECT_EQ(Frames(), 8);
    EXPECT_EQ(BlueOf(BackBuffer->GetPixel(4, 4)), 127);
    // Paints counts the window's own repaints, and without a control there is no window to
    // repaint, though the frames and their mixing go on as usual.
    EXPECT_EQ(Paints, 0);
}

TEST_F(Fades, DitherFirstFrameCopiesOneCellOfEveryFourByFour) {
    struct Case {
        int32_t Width;
        int32_t Steps;
        int Frames;
        // The cells of frame 0 as (row, column) with the phase counted from W mod 4.
        std::vector<std::pair<int, int>> Cells;
    };
    // A four by four block has 16 cells. Steps of 12 give 16 frames of one cell each, and steps of
    // 8 give 8 frames of two.
    const Case cases[] = {
        {640, 12, 16, {{0, 0}}},
        {640, 8, 8, {{0, 0}, {3, 1}}},
        {66, 12, 16, {{0, 2}}},  // the phase starts at 66 mod 4 = 2: phase 0 falls on x = 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Width);
        const auto picture = PatternSurface(c.Width, 48);
        BackBuffer->Clear(0);
        ResetCounts();
        // The assertions sit inside the hook, so a reveal that made no frame would pass them
        // unnoticed without this flag.
        bool checked = false;
        OnFrame = [&](int frame) {
            if (frame != 0) return;
            checked = true;
            for (int32_t y = 0; y < 48; ++y) {
                for (int32_t x = 0; x < c.Width; ++x) {
                    bool inFrame = false;
                    for (auto [row, column] : c.Cells) inFrame |= (y % 4 == row && x % 4 == column);
                    // Comparing colours is enough to tell copied cells from untouched ones, since
                    // the pattern's blue byte is at least 128 and no picture pixel equals the
                    // black background.
                    const bool shown = BackBuffer->GetPixel(x, y) == picture->GetPixel(x, y);
                    ASSERT_EQ(shown, inFrame) << x << "," << y;
                }
            }
        };
        RunReveal(RevealKind::Dither, *BackBuffer, 0, 0, *picture, c.Steps, 10, StoredForm.get());
        EXPECT_TRUE(checked);
        EXPECT_EQ(Frames(), c.Frames);
        EXPECT_TRUE(Shows(*BackBuffer, 0, 0, *picture));
    }
}

TEST_F(Fades, CanvasFadesEndWithThePicture) {
    const auto picture = PatternSurface(50, 40);
    for (RevealKind kind : {RevealKind::FadeFromBlack, RevealKind::CrossFade, RevealKind::Dither}) {
        StoredForm->Canvas().FillRect(TRect{0, 0, 640, 480});
        ResetCounts();
        RunCanvasReveal(kind, StoredForm->Canvas(), 30, 20, *picture, 8, 10, nullptr);
        // With 8 steps the dither has 8 frames, but the two fades follow a level schedule of 8 + 1
        // entries.
        EXPECT_EQ(Frames(), kind == RevealKind::Dither ? 8 : 9);
        EXPECT_TRUE(Shows(StoredForm->Framebuffer(), 30, 20, *picture));
    }
}

TEST_F(Fades, FadesOverTheEdgeOrThroughAClipDrawOnlyWhatIsVisible) {
    const auto picture = PatternSurface(40, 30);
    RevealCrossFade(*BackBuffer, 620, 470, *picture, 8, 10, StoredForm.get());
    // From (620, 470) only 20 columns and 10 rows fit on the 640x480 back buffer.
    EXPECT_TRUE(testing::SameRows(*BackBuffer, 620, 470, *picture, TRect{0, 0, 20, 10}));

    StoredForm->Canvas().FillRect(TRect{0, 0, 640, 480});
    StoredForm->Canvas().SetClip(raster::Region::FromRect(TRect{0, 0, 20, 20}));
    // The canvas is filled once, before the loop, on purpose for the last check: the two fades
    // leave the exact picture inside the clip, and the overlay then mixes it with itself, which
    // changes nothing. Refilling in each round would leave a half mix.
    for (RevealKind kind : {RevealKind::CrossFade, RevealKind::FadeFromBlack, RevealKind::Translucent}) {
        RunCanvasReveal(kind, StoredForm->Canvas(), 0, 0, *picture, 50, 10, nullptr);
        // Both points lie inside the 40x30 picture but outside the 20x20 clip, so they must keep
        // the fill colour.
        EXPECT_EQ(StoredForm->Framebuffer().GetPixel(25, 25), 0xFFFFFFu);
        EXPECT_EQ(StoredForm->Framebuffer().GetPixel(39, 5), 0xFFFFFFu);
    }
    EXPECT_TRUE(testing::SameRows(StoredForm->Framebuffer(), 0, 0, *picture, TRect{0, 0, 20, 20}));
}

TEST(FadeKernels, MatchTheTablesForEveryLevelAndLength) {
    std::mt19937 random(20240611);
    // The lengths cover empty input, both sides of 16, and 1000 = 62 * 16 + 8, so whole groups of
    // sixteen bytes are tested as well as leftovers.
    for (size_t length : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(1000)}) {
        std::vector<uint8_t> from(length), to(length);
        for (auto& v : from) v = uint8_t(random());
        for (auto& v : to) v = uint8_t(random());
        // Extremes too.
        if (length >= 4) {
            // These pairs give the largest rise and fall, 255 each way, which a signed byte cannot
            // hold, and no change at both ends of the range.
            from[0] = 0, to[0] = 255, from[1] = 255, to[1] = 0, from[2] = to[2] = 255, from[3] = to[3] = 0;
        }
        for (int32_t level = 0; level < LevelCount; ++level) {
            SCOPED_TRACE(::testing::Message() << "length " << length << " level " << level);
            std::vector<uint8_t> fast(length), slow(length);
            effects::MixLevel(fast, from, to, level);
            effects::MixLevelReference(slow, from, to, level);
            EXPECT_EQ(fast, slow);
            effects::ScaleLevel(fast, to, level);
            effects::ScaleLevelReference(slow, to, level);
            EXPECT_EQ(fast, slow);
            effects::ScaleLevelFromWhite(fast, to, level);
            effects::ScaleLevelFromWhiteReference(slow, to, level);
            EXPECT_EQ(fast, slow);
        }
    }
}

TEST(EffectTables, LevelsScheduleAndMasks) {
    // Even the highest level stays short of full: 255 * 15 / 16 = 239. That is why the fades need
    // a final exact draw.
    EXPECT_EQ(LevelTable(14)[255], 239);
    EXPECT_EQ(LevelTable(0)[255], 15);
    const std::vector<uint8_t> row8(LevelSchedule(8).begin(), LevelSchedule(8).end());
    EXPECT_EQ(row8, (std::vector<uint8_t>{1, 2, 4, 5, 7, 9, 11, 12, 14}));
    for (int32_t s = 0; s < LevelCount; ++s) EXPECT_EQ(LevelSchedule(s).size(), size_t(s + 1));
    for (const auto table : {DitherTable8(), DitherTable16()}) {
        std::array<uint8_t, 4> seen{};
        for (const TDitherMask& mask : table) {
            for (int r = 0; r < 4; ++r) {
                // A bit already seen would mean that a cell is copied in two frames.
                EXPECT_EQ(seen[size_t(r)] & mask.Rows[size_t(r)], 0);
                seen[size_t(r)] |= mask.Rows[size_t(r)];
            }
        }
        // 15 is all four column bits of a row. Together with the check above, each of the 16 cells
        // belongs to exactly one mask, so the dither ends with the complete picture.
        EXPECT_EQ(seen, (std::array<uint8_t, 4>{15, 15, 15, 15}));
    }
}

}  // namespace
}  // namespace kibbo
