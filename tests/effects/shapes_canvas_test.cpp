// Rings and shards, on surfaces and on the window's canvas, and the canvas reveals with their
// dispatch.
#include <gtest/gtest.h>

#include <vector>

#include "effects/canvas_effects.h"
#include "effects/effect_test_window.h"
#include "effects/reveal_effects.h"

namespace kibbo {
namespace {

using testing::LineShown;
using testing::PatternSurface;
using testing::SameBitmap;
using testing::Shows;

using Shapes = testing::EffectWindow;
using CanvasReveal = testing::EffectWindow;

// Each case runs twice, with RunReveal on the back buffer and then with RunCanvasReveal on the
// form's canvas, and both must give the same frame count. The ring count follows the picture's
// size: for 100x30 it is round(sqrt(6.25^2 + 1.875^2)) = 7 rings and one more, so 8. The shards
// take 16 frames at each size listed.
TEST_F(Shapes, RingsAndShardsCoverTheWholePictureAndLeaveNoClip) {
    struct Case {
        uint8_t Kind;
        int32_t Width, Height;
        int Frames;
    };
    // 640x480 with rings of 8: round(sqrt(40^2 + 30^2)) = 50 rings and one more. The shards of
    // 61x37 and 7x300 reach the last column and line although 61/640 and 7/640 are not exact in
    // binary.
    for (const Case& c : {Case{7, 640, 480, 51}, Case{31, 640, 480, 16}, Case{31, 320, 240, 16}, Case{7, 100, 30, 8},
                          Case{31, 61, 37, 16}, Case{31, 7, 300, 16}}) {
        SCOPED_TRACE(::testing::Message() << "kind " << int(c.Kind) << " " << c.Width << "x" << c.Height);
        const auto picture = PatternSurface(c.Width, c.Height);
        // The wipe takes away the picture of the case before; without it a reveal that drew too
        // little could still pass Shows.
        BackBuffer->Clear(0);
        ResetCounts();
        RunReveal(RevealKind(c.Kind), *BackBuffer, 0, 0, *picture, 8, 10, StoredForm.get());
        EXPECT_EQ(Frames(), c.Frames);
        EXPECT_TRUE(Shows(*BackBuffer, 0, 0, *picture));
        EXPECT_FALSE(BackBuffer->GetCanvas().Clip().has_value());

        StoredForm->Canvas().FillRect(TRect{0, 0, 640, 480});
        ResetCounts();
        RunCanvasReveal(RevealKind(c.Kind), StoredForm->Canvas(), 0, 0, *picture, 8, 10, nullptr);
        EXPECT_EQ(Frames(), c.Frames);
        EXPECT_TRUE(Shows(StoredForm->Framebuffer(), 0, 0, *picture));
        EXPECT_FALSE(StoredForm->Canvas().Clip().has_value());
    }
}

TEST_F(Shapes, TheRingGrowsFromTheCentre) {
    const auto picture = PatternSurface(200, 200);
    std::vector<bool> centreShown, cornerShown;
    OnFrame = [&](int) {
        centreShown.push_back(BackBuffer->GetPixel(100, 100) == picture->GetPixel(100, 100));
        cornerShown.push_back(BackBuffer->GetPixel(0, 0) == picture->GetPixel(0, 0));
    };
    RunReveal(RevealKind::Ring, *BackBuffer, 0, 0, *picture, 8, 10, StoredForm.get());
    ASSERT_EQ(centreShown.size(), 19u);  // round(sqrt(12.5^2 * 2)) = 18 rings, and one more
    EXPECT_TRUE(centreShown.front());
    // The eleventh frame reaches at most 11 * 8 = 88 from the centre, while the corner lies about
    // 141 away.
    EXPECT_FALSE(cornerShown[10]);
    EXPECT_TRUE(cornerShown.back());
}

// The ring reveal must give the canvas back the clip it found, not merely end with none.
// has_value() is asserted first because reading an empty optional is undefined.
TEST_F(Shapes, AClipRegionSetBeforeIsPutBack) {
    const auto picture = PatternSurface(64, 64);
    BackBuffer->GetCanvas().SetClip(raster::Region::FromRect(TRect{0, 0, 32, 32}));
    RunReveal(RevealKind::Ring, *BackBuffer, 0, 0, *picture, 8, 1, StoredForm.get());
    ASSERT_TRUE(BackBuffer->GetCanvas().Clip().has_value());
    EXPECT_EQ(BackBuffer->GetCanvas().Clip()->BoundingBox(), (TRect{0, 0, 32, 32}));
}

TEST_F(CanvasReveal, LinesFromTopWithStepsFourteenMakeFortyNineFrames) {
    const auto picture = PatternSurface(640, 480);
    std::vector<int> firstFrame(480, -1);
    OnFrame = [&](int frame) {
        for (int32_t r = 0; r < 480; ++r) {
            if (firstFrame[size_t(r)] < 0 && LineShown(StoredForm->Framebuffer(), 0, 0, *picture, r))
                firstFrame[size_t(r)] = frame;
        }
    };
    RunCanvasReveal(RevealKind::LinesFromTop, StoredForm->Canvas(), 0, 0, *picture, 14, 30, nullptr);
    EXPECT_EQ(Frames(), 49);
    EXPECT_EQ(firstFrame[0], 0);
    EXPECT_EQ(firstFrame[479], 37);
    EXPECT_TRUE(Shows(StoredForm->Framebuffer(), 0, 0, *picture));
    EXPECT_EQ(Paints, 0);
}

// The bitmap is taken once before the loops, so a stray draw also shows in the runs after it.
// Through DrawRectOnCanvasWithEffect steps below 1 give a plain draw instead, as the dispatch test
// checks for kind 12.
TEST_F(CanvasReveal, RoutinesWithoutADefaultDrawNothingForStepsBelowOne) {
    const auto picture = PatternSurface(64, 40);
    const raster::Bitmap before = StoredForm->Framebuffer();
    for (int kind : {5, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 28}) {
        for (int32_t steps : {0, -1}) {
            SCOPED_TRACE(::testing::Message() << "kind " << kind << " steps " << steps);
            ResetCounts();
            RunCanvasReveal(RevealKind(kind), StoredForm->Canvas(), 0, 0, *picture, steps, 10, nullptr);
            EXPECT_EQ(Frames(), 0);
            EXPECT_TRUE(SameBitmap(StoredForm->Framebuffer(), before));
        }
    }
}

// Several counts agree with the sides of the picture: kinds 10 and 11 with 64/8 + 8 = 16, kinds 12
// to 14 with 40/8 + 8 = 13, kind 17 with 40/8 = 5 and kind 18 with 64/8 = 8.
TEST_F(CanvasReveal, FrameCountsByKind) {
    struct Case {
        uint8_t Kind;
        int Frames;
    };
    // 64x40 with steps 8; the blinds count over the whole 640x480 canvas but run steps frames.
    const Case cases[] = {{5, 8},   {28, 8},  {8, 9},   {10, 16}, {11, 16}, {12, 13}, {13, 13},
                          {14, 13}, {15, 12}, {16, 13}, {17, 5},  {18, 8},  {19, 3},  {20, 6},
                          {24, 4},  {25, 2},  {26, 7},  {27, 7},  {4, 9},   {6, 8},   {21, 9}};
    const auto picture = PatternSurface(64, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Kind));
        StoredForm->Canvas().FillRect(TRect{0, 0, 640, 480});
        ResetCounts();
        // Drawing at 30,20 rather than in the corner makes a routine that forgets the offset fail.
        RunCanvasReveal(RevealKind(c.Kind), StoredForm->Canvas(), 30, 20, *picture, 8, 10, nullptr);
        EXPECT_EQ(Frames(), c.Frames);
        EXPECT_TRUE(Shows(StoredForm->Framebuffer(), 30, 20, *picture));
    }
}

