// The window scaler: the vector kernel against the plain one on seeded random pictures, parts,
// scales and layouts, and one small case checked by hand.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/raster/scale_blit.h"

namespace kibbo::raster {
namespace {

// Doubles one row of two 24-bit pixels into a target 4 pixels wide, so its pitch is 4 * 4 = 16
// bytes. Each source pixel becomes a 2 by 2 block, and the bytes 01 02 03 FF, read as a
// little-endian word, give 0xFF030201.
TEST(ScaleBlit, TwoByTwoPixelsInTheWindowsLayout) {
    Bitmap picture(2, 1);
    uint8_t* row = picture.Row(0);
    const uint8_t bytes[6] = {0x01, 0x02, 0x03, 0x11, 0x12, 0x13};  // blue, green, red twice
    std::copy(bytes, bytes + 6, row);
    std::vector<uint32_t> out(4 * 2, 0);
    ScaleToPixels32(picture, TRect{0, 0, 2, 1}, 2, reinterpret_cast<uint8_t*>(out.data()), 4 * 4, BgrxLayout);
    EXPECT_EQ(out, (std::vector<uint32_t>{0xFF030201, 0xFF030201, 0xFF131211, 0xFF131211, 0xFF030201, 0xFF030201,
                                          0xFF131211, 0xFF131211}));
    // The part starts at column 1 and lands in out[1], so a part keeps its place in the whole
    // target. This layout puts red first: 13 12 11 FF reads as 0xFF111213.
    ScaleToPixels32(picture, TRect{1, 0, 2, 1}, 1, reinterpret_cast<uint8_t*>(out.data()), 4 * 4, RgbxLayout);
    EXPECT_EQ(out[1], 0xFF111213u);
}

TEST(ScaleBlit, FastKernelMatchesThePlainOne) {
    const uint32_t seed = 4242;
    std::mt19937 random(seed);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed << " round " << round);
        Bitmap picture(1 + int32_t(random() % 70), 1 + int32_t(random() % 9));
        for (auto& byte : picture.Pixels()) byte = uint8_t(random());
        const int32_t scale = 1 + int32_t(random() % 6);
        // Left runs from -5 to 74 and top from -2 to 9, so a part can be empty, inverted or
        // outside the picture.
        const TRect rect{int32_t(random() % 80) - 5, int32_t(random() % 12) - 2, int32_t(random() % 80),
                         int32_t(random() % 12)};
        const Pixel32Layout layout = round % 2 ? BgrxLayout : RgbxLayout;
        const size_t pitch = size_t(picture.Width()) * 4 * size_t(scale) + 4 * size_t(random() % 3);
        // Both buffers start with the same filler, so a byte that just one kernel writes shows up,
        // even in the 0, 4 or 8 spare bytes after a row.
        std::vector<uint8_t> fast(pitch * size_t(picture.Height()) * size_t(scale), 0x5A);
        std::vector<uint8_t> plain = fast;
        ScaleToPixels32(picture, rect, scale, fast.data(), pitch, layout);
        ScaleToPixels32Reference(picture, rect, scale, plain.data(), pitch, layout);
        ASSERT_EQ(fast, plain);
    }
}

}  // namespace
}  // namespace kibbo::raster
