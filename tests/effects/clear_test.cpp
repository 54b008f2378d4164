// The back-buffer transitions: frame counts, end states, clamps, the skip, no control.
#include <gtest/gtest.h>

#include <vector>

#include "effects/clear_effects.h"
#include "effects/effect_test_window.h"

namespace kibbo {
namespace {

using testing::AllColour;
using testing::PatternSurface;

class Clear : public testing::EffectWindow {
protected:
    void FillPicture() {
        // A patterned picture is used so that a transition which leaves part of the buffer
        // untouched cannot pass the one-colour checks.
        const auto picture = PatternSurface(640, 480);
        BackBuffer->DrawSurface(0, 0, *picture, 0, nullptr);
    }
    void HoldLeftButton() {
        // The press is dated now and pumped before the effect starts. No release follows, so the
        // button counts as held throughout.
        PressAt(Now(), MouseButton::Left);
        Pump();
    }
};

TEST_F(Clear, FadeToBlackShowsTheScheduleFromItsBrightestLevel) {
    BackBuffer->Clear(RGBColor(0, 0, 160));
    std::vector<int> values;
    // The buffer starts in one colour, so a single pixel can stand for the whole frame.
    OnFrame = [&](int) { values.push_back(BlueOf(BackBuffer->GetPixel(7, 7))); };
    ClearWithEffect(*BackBuffer, 1, 8, 10, 0x123456, StoredForm.get());
    std::vector<int> expected;
    // Blue falls through 150, 130, 120, 100, 80, 60, 50, 30 and 20. Black is not among the frames
    // shown; it is the end state, and the colour passed in has no effect on it.
    for (int level : {14, 12, 11, 9, 7, 5, 4, 2, 1}) expected.push_back(160 * (level + 1) / 16);
    EXPECT_EQ(values, expected);
    // Nine frames of at least 10 ms, then a pause of 10 ms.
    EXPECT_GE(Now(), 100u);
    EXPECT_TRUE(AllColour(*BackBuffer, 0));
}

TEST_F(Clear, FadesClampTheirSteps) {
    struct Case {
        uint8_t Kind;
        int32_t Steps;
        std::vector<int> Values;
        TColor End;
    };
    // Steps of 20 act like the full 15 levels, from 150 down to 10. Steps of -3 leave one frame at
    // level 7: 160 * 8 / 16 = 80 towards black, and 255 - 47 = 208 towards white.
    std::vector<int> fifteen;
    for (int level = 14; level >= 0; --level) fifteen.push_back(160 * (level + 1) / 16);
    for (const Case& c : {Case{1, 20, fifteen, 0}, Case{1, -3, {80}, 0}, Case{2, -3, {255 - 95 * 8 / 16}, 0xFFFFFF}}) {
        SCOPED_TRACE(::testing::Message() << "kind " << int(c.Kind) << " steps " << c.Steps);
        BackBuffer->Clear(RGBColor(0, 0, 160));
        ResetCounts();
        std::vector<int> values;
        // Set again for each case, because the hook refers to that case's own list, which is gone
        // once the case ends.
        OnFrame = [&](int) { values.push_back(BlueOf(BackBuffer->GetPixel(7, 7))); };
        ClearWithEffect(*BackBuffer, c.Kind, c.Steps, 10, 0x123456, StoredForm.get());
        EXPECT_EQ(values, c.Values);
        EXPECT_TRUE(AllColour(*BackBuffer, c.End));
    }
}

TEST_F(Clear, WithoutAControlEveryKindFillsAtOnce) {
    for (int kind = 0; kind <= 18; ++kind) {
        SCOPED_TRACE(kind);
        FillPicture();
        ResetCounts();
        const uint32_t before = Now();
        // With no control to show frames on, the requested colour is used even by kinds 1, 2, 4
        // and 6, which otherwise end in a colour of their own.
        ClearWithEffect(*BackBuffer, uint8_t(kind), 8, 10, 0x345678, nullptr);
        EXPECT_EQ(Frames(), 0);
        EXPECT_EQ(Now(), before);
        EXPECT_EQ(Paints, 0);
        EXPECT_TRUE(AllColour(*BackBuffer, 0x345678));
    }
}

// Every kind ends in its end state; the frame counts on 640x480 with steps 8.
TEST_F(Clear, EndStatesAndFrameCounts) {
    struct Case {
        uint8_t Kind;
        int Frames;
        TColor End;
    };
    const TColor c = 0x2040C0;
    // Rings of 8: 1 + round(sqrt(40^2 + 30^2)) = 51.
    const Case cases[] = {{0, 8, c},   {5, 8, c},   {17, 8, c},  {3, 80, c},  {6, 8, 0},       {7, 88, c},
                          {8, 88, c},  {9, 68, c},  {10, 68, c}, {11, 60, c}, {12, 80, c},     {13, 40, c},
                          {14, 51, c}, {15, 51, c}, {16, 16, c}, {1, 9, 0},   {2, 9, 0xFFFFFF}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.Kind));
        FillPicture();
        ResetCounts();
        ClearWithEffect(*BackBuffer, k.Kind, 8, 1, c, StoredForm.get());
        EXPECT_EQ(Frames(), k.Frames);
        EXPECT_TRUE(AllColour(*BackBuffer, k.End));
        // A clip left on the canvas would cut off whatever is drawn after the transition.
        EXPECT_FALSE(BackBuffer->GetCanvas().Clip().has_value());
    }
}

