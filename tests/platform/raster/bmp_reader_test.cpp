#include "platform/raster/bmp_reader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace kibbo::raster {
namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// A BMP file put together field by field, for the layouts no tool here writes.
struct BmpLayout {
    int32_t Width = 0;
    int32_t Height = 0;  // negative: top-down
    uint16_t Bits = 24;
    uint32_t Compression = 0;
    uint32_t HeaderSize = 40;
    uint32_t ColorsUsed = 0;
    std::vector<TColor> Palette;
    std::vector<uint32_t> Masks;  // red, green, blue: in the header from 52 bytes on, else after it
    Bytes Pixels;
};

Bytes BuildBmp(const BmpLayout& s) {
    const bool core = s.HeaderSize == 12;
    const size_t maskBytes = s.HeaderSize < 52 ? s.Masks.size() * 4 : 0;
    const size_t entry = core ? 3 : 4;
    const size_t offset = 14 + s.HeaderSize + maskBytes + s.Palette.size() * entry;
    Bytes b(offset, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, uint32_t(offset + s.Pixels.size()));
    Put32(b, 10, uint32_t(offset));
    Put32(b, 14, s.HeaderSize);
    if (core) {
        Put16(b, 18, uint32_t(s.Width));
        Put16(b, 20, uint32_t(s.Height));
        Put16(b, 22, 1);
        Put16(b, 24, s.Bits);
    } else {
        Put32(b, 18, uint32_t(s.Width));
        Put32(b, 22, uint32_t(s.Height));
        Put16(b, 26, 1);
        Put16(b, 28, s.Bits);
        Put32(b, 30, s.Compression);
        Put32(b, 34, uint32_t(s.Pixels.size()));
        Put32(b, 46, s.ColorsUsed);
        for (size_t i = 0; i < s.Masks.size(); ++i)
            Put32(b, (s.HeaderSize >= 52 ? 54 : 14 + s.HeaderSize) + 4 * i, s.Masks[i]);
    }
    size_t at = 14 + s.HeaderSize + maskBytes;
    for (TColor c : s.Palette) {
        b[at] = BlueOf(c);
        b[at + 1] = GreenOf(c);
        b[at + 2] = RedOf(c);
        at += entry;
    }
    b.insert(b.end(), s.Pixels.begin(), s.Pixels.end());
    return b;
}

std::vector<TColor> ColoursOf(const Bitmap& b) {
    std::vector<TColor> colours;
    for (int32_t y = 0; y < b.Height(); ++y)
        for (int32_t x = 0; x < b.Width(); ++x) colours.push_back(b.GetPixel(x, y));
    return colours;
}

// Red, green, blue, top row first: the layout of ImageMagick's "rgb:" output.
Bytes RgbOf(const Bitmap& b) {
    Bytes rgb;
    for (TColor c : ColoursOf(b)) rgb.insert(rgb.end(), {RedOf(c), GreenOf(c), BlueOf(c)});
    return rgb;
}

// A decoder given damaged bytes must answer false or a picture, and never read past them.
// The bytes are copied into a buffer of their exact size so the sanitizer build sees any
// read beyond it.
void Torture(const std::string& name, const Bytes& file, uint32_t seed) {
    SCOPED_TRACE(name + ", seed " + std::to_string(seed));
    auto check = [&](const Bytes& bytes, const std::string& what) {
        std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)]);
        std::copy(bytes.begin(), bytes.end(), exact.get());
        Bitmap out(3, 3);
        std::string warning;
        const bool ok = ReadBmp({exact.get(), bytes.size()}, out, &warning);
        if (ok) {
            ASSERT_FALSE(out.Empty()) << what;
            ASSERT_LE(int64_t(out.Width()) * out.Height(), MaxBmpPixels) << what;
        } else {
            ASSERT_TRUE(out.Empty()) << what;
            ASSERT_FALSE(warning.empty()) << what;
        }
    };
    for (size_t n = 0; n < file.size(); ++n)
        check(Bytes(file.begin(), file.begin() + n), "cut at " + std::to_string(n));
    std::mt19937 random(seed);
    for (int round = 0; round < 2000; ++round) {
        Bytes bent = file;
        const int flips = 1 + int(random() % 4);
        for (int f = 0; f < flips; ++f) bent[random() % bent.size()] ^= uint8_t(1u << (random() % 8));
        check(bent, "flip round " + std::to_string(round));
    }
}

