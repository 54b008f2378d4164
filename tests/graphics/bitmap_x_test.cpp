/*
 * Checks how TBitmapX is sized, filled and laid out in memory, how it is clipped, drawn and
 * copied, and how it loads from archives, files and program resources. The input is built by hand:
 * helpers write BMP and packed bytes and wrap them in an archive, so expected pixels come from a
 * formula and not from stored pictures. Drawing also reaches beyond the surface, to the skip latch
 * and to the control's repaint, and both are checked here. The loading tests share the temporary
 * folder and the program's resource list, so their names must stay distinct.
 */
#include "graphics/bitmap_x.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "archive/qaf.h"
#include "graphics/fills.h"
#include "graphics/kernels.h"
#include "graphics/surface_util.h"
#include "platform/form.h"
#include "platform/module_resources.h"
#include "runtime/input.h"

namespace kibbo {
namespace {

using test::Bgr;
using test::PixelAt;
using test::PutPixel;

// A 24-bit Windows BMP of w x h, pixel (x, y) from colourOf, bottom-up.
template <class ColourOf>
std::vector<uint8_t> Bmp24(int32_t w, int32_t h, ColourOf colourOf) {
    // BMP rows are padded to a multiple of 4 bytes: width 2 gives (6 + 3) & ~3 = 8, width 3 gives
    // (9 + 3) & ~3 = 12.
    const int32_t stride = (w * 3 + 3) & ~3;
    // The 54 bytes are the 14-byte file header and the 40-byte info header. Starting from zeros
    // leaves the compression field at 0, which means plain pixels, and clears the row padding.
    std::vector<uint8_t> out(54 + size_t(stride) * size_t(h), 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, uint32_t(out.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    // A positive height says that the bottom row comes first, which is why pixel row y is written
    // at file row h - 1 - y below.
    put32(22, uint32_t(h));
    out[26] = 1;
    out[28] = 24;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const Bgr c = colourOf(x, y);
            uint8_t* p = out.data() + 54 + size_t(h - 1 - y) * size_t(stride) + size_t(x) * 3;
            p[0] = c.B;
            p[1] = c.G;
            p[2] = c.R;
        }
    }
    return out;
}

// Gives nearby pixels different colours, so swapped axes, rows or channels show up: (1, 2) is blue
// 11, green 42, red 5. Blue wraps from x = 26 and green from y = 13, far beyond the small pictures
// used here.
Bgr Pattern(int32_t x, int32_t y) { return {uint8_t(10 * x + 1), uint8_t(20 * y + 2), uint8_t(x * y + 3)}; }

// Name must fit in 16 bytes and Tag in 4, because WriteArchive copies them whole into fields of
// that size.
struct Entry {
    std::string Name;
    std::string Tag;
    std::vector<uint8_t> Data;
};

// An archive as the reader knows it: 64-byte header with the count at 48, 32-byte records, data.
std::string WriteArchive(const std::string& fileName, const std::vector<Entry>& entries) {
    std::vector<uint8_t> out(64 + 32 * entries.size(), 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    put32(48, uint32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const size_t record = 64 + 32 * i;
        std::memcpy(out.data() + record, entries[i].Name.data(), entries[i].Name.size());
        std::memcpy(out.data() + record + 16, entries[i].Tag.data(), entries[i].Tag.size());
        // The data will be appended at the present end of the buffer, so its size is the entry's
        // offset and must be taken before the insert. With five entries the records end at 64 + 5
        // * 32 = 224, where the first data begins. put32 works with an index because the insert
        // may move the buffer.
        put32(record + 20, uint32_t(out.size()));
        put32(record + 24, uint32_t(entries[i].Data.size()));
        out.insert(out.end(), entries[i].Data.begin(), entries[i].Data.end());
    }
    const std::string path = testing::TempDir() + fileName;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a reader gets the path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    return path;
}

// 2x1 VXA: raw row (1,2,3)(4,5,6), opacity row (0,2)255 128 (0,0).
std::vector<uint8_t> SmallVXA() {
    test::VXBytes vx(true, 2, 1);
    vx.Add({1, 1, 2, 3, 4, 5, 6});
    vx.Opacity(2, {0, 2, 255, 128, 0, 0});
    return vx.Bytes();
}

// Black and white are special cases. Clear with white sets the padding as well, while the same
// value given to the constructor means no fill; other colours touch only the pixels.
TEST(BitmapX, CreateWithColourZeroClearsEveryByteWhiteLeavesThemAndClearWhiteSetsThem) {
    TBitmapX black(640, 480, 0);
    ASSERT_EQ(black.Width(), 640);
    ASSERT_EQ(black.Height(), 480);
    EXPECT_EQ(black.Pixels().size(), size_t(640 * 3) * 480);
    for (uint8_t b : black.Pixels()) ASSERT_EQ(b, 0);

    // Width 5: 15 bytes of pixels and one of padding in each row.
    TBitmapX surface(5, 3, 0);
    surface.Pixels()[7] = 42;
    surface.SetSize(5, 3);  // same size: nothing reallocated, nothing cleared
    EXPECT_EQ(surface.Pixels()[7], 42);
    surface.Clear(0xFFFFFF, nullptr);
    for (uint8_t b : surface.Pixels()) ASSERT_EQ(b, 255);

    TBitmapX unfilled(5, 3, 0xFFFFFF);
    EXPECT_NE(PixelAt(unfilled, 0, 0), (Bgr{255, 255, 255})) << "0xFFFFFF is not a fill";

    // The colour holds blue in its high byte: 0x123456 is blue 0x12, green 0x34, red 0x56.
    TBitmapX coloured(5, 3, 0x123456);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x) ASSERT_EQ(PixelAt(coloured, x, y), (Bgr{0x12, 0x34, 0x56}));
    EXPECT_EQ(coloured.Pixels()[15], 0) << "a fill leaves the padding alone";

    // A side of 0 gives an empty surface, which clearing leaves empty: there is no memory to write.
    for (TColor colour : {TColor(0), TColor(0xFFFFFF)}) {
        TBitmapX none(0, 3, colour);
        EXPECT_TRUE(none.Empty());
        none.Clear(colour, nullptr);
        EXPECT_TRUE(none.Pixels().empty());
    }
}

// Row 0 is the top of the picture but lies last in memory, so going down one row means going back
// one stride. At width 5 and height 4 the stride is 16 and row 0 starts at byte 3 * 16 = 48.
TEST(BitmapX, RowLayoutBottomRowFirstWithPaddedStride) {
    struct Case {
        int32_t Width, Stride;
    };
    for (Case c : {Case{3, 12}, Case{4, 12}, Case{5, 16}, Case{1, 4}, Case{640, 1920}}) {
        TBitmapX s(c.Width, 4, 0);
        EXPECT_EQ(s.RowStride(), c.Stride) << "width " << c.Width;
        EXPECT_EQ(s.BottomRow(), s.Pixels().data());
        EXPECT_EQ(s.Rows()[3], s.BottomRow());
        EXPECT_EQ(s.TopRow(), s.Rows()[0]);
        for (int32_t y = 0; y + 1 < 4; ++y) EXPECT_EQ(s.Rows()[size_t(y) + 1], s.Rows()[size_t(y)] - c.Stride);
        EXPECT_EQ(s.BoundsRect(), (TRect{0, 0, c.Width, 4}));
        EXPECT_TRUE(s.RowsValid());
    }
}

// ScanRow falls back to the top row for a bad index, so its callers get no sign of the mistake;
// RowAddress reports it with null. Without pixels both give null. PixelPtr(3, 2) lies 3 * 3 = 9
// bytes into row 2.
TEST(BitmapX, ScanRowOutsideGivesRowZeroRowAddressGivesNull) {
    TBitmapX s(7, 5, 0);
    EXPECT_EQ(s.ScanRow(-1), s.TopRow());
    EXPECT_EQ(s.ScanRow(5), s.TopRow());
    EXPECT_EQ(s.ScanRow(4), s.BottomRow());
    EXPECT_EQ(s.RowAddress(-1), nullptr);
    EXPECT_EQ(s.RowAddress(5), nullptr);
    EXPECT_EQ(s.RowAddress(2), s.Rows()[2]);
    EXPECT_EQ(s.PixelPtr(3, 2), s.Rows()[2] + 9);
    TBitmapX empty;
    EXPECT_EQ(empty.RowAddress(0), nullptr);
    EXPECT_EQ(empty.ScanRow(0), nullptr);
}

// The plane holds one byte per pixel, so it would no longer fit after a change of size. DecodeVX
// is run again before each change to have a plane to lose; it also sets the size back to 2x1,
// which is why SetWidth leaves one row.
TEST(BitmapX, SizeChangesEmptyKeepBoundsAndDropThePlane) {
    TBitmapX s;
    ASSERT_TRUE(s.DecodeVX(SmallVXA()));
    ASSERT_TRUE(s.HasAlpha());
    s.SetSize(4, 3);
    EXPECT_FALSE(s.HasAlpha());
    EXPECT_TRUE(s.AlphaPlane().empty());
    EXPECT_EQ(s.BoundsRect(), (TRect{0, 0, 4, 3}));

    ASSERT_TRUE(s.DecodeVX(SmallVXA()));
    s.SetWidth(9);
    EXPECT_FALSE(s.HasAlpha());
    EXPECT_EQ(s.Width(), 9);
    EXPECT_EQ(s.Rows().size(), 1u);

    ASSERT_TRUE(s.DecodeVX(SmallVXA()));
    s.SetHeight(6);
    EXPECT_FALSE(s.HasAlpha());
    EXPECT_EQ(s.Rows().size(), 6u);
    EXPECT_EQ(s.Rows()[5], s.BottomRow());

    // The last non-empty size is 2x6, from the decoded width 2 and SetHeight(6). Bounds therefore
    // cannot tell whether a surface is empty.
    s.SetSize(0, 6);
    EXPECT_TRUE(s.Empty());
    EXPECT_FALSE(s.RowsValid());
    EXPECT_EQ(s.BoundsRect(), (TRect{0, 0, 2, 6})) << "bounds are kept from the last non-empty size";
}

TEST(BitmapX, AssignCopiesPictureAndPlaneOrDropsThePlane) {
    TBitmapX withPlane;
    ASSERT_TRUE(withPlane.DecodeVX(SmallVXA()));
    TBitmapX target(3, 3, 0x00FF00);
    target.Assign(withPlane);
    EXPECT_EQ(target.Width(), 2);
    EXPECT_EQ(PixelAt(target, 1, 0), (Bgr{4, 5, 6}));
    ASSERT_TRUE(target.HasAlpha());
    EXPECT_EQ(std::vector<uint8_t>(target.AlphaPlane().begin(), target.AlphaPlane().end()),
              (std::vector<uint8_t>{255, 128}));
    // Each surface must own its plane, or changing or freeing one would reach into the other.
    EXPECT_NE(target.AlphaPlane().data(), withPlane.AlphaPlane().data());
    EXPECT_EQ(target.Rows()[0], target.RowAddress(0));

    TBitmapX plain(4, 2, 0x0000FF);
    target.Assign(plain);
    EXPECT_FALSE(target.HasAlpha());
    EXPECT_EQ(target.Width(), 4);
    EXPECT_EQ(PixelAt(target, 3, 1), (Bgr{0, 0, 255}));
}

// A 20x20 source whose pixel (x, y) tells where it came from.
std::unique_ptr<TBitmapX> Marked20() {
    // The added 1 keeps each channel above 0, so a copied pixel differs from the black target: (0,
    // 0) is {1, 1, 7}.
    auto s = std::make_unique<TBitmapX>(20, 20, 0);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x) PutPixel(*s, x, y, {uint8_t(x + 1), uint8_t(y + 1), 7});
    return s;
}

// ClipBlit changes x, y and the rectangle it is given, so each case works on fresh copies. At
// (630, -5) only 640 - 630 = 10 columns fit and 5 rows are cut from the top, which gives source
// {0, 5, 10, 20} and moves y to 0. At (-19, 470) one column and 10 rows are left.
TEST(BitmapX, ClipRuleOnTheScreen) {
    struct Case {
        int32_t X, Y;
        bool Draws;
        TRect Source;
        int32_t OutX, OutY;
    };
    const Case cases[] = {
        {630, -5, true, {0, 5, 10, 20}, 630, 0},
        {640, 0, false, {}, 0, 0},
        {0, -20, false, {}, 0, 0},
        {-19, 470, true, {19, 0, 20, 10}, 0, 470},
        {100, 100, true, {0, 0, 20, 20}, 100, 100},
        {620, 460, true, {0, 0, 20, 20}, 620, 460},  // touches the far edges exactly
    };
    TBitmapX screen(640, 480, 0);
    auto source = Marked20();
    for (const Case& c : cases) {
        int32_t x = c.X, y = c.Y;
        TRect rect = source->BoundsRect();
        EXPECT_EQ(ClipBlit(screen, x, y, rect, *source), c.Draws) << c.X << "," << c.Y;
        if (!c.Draws) continue;
        EXPECT_EQ(rect, c.Source) << c.X << "," << c.Y;
        EXPECT_EQ(x, c.OutX);
        EXPECT_EQ(y, c.OutY);
    }

    // A source rectangle reaching beyond the source moves the destination with it.
    int32_t x = 10, y = 10;
    // Cutting 3 columns and 4 rows from the near sides moves the target from (10, 10) to (13, 14);
    // cutting the far sides moves nothing.
    TRect rect{-3, -4, 50, 50};
    ASSERT_TRUE(ClipBlit(screen, x, y, rect, *source));
    EXPECT_EQ(rect, (TRect{0, 0, 20, 20}));
    EXPECT_EQ(x, 13);
    EXPECT_EQ(y, 14);
}

TEST(BitmapX, DrawSurfaceAt630MinusFiveDrawsTheClippedCorner) {
    TBitmapX screen(640, 480, 0);
    auto source = Marked20();
    screen.DrawSurface(630, -5, *source, DrawMode::Copy, nullptr);
    for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 620; x < 640; ++x) {
            // Five source rows lie above the screen, so screen pixel (630, 0) shows source pixel
            // (0, 5), which is {1, 6, 7}.
            const Bgr expected = (x >= 630 && y < 15) ? Bgr{uint8_t(x - 630 + 1), uint8_t(y + 5 + 1), 7} : Bgr{};
            ASSERT_EQ(PixelAt(screen, x, y), expected) << x << "," << y;
        }
    }
    const auto before = test::AllBytes(screen);
    screen.DrawSurface(640, 0, *source, DrawMode::Copy, nullptr);
    screen.DrawSurface(0, -20, *source, DrawMode::Copy, nullptr);
    EXPECT_EQ(test::AllBytes(screen), before);
}

