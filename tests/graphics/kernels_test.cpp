/*
 * Checks the pixel kernels in two ways: against worked results for each kernel set, and against
 * models or the reference set on random pictures. The active kernel set is shared state that the
 * drawing functions use, so the code that switches it puts the earlier set back. The KernelSets
 * tests run once per set through SetUp and TearDown, while the Kernels tests use whatever set is
 * active or switch it themselves. A second shared state is the skip latch, armed before a call to
 * see whether the call counts as having drawn. Random runs use fixed seeds and print the round, so
 * a failure can be repeated.
 */
#include "graphics/kernels.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "graphics/fills.h"
#include "graphics/surface_util.h"
#include "platform/form.h"
#include "runtime/input.h"

namespace kibbo {
namespace {

using test::Bgr;
using test::PixelAt;

using Kernel = void (*)(TBitmapX&, int32_t, int32_t, const TRect&, const TBitmapX&);

// Every stated result is checked with each kernel set, on rows long enough for the wide paths
// and with a tail the wide paths leave to the byte loop.
class KernelSets : public testing::TestWithParam<const kernels::KernelSet*> {
protected:
    // The set in use is remembered before the switch; in the other order TearDown would restore
    // the set under test and later tests would run on it.
    void SetUp() override {
        Saved = &kernels::ActiveKernels();
        kernels::SetActiveKernels(*GetParam());
    }
    // gtest also calls this after a failed ASSERT in the test body, so a failure does not leak the
    // kernel set into the next test.
    void TearDown() override { kernels::SetActiveKernels(*Saved); }

    // A row is 37 * 3 = 111 bytes, which is six blocks of 16 and 15 bytes over, or three blocks of
    // 32 and 15 over. A width whose bytes divide evenly would leave the tail untested.
    static constexpr int32_t W = 37;
    static constexpr int32_t H = 3;

