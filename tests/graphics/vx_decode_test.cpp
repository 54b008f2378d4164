/*
 * Checks how TBitmapX::DecodeVX turns VXC and VXA bytes into pixels, first on pictures small
 * enough to follow by hand, then on a generated one. VXBytes lays down a header and the rows,
 * bottom row first; DecodeVX fills a surface and, on request, a report; the tests compare pixels,
 * opacity and damage text. MakeSample builds a picture with all four row modes together with its
 * expected rows and plane, and the whole, truncated and bit-flipped runs share it. DecodeExactly
 * passes damaged copies in heap blocks of the exact length, where a memory checker can notice an
 * overread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <random>

#include "graphics/bitmap_x.h"
#include "graphics/surface_util.h"

namespace kibbo {
namespace {

using test::Bgr;
using test::PixelAt;
using test::VXBytes;

// Copies the plane into a vector so that EXPECT_EQ can compare and print it. begin() and end()
// come from two separate calls, so both must view the same storage.
std::vector<uint8_t> Plane(const TBitmapX& s) { return {s.AlphaPlane().begin(), s.AlphaPlane().end()}; }

// A raw row is its mode byte followed by blue, green and red for each pixel. RowModes is indexed
// by mode number, so this one row counts under [1].
TEST(DecodeVX, OneRawPixel) {
    VXBytes vx(false, 1, 1);
    vx.Add({1, 10, 20, 30});
    TBitmapX s;
    VXDecodeReport report;
    ASSERT_TRUE(s.DecodeVX(vx.Bytes(), &report));
    EXPECT_EQ(s.Width(), 1);
    EXPECT_EQ(PixelAt(s, 0, 0), (Bgr{10, 20, 30}));
    EXPECT_FALSE(s.HasAlpha());
    EXPECT_TRUE(report.Damage.empty());
    EXPECT_EQ(report.RowModes[1], 1);
}

// Rows are stored from the bottom up: the row written first lands at y = 1, and the repeat row
// then fills y = 0 from it.
TEST(DecodeVX, RepeatRowCopiesTheRowBelow) {
    VXBytes vx(false, 2, 2);
    vx.Add({7, 1, 2, 3, 4, 5, 6}).Add({0});  // any mode byte outside 0, 2, 3 is raw
    TBitmapX s;
    ASSERT_TRUE(s.DecodeVX(vx.Bytes()));
    EXPECT_EQ(PixelAt(s, 0, 1), (Bgr{1, 2, 3}));
    EXPECT_EQ(PixelAt(s, 1, 1), (Bgr{4, 5, 6}));
    EXPECT_EQ(PixelAt(s, 0, 0), (Bgr{1, 2, 3}));
    EXPECT_EQ(PixelAt(s, 1, 0), (Bgr{4, 5, 6}));
}

// A delta row starts as a copy of the row below, and each set mask bit replaces one byte with the
// next literal. Three pixels are 9 bytes, so the mask takes 2 bytes; 0x80 marks byte 0, the blue
// of pixel 0, which goes from 11 to 7.
TEST(DecodeVX, DeltaRowTakesMaskedBytesFromLiterals) {
    VXBytes vx(false, 3, 2, 2);
    vx.Add({1, 11, 12, 13, 14, 15, 16, 17, 18, 19}).Add({2, 0x80, 0x00, 7});
    TBitmapX s;
    ASSERT_TRUE(s.DecodeVX(vx.Bytes()));
    EXPECT_EQ(PixelAt(s, 0, 0), (Bgr{7, 12, 13}));
    EXPECT_EQ(PixelAt(s, 1, 0), (Bgr{14, 15, 16}));
    EXPECT_EQ(PixelAt(s, 2, 0), (Bgr{17, 18, 19}));

    // Every bit of a longer mask, most significant first, literals in order; then the next row.
    VXBytes wide(false, 3, 3, 2);
    // Bits 0, 2 and 8 are set, so the literals 1, 2, 3 land in blue and red of pixel 0 and red of
    // pixel 2. The row of nines shows that exactly three literals were consumed, since one more or
    // less would shift its mode byte.
    wide.Add({1, 0, 0, 0, 0, 0, 0, 0, 0, 0})
        .Add({2, 0b10100000, 0b10000000, 1, 2, 3})
        .Add({1, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    ASSERT_TRUE(s.DecodeVX(wide.Bytes()));
    EXPECT_EQ(PixelAt(s, 0, 1), (Bgr{1, 0, 2}));
    EXPECT_EQ(PixelAt(s, 2, 1), (Bgr{0, 0, 3}));
    EXPECT_EQ(PixelAt(s, 2, 0), (Bgr{9, 9, 9}));
}

TEST(DecodeVX, PlanarRowFillsEachChannelFromItsStream) {
    VXBytes vx(false, 4, 1);
    // After mode 3 come the blue, green and red streams, each closed by 0, 0. Blue is a run of
    // four 9s; green is two literals, 1 and 2, then a run of two 5s; red is a run of four 0s,
    // where 4, 0 is no end code because the count comes first.
    vx.Add({3, 4, 9, 0, 0, 0, 2, 1, 2, 2, 5, 0, 0, 4, 0, 0, 0});
    TBitmapX s;
    ASSERT_TRUE(s.DecodeVX(vx.Bytes()));
    EXPECT_EQ(PixelAt(s, 0, 0), (Bgr{9, 1, 0}));
    EXPECT_EQ(PixelAt(s, 1, 0), (Bgr{9, 2, 0}));
    EXPECT_EQ(PixelAt(s, 2, 0), (Bgr{9, 5, 0}));
    EXPECT_EQ(PixelAt(s, 3, 0), (Bgr{9, 5, 0}));

    // A stream that ends before the row does leaves the rest of its channel as it was.
    TBitmapX reused(2, 1, 0x7F7F7F);
    // Blue stops after one pixel, so pixel 1 keeps the 0x7F of the fill. The surface already has
    // the picture's size, 2 by 1.
    VXBytes shortBlue(false, 2, 1);
    shortBlue.Add({3, 1, 9, 0, 0, 2, 5, 0, 0, 2, 1, 0, 0});
    ASSERT_TRUE(reused.DecodeVX(shortBlue.Bytes()));
    EXPECT_EQ(PixelAt(reused, 0, 0), (Bgr{9, 5, 1}));
    EXPECT_EQ(PixelAt(reused, 1, 0), (Bgr{0x7F, 5, 1}));
}

TEST(DecodeVX, OpacityRowsStartAtTheirOwnOffset) {
    VXBytes vx(true, 5, 2);
    vx.Add({1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5}).Add({0});
    // Ten values for 5 by 2 pixels. The first stream gives three 255s, the second 7 and 8; both
    // end early and the rest of each row is 0, unlike a colour channel, which keeps its old
    // values.
    vx.Opacity(10, {3, 255, 0, 0, 0, 2, 7, 8, 0, 0});
    TBitmapX s;
    ASSERT_TRUE(s.DecodeVX(vx.Bytes()));
    ASSERT_TRUE(s.HasAlpha());
    EXPECT_EQ(Plane(s), (std::vector<uint8_t>{255, 255, 255, 0, 0, 7, 8, 0, 0, 0}));
}

TEST(DecodeVX, OpacityThatDoesNotFitLeavesAnOpaquePicture) {
    struct Case {
        const char* What;
        int32_t PlaneSize;
        int32_t PackedSizeDelta;  // added to the header's packed size
    };
    // The plane must hold 2 * 1 = 2 values, so 3 is refused; the second case claims 5 packed bytes
    // where 4 remain. The colour rows decode all the same and the result is still true.
    for (Case c : {Case{"plane size off by one", 3, 0}, Case{"packed size beyond the data", 2, 1}}) {
        VXBytes vx(true, 2, 1);
        vx.Add({1, 1, 2, 3, 4, 5, 6});
        vx.Opacity(c.PlaneSize, {2, 255, 0, 0});
        std::vector<uint8_t> bytes = vx.Bytes();
        // Byte 8 is the low byte of the little-endian packed size, so this turns 4 into 5 in the
        // header and leaves the data alone.
        bytes[8] = uint8_t(bytes[8] + c.PackedSizeDelta);
        TBitmapX s;
        ASSERT_TRUE(s.DecodeVX(bytes)) << c.What;
        EXPECT_FALSE(s.HasAlpha()) << c.What;
        EXPECT_TRUE(s.AlphaPlane().empty()) << c.What;
        EXPECT_EQ(PixelAt(s, 1, 0), (Bgr{4, 5, 6})) << c.What;
    }
}

TEST(DecodeVX, NotAPictureLeavesTheSurfaceAsItWas) {
    TBitmapX s(3, 2, 0x112233);
    const auto before = test::AllBytes(s);
    VXBytes vx(false, 1, 1);
    vx.Add({1, 10, 20, 30});
    auto bytes = vx.Bytes();
    // Spoils the fourth signature byte. The next call but one passes two bytes, too few for any
    // signature; both calls must return false before touching the surface.
    bytes[3] = 'C';
    EXPECT_FALSE(s.DecodeVX(bytes));
    EXPECT_FALSE(s.DecodeVX(std::span<const uint8_t>(bytes.data(), 2)));
    EXPECT_EQ(s.Width(), 3);
    EXPECT_EQ(test::AllBytes(s), before);

    // A width of zero still makes a valid picture: decoding succeeds and replaces the 3 by 2
    // surface with an empty one.
    VXBytes empty(false, 0, 5);
    EXPECT_TRUE(s.DecodeVX(empty.Bytes()));
    EXPECT_TRUE(s.Empty());
}

// Damaged pictures: the rows before the fault stand, the faulty row and those above are black.
TEST(DecodeVX, DamagedPicturesKeepTheRowsBeforeTheFault) {
    struct Case {
        const char* What;
        int32_t Width, Height;
        std::vector<uint8_t> Rows;
        int32_t GoodRows;  // bottom rows decoded before the fault
    };
    // Two pixels are 6 bytes, so the mask is (6 + 7) / 8 = 1 byte. In "delta literals past the
    // data" the second 0xFF is therefore already a literal, and three literals stand where the row
    // needs at least six.
    const Case cases[] = {
        {"repeat row with nothing below", 2, 2, {0, 0}, 0},
        {"delta row with nothing below", 2, 1, {2, 0x80, 1}, 0},
        {"raw row cut short", 2, 2, {1, 1, 2, 3, 4, 5, 6, 1, 9, 9}, 1},
        {"fewer rows than the height", 2, 3, {1, 1, 2, 3, 4, 5, 6, 0}, 2},
        {"planar run past the row", 2, 2, {1, 1, 2, 3, 4, 5, 6, 3, 3, 9, 0, 0}, 1},
        {"planar literals past the row", 2, 2, {1, 1, 2, 3, 4, 5, 6, 3, 0, 3, 1, 2, 3, 0, 0}, 1},
        {"planar literals past the data", 2, 2, {1, 1, 2, 3, 4, 5, 6, 3, 0, 2, 1}, 1},
        {"planar stream without its end", 2, 2, {1, 1, 2, 3, 4, 5, 6, 3, 2, 9}, 1},
        {"delta literals past the data", 2, 2, {1, 1, 2, 3, 4, 5, 6, 2, 0xFF, 0xFF, 1, 2}, 1},
        {"delta mask past the data", 2, 2, {1, 1, 2, 3, 4, 5, 6, 2}, 1},
    };
    for (const Case& c : cases) {
        VXBytes vx(false, c.Width, c.Height);
        vx.Add(c.Rows);
        // Exactly the picture's bytes on the heap, so that any read past them is caught.
        auto heap = std::make_unique<uint8_t[]>(vx.Bytes().size());
        std::memcpy(heap.get(), vx.Bytes().data(), vx.Bytes().size());
        // The grey fill gives the black rows meaning: they come out black just when the decoder
        // clears them itself.
        TBitmapX s(c.Width, c.Height, 0x7F7F7F);
        VXDecodeReport report;
        // Damage is not a failed decode: the call returns true and the report carries the text.
        ASSERT_TRUE(s.DecodeVX(std::span<const uint8_t>(heap.get(), vx.Bytes().size()), &report)) << c.What;
        EXPECT_FALSE(report.Damage.empty()) << c.What;
        ASSERT_EQ(s.Height(), c.Height) << c.What;
        for (int32_t y = 0; y < c.Height; ++y) {
            // y = 0 is the top, so with Height 3 and GoodRows 2, rows 1 and 2 are good and row 0
            // is black. Each good row begins with 1, 2, 3, so column 0 tells them apart.
            const bool good = y >= c.Height - c.GoodRows;
            const Bgr expected = good ? Bgr{1, 2, 3} : Bgr{};
            EXPECT_EQ(PixelAt(s, 0, y), expected) << c.What << " row " << y;
        }
    }
}

TEST(DecodeVX, DamagedOpacityKeepsTheRowsBeforeTheFault) {
    struct Case {
        const char* What;
        std::vector<uint8_t> Packed;
        std::vector<uint8_t> Plane;
    };
    // A code that would overrun its row is dropped whole: three literals for two pixels write
    // nothing. Values written before a fault stay, so {2, 9} keeps its two 9s although the end
    // code is missing, whereas a planar colour row without its end turns black.
    const Case cases[] = {
        {"run past the row", {2, 9, 0, 0, 3, 5, 0, 0}, {9, 9, 0, 0}},
        {"literals past the row", {0, 3, 1, 2, 3, 0, 0}, {0, 0, 0, 0}},
        {"literals past the section", {2, 9, 0, 0, 0, 2, 1}, {9, 9, 0, 0}},
        {"rows without their end", {2, 9}, {9, 9, 0, 0}},
    };
    for (const Case& c : cases) {
        VXBytes vx(true, 2, 2);
        vx.Add({1, 1, 2, 3, 4, 5, 6, 0});
        vx.Opacity(4, c.Packed);
        TBitmapX s;
        VXDecodeReport report;
        ASSERT_TRUE(s.DecodeVX(vx.Bytes(), &report)) << c.What;
        EXPECT_FALSE(report.Damage.empty()) << c.What;
        ASSERT_TRUE(s.HasAlpha()) << c.What;
        EXPECT_EQ(Plane(s), c.Plane) << c.What;
    }
}

// A VXA of every row mode, written by a small encoder here, for the fuzz runs.
struct Sample {
    std::vector<uint8_t> Bytes;
    std::vector<std::vector<uint8_t>> Rows;  // top row first, 3*width bytes each
    std::vector<uint8_t> Plane;
    int32_t Width, Height;
};

// Each row is made as plain bytes first and then encoded, so Rows is an expectation that does not
// depend on the decoder. Random bytes start at 1 and the planar pattern uses 1, 51, 101 and 151,
// so a blanked row cannot pass for a decoded one.
Sample MakeSample(std::mt19937& rng) {
    Sample out;
    out.Width = 37;
    out.Height = 23;
    const size_t rowBytes = size_t(out.Width) * 3;
    std::uniform_int_distribution<int> byte(1, 255);
    out.Rows.assign(size_t(out.Height), std::vector<uint8_t>(rowBytes));
    VXBytes vx(true, out.Width, out.Height);
    std::vector<uint8_t> below;
    for (int32_t stored = 0; stored < out.Height; ++stored) {
        auto& row = out.Rows[size_t(out.Height - 1 - stored)];
        // The first stored row must be raw, since repeat and delta rows need one below. The modes
        // then cycle raw, repeat, delta, planar; 23 rows give five planar ones and six of each
        // other mode.
        const int mode = stored == 0 ? 1 : std::array{1, 0, 2, 3}[size_t(stored % 4)];
        if (mode == 1) {
            for (auto& b : row) b = uint8_t(byte(rng));
            vx.Add({1}).Add(row);
        } else if (mode == 0) {
            row = below;
            vx.Add({0});
        } else if (mode == 2) {
            row = below;
            std::vector<uint8_t> mask((rowBytes + 7) / 8, 0), literals;
            // Steps of 1 to 5 bytes scatter the changes. Literals are pushed in the order the mask
            // bits are read; byte 10, for instance, sets bit 0x20 of mask byte 1.
            for (size_t i = 0; i < rowBytes; i += size_t(1 + byte(rng) % 5)) {
                row[i] = uint8_t(byte(rng));
                mask[i >> 3] |= uint8_t(0x80 >> (i & 7));
                literals.push_back(row[i]);
            }
            vx.Add({2}).Add(mask).Add(literals);
        } else {
            // Values change every five pixels and differ between channels: 1, 51, 101 for pixels 0
            // to 4, then 51, 101, 151. Over 37 pixels PackStream finds seven runs of five and
            // packs the last two pixels as literals, so both kinds of code occur.
            for (size_t i = 0; i < rowBytes; ++i) row[i] = uint8_t(1 + (i / 3 / 5 + i % 3) % 4 * 50);
            vx.Add({3});
            for (int c = 0; c < 3; ++c) {
                std::vector<uint8_t> channel;
                for (int32_t x = 0; x < out.Width; ++x) channel.push_back(row[size_t(x) * 3 + size_t(c)]);
                vx.Add(test::PackStream(channel));
            }
        }
        below = row;
    }
    std::vector<uint8_t> packed;
    // Opacity rows are packed from y = 0 downwards, the reverse of the colour rows. Each has nine
    // runs of four and one literal.
    for (int32_t y = 0; y < out.Height; ++y) {
        std::vector<uint8_t> values(size_t(out.Width));
        for (int32_t x = 0; x < out.Width; ++x)
            values[size_t(x)] = std::array<uint8_t, 5>{0, 128, 192, 255, 77}[size_t((x / 4 + y) % 5)];
        out.Plane.insert(out.Plane.end(), values.begin(), values.end());
        const auto codes = test::PackStream(values);
        packed.insert(packed.end(), codes.begin(), codes.end());
    }
    vx.Opacity(out.Width * out.Height, packed);
    out.Bytes = vx.Bytes();
    return out;
}

// Compares the row's own 3 * width bytes, leaving out any padding after them.
bool RowEquals(const TBitmapX& s, int32_t y, const std::vector<uint8_t>& row) {
    return std::memcmp(s.ScanRow(y), row.data(), row.size()) == 0;
}

bool RowIsBlack(const TBitmapX& s, int32_t y) {
    const uint8_t* p = s.ScanRow(y);
    return std::all_of(p, p + s.Width() * 3, [](uint8_t b) { return b == 0; });
}

// Decodes from a heap buffer of exactly the given bytes, so that a read past them is caught.
void DecodeExactly(TBitmapX& s, const std::vector<uint8_t>& bytes, size_t length) {
    // Length 0 still gets a one-byte block, while the span passed on stays empty.
    auto heap = std::make_unique<uint8_t[]>(length > 0 ? length : 1);
    std::memcpy(heap.get(), bytes.data(), length);
    s.DecodeVX(std::span<const uint8_t>(heap.get(), length));
}

TEST(DecodeVX, EveryRowModeTogether) {
    std::mt19937 rng(1234);  // seed 1234
    const Sample sample = MakeSample(rng);
    TBitmapX s;
    VXDecodeReport report;
    ASSERT_TRUE(s.DecodeVX(sample.Bytes, &report));
    EXPECT_TRUE(report.Damage.empty()) << report.Damage;
    // Checks the sample as much as the decoder: a mode missing here would also go untested in the
    // damaged runs.
    for (int m = 0; m < 4; ++m) EXPECT_GT(report.RowModes[m], 0) << "mode " << m;
    for (int32_t y = 0; y < sample.Height; ++y) EXPECT_TRUE(RowEquals(s, y, sample.Rows[size_t(y)])) << "row " << y;
    EXPECT_EQ(Plane(s), sample.Plane);
}

TEST(DecodeVX, TruncatedPicturesKeepABottomPrefixOfRows) {
    std::mt19937 rng(1234);  // seed 1234
    const Sample sample = MakeSample(rng);
    for (size_t length = 0; length <= sample.Bytes.size(); ++length) {
        TBitmapX s;
        DecodeExactly(s, sample.Bytes, length);
        // The header takes 32 bytes; with fewer there is no size to decode to.
        if (length < 32) {
            EXPECT_TRUE(s.Empty());
            continue;
        }
        ASSERT_EQ(s.Height(), sample.Height);
        // Rows decoded correctly form a run from the bottom; everything above them is black.
        int32_t y = sample.Height - 1;
        while (y >= 0 && RowEquals(s, y, sample.Rows[size_t(y)])) --y;
        for (; y >= 0; --y) ASSERT_TRUE(RowIsBlack(s, y)) << "length " << length << " row " << y;
        // Either no plane or one of full size is accepted, but not a partial one.
        if (s.HasAlpha()) {
            ASSERT_EQ(s.AlphaPlane().size(), sample.Plane.size());
        }
    }
}

TEST(DecodeVX, BitFlippedPicturesStayInsideTheirBuffers) {
    std::mt19937 rng(20240601);  // seed 20240601
    const Sample sample = MakeSample(rng);
    std::uniform_int_distribution<size_t> at(0, sample.Bytes.size() * 8 - 1);
    std::uniform_int_distribution<int> flips(1, 6);
    // Two flips on the same bit cancel out, so a round may change less than it draws. Truncated
    // rounds keep between 1/98 and 97/98 of the bytes; round 4 keeps 5/98.
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes = sample.Bytes;
        for (int f = flips(rng); f > 0; --f) {
            const size_t bit = at(rng);
            bytes[bit / 8] ^= uint8_t(1u << (bit % 8));
        }
        // Truncate one round in four as well.
        const size_t length = round % 4 == 0 ? bytes.size() * size_t(1 + round % 97) / 98 : bytes.size();
        TBitmapX s;
        DecodeExactly(s, bytes, length);
        // A flip may have hit the header, so sizes are held against the surface's own Width and
        // Height, not the sample's. Pixel values are left unchecked.
        if (s.HasAlpha()) {
            ASSERT_EQ(s.AlphaPlane().size(), size_t(s.Width()) * size_t(s.Height()));
        }
        if (!s.Empty()) {
            ASSERT_EQ(s.Rows().size(), size_t(s.Height()));
        }
    }
}

}  // namespace
}  // namespace kibbo