// Each mode is drawn on one target and its kernel on an equal second one, and all bytes must
// match. The target's colours vary by column and row, so kernels that mix with what is there give
// different results from a plain copy.
TEST(BitmapX, DrawSurfaceModesChooseTheirKernels) {
    TBitmapX source(5, 2, 0);
    PutPixel(source, 0, 0, {255, 0, 255});
    PutPixel(source, 1, 0, {200, 100, 0});
    PutPixel(source, 2, 0, {128, 17, 255});
    PutPixel(source, 3, 1, {9, 250, 33});
    auto start = [] {
        auto d = std::make_unique<TBitmapX>(6, 3, 0);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 6; ++x) PutPixel(*d, x, y, {100, uint8_t(40 * x), uint8_t(200 - y)});
        return d;
    };
    using Kernel = void (*)(TBitmapX&, int32_t, int32_t, const TRect&, const TBitmapX&);
    const std::pair<int32_t, Kernel> modes[] = {
        {0, BlitCopy},      {1, BlitAddKeyed}, {2, BlitMulKeyed}, {3, BlitXorKeyed},
        {4, BlitHalfKeyed}, {6, BlitCopy},     {7, BlitCopy},
    };
    for (auto [mode, kernel] : modes) {
        auto viaMode = start();
        auto direct = start();
        viaMode->DrawSurface(1, 1, source, mode, nullptr);
        kernel(*direct, 1, 1, source.BoundsRect(), source);
        EXPECT_EQ(test::AllBytes(*viaMode), test::AllBytes(*direct)) << "mode " << mode;
    }
    // Mode 7 copies the key colour as mode 0 does.
    auto seven = start();
    seven->DrawSurface(1, 1, source, 7, nullptr);
    EXPECT_EQ(PixelAt(*seven, 1, 1), (Bgr{255, 0, 255}));

    // Mode 5 without a plane draws nothing; with one it blends.
    auto five = start();
    const auto before = test::AllBytes(*five);
    five->DrawSurface(1, 1, source, DrawMode::Alpha, nullptr);
    EXPECT_EQ(test::AllBytes(*five), before);
    // The plane needs 5 * 2 = 10 bytes, one per pixel. At opacity 255 the source colour replaces
    // the target's, so source (1, 0), drawn from (1, 1), appears unchanged at (2, 1).
    ASSERT_TRUE(source.SetAlphaPlane(std::vector<uint8_t>(10, 255)));
    five->DrawSurface(1, 1, source, DrawMode::Alpha, nullptr);
    EXPECT_EQ(PixelAt(*five, 2, 1), (Bgr{200, 100, 0}));

    TBitmapX empty;
    auto untouched = start();
    EXPECT_FALSE(untouched->DrawSurface(0, 0, empty, 0, nullptr));
    EXPECT_EQ(test::AllBytes(*untouched), before);
}