    static std::unique_ptr<TBitmapX> Uniform(Bgr c) {
        auto s = std::make_unique<TBitmapX>(W, H, 0);
        test::FillAll(*s, c);
        return s;
    }
    // An ASSERT in a helper leaves the helper alone, so the test goes on with its next case after
    // the first wrong pixel is reported.
    static void ExpectUniform(const TBitmapX& s, Bgr c, const std::string& what) {
        for (int32_t y = 0; y < s.Height(); ++y)
            for (int32_t x = 0; x < s.Width(); ++x) ASSERT_EQ(PixelAt(s, x, y), c) << what << " at " << x << "," << y;
    }

private:
    const kernels::KernelSet* Saved = nullptr;
};

// The reference set comes first and is there on any processor, so the tests still run when no fast
// set is available.
std::vector<const kernels::KernelSet*> AllSets() {
    std::vector<const kernels::KernelSet*> sets{&kernels::ReferenceKernels()};
    for (const kernels::KernelSet* fast : kernels::AvailableFastKernels()) sets.push_back(fast);
    return sets;
}

// Source and destination are uniform, so each pixel of a row must give the same result whether a
// wide path or the tail handled it.
TEST_P(KernelSets, BlendResultsPerByte) {
    struct Case {
        const char* What;
        Kernel Blit;
        Bgr Source, Dest, Result;
    };
    // This is the key colour. A pixel counts as transparent when all three bytes match, which is
    // why the near misses differ in one byte.
    const Bgr magenta{255, 0, 255};
    // Multiply divides by 256, so 255 * 255 = 65025 gives 254 and white onto white darkens by one.
    // Half halves both sides before adding, so odd bits are lost: 3 and 3 give 1 + 1 = 2.
    const Case cases[] = {
        {"keyed skips magenta", BlitKeyed, magenta, {1, 2, 3}, {1, 2, 3}},
        {"keyed copies a near miss", BlitKeyed, {255, 1, 255}, {1, 2, 3}, {255, 1, 255}},
        {"keyed copies another near miss", BlitKeyed, {254, 0, 255}, {1, 2, 3}, {254, 0, 255}},
        {"copy copies magenta", BlitCopy, magenta, {1, 2, 3}, magenta},
        {"add saturates", BlitAddKeyed, {200, 100, 0}, {100, 100, 100}, {255, 200, 100}},
        {"add skips magenta", BlitAddKeyed, magenta, {1, 2, 3}, {1, 2, 3}},
        {"multiply 255 by 255", BlitMulKeyed, {255, 255, 255}, {255, 255, 255}, {254, 254, 254}},
        {"multiply 128 onto 200", BlitMulKeyed, {128, 128, 128}, {200, 200, 200}, {100, 100, 100}},
        {"multiply skips magenta", BlitMulKeyed, magenta, {1, 2, 3}, {1, 2, 3}},
        {"xor", BlitXorKeyed, {0x0F, 0xF0, 0xAA}, {0xFF, 0xFF, 0x55}, {0xF0, 0x0F, 0xFF}},
        {"xor skips magenta", BlitXorKeyed, magenta, {1, 2, 3}, {1, 2, 3}},
        {"half of 255 and 255", BlitHalf, {255, 255, 255}, {255, 255, 255}, {254, 254, 254}},
        {"half blends magenta", BlitHalf, magenta, {1, 3, 5}, {127, 1, 129}},
        {"half keyed", BlitHalfKeyed, {255, 10, 3}, {1, 20, 3}, {127, 15, 2}},
        {"half keyed skips magenta", BlitHalfKeyed, magenta, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        auto source = Uniform(c.Source);
        auto dest = Uniform(c.Dest);
        c.Blit(*dest, 0, 0, source->BoundsRect(), *source);
        ExpectUniform(*dest, c.Result, c.What);
    }
}

// The level picks one of the strengths, and the plane value then picks the weights within it.
// Every term is shifted down before the sum, so results can be lower than the exact blend.
TEST_P(KernelSets, AlphaStrengthsAndPlaneValues) {
    struct Case {
        int32_t Level;
        uint8_t Plane;
        uint8_t S, D, Result;
    };
    // In the last row the exact mean of 201 and 99 is 150, but 100 + 49 gives 149; a kernel that
    // adds before it shifts would fail there. Levels below zero act like 0 and levels above 100
    // like full strength.
    const Case cases[] = {
        {11, 255, 200, 100, 100},                             // below 12 nothing
        {-5, 255, 200, 100, 100},  {12, 255, 200, 100, 125},  // quarter: (3d>>2) + (s>>2)
        {37, 192, 200, 100, 118},                             // quarter: (3s>>4) + (13d>>4) = 37 + 81
        {38, 128, 200, 100, 125},                             // half: (s>>2) + (3d>>2)
        {64, 77, 200, 100, 112},                              // half, other value: (s>>3) + (7d>>3) = 25 + 87
        {65, 255, 200, 100, 175},                             // three quarters: (6s>>3) + (d>>2) = 150 + 25
        {88, 192, 200, 100, 162},                             // three quarters: (5s>>3) + (3d>>3) = 125 + 37
        {89, 255, 200, 100, 200},                             // full
        {100, 64, 200, 0, 50},                                // full, other value: (s>>2) + (3d>>2)
        {100, 192, 255, 255, 254},                            // (3s>>2) + (d>>2) = 191 + 63
        {100, 0, 200, 100, 100},                              // 0 is never drawn
        {1000, 128, 201, 99, 149},                            // (s>>1) + (d>>1) = 100 + 49
    };
    for (const Case& c : cases) {
        auto source = Uniform({c.S, c.S, c.S});
        // The plane holds one byte per pixel without row padding, so its size is W * H even though
        // the picture rows may be padded.
        ASSERT_TRUE(source->SetAlphaPlane(std::vector<uint8_t>(size_t(W * H), c.Plane)));
        auto dest = Uniform({c.D, c.D, c.D});
        BlitAlpha(*dest, 0, 0, source->BoundsRect(), *source, c.Level);
        ExpectUniform(*dest, {c.Result, c.Result, c.Result},
                      "level " + std::to_string(c.Level) + " plane " + std::to_string(c.Plane));
    }
    // No plane: nothing, whatever the level.
    auto source = Uniform({9, 9, 9});
    // The source has no plane here, so even full strength must leave the destination as it was.
    auto dest = Uniform({1, 1, 1});
    BlitAlpha(*dest, 0, 0, source->BoundsRect(), *source, 100);
    ExpectUniform(*dest, {1, 1, 1}, "no plane");
}

TEST_P(KernelSets, AlphaFollowsThePlaneOfTheSourceRectangle) {
    // Plane value = 255 in column 5 of the source only; drawing columns 4..6 at x 10.
    TBitmapX source(8, 4, 0x0000FF);
    std::vector<uint8_t> plane(32, 0);
    // The plane is indexed by source coordinates: y times the source width of 8, plus x. A kernel
    // that started the plane at the corner of the rectangle would pick the wrong column.
    for (int32_t y = 0; y < 4; ++y) plane[size_t(y) * 8 + 5] = 255;
    ASSERT_TRUE(source.SetAlphaPlane(plane));
    TBitmapX dest(20, 4, 0);
    BlitAlpha(dest, 10, 1, TRect{4, 2, 7, 4}, source, 100);
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
            // Source column 5 is one to the right of the rectangle's left edge, so it lands at 10
            // + 1 = 11. Source rows 2 and 3 land on rows 1 and 2.
            const bool drawn = x == 11 && (y == 1 || y == 2);
            ASSERT_EQ(PixelAt(dest, x, y), (drawn ? Bgr{0, 0, 255} : Bgr{})) << x << "," << y;
        }
    }
}

// The percentage decides the method: below 100 the bytes are scaled or halved, above 100 a
// constant is added, so brightening shifts dark and light pixels alike.
TEST_P(KernelSets, BrightnessOperations) {
    struct Case {
        const char* What;
        int32_t Percent;
        uint8_t Before, After;
    };
    // Scaling works in 64ths: 40 percent is 40 * 64 / 100 = 25, and 200 * 25 / 64 gives 78. 46 is
    // close enough to 50 to be halved: 201 gives 100, where scaling by 29 would give 91.
    // Brightening adds the excess times 255 / 100, so 150 adds 127 and 101 adds 2.
    const Case cases[] = {
        {"40 percent", 40, 200, 78}, {"50 percent halves", 50, 100, 50}, {"46 halves", 46, 201, 100},
        {"55 scales", 55, 200, 109}, {"150 adds 127", 150, 100, 227},    {"250 saturates", 250, 10, 255},
        {"0 is black", 0, 200, 0},   {"101 adds 2", 101, 7, 9},          {"99 scales by 63", 99, 128, 126},
    };
    for (const Case& c : cases) {
        auto s = Uniform({c.Before, c.Before, c.Before});
        ScaleBrightness(*s, s->BoundsRect(), c.Percent, false, nullptr);
        ExpectUniform(*s, {c.After, c.After, c.After}, c.What);
    }

    // keep-key leaves magenta pixels as they are in every operation.
    auto s = Uniform({255, 0, 255});
    ScaleBrightness(*s, s->BoundsRect(), 40, true, nullptr);
    HalveBrightness(*s, s->BoundsRect(), true, nullptr);
    AddBrightness(*s, s->BoundsRect(), 9, true, nullptr);
    ExpectUniform(*s, {255, 0, 255}, "keep key");
    // Blue and red are already at 255 and saturate, so green alone shows that the key was not
    // spared this time.
    AddBrightness(*s, s->BoundsRect(), 9, false, nullptr);
    ExpectUniform(*s, {255, 9, 255}, "without keep key");
}

TEST_P(KernelSets, FillColorWritesBlueGreenRedInsideTheSurface) {
    // Black and white cannot reveal a wrong byte order, so the third colour has three different
    // bytes. The fourth has its top byte set, which must not reach the pixels.
    for (TColor color : {TColor(0), TColor(0xFFFFFF), TColor(0x00C08040), TColor(0xAB123456)}) {
        auto s = Uniform({1, 2, 3});
        // An all-zero plane is still a plane. The fill has to write the colours under it and must
        // neither drop nor consult it.
        ASSERT_TRUE(s->SetAlphaPlane(std::vector<uint8_t>(size_t(W * H), 0)));
        // The rectangle reaches past three edges and is clipped to columns 0 to 34 and rows 1 and
        // 2. Columns 35 and 36 and row 0 stay, which catches a fill that runs to the end of the
        // row.
        FillColor(*s, TRect{-5, 1, 35, 9}, color, nullptr);
        for (int32_t y = 0; y < H; ++y) {
            for (int32_t x = 0; x < W; ++x) {
                const Bgr expected = y >= 1 && x < 35 ? Bgr{BlueOf(color), GreenOf(color), RedOf(color)} : Bgr{1, 2, 3};
                ASSERT_EQ(PixelAt(*s, x, y), expected) << std::hex << color << std::dec << " " << x << "," << y;
            }
        }
        EXPECT_TRUE(s->HasAlpha()) << "fills leave the plane alone";
    }
}

INSTANTIATE_TEST_SUITE_P(Graphics, KernelSets, testing::ValuesIn(AllSets()),
                         [](const testing::TestParamInfo<const kernels::KernelSet*>& info) {
                             // gtest accepts letters, digits and underscores in the names of
                             // parameters, so a dot in the set's name has to be replaced.
                             std::string name = info.param->Name;
                             for (char& c : name)
                                 if (c == '.') c = '_';
                             return name;
                         });

// Both sides of each threshold are checked: 11 and 12, 37 and 38, 64 and 65, 88 and 89.
TEST(Kernels, StrengthBoundaries) {
    EXPECT_EQ(AlphaStrengthFor(11), AlphaStrength::None);
    EXPECT_EQ(AlphaStrengthFor(12), AlphaStrength::Quarter);
    EXPECT_EQ(AlphaStrengthFor(37), AlphaStrength::Quarter);
    EXPECT_EQ(AlphaStrengthFor(38), AlphaStrength::Half);
    EXPECT_EQ(AlphaStrengthFor(64), AlphaStrength::Half);
    EXPECT_EQ(AlphaStrengthFor(65), AlphaStrength::ThreeQuarters);
    EXPECT_EQ(AlphaStrengthFor(88), AlphaStrength::ThreeQuarters);
    EXPECT_EQ(AlphaStrengthFor(89), AlphaStrength::Full);
}

TEST(Kernels, FillOutsideTheSurfaceDoesNothingAndKeepsTheLatch) {
    TBitmapX s(10, 10, 0x010203);
    const auto before = test::AllBytes(s);
    ArmSkip();
    // Both fill rectangles just touch the surface: the first starts at the width, the second ends
    // at the exclusive Right of 0. Neither covers a pixel, so the calls return false.
    EXPECT_FALSE(FillColor(s, TRect{10, 0, 20, 10}, 0xFFFFFF, nullptr));
    EXPECT_FALSE(FillColor(s, TRect{-9, -9, 0, 5}, 0xFFFFFF, nullptr));
    // 100 percent changes nothing and counts as not drawn, although the rectangle covers the whole
    // surface.
    EXPECT_FALSE(ScaleBrightness(s, s.BoundsRect(), 100, false, nullptr));
    EXPECT_EQ(test::AllBytes(s), before);
    EXPECT_TRUE(SkipArmed());
    // One pixel is enough to count as drawn and end the latch, which shows that the latch was
    // really armed before.
    EXPECT_TRUE(FillColor(s, TRect{0, 0, 1, 1}, 0xFFFFFF, nullptr));
    EXPECT_FALSE(SkipArmed());
}

// Halving and brightening have no "nothing happens" case: off the surface they change no pixel
// but still repaint and end the latch, unlike FillColor and darkening.
TEST(Kernels, HalveAndAddOffTheSurfaceStillRepaintAndEndTheLatch) {
    platform::Form form(64, 64);
    int paints = 0;
    // The count is read straight after each call, so the repaint has to happen before the call
    // returns.
    form.OnPaint = [&] { ++paints; };
    // The rectangle starts at column 20, beyond the 10-pixel surface but within the 64-pixel form.
    const TRect outside{20, 0, 30, 10};
    struct Case {
        const char* What;
        std::function<bool(TBitmapX&)> Run;
        // Acts stands for three results that go together: the call returns true, the form repaints
        // once and the latch ends.
        bool Acts;
    };
    // ScaleBrightness behaves like the operation it picks: 50 takes the halving path and 150 the
    // adding path, so both act, while 40 scales and does nothing off the surface.
    const Case cases[] = {
        {"HalveBrightness", [&](TBitmapX& s) { return HalveBrightness(s, outside, false, &form); }, true},
        {"AddBrightness", [&](TBitmapX& s) { return AddBrightness(s, outside, 40, false, &form); }, true},
        {"ScaleBrightness 50", [&](TBitmapX& s) { return ScaleBrightness(s, outside, 50, false, &form); }, true},
        {"ScaleBrightness 150", [&](TBitmapX& s) { return ScaleBrightness(s, outside, 150, false, &form); }, true},
        {"ScaleBrightness 40", [&](TBitmapX& s) { return ScaleBrightness(s, outside, 40, false, &form); }, false},
        {"FillColor", [&](TBitmapX& s) { return FillColor(s, outside, 0x123456, &form); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TBitmapX s(10, 10, 0x010203);
        const auto before = test::AllBytes(s);
        paints = 0;
        ArmSkip();
        EXPECT_EQ(c.Run(s), c.Acts);
        EXPECT_EQ(test::AllBytes(s), before);
        EXPECT_EQ(paints, c.Acts ? 1 : 0);
        EXPECT_EQ(SkipArmed(), !c.Acts);
        // Where the call did not act the latch is still armed, so it is cleared here to keep it
        // from reaching the next case or test.
        DisarmSkip();
    }
}

// An empty source is nothing to draw for DrawHalf and DrawKeyed, which still repaint and end
// the latch; DrawSurface alone does nothing at all then.
TEST(Kernels, WrappersOfAnEmptySourceRepaintAndEndTheLatch) {
    platform::Form form(64, 64);
    int paints = 0;
    form.OnPaint = [&] { ++paints; };
    // A default-constructed surface has no pixels, so any repaint below comes from the wrapper and
    // not from something drawn.
    const TBitmapX empty;
    struct Case {
        const char* What;
        std::function<bool(TBitmapX&)> Run;
        bool Acts;
    };
    const Case cases[] = {
        {"DrawHalf", [&](TBitmapX& s) { return DrawHalf(s, 0, 0, empty, &form); }, true},
        {"DrawKeyed", [&](TBitmapX& s) { return DrawKeyed(s, 0, 0, empty, &form); }, true},
        {"DrawSurface", [&](TBitmapX& s) { return s.DrawSurface(0, 0, empty, DrawMode::Copy, &form); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TBitmapX s(4, 4, 0x010203);
        const auto before = test::AllBytes(s);
        // The form is shared by all cases, so the count starts again for each one.
        paints = 0;
        ArmSkip();
        EXPECT_EQ(c.Run(s), c.Acts);
        EXPECT_EQ(test::AllBytes(s), before);
        EXPECT_EQ(paints, c.Acts ? 1 : 0);
        EXPECT_EQ(SkipArmed(), !c.Acts);
        DisarmSkip();
    }
}

// The shadow of a rectangle is moved right and down by its depth, here 2: the right strip covers
// columns 6 and 7 from row 4, the lower one rows 6 and 7 from column 4.
TEST(Kernels, ShadowDarkensTheStripsRightAndBelow) {
    TBitmapX s(12, 12, 0);
    test::FillAll(s, {200, 200, 200});
    DrawShadow(s, TRect{2, 2, 6, 6}, 2, 40, nullptr);
    for (int32_t y = 0; y < 12; ++y) {
        for (int32_t x = 0; x < 12; ++x) {
            const bool right = x >= 6 && x < 8 && y >= 4 && y < 6;
            const bool below = x >= 4 && x < 8 && y >= 6 && y < 8;
            // 40 percent turns 200 into 78. The corner where the strips meet belongs to the lower
            // one alone; darkened twice it would be 78 * 25 / 64 = 30.
            const uint8_t v = right || below ? 78 : 200;
            ASSERT_EQ(PixelAt(s, x, y), (Bgr{v, v, v})) << x << "," << y;
        }
    }
}

// When source and destination overlap on one surface, the copy order matters, since a pixel must
// be read before it is overwritten. The expected picture is made from a separate copy of the
// source rectangle, where no overlap can arise.
TEST(Kernels, CopyOntoItselfMovesThePictureEitherWay) {
    struct Case {
        int32_t X, Y;
        TRect Source;
    };
    // The cases move the picture right and down by (1,2), left and up by (1,2), and straight down
    // by 3 in whole rows, so neither a fixed forward nor a fixed backward row order can pass them
    // all.
    for (Case c : {Case{2, 2, {1, 0, 8, 6}}, Case{0, 0, {1, 2, 9, 8}}, Case{0, 3, {0, 0, 9, 5}}}) {
        std::mt19937 rng(77);  // seed 77
        TBitmapX s(9, 8, 0);
        test::RandomPicture(s, rng);
        TBitmapX expected(9, 8, 0);
        expected.Assign(s);
        // The part is taken out before s is drawn onto itself; afterwards its source pixels would
        // partly be gone.
        auto part = s.CopyOut(c.Source);
        BlitCopy(expected, c.X, c.Y, part->BoundsRect(), *part);
        BlitCopy(s, c.X, c.Y, c.Source, s);
        EXPECT_EQ(test::AllBytes(s), test::AllBytes(expected)) << c.X << "," << c.Y;
    }
}

// The surface frame (clipping, row walking, whole-row runs) against a per-pixel model of what a
// rectangle transfer draws: every source pixel inside both the rectangle and the source lands at
// its offset from (x, y) when that lies on the destination.
TEST(Kernels, RectangleTransfersMatchAPerPixelModel) {
    std::mt19937 rng(9001);  // seed 9001
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    using ByteOp = uint8_t (*)(uint8_t s, uint8_t d);
    // Byte gives the result for one colour byte, and Keyed tells the model to leave out magenta
    // source pixels before that.
    struct Op {
        const char* Name;
        Kernel Blit;
        bool Keyed;
        ByteOp Byte;
    };
    // In the add operation s + d is computed as int, so 200 + 100 is 300 when it meets the limit
    // and does not wrap to 44 first.
    const Op ops[] = {
        {"BlitCopy", BlitCopy, false, [](uint8_t s, uint8_t) { return s; }},
        {"BlitKeyed", BlitKeyed, true, [](uint8_t s, uint8_t) { return s; }},
        {"BlitHalf", BlitHalf, false, [](uint8_t s, uint8_t d) { return uint8_t(s / 2 + d / 2); }},
        {"BlitAddKeyed", BlitAddKeyed, true, [](uint8_t s, uint8_t d) { return uint8_t(std::min(255, s + d)); }},
        {"BlitMulKeyed", BlitMulKeyed, true, [](uint8_t s, uint8_t d) { return uint8_t(s * d / 256); }},
    };
    for (int round = 0; round < 200; ++round) {
        // Even rounds draw rows of full width between surfaces of the same width, the case in
        // which a transfer may run through several rows at once.
        const bool wholeRows = round % 2 == 0;
        // A multiple of 4 pixels makes the row bytes a multiple of 12, so rows aligned to 4 bytes
        // have no padding between them.
        const int32_t width = wholeRows ? 4 * pick(1, 30) : pick(1, 100);
        TBitmapX source(width, pick(1, 6), 0);
        test::RandomPicture(source, rng);
        TBitmapX start(wholeRows ? width : pick(1, 100), pick(1, 6), 0);
        test::RandomPicture(start, rng);
        // The position may lie far enough left or past the right edge that nothing lands on the
        // destination at all.
        const int32_t x = wholeRows ? 0 : pick(-30, start.Width() + 2);
        const int32_t y = pick(-4, start.Height() + 1);
        // The rectangle may reach outside the source and may even be inverted, for example Left 12
        // with Right 0. The model's loops then run zero times, so the kernels must draw nothing
        // either.
        const TRect rect =
            wholeRows ? TRect{0, pick(-2, 3), width, pick(0, source.Height() + 2)}
                      : TRect{pick(-8, 12), pick(-2, 3), pick(0, source.Width() + 8), pick(0, source.Height() + 2)};
        for (const Op& op : ops) {
            // Every operation starts from the same picture, so one result cannot feed into the
            // next.
            TBitmapX dest;
            dest.Assign(start);
            op.Blit(dest, x, y, rect, source);
            TBitmapX model;
            model.Assign(start);
            for (int32_t sy = std::max(rect.Top, 0); sy < std::min(rect.Bottom, source.Height()); ++sy) {
                for (int32_t sx = std::max(rect.Left, 0); sx < std::min(rect.Right, source.Width()); ++sx) {
                    // Offsets count from the unclipped corner of the rectangle. With x 5 and Left
                    // -3, source column 0 lands at 5 + 0 + 3 = 8, so clipping the source must also
                    // move the destination.
                    const int32_t dx = x + sx - rect.Left, dy = y + sy - rect.Top;
                    if (dx < 0 || dy < 0 || dx >= model.Width() || dy >= model.Height()) continue;
                    const Bgr s = PixelAt(source, sx, sy);
                    if (op.Keyed && s == Bgr{255, 0, 255}) continue;
                    // No destination pixel is written twice in one transfer, so what is read here
                    // is still the value from start.
                    const Bgr d = PixelAt(model, dx, dy);
                    test::PutPixel(model, dx, dy, {op.Byte(s.B, d.B), op.Byte(s.G, d.G), op.Byte(s.R, d.R)});
                }
            }
            ASSERT_EQ(test::AllBytes(dest), test::AllBytes(model)) << op.Name << " round " << round;
        }
        // Fills and the opacity blend keep to the same rectangles.
        TBitmapX filled;
        filled.Assign(start);
        // In whole-row rounds the area spans at least the full width, so the fill covers complete
        // rows. Otherwise the transfer rectangle is reused, this time as destination coordinates.
        const TRect area = wholeRows ? TRect{pick(-3, 0), pick(-2, 2), pick(width, width + 4), pick(0, 7)} : rect;
        FillColor(filled, area, 0x0A0B0C, nullptr);
        for (int32_t py = 0; py < start.Height(); ++py) {
            for (int32_t px = 0; px < start.Width(); ++px) {
                const bool inside = px >= area.Left && px < area.Right && py >= area.Top && py < area.Bottom;
                ASSERT_EQ(PixelAt(filled, px, py), inside ? (Bgr{0x0A, 0x0B, 0x0C}) : PixelAt(start, px, py))
                    << "FillColor round " << round << " at " << px << "," << py;
            }
        }
        std::vector<uint8_t> plane(size_t(source.Width()) * size_t(source.Height()));
        // At level 100 a plane value of 255 copies the source and 0 leaves the destination, so the
        // blend becomes a masked copy that needs no arithmetic in the model. A third of the pixels
        // being set mixes both cases within a block.
        for (size_t i = 0; i < plane.size(); ++i) plane[i] = uint8_t(i % 3 == 0 ? 255 : 0);
        ASSERT_TRUE(source.SetAlphaPlane(plane));
        TBitmapX blended;
        blended.Assign(start);
        BlitAlpha(blended, x, y, rect, source, 100);
        TBitmapX copied;
        copied.Assign(start);
        for (int32_t sy = std::max(rect.Top, 0); sy < std::min(rect.Bottom, source.Height()); ++sy) {
            for (int32_t sx = std::max(rect.Left, 0); sx < std::min(rect.Right, source.Width()); ++sx) {
                const int32_t dx = x + sx - rect.Left, dy = y + sy - rect.Top;
                if (dx < 0 || dy < 0 || dx >= copied.Width() || dy >= copied.Height()) continue;
                if (plane[size_t(sy) * size_t(source.Width()) + size_t(sx)] == 255)
                    test::PutPixel(copied, dx, dy, PixelAt(source, sx, sy));
            }
        }
        ASSERT_EQ(test::AllBytes(blended), test::AllBytes(copied)) << "BlitAlpha round " << round;
    }
}

// Each fast set against the reference on seeded random pictures, positions and rectangles.
TEST(Kernels, FastMatchesReferenceOnRandomPictures) {
    const auto fastSets = kernels::AvailableFastKernels();
    if (fastSets.empty()) GTEST_SKIP() << "no fast kernels on this processor";
    // The active set is taken before the first switch, and run goes back to it after each drawing.
    const kernels::KernelSet& saved = kernels::ActiveKernels();
    std::mt19937 rng(424242);  // seed 424242
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const std::pair<const char*, Kernel> blits[] = {
        {"BlitCopy", BlitCopy},           {"BlitHalf", BlitHalf},         {"BlitKeyed", BlitKeyed},
        {"BlitHalfKeyed", BlitHalfKeyed}, {"BlitAddKeyed", BlitAddKeyed}, {"BlitXorKeyed", BlitXorKeyed},
        {"BlitMulKeyed", BlitMulKeyed},
    };
    for (int round = 0; round < 300; ++round) {
        // One round in five draws whole rows between surfaces of one width, unpadded when it is
        // a multiple of 4, as full screens are.
        const bool wholeRows = round % 5 == 0;
        // Widths up to 140 pixels give rows from 3 to 420 bytes, so there are rows shorter than a
        // wide block as well as long ones with tails of many lengths.
        const int32_t width = wholeRows ? 4 * pick(1, 35) : pick(1, 140);
        TBitmapX source(width, pick(1, 5), 0);
        test::RandomPicture(source, rng);
        ASSERT_TRUE(source.SetAlphaPlane(test::RandomPlane(source.Width(), source.Height(), rng)));
        TBitmapX start(wholeRows ? width : pick(1, 140), pick(1, 5), 0);
        test::RandomPicture(start, rng);
        const int32_t x = wholeRows ? 0 : pick(-20, start.Width());
        const int32_t y = pick(-3, start.Height());
        const TRect rect =
            wholeRows ? TRect{0, pick(-2, 2), width, pick(0, source.Height() + 2)}
                      : TRect{pick(-5, 10), pick(-2, 2), pick(0, source.Width() + 5), pick(0, source.Height() + 2)};
        // Draws once onto a fresh copy of start with the given set and returns the bytes. The
        // earlier set is back before the lambda returns, so the code between comparisons never
        // runs on a set left over from one.
        auto run = [&](const kernels::KernelSet& set, auto&& draw) {
            kernels::SetActiveKernels(set);
            TBitmapX dest;
            dest.Assign(start);
            draw(dest);
            kernels::SetActiveKernels(saved);
            return test::AllBytes(dest);
        };
        // The reference result is computed once and each fast set is held against it. A failed
        // ASSERT leaves this lambda alone, so the other operations of the round are still
        // compared.
        auto compare = [&](const std::string& what, auto&& draw) {
            const auto expected = run(kernels::ReferenceKernels(), draw);
            for (const kernels::KernelSet* fast : fastSets) {
                ASSERT_EQ(expected, run(*fast, draw)) << what << " with " << fast->Name << ", round " << round;
            }
        };
        for (const auto& entry : blits) {
            const auto& blit = entry.second;
            compare(entry.first, [&](TBitmapX& d) { blit(d, x, y, rect, source); });
        }
        // The four levels cover the quarter, half, three quarters and full strengths.
        for (int level : {12, 50, 70, 100}) {
            compare("BlitAlpha " + std::to_string(level),
                    [&](TBitmapX& d) { BlitAlpha(d, x, y, rect, source, level); });
        }
        const TRect area = wholeRows ? TRect{pick(-5, 0), pick(-2, 2), pick(width, 145), pick(0, 6)}
                                     : TRect{pick(-5, 20), pick(-2, 2), pick(0, 145), pick(0, 6)};
        // Whole-row rounds are 0, 5, 10 and so on, both even and odd, so they too run with and
        // without the key.
        const bool keepKey = round % 2 == 1;
        const TColor color = TColor(pick(0, 0xFFFFFF));
        // The range takes in scaling, halving, adding with saturation and the neutral 100.
        const int32_t percent = pick(0, 260);
        const int32_t amount = pick(0, 255);
        compare("FillColor", [&](TBitmapX& d) { FillColor(d, area, color, nullptr); });
        compare("HalveBrightness", [&](TBitmapX& d) { HalveBrightness(d, area, keepKey, nullptr); });
        compare("ScaleBrightness " + std::to_string(percent),
                [&](TBitmapX& d) { ScaleBrightness(d, area, percent, keepKey, nullptr); });
        compare("AddBrightness", [&](TBitmapX& d) { AddBrightness(d, area, amount, keepKey, nullptr); });

        const size_t pixels = size_t(pick(0, 100));
        // The three colour planes lie one after the other in one buffer, each pixels bytes long.
        // With 0 pixels the buffer is empty and Interleave must write nothing.
        std::vector<uint8_t> planes(3 * pixels);
        for (auto& b : planes) b = uint8_t(pick(0, 255));
        // One extra byte of 0xEE stands behind the output as a guard; the reference must leave it
        // alone before its result may serve as the measure.
        std::vector<uint8_t> woven(3 * pixels + 1, 0xEE);
        kernels::ReferenceKernels().Interleave(woven.data(), planes.data(), planes.data() + pixels,
                                               planes.data() + 2 * pixels, pixels);
        ASSERT_EQ(woven.back(), 0xEE);
        for (const kernels::KernelSet* fast : fastSets) {
            std::vector<uint8_t> fastWoven(3 * pixels + 1, 0xEE);
            fast->Interleave(fastWoven.data(), planes.data(), planes.data() + pixels, planes.data() + 2 * pixels,
                             pixels);
            // The comparison includes the guard byte, so a wide store that runs past the last
            // pixel and changes it fails here even when the pixels are right.
            ASSERT_EQ(fastWoven, woven) << "Interleave with " << fast->Name << ", " << pixels << " pixels";
        }
    }
}

}  // namespace
}  // namespace kibbo
