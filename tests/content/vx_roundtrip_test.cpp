// Encoded pictures decoded by the game's own decoder give back the exact pixels.
#include <gtest/gtest.h>

#include <random>

#include "content/fixtures.h"
#include "content/surface_image.h"
#include "content/vx_encode.h"
#include "graphics/bitmap_x.h"

namespace kibbo::content {
namespace {

// Compares the surface with the picture: colours exactly; the plane, when expected, against the
// quantised alpha.
void ExpectSamePixels(const TBitmapX& surface, const RgbaImage& picture, bool withOpacity, const std::string& what) {
    // The sizes and the presence of a plane are settled first, because the loops index both sides
    // with the picture's dimensions. A failed ASSERT leaves this helper, not the calling test.
    ASSERT_EQ(surface.Width(), picture.Width) << what;
    ASSERT_EQ(surface.Height(), picture.Height) << what;
    ASSERT_EQ(surface.HasAlpha(), withOpacity) << what;
    // Stops after about five mismatches so that a broken full-screen picture does not flood the
    // log. Both loops test the count, since leaving the inner one alone would go on with the next
    // row.
    int mismatches = 0;
    for (int32_t y = 0; y < picture.Height && mismatches < 5; ++y) {
        for (int32_t x = 0; x < picture.Width && mismatches < 5; ++x) {
            const uint8_t* want = picture.Pixel(x, y);
            const uint8_t* got = surface.PixelPtr(x, y);
            // Surface pixels are blue, green, red, while picture pixels are red, green, blue,
            // alpha.
            if (got[0] != want[2] || got[1] != want[1] || got[2] != want[0]) {
                ADD_FAILURE() << what << ": colour at " << x << "," << y;
                ++mismatches;
            }
            // The plane has one byte per pixel with no row padding, so its index uses the plain
            // width.
            if (withOpacity &&
                surface.AlphaPlane()[size_t(y) * size_t(picture.Width) + size_t(x)] != QuantiseOpacity(want[3])) {
                ADD_FAILURE() << what << ": opacity at " << x << "," << y;
                ++mismatches;
            }
        }
    }
}

void ExpectRoundTrip(const RgbaImage& picture, const std::string& what) {
    // The VXC pass expects no plane even when the picture has alpha, because that kind stores
    // colours alone.
    for (VXKind kind : {VXKind::VXC, VXKind::VXA}) {
        const std::vector<uint8_t> bytes = EncodeVX(picture, kind);
        TBitmapX surface;
        VXDecodeReport report;
        ASSERT_TRUE(surface.DecodeVX(bytes, &report)) << what;
        // A true result is not enough: the report must name no damage either.
        EXPECT_EQ(report.Damage, "") << what;
        ExpectSamePixels(surface, picture, kind == VXKind::VXA, what + (kind == VXKind::VXA ? " (VXA)" : " (VXC)"));
    }
}

TEST(VXRoundTrip, RandomPictures) {
    // Sizes around the row padding and the mask byte boundaries, and a full screen.
    const std::vector<std::pair<int32_t, int32_t>> sizes = {{1, 1},  {2, 3},   {3, 2},   {5, 5},   {8, 4},
                                                            {13, 7}, {64, 64}, {255, 3}, {257, 2}, {640, 480}};
    uint32_t seed = 1000;
    for (auto [w, h] : sizes) {
        // Raised before use, so the first size gets seed 1001. The seed goes into the failure text
        // so that a picture can be made again.
        ++seed;
        ExpectRoundTrip(RandomPicture(w, h, seed, true),
                        "random " + std::to_string(w) + "x" + std::to_string(h) + " seed " + std::to_string(seed));
    }
}

TEST(VXRoundTrip, PicturesThatUseEveryRowMode) {
    // Blocks of flat colour with seeded noise stripes: repeats, deltas, runs and raw rows, and long
    // runs past 255 pixels in both the colour and the opacity rows.
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        std::mt19937 random(seed);
        const int32_t width = 1 + int32_t(random() % 600);
        const int32_t height = 1 + int32_t(random() % 40);
        std::vector<TColor> rowColour(static_cast<size_t>(height));
        std::vector<int> rowKind(static_cast<size_t>(height));
        for (int32_t y = 0; y < height; ++y) {
            rowColour[size_t(y)] = random() & 0xFFFFFF;
            rowKind[size_t(y)] = int(random() % 4);
        }
        std::vector<TColor> noise(size_t(width) * size_t(height));
        for (TColor& c : noise) c = random() & 0xFFFFFF;
        // MakePicture keeps the results, so the random alphas drawn in the second function are
        // fixed before either kind is encoded, and both passes compare with the same picture.
        const RgbaImage picture = MakePicture(
            width, height,
            [&](int32_t x, int32_t y) -> TColor {
                // Sparse rows hold one colour except at columns 3, 40, 77 and so on, which breaks
                // their runs at regular places.
                switch (rowKind[size_t(y)]) {
                    case 0: return rowColour[size_t(y)];                       // flat
                    case 1: return y + 1 < height ? 0 : rowColour[size_t(y)];  // repeat of the row below
                    case 2: return x % 37 == 3 ? noise[size_t(y) * size_t(width) + size_t(x)] : 0x102030;  // sparse
                    default: return noise[size_t(y) * size_t(width) + size_t(x)];                          // raw
                }
            },
            [&](int32_t x, int32_t y) {
                // The left third is clear and the rest opaque, with an arbitrary alpha on each
                // seventh diagonal. Those values need quantising and cut the opaque runs into
                // pieces of six.
                return uint8_t(x < width / 3 ? 0 : (x + y) % 7 == 0 ? random() : 255);
            });
        ExpectRoundTrip(picture, "mixed seed " + std::to_string(seed));
    }
    VXEncodeStats stats;
    // Rows are coded from y = 7 upwards. The multiplier makes neighbours differ in all three
    // channels, so runs cannot beat the raw 901 bytes. Row 5 changes one pixel and takes at most 1
    // + 113 + 3 bytes as a delta. Rows 4 to 0 have three red runs of 100 and two zero channels, 21
    // bytes in planar form.
    RgbaImage mixed = MakePicture(300, 8, [](int32_t x, int32_t y) -> TColor {
        if (y >= 6) return TColor(x * 2654435761u) & 0xFFFFFF;               // raw, then a repeat
        if (y == 5) return x == 7 ? 1 : TColor(x * 2654435761u) & 0xFFFFFF;  // delta
        return TColor(x / 100 * 0x30 + y);                                   // planar
    });
    EncodeVX(mixed, VXKind::VXC, &stats);
    for (int mode = 0; mode < 4; ++mode) EXPECT_GT(stats.RowModeCounts[size_t(mode)], 0) << "mode " << mode;
    ExpectRoundTrip(mixed, "every mode");
}

TEST(VXRoundTrip, OpacityLevelsAreQuantised) {
    // Every alpha value once: the plane holds only the four levels, each the nearest.
    const RgbaImage picture = MakePicture(
        16, 16, [](int32_t x, int32_t y) { return TColor(x * 16 + y); },
        [](int32_t x, int32_t y) { return uint8_t(y * 16 + x); });
    TBitmapX surface;
    ASSERT_TRUE(surface.DecodeVX(EncodeVX(picture, VXKind::VXA)));
    ASSERT_TRUE(surface.HasAlpha());
    for (int a = 0; a < 256; ++a) {
        const uint8_t level = surface.AlphaPlane()[size_t(a)];
        EXPECT_TRUE(level == 0 || level == 128 || level == 192 || level == 255) << a;
        EXPECT_EQ(level, QuantiseOpacity(uint8_t(a))) << a;
    }
}

TEST(VXRoundTrip, PictureWithoutAlphaGetsAnOpaquePlane) {
    // The picture carries no alpha, but the VXA kind still has to store a plane, and it must be
    // fully opaque.
    const RgbaImage picture = RandomPicture(9, 4, 3, false);
    TBitmapX surface;
    ASSERT_TRUE(surface.DecodeVX(EncodeVX(picture, VXKind::VXA)));
    ASSERT_TRUE(surface.HasAlpha());
    for (uint8_t level : surface.AlphaPlane()) EXPECT_EQ(level, 255);
}

TEST(SurfaceImage, PlaneBecomesAlphaAndBack) {
    // The four levels stand for themselves; any other non-zero value shows as the weakest, 64.
    TBitmapX surface(6, 1, 0);
    // The plane needs one entry for each of the six pixels. 1 and 200 are the values outside the
    // four levels.
    ASSERT_TRUE(surface.SetAlphaPlane({0, 128, 192, 255, 1, 200}));
    surface.PixelPtr(2, 0)[0] = 9;
    const RgbaImage image = SurfaceToImage(surface);
    ASSERT_TRUE(image.HasAlpha);
    const uint8_t alphas[] = {0, 128, 192, 255, 64, 64};
    for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(image.Pixel(x, 0)[3], alphas[x]) << x;
    EXPECT_EQ(image.Pixel(2, 0)[2], 9) << "blue";

    TBitmapX back;
    // The way back is not exact for odd values: 1 and 200 were shown as 64, and 64 quantises to
    // 128.
    ImageToSurface(image, back, true);
    ASSERT_TRUE(back.HasAlpha());
    EXPECT_EQ(std::vector<uint8_t>(back.AlphaPlane().begin(), back.AlphaPlane().end()),
              (std::vector<uint8_t>{0, 128, 192, 255, 128, 128}));
    EXPECT_EQ(back.PixelPtr(2, 0)[0], 9);

    // Without a plane the image reports no alpha and its pixels read as opaque. The low byte of a
    // colour is red, hence 0x56 first.
    TBitmapX opaque(2, 2, 0x123456);
    const RgbaImage plain = SurfaceToImage(opaque);
    EXPECT_FALSE(plain.HasAlpha);
    EXPECT_EQ(plain.Pixel(1, 1)[0], 0x56);
    EXPECT_EQ(plain.Pixel(1, 1)[3], 255);
}

}  // namespace
}  // namespace kibbo::content