// The result of DrawSurface tells whether an armed latch was ended, not whether pixels were drawn:
// the same call gives true and then false. Clear with another colour than black or white behaves
// in the same way.
TEST(BitmapX, DrawingEndsTheSkipLatch) {
    TBitmapX screen(8, 8, 0);
    TBitmapX source(2, 2, 0x0000FF);
    ArmSkip();
    EXPECT_TRUE(screen.DrawSurface(0, 0, source, 0, nullptr));
    EXPECT_FALSE(SkipArmed());
    EXPECT_FALSE(screen.DrawSurface(0, 0, source, 0, nullptr));
    // Clearing to black or white leaves the latch alone.
    ArmSkip();
    screen.Clear(0, nullptr);
    EXPECT_TRUE(SkipArmed());
    EXPECT_TRUE(screen.Clear(0x010203, nullptr));
    EXPECT_FALSE(SkipArmed());
}

// OnPaint counts the full repaints a control gets. Drawing and clearing cause one each, while a
// fill that starts at column 700 of a 640 wide surface has nothing to change and causes none.
TEST(BitmapX, TheControlIsRepaintedAfterDrawingAndDrawAndShowReachesTheWindowAtOnce) {
    platform::Form form(640, 480);
    int paints = 0;
    form.OnPaint = [&] { ++paints; };
    TBitmapX back(640, 480, 0);
    TBitmapX picture(3, 2, 0x0000FF);
    back.DrawSurface(5, 5, picture, 0, &form);
    EXPECT_EQ(paints, 1);
    back.Clear(0, &form);
    EXPECT_EQ(paints, 2);
    FillColor(back, TRect{700, 0, 720, 10}, 0x00FF00, &form);
    ScaleBrightness(back, back.BoundsRect(), 100, false, &form);
    EXPECT_EQ(paints, 2) << "operations that do nothing do not repaint";
    DrawShadow(back, TRect{10, 10, 20, 20}, 3, 40, &form);
    EXPECT_EQ(paints, 3) << "a shadow repaints once";

    // The picture goes to the back surface and straight into the form's framebuffer without
    // OnPaint. Being 3x2, it ends at column 489 and row 447, so column 490 must still be 0.
    back.DrawAndShow(487, 446, picture, &form);
    EXPECT_EQ(paints, 3) << "no full repaint";
    EXPECT_EQ(form.Framebuffer().GetPixel(487, 446), RGBColor(255, 0, 0));
    EXPECT_EQ(form.Framebuffer().GetPixel(489, 447), RGBColor(255, 0, 0));
    EXPECT_EQ(form.Framebuffer().GetPixel(490, 447), 0u);
    EXPECT_EQ(PixelAt(back, 489, 447), (Bgr{0, 0, 255}));
}

