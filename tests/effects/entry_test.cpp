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

// Draws archive entries and in-memory pictures into the back buffer and checks the pixels, the
// number of frames and the virtual time spent. Pattern fills both the archive entry and its
// in-memory twin, so a drawn entry can be compared with a picture that never went through the
// archive. Tests that loop over kinds clear the back buffer and the counts each round, since both
// carry over from one draw to the next.
TColor Pattern(int32_t x, int32_t y) { return RGBColor(uint8_t(x * 9 + 2), uint8_t(y * 11 + 1), uint8_t(60 + x + y)); }

// StoredArchive is declared after StoredFile, so it is destroyed first and the archive object is
// gone before its temporary file.
class Entry : public testing::EffectWindow {
protected:
    void SetUp() override {
        EffectWindow::SetUp();
        StoredFile = std::make_unique<content::TempArchive>(std::vector<content::FixtureEntry>{
            {"PIC", "VXC", content::MakeVXC(48, 32, Pattern)},
        });
        StoredArchive = std::make_unique<TQAF>(StoredFile->Path());
        // A fatal failure here keeps the test body from running, so no test draws from an archive
        // that did not open.
        ASSERT_TRUE(StoredArchive->IsOpen());
        Picture = content::MakeSurface(48, 32, Pattern);
    }

    std::unique_ptr<content::TempArchive> StoredFile;
    std::unique_ptr<TQAF> StoredArchive;
    std::unique_ptr<TBitmapX> Picture;
};

TEST_F(Entry, WithoutAControlEveryStepwiseKindDrawsAtOnce) {
    // Kinds 1, 2, 3 and 23 are absent because the next test covers them over a background that is
    // not black. 40 and 255 stand for numbers beyond the last kind.
    for (int kind : {0, 4, 5, 6, 7, 8, 9, 10, 12, 15, 17, 19, 20, 21, 24, 25, 28, 29, 31, 32, 33, 35, 36, 40, 255}) {
        SCOPED_TRACE(kind);
        BackBuffer->Clear(0);
        ResetCounts();
        const uint32_t before = Now();
        // The entry is stored as PIC and asked for as pic, so the lookup has to ignore case.
        DrawEntryWithEffect(*BackBuffer, 7, 9, StoredArchive.get(), "pic", RevealKind(kind), 8, 50, nullptr);
        EXPECT_EQ(Frames(), 0);
        // The virtual clock has not moved, so the wait of 50 was not spent even once.
        EXPECT_EQ(Now(), before);
        EXPECT_TRUE(Shows(*BackBuffer, 7, 9, *Picture));
        EXPECT_EQ(Paints, 0);
    }
}

TEST_F(Entry, TheBlendKindsBlendWithOrWithoutControl) {
    struct Case {
        uint8_t Kind;
        uint8_t Expected;  // the blue byte of background 0x10 under picture byte b
    };
    const auto picture = content::MakeSurface(4, 4, [](int32_t, int32_t) { return RGBColor(0, 0, 0x30); });
    auto file = content::TempArchive(
        {{"B", "VXC", content::MakeVXC(4, 4, [](int32_t, int32_t) { return RGBColor(0, 0, 0x30); })}});
    TQAF archive(file.Path());
    // The cast gives both list elements the same pointer type; a bare nullptr would leave the
    // loop's list type undeducible.
    for (platform::Form* control : {static_cast<platform::Form*>(nullptr), StoredForm.get()}) {
        // With 0x10 under 0x30, kind 1 adds to 0x40, kind 2 gives the exclusive or 0x20, kind 3
        // scales the product 0x300 back to 0x03, and kind 23 averages to 0x20.
        for (const Case& c : {Case{1, 0x40}, Case{2, 0x20}, Case{3, 0x03}, Case{23, 0x20}}) {
            SCOPED_TRACE(int(c.Kind));
            BackBuffer->Clear(RGBColor(0, 0, 0x10));
            DrawEntryWithEffect(*BackBuffer, 0, 0, &archive, "B", RevealKind(c.Kind), 0, 0, control);
            EXPECT_EQ(BlueOf(BackBuffer->GetPixel(1, 1)), c.Expected);
        }
    }
}

TEST_F(Entry, AMissingEntryStillRunsItsFramesAndDrawsNothing) {
    DrawEntryWithEffect(*BackBuffer, 0, 0, StoredArchive.get(), "NOSUCH", RevealKind::LinesFromTop, 8, 10,
                        StoredForm.get());
    // This kind takes the steps plus one frame for each strip of that height: a picture 48 high
    // would need 8 + 6 = 14 frames. With no picture there are no strips, which leaves 8.
    EXPECT_EQ(Frames(), 8);
    EXPECT_TRUE(testing::AllColour(*BackBuffer, 0));
}

TEST_F(Entry, KeyedEntryWithNegativeStepsDoesNothing) {
    DrawEntryKeyedWithEffect(*BackBuffer, 0, 0, StoredArchive.get(), "PIC", RevealKind::LinesFromTop, -1, 10,
                             StoredForm.get());
    EXPECT_EQ(Frames(), 0);
    EXPECT_TRUE(testing::AllColour(*BackBuffer, 0));
    // Zero steps, unlike -1, still draws. The back buffer is black up to here, so the match can
    // only come from this call.
    DrawEntryKeyedWithEffect(*BackBuffer, 0, 0, StoredArchive.get(), "PIC", RevealKind::Copy, 0, 10, StoredForm.get());
    EXPECT_TRUE(Shows(*BackBuffer, 0, 0, *Picture));
}

