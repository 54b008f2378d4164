// PNG in and out: our own round trip, PNGs of every kind made by ImageMagick, damaged files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <random>
#include <tuple>

#include "content/fixtures.h"
#include "content/png_io.h"

namespace kibbo::content {
namespace {

constexpr const char* Convert = "/usr/bin/convert";

bool HaveConvert() { return access(Convert, X_OK) == 0; }

// The arguments reach the shell unquoted, so a path in them must not contain spaces. Error output
// is discarded and only exit status 0 counts as success.
bool RunConvert(const std::string& arguments) {
    const std::string command = std::string(Convert) + " " + arguments + " 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// Bit depth, colour type and interlacing from the IHDR chunk, to be sure each case is the kind
// it claims.
std::tuple<int, int, bool> PngKind(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string error;
    // 29 bytes reach the interlace byte: 8 of signature, 8 of chunk length and type, and 13 of
    // header data. The -1 values match no expected kind, so an unreadable file fails the
    // comparison.
    if (!ReadWholeFile(path, bytes, error) || bytes.size() < 29) return {-1, -1, false};
    return {bytes[24], bytes[25], bytes[28] != 0};
}

// The same picture is written with and without its alpha channel, and each file is read back into
// the same RgbaImage, so the second read must also reset HasAlpha.
TEST(Png, RoundTripRgbaAndRgb) {
    const RgbaImage picture = RandomPicture(37, 23, 42, true);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(WritePng(picture, true, bytes, error)) << error;
    RgbaImage back;
    ASSERT_TRUE(ReadPng(bytes, back, error)) << error;
    EXPECT_EQ(back.Width, 37);
    EXPECT_EQ(back.Height, 23);
    EXPECT_TRUE(back.HasAlpha);
    EXPECT_EQ(back.Rgba, picture.Rgba);

    ASSERT_TRUE(WritePng(picture, false, bytes, error)) << error;
    ASSERT_TRUE(ReadPng(bytes, back, error)) << error;
    EXPECT_FALSE(back.HasAlpha);
    // Every fourth byte is alpha. Without a stored channel it must read as 255, while the colours
    // stay as they were even where the source was transparent.
    for (size_t i = 0; i < picture.Rgba.size(); ++i)
        ASSERT_EQ(back.Rgba[i], i % 4 == 3 ? 255 : picture.Rgba[i]) << "byte " << i;

    std::vector<uint8_t> again;
    ASSERT_TRUE(WritePng(picture, false, again, error));
    EXPECT_EQ(again, bytes) << "the same picture gives the same file";
}

TEST(Png, DamagedFilesGiveAMessage) {
    const RgbaImage picture = RandomPicture(20, 20, 7, true);
    std::vector<uint8_t> good;
    std::string error;
    ASSERT_TRUE(WritePng(picture, true, good, error));

    std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"not a PNG", {'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8}});
    // A PNG signature is 8 bytes long, so this file stops before the first chunk.
    cases.push_back({"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8)});
    // The width field occupies bytes 16 to 19, so a cut at 20 leaves the width but no height.
    cases.push_back({"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 20)});
    cases.push_back({"cut in the data", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2))});
    // The closing chunk has no data: 4 bytes of length, 4 of type and 4 of CRC make 12.
    cases.push_back({"no end chunk", std::vector<uint8_t>(good.begin(), good.end() - 12)});
    std::vector<uint8_t> badCrc = good;
    // The header chunk's data ends at byte 28, and its CRC fills bytes 29 to 32.
    badCrc[29] ^= 0xFF;  // inside the header chunk's CRC
    cases.push_back({"header CRC", badCrc});
    std::vector<uint8_t> hugeWidth = good;
    // PNG numbers are big-endian, so this is the top byte: a width of 20 becomes 0x7F000014. The
    // header CRC no longer matches either, so the file can be refused on both counts.
    hugeWidth[16] = 0x7F;  // width far beyond any picture
    cases.push_back({"huge width", hugeWidth});
    // The fixed seed makes every run damage the same bytes, so a failing case can be repeated by
    // its number.
    std::mt19937 random(3);
    for (int i = 0; i < 20; ++i) {
        std::vector<uint8_t> flipped = good;
        // Offset 33 is the first byte after the header chunk, which leaves width and height
        // intact. The XOR value runs from 1 to 255 and is never 0, so the byte really changes.
        flipped[33 + random() % (flipped.size() - 33)] ^= uint8_t(1 + random() % 255);
        cases.push_back({"flipped byte " + std::to_string(i), flipped});
    }
    for (const auto& [what, bytes] : cases) {
        RgbaImage image;
        // A marker width that none of the cases has, used below to see that a failed read did not
        // touch the caller's picture.
        image.Width = 99;
        error.clear();
        if (ReadPng(bytes, image, error)) {
            // A flipped byte in an ancillary place may still read; then the picture is whole.
            EXPECT_EQ(image.Rgba.size(), size_t(image.Width) * image.Height * 4) << what;
        } else {
            EXPECT_FALSE(error.empty()) << what;
            EXPECT_EQ(image.Width, 99) << what << ": the picture is left as it was";
        }
    }
    RgbaImage image;
    EXPECT_FALSE(ReadPngFile("/nonexistent/picture.png", image, error));
    // The message must name the path, since the caller may be working through many files.
    EXPECT_NE(error.find("/nonexistent/picture.png"), std::string::npos);
}

// Pictures that ImageMagick stores in each PNG kind without loss.
struct ConvertCase {
    const char* What;
    const char* Options;  // output options and format prefix
    int BitDepth;
    int ColourType;  // 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
    int GreyStep;    // 0 for a colour source, else a grey one whose levels lie this far apart
    bool Alpha;      // the source has alpha (0 or 255 for palette pictures)
    bool Interlaced = false;
};

RgbaImage SourceFor(const ConvertCase& c) {
    return MakePicture(
        19, 11,
        [&](int32_t x, int32_t y) -> TColor {
            if (c.GreyStep != 0) {
                // Rounds down to a multiple of GreyStep so that the level exists at the target
                // depth. Step 17 gives the sixteen 4-bit levels 0, 17 up to 255: at x 1, y 0 the
                // product 629 leaves 117 modulo 256, which rounds down to 102.
                const uint8_t v = uint8_t((x * 37 + y * 101) * c.GreyStep % 256 / c.GreyStep * c.GreyStep);
                return RGBColor(v, v, v);
            }
            // 12 colours, so a palette holds them all.
            static const TColor palette[] = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0xFF00FF,
                                             0x123456, 0x654321, 0x808080, 0x0A0B0C, 0xC0FFEE, 0x7F007F};
            return palette[(x + y * 3) % 12];
        },
        c.Alpha ? OpacityAt([&](int32_t x, int32_t y) {
            // Palette pictures get only fully clear or fully opaque pixels, with every third one
            // along a row clear; the other kinds get graded alpha.
            if (c.ColourType == 3) return uint8_t((x + y) % 3 ? 255 : 0);
            return uint8_t((x * 13 + y * 29) % 256);
        })
                : OpacityAt{});
}

// Each source is written by our own writer, converted by ImageMagick, and read back by our reader.
// The 16-bit kinds must return the original 8-bit values: 0x12 is widened to 0x1212 and has to
// come back as 0x12.
TEST(Png, ReadsEveryKindImageMagickWrites) {
    if (!HaveConvert()) GTEST_SKIP() << "ImageMagick is not installed";
    // Every option string ends in a format prefix with a colon, which has to touch the output
    // path; a space after it would split them into two arguments.
    const std::vector<ConvertCase> cases = {
        {"palette", "-type Palette PNG8:", 8, 3, 0, false},
        {"palette with transparency", "-type PaletteAlpha PNG8:", 8, 3, 0, true},
        {"grey 8-bit", "-type Grayscale -depth 8 PNG:", 8, 0, 1, false},
        {"grey 4-bit", "-type Grayscale -depth 4 PNG:", 4, 0, 17, false},
        {"grey 1-bit", "-type Bilevel PNG:", 1, 0, 255, false},
        {"grey with alpha", "-type GrayscaleAlpha -depth 8 PNG:", 8, 4, 1, true},
        {"RGB 16-bit", "-depth 16 PNG48:", 16, 2, 0, false},
        {"RGBA 16-bit", "-depth 16 PNG64:", 16, 6, 0, true},
        {"grey 16-bit", "-depth 16 -define png:bit-depth=16 -define png:color-type=0 PNG:", 16, 0, 1, false},
        {"RGB interlaced", "-interlace PNG PNG24:", 8, 2, 0, false, true},
    };
    TempDir folder;
    for (const ConvertCase& c : cases) {
        const RgbaImage source = SourceFor(c);
        const std::string in = folder.File("source.png");
        const std::string out = folder.File("made.png");
        std::string error;
        ASSERT_TRUE(WritePngFile(in, source, c.Alpha, error)) << error;
        ASSERT_TRUE(RunConvert(in + " " + c.Options + out)) << c.What;
        // ImageMagick may pick another depth or colour type than the one asked for. Without this
        // check a case could pass while testing a different kind of file.
        const auto [depth, type, interlaced] = PngKind(out);
        EXPECT_EQ(depth, c.BitDepth) << c.What;
        EXPECT_EQ(type, c.ColourType) << c.What;
        EXPECT_EQ(interlaced, c.Interlaced) << c.What;

        RgbaImage read;
        ASSERT_TRUE(ReadPngFile(out, read, error)) << c.What << ": " << error;
        // The pixel loops run over the source's size and index both pictures, so a difference in
        // size must end the test first.
        ASSERT_EQ(read.Width, source.Width) << c.What;
        ASSERT_EQ(read.Height, source.Height) << c.What;
        EXPECT_EQ(read.HasAlpha, c.Alpha) << c.What;
        int mismatches = 0;
        for (int32_t y = 0; y < source.Height; ++y) {
            for (int32_t x = 0; x < source.Width; ++x) {
                const uint8_t* want = source.Pixel(x, y);
                const uint8_t* got = read.Pixel(x, y);
                const uint8_t wantAlpha = c.Alpha ? want[3] : 255;
                // A fully transparent pixel's colour is not kept by every writer.
                const bool colourMatters = wantAlpha != 0;
                // Alpha is compared for every pixel, colours only where the pixel is at least
                // partly visible.
                if (got[3] != wantAlpha ||
                    (colourMatters && (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]))) {
                    // Only the first three bad pixels of a case are printed, as a wholly wrong
                    // picture would otherwise give 209 messages.
                    if (++mismatches <= 3)
                        ADD_FAILURE() << c.What << ": pixel " << x << "," << y << " is " << int(got[0]) << ","
                                      << int(got[1]) << "," << int(got[2]) << "," << int(got[3]);
                }
            }
        }
    }
}

}  // namespace
}  // namespace kibbo::content