// Right and bottom are exclusive: {5, 6, 9, 8} gives 4x2, from source pixel (5, 6) to (8, 7). A
// rectangle with no width or with its bottom above its top gives null, so callers must test the
// result.
TEST(BitmapX, CopyOutTakesTheRectangleAndRefusesEmptyOnes) {
    auto source = Marked20();
    auto part = source->CopyOut(TRect{5, 6, 9, 8});
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->Width(), 4);
    EXPECT_EQ(part->Height(), 2);
    EXPECT_EQ(PixelAt(*part, 0, 0), (Bgr{6, 7, 7}));
    EXPECT_EQ(PixelAt(*part, 3, 1), (Bgr{9, 8, 7}));
    EXPECT_EQ(source->CopyOut(TRect{5, 5, 5, 9}), nullptr);
    EXPECT_EQ(source->CopyOut(TRect{5, 9, 8, 2}), nullptr);
    // Reaching beyond the surface: the part inside lands where it belongs.
    auto edge = source->CopyOut(TRect{18, -1, 22, 1});
    ASSERT_NE(edge, nullptr);
    // The rectangle starts one row above the source, so source row 0 lands in row 1 of the copy
    // and column 18 in column 0.
    EXPECT_EQ(PixelAt(*edge, 0, 1), (Bgr{19, 1, 7}));
    EXPECT_EQ(PixelAt(*edge, 1, 1), (Bgr{20, 1, 7}));
}