TEST_F(Entry, KindTwoIsExclusiveOrOnlyForArchiveEntries) {
    // 0xF0 shares no bits with the 0x0F background, so mixing would give 0xFF and a copy gives
    // 0xF0; the two cannot be confused.
    const auto keyed = content::MakeSurface(4, 1, [](int32_t x, int32_t) { return x == 0 ? KeyColor : 0x0000F0; });
    BackBuffer->Clear(0x00000F);
    DrawKeyedWithEffect(*BackBuffer, 0, 0, *keyed, RevealKind::Xor, 1, 30, StoredForm.get());
    EXPECT_EQ(Frames(), 1);
    EXPECT_GE(Now(), 30u);
    EXPECT_EQ(BackBuffer->GetPixel(0, 0), 0x00000Fu);  // the key colour left the background
    EXPECT_EQ(BackBuffer->GetPixel(1, 0), 0x0000F0u);  // copied, not mixed

    BackBuffer->Clear(0x00000F);
    DrawEntryWithEffect(*BackBuffer, 0, 0, StoredArchive.get(), "PIC", RevealKind::Xor, 1, 30, StoredForm.get());
    EXPECT_EQ(BackBuffer->GetPixel(0, 0), Pattern(0, 0) ^ 0x00000F);
}

TEST_F(Entry, KindsBeyondTheLastAreATimedPlainDraw) {
    DrawEntryWithEffect(*BackBuffer, 0, 0, StoredArchive.get(), "PIC", RevealKind(40), 1, 500, StoredForm.get());
    EXPECT_EQ(Frames(), 1);
    EXPECT_GE(Now(), 500u);
    // Less than 10 above the single wait of 500 rules out a second wait. Now() is absolute, so
    // time spent in the set-up counts against this margin too.
    EXPECT_LT(Now(), 510u);
    EXPECT_TRUE(Shows(*BackBuffer, 0, 0, *Picture));
}

// Strip periods and slide steps below 1 would divide by zero: the picture is shown at once.
TEST_F(Entry, StepsBelowOneShowTheInMemoryPictureAtOnce) {
    for (int steps : {0, -5}) {
        for (int kind : {5, 28, 29, 30, 32, 33, 34, 35}) {
            SCOPED_TRACE(::testing::Message() << "kind " << kind << " steps " << steps);
            BackBuffer->Clear(0);
            ResetCounts();
            DrawRectWithEffect(*BackBuffer, 3, 4, Picture->BoundsRect(), *Picture, RevealKind(kind), steps, 10,
                               StoredForm.get());
            EXPECT_EQ(Frames(), 0);
            EXPECT_TRUE(Shows(*BackBuffer, 3, 4, *Picture));
            // Cleared again, or the picture left by the draw above would satisfy the check. The
            // keyed draw can match in full only because no pixel has the key colour: the blue byte
            // of Pattern stays between 60 and 138 here.
            BackBuffer->Clear(0);
            DrawKeyedWithEffect(*BackBuffer, 3, 4, *Picture, RevealKind(kind), steps, 10, StoredForm.get());
            EXPECT_EQ(Frames(), 0);
            EXPECT_TRUE(Shows(*BackBuffer, 3, 4, *Picture));
        }
    }
}

TEST_F(Entry, KeyedRoutinesRevealTheBackgroundUnderTheKeyColour) {
    const auto keyed =
        content::MakeSurface(32, 32, [](int32_t x, int32_t y) { return (x + y) % 3 == 0 ? KeyColor : 0x204060; });
    for (int kind : {4, 6, 7, 8, 12, 21, 24, 31}) {
        SCOPED_TRACE(kind);
        BackBuffer->Clear(0x0A0B0C);
        DrawKeyedWithEffect(*BackBuffer, 20, 20, *keyed, RevealKind(kind), 8, 5, StoredForm.get());
        // Picture pixel (0, 0) has x + y = 0 and is key colour, so the background stays; its right
        // neighbour has sum 1 and is drawn.
        EXPECT_EQ(BackBuffer->GetPixel(20, 20), 0x0A0B0Cu);
        EXPECT_EQ(BackBuffer->GetPixel(21, 20), 0x204060u);
    }
}

TEST_F(Entry, PartOfASourceRectangleIsRevealedAtThePosition) {
    const TRect part{8, 4, 40, 20};
    DrawRectWithEffect(*BackBuffer, 100, 50, part, *Picture, RevealKind::LinesFromTop, 4, 5, StoredForm.get());
    // SameRows adds the rectangle's own left and top to the position, so passing 92 and 46
    // compares from (100, 50), where the part was drawn.
    EXPECT_TRUE(testing::SameRows(*BackBuffer, 100 - 8, 50 - 4, *Picture, part));
    EXPECT_EQ(BackBuffer->GetPixel(99, 50), 0u);
    EXPECT_EQ(BackBuffer->GetPixel(100 + 32, 50), 0u);
}

// Lines and columns outside the picture draw nothing: what lies around it stays.
TEST_F(Entry, NoKindDrawsOutsideThePictureArea) {
    // Neither side is a multiple of the 8 steps: 37 leaves 5 columns over and 23 leaves 7 rows, so
    // a routine that drew its last strip at full size would cross the edge.
    const auto small = PatternSurface(37, 23);
    for (int number = 4; number <= 35; ++number) {
        const RevealKind kind = RevealKind(number);
        if (kind == RevealKind::Half) continue;
        SCOPED_TRACE(number);
        BackBuffer->Clear(0x445566);
        const auto before = BackBuffer->CopyOut(BackBuffer->BoundsRect());
        RunReveal(kind, *BackBuffer, 200, 150, *small, 8, 1, StoredForm.get());
        for (int32_t y = 0; y < 480; y += 1) {
            for (int32_t x = 0; x < 640; x += 1) {
                if (x >= 200 && x < 237 && y >= 150 && y < 173) continue;
                ASSERT_EQ(BackBuffer->GetPixel(x, y), before->GetPixel(x, y)) << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace kibbo
