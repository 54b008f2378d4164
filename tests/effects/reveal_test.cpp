// Surface reveals: frame counts and what each frame shows, the dispatch of the entry operations,
// steps below 1, and parts outside the picture.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "archive/qaf.h"
#include "effects/canvas_effects.h"
#include "content/fixtures.h"
#include "effects/effect_test_window.h"
#include "effects/reveal_effects.h"
#include "graphics/kernels.h"

namespace kibbo {
namespace {

using testing::ColumnShown;
using testing::LineShown;
using testing::PatternSurface;
using testing::SameRows;
using testing::Shows;
using testing::SolidSurface;

using Reveal = testing::EffectWindow;

TEST_F(Reveal, LinesFromTopCascadeOverSixtyEightFrames) {
    const auto picture = PatternSurface(640, 480);
    std::vector<int> firstFrame(480, -1);
    std::vector<int> newLines;
    OnFrame = [&](int frame) {
        int fresh = 0;
        for (int32_t r = 0; r < 480; ++r) {
            if (firstFrame[size_t(r)] < 0 && LineShown(*BackBuffer, 0, 0, *picture, r)) {
                firstFrame[size_t(r)] = frame;
                ++fresh;
            }
        }
        newLines.push_back(fresh);
    };
    RunReveal(RevealKind::LinesFromTop, *BackBuffer, 0, 0, *picture, 8, 10, StoredForm.get());
    EXPECT_EQ(Frames(), 68);
    EXPECT_EQ(firstFrame[0], 0);
    EXPECT_EQ(firstFrame[479], 66);
    EXPECT_EQ(newLines[67], 0);
    // Strip s receives its line g in frame s + g.
    EXPECT_EQ(firstFrame[8 * 10 + 3], 13);
    EXPECT_TRUE(Shows(*BackBuffer, 0, 0, *picture));
    // Every frame lasted at least its wait.
    for (size_t i = 1; i < FrameTimes.size(); ++i) EXPECT_GE(FrameTimes[i] - FrameTimes[i - 1], 10u);
}

TEST_F(Reveal, StepsZeroIsTheDefaultForTheRoutineButAtOnceThroughTheEntry) {
    const auto picture = PatternSurface(64, 48);
    RunReveal(RevealKind::LinesFromTop, *BackBuffer, 5, 5, *picture, 0, 10, StoredForm.get());
    EXPECT_EQ(Frames(), 8 + 6);
    EXPECT_TRUE(Shows(*BackBuffer, 5, 5, *picture));

    ResetCounts();
    const auto other = SolidSurface(64, 48, 0x123456);
    DrawRectWithEffect(*BackBuffer, 5, 5, other->BoundsRect(), *other, RevealKind::Copy, 0, 10, StoredForm.get());
    EXPECT_EQ(Frames(), 0);
    EXPECT_TRUE(Shows(*BackBuffer, 5, 5, *other));
}

TEST_F(Reveal, VerticalBlindsAreCompleteAfterHalfTheirFrames) {
    const auto picture = PatternSurface(640, 100);
    int completeAt = -1;
    OnFrame = [&](int frame) {
        if (completeAt < 0 && Shows(*BackBuffer, 0, 0, *picture)) completeAt = frame;
    };
    RunReveal(RevealKind::BlindsVertical, *BackBuffer, 0, 0, *picture, 8, 10, StoredForm.get());
    EXPECT_EQ(Frames(), 16);
    EXPECT_EQ(completeAt, 7);
}

TEST_F(Reveal, SlideFromRightNeverDrawsTheLastColumnsThatDoNotFillAStep) {
    const auto picture = PatternSurface(100, 20);
    RunReveal(RevealKind::SlideFromRight, *BackBuffer, 10, 10, *picture, 30, 10, StoredForm.get());
    EXPECT_EQ(Frames(), 3);
    EXPECT_TRUE(SameRows(*BackBuffer, 10, 10, *picture, TRect{0, 0, 90, 20}));
    for (int32_t c = 90; c < 100; ++c) EXPECT_EQ(BackBuffer->GetPixel(10 + c, 10), 0u) << c;
}

// The slide from the top ends with the whole picture drawn exactly once: by its last frame when
// the height is a whole number of steps, else by one final keyed draw (also with no frame at all).
TEST_F(Reveal, SlideFromTopEndsCompleteWhateverItsProportions) {
    struct Case {
        int32_t W, H, Steps;
        int Frames;
        bool FinalDraw;
    };
    for (const Case& c : {Case{100, 20, 30, 0, true}, Case{20, 100, 30, 3, true}, Case{40, 40, 8, 5, false},
                          Case{8, 64, 8, 8, false}, Case{300, 7, 8, 0, true}}) {
        SCOPED_TRACE(::testing::Message() << c.W << "x" << c.H << " steps " << c.Steps);
        BackBuffer->Clear(0);
        ResetCounts();
        const auto picture = PatternSurface(c.W, c.H);
        RunReveal(RevealKind::SlideFromTop, *BackBuffer, 10, 10, *picture, c.Steps, 10, StoredForm.get());
        EXPECT_EQ(Frames(), c.Frames);
        EXPECT_TRUE(Shows(*BackBuffer, 10, 10, *picture));
        // Every frame repaints once; the final draw adds one repaint.
        EXPECT_EQ(Paints, c.Frames + (c.FinalDraw ? 1 : 0));
    }
}

TEST_F(Reveal, SlideWithAStepWiderThanThePictureChangesNothing) {
    const auto picture = PatternSurface(20, 20);
    const auto before = std::make_unique<TBitmapX>(640, 480, TColor(0));
    RunReveal(RevealKind::SlideFromLeft, *BackBuffer, 10, 10, *picture, 21, 10, StoredForm.get());
    EXPECT_EQ(Frames(), 0);
    EXPECT_TRUE(testing::SameBitmap(*BackBuffer, *before));
}

TEST_F(Reveal, KeyedSlidesShowTheBackgroundThroughTheKeyColour) {
    // Left half magenta: after every slide, what was under it stays.
    const auto picture = content::MakeSurface(40, 40, [](int32_t x, int32_t) { return x < 20 ? KeyColor : 0x00FF00; });
    for (uint8_t kind : {32, 34}) {
        SCOPED_TRACE(int(kind));
        BackBuffer->Clear(0x000080);
        DrawKeyedWithEffect(*BackBuffer, 100, 100, *picture, RevealKind(kind), 4, 5, StoredForm.get());
        EXPECT_EQ(BackBuffer->GetPixel(105, 120), 0x000080u);
        EXPECT_EQ(BackBuffer->GetPixel(125, 120), 0x00FF00u);
    }
}

TEST_F(Reveal, StretchFromCentreOfAnEightPixelPictureMakesTwoFrames) {
    const auto picture = PatternSurface(8, 8);
    RunReveal(RevealKind::StretchFromCentre, *BackBuffer, 0, 0, *picture, 1, 10, StoredForm.get());
    EXPECT_EQ(Frames(), 2);
    EXPECT_TRUE(Shows(*BackBuffer, 0, 0, *picture));
}

// The strips are counted over the right half, which an odd width makes one column wider than
// the left: counted over the left half, 17 wide with strips of 8 (and any odd width with strips
// of 1) never showed the last column, and a picture one pixel wide showed nothing.
TEST_F(Reveal, StripsFromTheMiddleReachBothEdgesOfAnOddWidth) {
    struct Case {
        int32_t Width;
        int32_t Steps;
        int Frames;
    };
    for (const Case& c : {Case{17, 8, 2}, Case{61, 1, 31}, Case{1, 8, 1}, Case{64, 8, 4}}) {
        SCOPED_TRACE(::testing::Message() << c.Width << " wide, steps " << c.Steps);
        const auto picture = PatternSurface(c.Width, 20);
        BackBuffer->Clear(0);
        ResetCounts();
        RunReveal(RevealKind::StripsFromMiddle, *BackBuffer, 3, 2, *picture, c.Steps, 10, StoredForm.get());
        EXPECT_EQ(Frames(), c.Frames);
        EXPECT_TRUE(Shows(*BackBuffer, 3, 2, *picture));

        StoredForm->Canvas().FillRect(TRect{0, 0, 640, 480});
        ResetCounts();
        RunCanvasReveal(RevealKind::StripsFromMiddle, StoredForm->Canvas(), 3, 2, *picture, c.Steps, 10, nullptr);
        EXPECT_EQ(Frames(), c.Frames);
        EXPECT_TRUE(Shows(StoredForm->Framebuffer(), 3, 2, *picture));
    }
}

// Frame counts of the kinds whose count the picture's size fixes, on a 64x40 picture with steps 8.
TEST_F(Reveal, FrameCountsByKind) {
    struct Case {
        int Kind;
        int Frames;
    };
    const Case cases[] = {
        {5, 16},  {28, 16}, {8, 9},   {9, 9 + 6 + 4}, {10, 16}, {11, 16}, {12, 13}, {13, 13},
        {14, 13}, {15, 12}, {16, 13}, {17, 5},        {18, 8},  {19, 3},  {20, 6},  {24, 4},
        {25, 2},  {26, 7},  {27, 7},  {29, 16},       {30, 16}, {32, 8},  {33, 8},  {34, 5},
        {35, 5},  {7, 6},   {31, 16}, {4, 9},         {6, 8},   {21, 9},  {22, 8},
    };
    // Kind 22 runs at 50 percent: levels 0 to 7 with a wait.
    const auto picture = PatternSurface(64, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Kind));
        BackBuffer->Clear(0);
        ResetCounts();
        const RevealKind kind = RevealKind(c.Kind);
        const bool overlay = kind == RevealKind::Translucent;
        RunReveal(kind, *BackBuffer, 30, 20, *picture, overlay ? 50 : 8, 10, StoredForm.get());
        EXPECT_EQ(Frames(), c.Frames);
        // Every kind but the soft blinds and the overlay ends exact (the slides too: 64 and 40
        // are multiples of the step).
        if (kind != RevealKind::SoftBlindsVertical && kind != RevealKind::SoftBlindsHorizontal && !overlay) {
            EXPECT_TRUE(Shows(*BackBuffer, 30, 20, *picture));
        }
    }
}

}  // namespace
}  // namespace kibbo