// Hand-made pictures with their expected pixels, top row first.
struct HandMade {
    std::string Name;
    BmpLayout Layout;
    std::vector<TColor> Expected;
};

constexpr TColor K = 0x000000, W = 0xFFFFFF, R = 0x0000FF, G = 0x00FF00, B = 0xFF0000;
const std::vector<TColor> Palette7 = {0x123456, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0x808080};

BmpLayout Layout(int32_t width, int32_t height, uint16_t bits, uint32_t compression = 0) {
    BmpLayout s;
    s.Width = width;
    s.Height = height;
    s.Bits = bits;
    s.Compression = compression;
    return s;
}

std::vector<HandMade> HandMadePictures() {
    std::vector<HandMade> cases;
    // Top-down 24 bits: the first stored row is the top one.
    BmpLayout s = Layout(3, -2, 24);
    s.Pixels = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0x40, 0x50, 0x60, 0, 0, 0};
    cases.push_back({"top-down 24 bits", s, {R, G, B, W, K, 0x405060}});
    // 16 bits without bit fields: 5-5-5, widened by repeating the top bits.
    s = Layout(3, 2, 16);
    s.Pixels = {0xFF, 0x7F, 0x00, 0x00, 0x10, 0x42, 0, 0, 0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0};
    cases.push_back({"16 bits 5-5-5", s, {R, G, B, W, K, 0x848484}});
    // 32 bits without bit fields: blue, green, red and an unused byte.
    s = Layout(2, -2, 32);
    s.Pixels = {1, 2, 3, 99, 255, 255, 255, 0, 0, 0, 255, 7, 9, 8, 7, 0};
    cases.push_back({"top-down 32 bits", s, {0x010203, W, R, 0x090807}});
    // The large header's masks: 5-6-5.
    s = Layout(2, -2, 16, 3);
    s.HeaderSize = 108;
    s.Masks = {0xF800, 0x07E0, 0x001F};
    s.Pixels = {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x20, 0x00};
    cases.push_back({"V4 header 5-6-5", s, {R, G, B, 0x000400}});
    // Masks after a 40-byte header, in an unusual order: red in the low byte.
    s = Layout(2, 1, 32, 3);
    s.Masks = {0x000000FF, 0x0000FF00, 0x00FF0000};
    s.Pixels = {0x11, 0x22, 0x33, 0, 0xFF, 0, 0, 0xFF};
    cases.push_back({"bit fields after the header", s, {0x332211, R}});
    // A palette of two: indices past it are black.
    s = Layout(3, 1, 8);
    s.ColorsUsed = 2;
    s.Palette = {G, B};
    s.Pixels = {1, 0, 5, 0};
    cases.push_back({"short palette", s, {B, G, K}});
    s = Layout(10, 2, 1);
    s.HeaderSize = 12;
    s.Palette = {R, W};
    s.Pixels = {0xF0, 0x40, 0, 0, 0x81, 0x80, 0, 0};
    cases.push_back({"core header 1 bit", s, {W, R, R, R, R, R, R, W, W, R, W, W, W, W, R, R, R, R, R, W}});
    // Runs, a literal with its padding byte, an early end of line, a delta, a run longer
    // than the row and the end of the picture. Pixels never set stay black, not entry 0.
    s = Layout(6, 4, 8, 1);
    s.Palette = Palette7;
    s.Pixels = {3, 1, 0, 3, 2, 3, 2, 0, 0, 0,  // bottom row
                2, 4, 0, 2, 2, 1,              // two pixels, then two right and one up
                2, 5, 0, 0,                    //
                8, 6, 0, 1};
    cases.push_back({"RLE8 with delta", s, {0x808080, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080,  //
                                            K,        K,        K,        K,        0xFF00FF, 0xFF00FF,  //
                                            0x00FFFF, 0x00FFFF, K,        K,        K,        K,         //
                                            0x0000FF, 0x0000FF, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FF00}});
    // Four bits: runs alternate their two nibbles; a literal of five nibbles takes three
    // bytes and a padding byte.
    s = Layout(5, 2, 4, 2);
    s.Palette = Palette7;
    s.Pixels = {2, 0x12, 0,    2,    1,    0, 2, 0x33, 0, 0,  // bottom row
                0, 5,    0x34, 0x56, 0x00, 0, 0, 1};
    cases.push_back({"RLE4 with delta",
                     s,
                     {0xFF0000, 0x00FFFF, 0xFF00FF, 0x808080, 0x123456,  //
                      0x0000FF, 0x00FF00, K, 0xFF0000, 0xFF0000}});
    return cases;
}