// The tag alone picks the reader. PICRAW holds the same BMP bytes as PICBMP, yet its tag is
// unknown and it stays empty. The lower-case picvxw shows that names are found whatever their
// case.
TEST(BitmapX, ArchiveEntriesChosenByTag) {
    const auto bmp = Bmp24(3, 2, Pattern);
    test::VXBytes vxc(false, 1, 1);
    vxc.Add({1, 10, 20, 30});
    const std::string path = WriteArchive("graphics_tags.qaf", {{"PICBMP", "BMP", bmp},
                                                                {"PICVXW", "VXW", bmp},
                                                                {"PICVXC", "VXC", vxc.Bytes()},
                                                                {"PICVXA", "VXA", SmallVXA()},
                                                                {"PICRAW", "DAT", bmp}});
    TQAF archive(path);
    ASSERT_TRUE(archive.IsOpen());
    for (const char* name : {"PICBMP", "picvxw"}) {
        TBitmapX s(&archive, name);
        ASSERT_EQ(s.Width(), 3) << name;
        ASSERT_EQ(s.Height(), 2) << name;
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(s, x, y), Pattern(x, y)) << name;
        EXPECT_TRUE(s.RowsValid());
    }
    TBitmapX c(&archive, "PICVXC");
    EXPECT_EQ(PixelAt(c, 0, 0), (Bgr{10, 20, 30}));
    TBitmapX a(&archive, "PICVXA");
    EXPECT_TRUE(a.HasAlpha());
    EXPECT_TRUE(TBitmapX(&archive, "PICRAW").Empty()) << "an unknown tag leaves the surface empty";
    EXPECT_TRUE(TBitmapX(&archive, "MISSING").Empty());
    EXPECT_TRUE(TBitmapX(static_cast<const TQAF*>(nullptr), "PICBMP").Empty());
}

