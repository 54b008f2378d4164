// The entry operations: what each draws at once, what it hands to a routine, and steps below 1.
#include <gtest/gtest.h>

#include <memory>

#include "archive/qaf.h"
#include "content/fixtures.h"
#include "effects/effect_test_window.h"
#include "effects/reveal_effects.h"

namespace kibbo {
namespace {

using testing::PatternSurface;
using testing::SameBitmap;
using testing::Shows;
using testing::SolidSurface;

TColor Pattern(int32_t x, int32_t y) { return RGBColor(uint8_t(x * 9 + 2), uint8_t(y * 11 + 1), uint8_t(60 + x + y)); }

class Entry : public testing::EffectWindow {
protected:
    void SetUp() override {
        EffectWindow::SetUp();
        file_ = std::make_unique<content::TempArchive>(std::vector<content::FixtureEntry>{
            {"PIC", "VXC", content::MakeVXC(48, 32, Pattern)},
        });
        archive_ = std::make_unique<TQAF>(file_->Path());
        ASSERT_TRUE(archive_->IsOpen());
        picture_ = content::MakeSurface(48, 32, Pattern);
    }

    std::unique_ptr<content::TempArchive> file_;
    std::unique_ptr<TQAF> archive_;
    std::unique_ptr<TBitmapX> picture_;
};

TEST_F(Entry, WithoutAControlEveryStepwiseKindDrawsAtOnce) {
    for (int kind : {0, 4, 5, 6, 7, 8, 9, 10, 12, 15, 17, 19, 20, 21, 24, 25, 28, 29, 31, 32, 33, 35, 36, 40, 255}) {
        SCOPED_TRACE(kind);
        backBuffer_->Clear(0);
        ResetCounts();
        const uint32_t before = Now();
        DrawEntryWithEffect(*backBuffer_, 7, 9, archive_.get(), "pic", RevealKind(kind), 8, 50, nullptr);
        EXPECT_EQ(Frames(), 0);
        EXPECT_EQ(Now(), before);
        EXPECT_TRUE(Shows(*backBuffer_, 7, 9, *picture_));
        EXPECT_EQ(paints_, 0);
    }
}

TEST_F(Entry, TheBlendKindsBlendWithOrWithoutControl) {
    struct Case {
        uint8_t Kind;
        uint8_t Expected;  // the blue byte of background 0x10 under picture byte b
    };
    const auto picture = content::MakeSurface(4, 4, [](int32_t, int32_t) { return RGBColor(0, 0, 0x30); });
    auto file = content::TempArchive({{"B", "VXC", content::MakeVXC(4, 4, [](int32_t, int32_t) {
                                           return RGBColor(0, 0, 0x30);
                                       })}});
    TQAF archive(file.Path());
    for (platform::Form* control : {static_cast<platform::Form*>(nullptr), form_.get()}) {
        for (const Case& c : {Case{1, 0x40}, Case{2, 0x20}, Case{3, 0x03}, Case{23, 0x20}}) {
            SCOPED_TRACE(int(c.Kind));
            backBuffer_->Clear(RGBColor(0, 0, 0x10));
            DrawEntryWithEffect(*backBuffer_, 0, 0, &archive, "B", RevealKind(c.Kind), 0, 0, control);
            EXPECT_EQ(BlueOf(backBuffer_->GetPixel(1, 1)), c.Expected);
        }
    }
}

TEST_F(Entry, AMissingEntryStillRunsItsFramesAndDrawsNothing) {
    DrawEntryWithEffect(*backBuffer_, 0, 0, archive_.get(), "NOSUCH", RevealKind::LinesFromTop, 8, 10, form_.get());
    EXPECT_EQ(Frames(), 8);
    EXPECT_TRUE(testing::AllColour(*backBuffer_, 0));
}

TEST_F(Entry, KeyedEntryWithNegativeStepsDoesNothing) {
    DrawEntryKeyedWithEffect(*backBuffer_, 0, 0, archive_.get(), "PIC", RevealKind::LinesFromTop, -1, 10, form_.get());
    EXPECT_EQ(Frames(), 0);
    EXPECT_TRUE(testing::AllColour(*backBuffer_, 0));
    DrawEntryKeyedWithEffect(*backBuffer_, 0, 0, archive_.get(), "PIC", RevealKind::Copy, 0, 10, form_.get());
    EXPECT_TRUE(Shows(*backBuffer_, 0, 0, *picture_));
}

TEST_F(Entry, KindTwoIsExclusiveOrOnlyForArchiveEntries) {
    const auto keyed = content::MakeSurface(4, 1, [](int32_t x, int32_t) { return x == 0 ? KeyColor : 0x0000F0; });
    backBuffer_->Clear(0x00000F);
    DrawKeyedWithEffect(*backBuffer_, 0, 0, *keyed, RevealKind::Xor, 1, 30, form_.get());
    EXPECT_EQ(Frames(), 1);
    EXPECT_GE(Now(), 30u);
    EXPECT_EQ(backBuffer_->GetPixel(0, 0), 0x00000Fu);  // the key colour left the background
    EXPECT_EQ(backBuffer_->GetPixel(1, 0), 0x0000F0u);  // copied, not mixed

    backBuffer_->Clear(0x00000F);
    DrawEntryWithEffect(*backBuffer_, 0, 0, archive_.get(), "PIC", RevealKind::Xor, 1, 30, form_.get());
    EXPECT_EQ(backBuffer_->GetPixel(0, 0), Pattern(0, 0) ^ 0x00000F);
}

TEST_F(Entry, KindsBeyondTheLastAreATimedPlainDraw) {
    DrawEntryWithEffect(*backBuffer_, 0, 0, archive_.get(), "PIC", RevealKind(40), 1, 500, form_.get());
    EXPECT_EQ(Frames(), 1);
    EXPECT_GE(Now(), 500u);
    EXPECT_LT(Now(), 510u);
    EXPECT_TRUE(Shows(*backBuffer_, 0, 0, *picture_));
}

// Strip periods and slide steps below 1 would divide by zero: the picture is shown at once.
TEST_F(Entry, StepsBelowOneShowTheInMemoryPictureAtOnce) {
    for (int steps : {0, -5}) {
        for (int kind : {5, 28, 29, 30, 32, 33, 34, 35}) {
            SCOPED_TRACE(::testing::Message() << "kind " << kind << " steps " << steps);
            backBuffer_->Clear(0);
            ResetCounts();
            DrawRectWithEffect(*backBuffer_, 3, 4, picture_->BoundsRect(), *picture_, RevealKind(kind), steps, 10,
                               form_.get());
            EXPECT_EQ(Frames(), 0);
            EXPECT_TRUE(Shows(*backBuffer_, 3, 4, *picture_));
            backBuffer_->Clear(0);
            DrawKeyedWithEffect(*backBuffer_, 3, 4, *picture_, RevealKind(kind), steps, 10, form_.get());
            EXPECT_EQ(Frames(), 0);
            EXPECT_TRUE(Shows(*backBuffer_, 3, 4, *picture_));
        }
    }
}

TEST_F(Entry, KeyedRoutinesRevealTheBackgroundUnderTheKeyColour) {
    const auto keyed =
        content::MakeSurface(32, 32, [](int32_t x, int32_t y) { return (x + y) % 3 == 0 ? KeyColor : 0x204060; });
    for (int kind : {4, 6, 7, 8, 12, 21, 24, 31}) {
        SCOPED_TRACE(kind);
        backBuffer_->Clear(0x0A0B0C);
        DrawKeyedWithEffect(*backBuffer_, 20, 20, *keyed, RevealKind(kind), 8, 5, form_.get());
        EXPECT_EQ(backBuffer_->GetPixel(20, 20), 0x0A0B0Cu);
        EXPECT_EQ(backBuffer_->GetPixel(21, 20), 0x204060u);
    }
}

TEST_F(Entry, PartOfASourceRectangleIsRevealedAtThePosition) {
    const TRect part{8, 4, 40, 20};
    DrawRectWithEffect(*backBuffer_, 100, 50, part, *picture_, RevealKind::LinesFromTop, 4, 5, form_.get());
    EXPECT_TRUE(testing::SameRows(*backBuffer_, 100 - 8, 50 - 4, *picture_, part));
    EXPECT_EQ(backBuffer_->GetPixel(99, 50), 0u);
    EXPECT_EQ(backBuffer_->GetPixel(100 + 32, 50), 0u);
}

// Lines and columns outside the picture draw nothing: what lies around it stays.
TEST_F(Entry, NoKindDrawsOutsideThePictureArea) {
    const auto small = PatternSurface(37, 23);
    for (int number = 4; number <= 35; ++number) {
        const RevealKind kind = RevealKind(number);
        if (kind == RevealKind::Half) continue;
        SCOPED_TRACE(number);
        backBuffer_->Clear(0x445566);
        const auto before = backBuffer_->CopyOut(backBuffer_->BoundsRect());
        RunReveal(kind, *backBuffer_, 200, 150, *small, 8, 1, form_.get());
        for (int32_t y = 0; y < 480; y += 1) {
            for (int32_t x = 0; x < 640; x += 1) {
                if (x >= 200 && x < 237 && y >= 150 && y < 173) continue;
                ASSERT_EQ(backBuffer_->GetPixel(x, y), before->GetPixel(x, y)) << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace kibbo
