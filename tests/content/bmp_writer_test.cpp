// Windows bitmaps of 1, 4, 8 and 24 bits: bytes as the format lays them out, and the same pixels
// when read by a program nobody here wrote.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "content/bmp_writer.h"
#include "archive/qaf.h"
#include "content/fixtures.h"
#include "content/surface_image.h"
#include "platform/raster/bmp_reader.h"
#include "le_bytes.h"

namespace kibbo::content {
namespace {

using testing::U32At;

TEST(BmpWriter, HeadersPaletteAndPackedRows) {
    // 5x2 picture: top row magenta, white, magenta, black, white; bottom row all black.
    const TColor top[] = {KeyColor, 0xFFFFFF, KeyColor, 0x000000, 0xFFFFFF};
    const RgbaImage picture = MakePicture(5, 2, [&](int32_t x, int32_t y) { return y == 0 ? top[x] : TColor(0); });
    struct Case {
        int Bits;
        // Rows are padded to a multiple of four bytes: five pixels need 3 bytes at 4 bits, 5 at 8
        // bits and 15 at 24 bits, giving 4, 8 and 16.
        size_t Stride;
        // At 4 bits the left pixel of each pair takes the high half of the byte, so indices 0 1 0
        // 2 1 become 01 02 10 and a padding byte.
        std::vector<uint8_t> TopRow;  // the row stored last
    };
    // Palette: magenta 0 (fixed), white 1, black 2.
    const std::vector<Case> cases = {
        {4, 4, {0x01, 0x02, 0x10, 0x00}},
        {8, 8, {0, 1, 0, 2, 1, 0, 0, 0}},
        {24, 16, {0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bmp = MakeBmp(picture, c.Bits, {KeyColor});
        // The palette is written in full although only three colours are used: 16 entries of 4
        // bytes, or 256. Pixels thus start at 118, 1078 or, with no palette at 24 bits, 54.
        const size_t paletteBytes = c.Bits <= 8 ? (size_t(1) << c.Bits) * 4 : 0;
        const size_t pixelOffset = 14 + 40 + paletteBytes;
        ASSERT_EQ(bmp.size(), pixelOffset + 2 * c.Stride) << c.Bits;
        EXPECT_EQ(bmp[0], 'B');
        EXPECT_EQ(bmp[1], 'M');
        EXPECT_EQ(U32At(bmp, 2), bmp.size());
        EXPECT_EQ(U32At(bmp, 10), pixelOffset);
        EXPECT_EQ(U32At(bmp, 14), 40u);
        EXPECT_EQ(U32At(bmp, 18), 5u);
        EXPECT_EQ(U32At(bmp, 22), 2u);  // bottom-up
        EXPECT_EQ(bmp[28], c.Bits);
        EXPECT_EQ(U32At(bmp, 30), 0u);  // uncompressed
        if (c.Bits <= 8) {
            // Entry 0 is magenta, stored blue, green, red, 0.
            EXPECT_EQ(std::vector<uint8_t>(bmp.begin() + 54, bmp.begin() + 58), (std::vector<uint8_t>{255, 0, 255, 0}));
        }
        // The picture is stored bottom row first, so skipping one stride passes the black row and
        // leaves the top one.
        const std::vector<uint8_t> stored(bmp.begin() + long(pixelOffset + c.Stride), bmp.end());
        EXPECT_EQ(stored, c.TopRow) << c.Bits << " bits";
    }

    // 1 bit: the leftmost pixel in the high bit, rows padded to 4 bytes.
    const RgbaImage stripes = MakePicture(10, 1, [](int32_t x, int32_t) { return x % 3 == 0 ? TColor(0) : 0xFFFFFF; });
    const std::vector<uint8_t> mono = MakeBmp(stripes, 1, {0x000000, 0xFFFFFF});
    // Two palette entries take 8 bytes, and ten pixels take 2 bytes padded to 4.
    ASSERT_EQ(mono.size(), 14 + 40 + 8 + 4u);
    // Every third pixel from the left is black, index 0, so the row reads 01101101 and then 10,
    // followed by zero bits.
    EXPECT_EQ(std::vector<uint8_t>(mono.end() - 4, mono.end()), (std::vector<uint8_t>{0b01101101, 0b10000000, 0, 0}));
}

TEST(BmpWriter, RefusesWhatItCannotStore) {
    std::vector<uint8_t> bytes;
    std::string error;
    // 400 random pixels hold far more colours than the 16 a 4-bit palette has room for.
    const RgbaImage many = RandomPicture(20, 20, 1);
    EXPECT_FALSE(EncodeBmp(many, 4, {}, bytes, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(EncodeBmp(many, 16, {}, bytes, error));
    EXPECT_FALSE(EncodeBmp(RgbaImage{}, 24, {}, bytes, error));
    // The second pixel asks for palette entry 3 where only entries 0 and 1 exist.
    IndexedImage outside{2, 1, {0, 3}, {0, 0xFFFFFF}};
    EXPECT_FALSE(EncodeBmpIndexed(outside, 8, bytes, error));
}

TEST(BmpWriter, ImageMagickReadsTheSamePixels) {
    if (access("/usr/bin/convert", X_OK) != 0) GTEST_SKIP() << "ImageMagick is not installed";
    TempDir folder;
    // 855x15 like the font strips at 8 and 4 bits, and odd widths at every depth.
    struct Case {
        int32_t Width, Height;
        int Bits;
        // The most colours the picture may use, the key colour included. It is 0 at 24 bits, where
        // a random picture is used and this never becomes a divisor.
        int Colours;
    };
    const std::vector<Case> cases = {{855, 15, 8, 200}, {855, 15, 4, 16}, {13, 5, 1, 2},
                                     {7, 3, 4, 9},      {9, 4, 8, 3},     {11, 6, 24, 0}};
    for (const Case& c : cases) {
        const RgbaImage picture = c.Bits == 24 ? RandomPicture(c.Width, c.Height, 77)
                                               : MakePicture(c.Width, c.Height, [&](int32_t x, int32_t y) {
                                                     const int index = (x * 7 + y * 3) % c.Colours;
                                                     // Index 0 has to be the key colour because MakeBmp
                                                     // is given it as a fixed palette entry. At 1 bit,
                                                     // that entry and two other colours would need three
                                                     // places. The products stay below 0xFFFFFF, so
                                                     // different indices give different colours.
                                                     return index == 0 ? KeyColor : TColor(index * 0x010305 + 0x20);
                                                 });
        const std::string bmp = folder.File("picture.bmp");
        const std::string png = folder.File("picture.png");
        std::string error;
        ASSERT_TRUE(WriteWholeFile(bmp, MakeBmp(picture, c.Bits, {KeyColor}), error)) << error;
        // The PNG24 prefix asks for plain 24-bit colour, so the result has the same form whatever
        // depth the bitmap had.
        const std::string command = "/usr/bin/convert " + bmp + " PNG24:" + png + " 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << c.Bits << " bits";
        RgbaImage read;
        ASSERT_TRUE(ReadPngFile(png, read, error)) << error;
        ASSERT_EQ(read.Width, c.Width);
        ASSERT_EQ(read.Height, c.Height);
        EXPECT_EQ(read.Rgba, picture.Rgba) << c.Width << "x" << c.Height << " at " << c.Bits << " bits";
    }
}

TEST(BmpWriter, GameReadsEveryDepth) {
    // Through the raster reader directly, and as archive entries under both bitmap tags.
    struct Case {
        int Bits;
        int Colours;
    };
    for (const Case c : {Case{1, 2}, Case{4, 16}, Case{8, 256}, Case{24, 0}}) {
        const RgbaImage picture =
            c.Bits == 24 ? RandomPicture(23, 7, 5) : MakePicture(23, 7, [&](int32_t x, int32_t y) {
                // At 4 bits this reaches all 16 indices, filling the palette. At 8 bits the sum
                // peaks at 110 + 66 = 176, so part of the palette stays unused.
                const int index = (x * 5 + y * 11) % c.Colours;
                return index == 0 ? KeyColor : TColor(index * 0x010101);
            });
        const std::vector<uint8_t> bmp = MakeBmp(picture, c.Bits, {KeyColor});
        raster::Bitmap read;
        std::string warning;
        ASSERT_TRUE(raster::ReadBmp(bmp, read, &warning)) << c.Bits << " bits: " << warning;
        TBitmapX direct;
        // The surface is turned back into an image, so the comparison covers reading and assigning
        // together.
        direct.Assign(read);
        EXPECT_EQ(SurfaceToImage(direct).Rgba, picture.Rgba) << c.Bits << " bits";

        // The same bytes are stored under both tags, so any difference between the two surfaces
        // comes from how the tag is handled.
        TempArchive archive({{"PICTURE", "BMP", bmp}, {"SAMEPICTURE", "VXW", bmp}});
        TQAF reader(archive.Path());
        for (const char* name : {"picture", "samepicture"}) {
            const TBitmapX surface(&reader, name);
            EXPECT_EQ(SurfaceToImage(surface).Rgba, picture.Rgba) << c.Bits << " bits, " << name;
        }
    }
}

}  // namespace
}  // namespace kibbo::content