// The extension picks the reader, whatever its letter case. The same packed bytes load as .vxc but
// not as .dat, so the content is not looked at to choose.
TEST(BitmapX, FilesChosenByExtension) {
    const auto bmp = Bmp24(2, 2, Pattern);
    test::VXBytes vxc(false, 1, 1);
    vxc.Add({1, 10, 20, 30});
    auto write = [](const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = testing::TempDir() + name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    };
    EXPECT_EQ(PixelAt(TBitmapX(write("gfx_pic.vxc", vxc.Bytes())), 0, 0), (Bgr{10, 20, 30}));
    EXPECT_TRUE(TBitmapX(write("gfx_pic2.VxA", SmallVXA())).HasAlpha());
    EXPECT_EQ(PixelAt(TBitmapX(write("gfx_pic.bmp", bmp)), 1, 1), Pattern(1, 1));
    // A packed picture under another extension goes to the BMP reader and gives nothing.
    EXPECT_TRUE(TBitmapX(write("gfx_pic.dat", vxc.Bytes())).Empty());
    EXPECT_TRUE(TBitmapX(testing::TempDir() + "gfx_missing.vxc").Empty());
    EXPECT_TRUE(TBitmapX(testing::TempDir()).Empty()) << "a folder is not a file";
}

// Resources are registered for the whole program and not for this test alone. In the bitmap
// without its file header the stored pixel offset is gone too, so the pixels have to be found from
// the 40-byte info header that now comes first.
TEST(BitmapX, ModuleResourcesByType) {
    const auto bmp = Bmp24(2, 3, Pattern);
    test::VXBytes vxc(false, 1, 1);
    vxc.Add({1, 10, 20, 30});
    platform::RegisterProgramResource("VXBMP", "GFXFONT", bmp);
    platform::RegisterProgramResource("VXC", "GFXPIC", vxc.Bytes());
    platform::RegisterProgramResource("VXC", "GFXPICA", SmallVXA());
    // A bitmap resource is the file without its 14-byte header.
    platform::RegisterProgramResource("#2", "GFXBITMAP", std::span(bmp).subspan(14));
    const platform::Module& module = platform::ProgramModule();

    TBitmapX font(module, "GFXFONT", "VXBMP");
    EXPECT_EQ(font.Height(), 3);
    EXPECT_EQ(PixelAt(font, 1, 2), Pattern(1, 2));
    EXPECT_EQ(PixelAt(TBitmapX(module, "GFXPIC", "VXC"), 0, 0), (Bgr{10, 20, 30}));
    EXPECT_TRUE(TBitmapX(module, "GFXPICA", "VXA").HasAlpha()) << "VXA resources are found under VXC";
    TBitmapX bitmap(module, "GFXBITMAP", "#2");
    EXPECT_EQ(PixelAt(bitmap, 1, 2), Pattern(1, 2));
    EXPECT_TRUE(TBitmapX(module, "NOSUCH", "VXBMP").Empty());
}

// The whole file would be 54 + 4 * 12 = 102 bytes; cutting it to 40 ends it inside the headers,
// and loading must then give an empty surface rather than part of a picture.
TEST(BitmapX, DamagedBmpGivesAnEmptySurface) {
    auto bmp = Bmp24(4, 4, Pattern);
    bmp.resize(40);
    const std::string path = testing::TempDir() + "gfx_short.bmp";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
    EXPECT_TRUE(TBitmapX(path).Empty());
}

}  // namespace
}  // namespace kibbo