TEST(BmpReader, ReadsHandMadeLayouts) {
    for (const HandMade& c : HandMadePictures()) {
        SCOPED_TRACE(c.Name);
        const Bytes file = BuildBmp(c.Layout);
        Bitmap out;
        std::string warning;
        ASSERT_TRUE(ReadBmp(file, out, &warning)) << warning;
        EXPECT_TRUE(warning.empty());
        EXPECT_EQ(out.Width(), c.Layout.Width);
        EXPECT_EQ(out.Height(), std::abs(c.Layout.Height));
        EXPECT_EQ(ColoursOf(out), c.Expected);
    }
}

TEST(BmpReader, LastRowWithoutItsPaddingIsAccepted) {
    Bytes file = BuildBmp(HandMadePictures()[0].Layout);  // rows of 9 bytes padded to 12
    file.erase(file.end() - 3, file.end());
    Bitmap out;
    EXPECT_TRUE(ReadBmp(file, out));
    EXPECT_EQ(out.Width(), 3);
}

TEST(BmpReader, DamagedFilesGiveAnEmptyPictureAndOneLineOfWarning) {
    BmpLayout base = Layout(4, 3, 8);
    base.Palette = {R, G, B};
    base.Pixels = Bytes(12, 1);
    BmpLayout noMasks = Layout(1, 1, 32, 3);
    noMasks.Pixels = {1, 2, 3, 4};
    const BmpLayout rle = HandMadePictures()[7].Layout;
    struct Case {
        std::string Name;
        BmpLayout Layout;
        std::function<void(Bytes&)> Damage;
    };
    const Case cases[] = {
        {"no bytes", base, [](Bytes& b) { b.clear(); }},
        {"ten bytes", base, [](Bytes& b) { b.resize(10); }},
        {"no signature", base, [](Bytes& b) { b[1] = 'X'; }},
        {"header size 0", base, [](Bytes& b) { Put32(b, 14, 0); }},
        {"header size beyond the file", base, [](Bytes& b) { Put32(b, 14, 5000); }},
        {"width 0", base, [](Bytes& b) { Put32(b, 18, 0); }},
        {"negative width", base, [](Bytes& b) { Put32(b, 18, uint32_t(-4)); }},
        {"height 0", base, [](Bytes& b) { Put32(b, 22, 0); }},
        {"7 bits", base, [](Bytes& b) { Put16(b, 28, 7); }},
        {"JPEG inside", base, [](Bytes& b) { Put32(b, 30, 4); }},
        {"RLE4 on 8 bits", base, [](Bytes& b) { Put32(b, 30, 2); }},
        {"bit fields on 8 bits", base, [](Bytes& b) { Put32(b, 30, 3); }},
        {"top-down run lengths", rle, [](Bytes& b) { Put32(b, 22, uint32_t(-4)); }},
        {"pixels inside the header", base, [](Bytes& b) { Put32(b, 10, 20); }},
        {"pixels past the end", base, [](Bytes& b) { Put32(b, 10, uint32_t(b.size() + 10)); }},
        {"no room for a palette", base, [](Bytes& b) { Put32(b, 10, 54); }},
        {"truncated pixels", base, [](Bytes& b) { b.erase(b.end() - 5, b.end()); }},
        {"absurd size", base,
         [](Bytes& b) {
             Put32(b, 18, 70000);
             Put32(b, 22, 70000);
         }},
        {"run lengths cut short", rle, [](Bytes& b) { b.erase(b.end() - 6, b.end()); }},
        {"literal past the end", rle,
         [](Bytes& b) {
             b.resize(2);
             b.insert(b.end(), {0, 40, 1, 2});
         }},
        {"bit field masks missing", noMasks, [](Bytes&) {}},
        // Refused before anything is allocated: a few bytes of runs cannot make millions of pixels.
        {"run lengths for far more pixels than they hold", rle,
         [](Bytes& b) {
             Put32(b, 18, 1);
             Put32(b, 22, 67043334);
         }},
        {"a side over 16384", rle,
         [](Bytes& b) {
             b.resize(b.size() + 400, 0);
             Put32(b, 18, 16385);
             Put32(b, 22, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Bytes file = BuildBmp(c.Layout);
        c.Damage(file);
        Bitmap out(5, 5);
        std::string warning;
        EXPECT_FALSE(ReadBmp(file, out, &warning));
        EXPECT_TRUE(out.Empty());
        EXPECT_FALSE(warning.empty());
        EXPECT_EQ(warning.find('\n'), std::string::npos);
    }
}

TEST(BmpReader, WarningGoesToStandardErrorWithoutACaller) {
    const Bytes junk = {'B', 'M', 1, 2, 3};
    Bitmap out;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadBmp(junk, out));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("damaged BMP"), std::string::npos);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
}

TEST(BmpReader, SurvivesTruncatedAndBitFlippedHandMadeFiles) {
    uint32_t seed = 7001;
    for (const HandMade& c : HandMadePictures()) Torture(c.Name, BuildBmp(c.Layout), seed++);
}

// Pictures written by ImageMagick from a generated picture, at every depth and compression it
// writes, must decode to what ImageMagick itself reads back from the same file and, where the
// format keeps every colour, to the source picture.
class ImageMagickBmp : public testing::Test {
protected:
    static constexpr const char* Convert = "/usr/bin/convert";

    void SetUp() override {
        if (access(Convert, X_OK) != 0) GTEST_SKIP() << Convert << " is not installed";
        std::string pattern = testing::TempDir() + "kibbo-bmp-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        StoredDir = pattern + "/";
    }
    void TearDown() override {
        if (!StoredDir.empty()) std::filesystem::remove_all(StoredDir);
    }

    bool Run(const std::string& arguments) {
        return std::system((std::string(Convert) + " " + arguments + " 2>/dev/null").c_str()) == 0;
    }
    static Bytes ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    // 37x23 with horizontal runs (for the run-length coder) broken by single pixels, in up to
    // `colours` colours; written as a PPM, which needs no library.
    Bytes WriteSource(const std::string& name, int colours) {
        std::mt19937 random(4242);
        std::vector<std::array<uint8_t, 3>> table(static_cast<size_t>(colours));
        for (auto& c : table) c = {uint8_t(random()), uint8_t(random()), uint8_t(random())};
        Bytes rgb;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                int index = (x / 5 + 3 * (y / 2)) % colours;
                if ((x * 7 + y * 3) % 11 == 0) index = (x + y) % colours;
                rgb.insert(rgb.end(), table[size_t(index)].begin(), table[size_t(index)].end());
            }
        std::ofstream out(StoredDir + name, std::ios::binary);
        out << "P6\n" << Width << " " << Height << "\n255\n";
        out.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
        return rgb;
    }

    static constexpr int Width = 37, Height = 23;
    std::string StoredDir;
};