TEST_F(Clear, HalvingWavesHalveEveryTileSixTimes) {
    BackBuffer->Clear(RGBColor(255, 200, 130));
    ClearWithEffect(*BackBuffer, 4, 8, 1, 0, StoredForm.get());
    EXPECT_EQ(Frames(), 80 + 60 + 40);
    // Six halvings that round down equal a shift by 6, which gives 3, 3 and 2. A tile halved once
    // too few would show 7 in red.
    EXPECT_TRUE(AllColour(*BackBuffer, RGBColor(255 >> 6, 200 >> 6, 130 >> 6)));
}

TEST_F(Clear, BandsFromTheMiddleFillAnOddWidthToTheLastColumn) {
    // Five frames of 10 columns to each side cover 100 of the 101 columns, so a sixth is needed
    // for the last one.
    BackBuffer = std::make_unique<TBitmapX>(101, 20, TColor(0));
    ClearWithEffect(*BackBuffer, 13, 10, 1, 0xFFFFFF, StoredForm.get());
    EXPECT_EQ(Frames(), 6);
    EXPECT_TRUE(AllColour(*BackBuffer, 0xFFFFFF));
}

TEST_F(Clear, LineWipeWithStepsZeroFillsAtOnce) {
    FillPicture();
    ClearWithEffect(*BackBuffer, 0, 0, 10, 0x00FF00, StoredForm.get());
    EXPECT_EQ(Frames(), 0);
    // Unlike the case without a control, the filled buffer is still painted to the window, though
    // no frame is counted.
    EXPECT_GT(Paints, 0);
    EXPECT_TRUE(AllColour(*BackBuffer, 0x00FF00));
}

TEST_F(Clear, ArmedAndHeldEndsAtTheFirstTestWithTheEndState) {
    HoldLeftButton();
    struct Case {
        uint8_t Kind;
        TColor End;
    };
    for (const Case& k :
         {Case{0, 0x0000FF}, Case{3, 0x0000FF}, Case{4, 0}, Case{6, 0}, Case{7, 0x0000FF}, Case{11, 0x0000FF},
          Case{13, 0x0000FF}, Case{14, 0x0000FF}, Case{16, 0x0000FF}, Case{1, 0}, Case{2, 0xFFFFFF}}) {
        SCOPED_TRACE(int(k.Kind));
        FillPicture();
        ResetCounts();
        // Armed again for each kind, since the transition before it has used up the skip. The
        // button stays down from the single press above.
        ArmSkip();
        ClearWithEffect(*BackBuffer, k.Kind, 8, 10, 0x0000FF, StoredForm.get());
        EXPECT_EQ(Frames(), 0);
        EXPECT_TRUE(AllColour(*BackBuffer, k.End));
        EXPECT_FALSE(SkipArmed());
    }
}

TEST_F(Clear, ASkipCountsInAnyFrame) {
    // With frames of 10 ms the press at 35 falls within the fourth, so the wipe stops there
    // instead of running its 68 frames.
    PressAt(35, MouseButton::Left);
    FillPicture();
    ArmSkip();
    ClearWithEffect(*BackBuffer, 9, 8, 10, 0x0000FF, StoredForm.get());
    EXPECT_EQ(Frames(), 4);
    EXPECT_TRUE(AllColour(*BackBuffer, 0x0000FF));
}

TEST_F(Clear, ClosingRingsCannotBeCutShort) {
    HoldLeftButton();
    FillPicture();
    ArmSkip();
    ClearWithEffect(*BackBuffer, 15, 8, 1, 0x0000FF, StoredForm.get());
    EXPECT_EQ(Frames(), 51);
    EXPECT_TRUE(AllColour(*BackBuffer, 0x0000FF));
    // The skip is disarmed although it had no effect, so it does not carry over to the next
    // transition.
    EXPECT_FALSE(SkipArmed());
}

TEST_F(Clear, NotArmedNothingShortensATransition) {
    HoldLeftButton();
    FillPicture();
    ClearWithEffect(*BackBuffer, 12, 8, 1, 0x0000FF, StoredForm.get());
    // This is the full count for kind 12: a held button alone changes nothing.
    EXPECT_EQ(Frames(), 80);
}

}  // namespace
}  // namespace kibbo