TEST_F(CanvasReveal, NothingOutsideThePictureIsDrawn) {
    const auto picture = PatternSurface(37, 23);
    for (int kind : {5, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 24, 25, 26, 27, 28, 4, 6, 7, 21, 31}) {
        SCOPED_TRACE(kind);
        StoredForm->Canvas().FillRect(TRect{0, 0, 640, 480});
        const raster::Bitmap before = StoredForm->Framebuffer();
        RunCanvasReveal(RevealKind(kind), StoredForm->Canvas(), 300, 200, *picture, 8, 1, nullptr);
        for (int32_t y = 0; y < 480; ++y) {
            for (int32_t x = 0; x < 640; ++x) {
                if (x >= 300 && x < 337 && y >= 200 && y < 223) continue;
                ASSERT_EQ(StoredForm->Framebuffer().GetPixel(x, y), before.GetPixel(x, y)) << x << "," << y;
            }
        }
    }
}

// A result of true means the part was drawn, in frames or at once; a count of zero frames tells
// the second.
TEST_F(CanvasReveal, DispatchDrawsAtOnceWhereThereIsNoCanvasRoutine) {
    const auto picture = PatternSurface(80, 60);
    const TRect part{10, 10, 50, 40};
    struct Case {
        uint8_t Kind;
        int32_t Steps;
        int Frames;
    };
    // Kind 0 is a timed draw of one frame; steps below 1 and kinds without a routine draw at once.
    for (const Case& c : {Case{0, 1, 1}, Case{0, 0, 0}, Case{12, 0, 0}, Case{9, 8, 0}, Case{23, 8, 0}, Case{32, 8, 0},
                          Case{2, 8, 0}, Case{40, 8, 0}}) {
        SCOPED_TRACE(int(c.Kind));
        StoredForm->Canvas().FillRect(TRect{0, 0, 640, 480});
        ResetCounts();
        EXPECT_TRUE(DrawRectOnCanvasWithEffect(RevealKind(c.Kind), StoredForm->Canvas(), 100, 100, part, *picture,
                                               c.Steps, 0, nullptr));
        EXPECT_EQ(Frames(), c.Frames);
        // Picture pixel (10,10) lands at canvas (100,100), so the picture's own corner would lie
        // at (90,90), and that is the offset SameRows gets.
        EXPECT_TRUE(testing::SameRows(StoredForm->Framebuffer(), 100 - 10, 100 - 10, *picture, part));
    }
    EXPECT_FALSE(DrawRectOnCanvasWithEffect(RevealKind::Copy, StoredForm->Canvas(), 0, 0, part, raster::Bitmap(), 1, 0,
                                            nullptr));
}

// Eight frames is the count that FrameCountsByKind expects for kinds 5 and 28 with the same
// picture size and steps.
TEST_F(CanvasReveal, SoftBlindsThroughTheDispatchAreThePlainBlinds) {
    const auto picture = PatternSurface(64, 40);
    ResetCounts();
    DrawRectOnCanvasWithEffect(RevealKind::SoftBlindsVertical, StoredForm->Canvas(), 0, 0, picture->BoundsRect(),
                               *picture, 8, 10, nullptr);
    EXPECT_EQ(Frames(), 8);
    EXPECT_TRUE(Shows(StoredForm->Framebuffer(), 0, 0, *picture));
}

TEST_F(CanvasReveal, RandomTilesWithStepsZeroDrawNothing) {
    const auto picture = PatternSurface(64, 40);
    const raster::Bitmap before = StoredForm->Framebuffer();
    RunCanvasReveal(RevealKind::RandomTiles, StoredForm->Canvas(), 0, 0, *picture, 0, 10, nullptr);
    EXPECT_EQ(Frames(), 0);
    EXPECT_TRUE(SameBitmap(StoredForm->Framebuffer(), before));
}

}  // namespace
}  // namespace kibbo