TEST_F(ImageMagickBmp, EveryDepthAndCompressionDecodesToTheSamePixels) {
    const Bytes many = WriteSource("many.ppm", 40);
    const Bytes sixteen = WriteSource("sixteen.ppm", 16);
    struct Case {
        std::string Name, Source, Options, Coder;
        uint32_t HeaderSize, Bits, Compression;
        bool Lossless;
        // Where our widening of narrow fields differs from ImageMagick's, its reading passed
        // through this gives ours.
        uint8_t (*AdjustReading)(uint8_t) = nullptr;
    };
    // ImageMagick reads four-bit fields back by a plain shift, so its white comes out as 240;
    // widened by repetition, 15 becomes 255 as it does for every other field width.
    auto fourBits = [](uint8_t v) { return uint8_t((v & 0xF0) | (v >> 4)); };
    const Case cases[] = {
        {"24 bits", "many.ppm", "", "BMP3", 40, 24, 0, true},
        {"8 bits", "many.ppm", "-type palette -compress none", "BMP3", 40, 8, 0, true},
        {"RLE8", "many.ppm", "-type palette -compress RLE", "BMP3", 40, 8, 1, true},
        {"4 bits", "sixteen.ppm", "-type palette -compress none", "BMP3", 40, 4, 0, true},
        {"4 bits, 16 colours chosen", "many.ppm", "-colors 16 -compress none", "BMP3", 40, 4, 0, false},
        {"1 bit", "many.ppm", "-monochrome", "BMP3", 40, 1, 0, false},
        {"core header 24 bits", "many.ppm", "", "BMP2", 12, 24, 0, true},
        {"core header 8 bits", "many.ppm", "-type palette -compress none", "BMP2", 12, 8, 0, true},
        {"core header 4 bits", "sixteen.ppm", "-type palette -compress none", "BMP2", 12, 4, 0, true},
        {"core header 1 bit", "many.ppm", "-monochrome", "BMP2", 12, 1, 0, false},
        {"16 bits 5-6-5", "many.ppm", "-define bmp:subtype=RGB565", "BMP", 124, 16, 3, false},
        {"16 bits 1-5-5-5", "many.ppm", "-alpha set -define bmp:subtype=ARGB1555", "BMP", 124, 16, 3, false},
        {"16 bits 4-4-4-4", "many.ppm", "-alpha set -define bmp:subtype=ARGB4444", "BMP", 124, 16, 3, false, fourBits},
        {"32 bits with bit fields", "many.ppm", "-alpha set", "BMP", 124, 32, 3, true},
        {"32 bits plain", "many.ppm", "-alpha set -define bmp3:alpha=true", "BMP3", 40, 32, 0, true},
    };
    uint32_t seed = 9001;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string bmp = StoredDir + "out.bmp", raw = StoredDir + "out.raw";
        ASSERT_TRUE(Run(StoredDir + c.Source + " " + c.Options + " " + c.Coder + ":" + bmp));
        ASSERT_TRUE(Run(bmp + " -depth 8 rgb:" + raw));
        const Bytes file = ReadAll(bmp);
        ASSERT_GE(file.size(), 30u);
        // The file is of the layout the case means to test.
        const uint32_t headerSize = uint32_t(file[14]) | uint32_t(file[15]) << 8;
        ASSERT_EQ(headerSize, c.HeaderSize);
        const uint32_t bits = headerSize == 12 ? file[24] : file[28];
        ASSERT_EQ(bits, c.Bits);
        if (headerSize > 12) {
            ASSERT_EQ(file[30], c.Compression);
        }

        Bitmap out;
        std::string warning;
        ASSERT_TRUE(ReadBmp(file, out, &warning)) << warning;
        ASSERT_EQ(out.Width(), Width);
        ASSERT_EQ(out.Height(), Height);
        Bytes reading = ReadAll(raw);
        if (c.AdjustReading) {
            for (uint8_t& v : reading) v = c.AdjustReading(v);
        }
        EXPECT_EQ(RgbOf(out), reading) << "against ImageMagick's reading of the same file";
        if (c.Lossless) {
            EXPECT_EQ(RgbOf(out), c.Source == "many.ppm" ? many : sixteen) << "against the source";
        }
        Torture(c.Name, file, seed++);
    }
}

}  // namespace
}  // namespace kibbo::raster
