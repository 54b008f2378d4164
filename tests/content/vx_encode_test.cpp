// The packed-picture encoder: shortest code streams, shortest row modes, header layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>

#include "content/fixtures.h"
#include "content/vx_encode.h"
#include "content/vx_info.h"
#include "le_bytes.h"

namespace kibbo::content {
namespace {

using testing::U32At;

// The plain quadratic search over every way to cut values into runs and literal blocks.
size_t ReferencePackedSize(const std::vector<uint8_t>& values) {
    const size_t n = values.size();
    // best[i] is the fewest bytes that code the first i values, leaving out the end code. Length 1
    // is tried from each i, so best[i] is already finite when the outer loop reaches it and the
    // sums below cannot overflow.
    std::vector<size_t> best(n + 1, std::numeric_limits<size_t>::max());
    best[0] = 0;
    for (size_t i = 0; i < n; ++i) {
        // A count is stored in one byte, so a run or a literal block holds at most 255 values. A
        // literal costs its two code bytes plus its values, a run costs two bytes whatever its
        // length: five equal values take 7 bytes as a literal and 2 as a run.
        for (size_t length = 1; length <= 255 && i + length <= n; ++length) {
            best[i + length] = std::min(best[i + length], best[i] + 2 + length);
            const bool equal =
                std::all_of(values.begin() + i, values.begin() + i + length, [&](uint8_t v) { return v == values[i]; });
            if (equal) best[i + length] = std::min(best[i + length], best[i] + 2);
        }
    }
    // The end code adds two bytes, so an empty input gives 2.
    return best[n] + 2;
}

// Reads a code stream back; fails the test on a malformed one.
std::vector<uint8_t> Unpack(const std::vector<uint8_t>& codes) {
    std::vector<uint8_t> values;
    size_t at = 0;
    while (at + 2 <= codes.size()) {
        const uint8_t n = codes[at], v = codes[at + 1];
        at += 2;
        // A zero count announces a literal block whose length is the second byte. A literal of
        // length zero would carry nothing, which leaves the pair 0, 0 free to end the stream.
        if (n == 0 && v == 0) {
            EXPECT_EQ(at, codes.size()) << "bytes after the end code";
            return values;
        }
        if (n != 0) {
            values.insert(values.end(), n, v);
        } else {
            EXPECT_LE(at + v, codes.size());
            values.insert(values.end(), codes.begin() + at, codes.begin() + at + v);
            at += v;
        }
    }
    ADD_FAILURE() << "no end code";
    return values;
}

TEST(PackRuns, IsShortestAndReadsBack) {
    // Seeded sequences mixing short and long runs (past 255) with noise.
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        std::mt19937 random(seed);
        std::vector<uint8_t> values;
        // This is the size to reach, not the final one: the last run is added whole, so 698 values
        // can still grow to 1298. A length of 0 tests the empty sequence.
        const size_t length = random() % 700;
        while (values.size() < length) {
            const uint32_t kind = random() % 4;
            const uint8_t v = uint8_t(random() % 3);  // few values, so runs meet by chance too
            // Kind 0 gives runs that may have to be split at 255, kind 1 short runs of 1 to 4
            // where run and literal cost nearly the same. The other two kinds add a single value,
            // and kind 2 draws it from the whole byte range.
            const size_t count = kind == 0 ? 1 + random() % 600 : kind == 1 ? 1 + random() % 4 : 1;
            values.insert(values.end(), count, kind == 2 ? uint8_t(random()) : v);
        }
        std::vector<uint8_t> codes;
        PackRuns(values, codes);
        EXPECT_EQ(Unpack(codes), values) << "seed " << seed;
        // Sizes are compared, not bytes, because different streams can share the shortest length:
        // 256 equal values cut as 255 + 1 or as 128 + 128 both take 4 bytes before the end code.
        EXPECT_EQ(codes.size(), ReferencePackedSize(values)) << "seed " << seed;
        EXPECT_EQ(PackedRunsSize(values), codes.size()) << "seed " << seed;
    }
}

TEST(PackRuns, EdgeLengths) {
    struct Case {
        std::vector<uint8_t> Values;
        std::vector<uint8_t> Codes;
    };
    // Codes shows one shortest stream, and the checks below use its length alone. A lone value is
    // cheaper as a run of one (2 bytes) than as a literal (3). For {1, 2, 2, 3} one literal takes
    // 6 bytes, while cutting out the pair takes 3 + 2 + 3 = 8.
    const std::vector<Case> cases = {
        {{}, {0, 0}},
        {{7}, {1, 7, 0, 0}},
        {std::vector<uint8_t>(255, 9), {255, 9, 0, 0}},
        {std::vector<uint8_t>(256, 9), {255, 9, 1, 9, 0, 0}},
        {{1, 2, 3}, {0, 3, 1, 2, 3, 0, 0}},
        // A pair inside a literal costs as much as a run but keeps the block whole.
        {{1, 2, 2, 3}, {0, 4, 1, 2, 2, 3, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> codes;
        PackRuns(c.Values, codes);
        EXPECT_EQ(codes.size(), c.Codes.size()) << "length " << c.Values.size();
        EXPECT_EQ(Unpack(codes), c.Values);
    }
    // 300 distinct-neighbour values need two literal blocks.
    std::vector<uint8_t> noise(300);
    // Neighbours differ by 6 or 8, or by 243 or 245 where the remainder wraps, so no two adjacent
    // values are equal. The largest possible value, 251, still fits a byte.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 7 % 251 + (i & 1));
    std::vector<uint8_t> codes;
    PackRuns(noise, codes);
    // Blocks of 255 and 45 values take 257 + 47 bytes, and the end code brings the total to 306.
    EXPECT_EQ(codes.size(), 300 + 2 * 2 + 2u);
    EXPECT_EQ(Unpack(codes), noise);
}

TEST(QuantiseOpacity, NearestLevelTiesToMoreOpaque) {
    // The cases sit on both sides of each midpoint between the levels 0, 128, 192 and 255. 64 and
    // 160 are exact ties and go up; 223 is 31 from 192 and 32 from 255, so it goes down.
    const std::vector<std::pair<int, int>> cases = {{0, 0},     {63, 0},    {64, 128},  {100, 128},
                                                    {128, 128}, {159, 128}, {160, 192}, {192, 192},
                                                    {223, 192}, {224, 255}, {255, 255}};
    for (auto [alpha, level] : cases) EXPECT_EQ(QuantiseOpacity(uint8_t(alpha)), level) << "alpha " << alpha;
}

// Rows chosen so that each mode wins somewhere: a noisy bottom row (raw), its copy (repeat), the
// copy with two bytes changed (delta), a flat row (planar), and flat rows of another colour.
RgbaImage EveryModePicture(int32_t width) {
    std::mt19937 random(5);
    std::vector<TColor> noise(static_cast<size_t>(width));
    for (TColor& c : noise) c = random() & 0xFFFFFF;
    // Rows are coded from y = 5 upwards, so a row is compared with the one at y + 1. At width 40,
    // row 1 takes 17 bytes as planar runs against 121 raw, and row 0 then repeats it in one byte.
    return MakePicture(width, 6, [&](int32_t x, int32_t y) -> TColor {
        switch (y) {
            case 5:
            case 4: return noise[size_t(x)];
            case 3: return x == 1 ? 0x123456 : noise[size_t(x)];
            case 2: return 0x808080;
            default: return x < width / 2 ? 0x0000FF : 0xFF0000;
        }
    });
}

TEST(EncodeVX, EveryRowIsStoredInItsShortestMode) {
    // In the 300-wide picture the red channel has four runs (8 bytes and an end code), and the two
    // zero channels need two runs each because 300 exceeds 255. With the mode byte a row takes 1 +
    // 10 + 6 + 6 = 23 bytes, against 901 raw.
    std::vector<RgbaImage> pictures = {
        EveryModePicture(40), EveryModePicture(3), RandomPicture(17, 9, 11),
        MakePicture(300, 4, [](int32_t x, int32_t y) { return TColor(x / 90 * 40 + y); })};
    for (const RgbaImage& picture : pictures) {
        const std::vector<uint8_t> bytes = EncodeVX(picture, VXKind::VXC);
        VXInfo info;
        std::string error;
        ASSERT_TRUE(InspectVX(bytes, info, error)) << error;
        ASSERT_EQ(info.Rows.size(), size_t(picture.Height));
        const size_t rowBytes = size_t(picture.Width) * 3;
        // Holds the row coded just before, which is the one below in the picture. It stays empty
        // for the first row, which therefore has nothing to repeat or to differ from.
        std::vector<uint8_t> previous;
        for (const VXRowInfo& row : info.Rows) {
            std::vector<uint8_t> bgr(rowBytes);
            // The picture keeps red first and the stored row blue first, hence the reversed
            // channel index.
            for (int32_t x = 0; x < picture.Width; ++x)
                for (int c = 0; c < 3; ++c) bgr[size_t(x) * 3 + size_t(c)] = picture.Pixel(x, row.Y)[2 - c];
            // The sizes each mode would take, worked out here from the row itself.
            size_t shortest = 1 + rowBytes;
            // An unchanged row needs its mode byte alone. A delta row adds a mask with one bit per
            // colour byte, then the changed bytes.
            if (!previous.empty()) {
                size_t changed = 0;
                for (size_t i = 0; i < rowBytes; ++i) changed += bgr[i] != previous[i];
                shortest =
                    std::min(shortest, changed == 0 ? size_t(1) : 1 + size_t(VXMaskLength(picture.Width)) + changed);
            }
            // Planar rows pack blue, green and red as three separate streams, each with its own
            // end code, after one mode byte.
            size_t planar = 1;
            for (int c = 0; c < 3; ++c) {
                std::vector<uint8_t> channel;
                for (size_t i = size_t(c); i < rowBytes; i += 3) channel.push_back(bgr[i]);
                planar += ReferencePackedSize(channel);
            }
            shortest = std::min(shortest, planar);
            EXPECT_EQ(row.Size, shortest) << picture.Width << "x" << picture.Height << " row " << row.Y;
            // Modes 1 (raw) and 3 (planar) stand on their own; 0 (repeat) and 2 (delta) need an
            // earlier row.
            if (previous.empty()) {
                EXPECT_TRUE(row.ModeByte == 1 || row.ModeByte == 3) << "first row refers back";
            }
            previous = bgr;
        }
    }
    // The picture built for it uses all four modes.
    VXEncodeStats stats;
    EncodeVX(EveryModePicture(40), VXKind::VXC, &stats);
    for (int mode = 0; mode < 4; ++mode) EXPECT_GT(stats.RowModeCounts[size_t(mode)], 0) << "mode " << mode;
}

TEST(EncodeVX, HeaderFields) {
    const RgbaImage picture = MakePicture(
        5, 3, [](int32_t x, int32_t) { return TColor(x); },
        [](int32_t x, int32_t) { return uint8_t(x < 3 ? 255 : 0); });
    VXEncodeStats stats;
    const std::vector<uint8_t> vxa = EncodeVX(picture, VXKind::VXA, &stats);
    EXPECT_EQ(std::memcmp(vxa.data(), "VXA\0", 4), 0);
    EXPECT_EQ(U32At(vxa, 20), 5u);
    EXPECT_EQ(U32At(vxa, 24), 3u);
    EXPECT_EQ(U32At(vxa, 28), 2u);  // ceil(15 / 8)
    // Bytes 12 to 19 lie between the opacity size and the width and must stay zero.
    for (size_t i = 12; i < 20; ++i) EXPECT_EQ(vxa[i], 0) << "reserved byte " << i;
    const uint32_t alphaOffset = U32At(vxa, 4);
    // The opacity section starts right after the 32-byte header and the colour rows. It opens with
    // a 4-byte plane size, which the packed size at offset 8 leaves out: here 3 rows of 6 bytes
    // give 18.
    EXPECT_EQ(alphaOffset, 32 + stats.ColourRowBytes);
    EXPECT_EQ(U32At(vxa, alphaOffset), 15u);  // plane size
    EXPECT_EQ(U32At(vxa, 8), stats.AlphaPackedSize);
    EXPECT_EQ(vxa.size(), alphaOffset + 4 + stats.AlphaPackedSize);
    // Each opacity row is (3,255)(2,0)(0,0): three opaque pixels then two clear ones.
    const std::vector<uint8_t> row = {3, 255, 2, 0, 0, 0};
    for (size_t y = 0; y < 3; ++y)
        EXPECT_TRUE(std::equal(row.begin(), row.end(), vxa.begin() + alphaOffset + 4 + y * row.size())) << y;

    const std::vector<uint8_t> vxc = EncodeVX(picture, VXKind::VXC);
    EXPECT_EQ(std::memcmp(vxc.data(), "VX/B", 4), 0);
    EXPECT_EQ(U32At(vxc, 4), 0u);
    EXPECT_EQ(U32At(vxc, 8), 0u);
    // The statistics come from the VXA encoding above, so this also checks that the colour rows
    // take the same space in both kinds.
    EXPECT_EQ(vxc.size(), 32 + stats.ColourRowBytes);

    // Mask length rounds up for every width.
    EXPECT_EQ(VXMaskLength(1), 1);
    EXPECT_EQ(VXMaskLength(8), 3);
    EXPECT_EQ(VXMaskLength(3), 2);
    EXPECT_EQ(VXMaskLength(640), 240);
}

TEST(EncodeVX, ColourRowsGoBottomRowFirst) {
    // One raw-sized row per picture row: the first stored row is the bottom one.
    const RgbaImage picture =
        MakePicture(1, 2, [](int32_t, int32_t y) { return y == 0 ? RGBColor(1, 2, 3) : RGBColor(4, 5, 6); });
    const std::vector<uint8_t> bytes = EncodeVX(picture, VXKind::VXC);
    // At width 1 a raw row takes 1 + 3 bytes. A delta would take 1 + 1 + 3 and planar 1 + 3 * 4,
    // so both rows are raw and the layout can be read off directly.
    ASSERT_EQ(bytes.size(), 32u + 4 + 4);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 32, bytes.end()), (std::vector<uint8_t>{1, 6, 5, 4, 1, 3, 2, 1}));
}

TEST(EncodeVX, EmptyAndDeterministic) {
    const std::vector<uint8_t> empty = EncodeVX(RgbaImage{}, VXKind::VXA);
    EXPECT_EQ(U32At(empty, 20), 0u);
    EXPECT_EQ(U32At(empty, 24), 0u);
    const RgbaImage picture = RandomPicture(33, 21, 99, true);
    EXPECT_EQ(EncodeVX(picture, VXKind::VXA), EncodeVX(picture, VXKind::VXA));
}

TEST(InspectVX, DamagedPicturesAreReportedNotFollowed) {
    // Builds a 32-byte header with width, height and mask length written low byte first at 20, 24
    // and 28. The offsets at 4 and 8 stay zero, as in a picture without opacity.
    auto header = [](const char* magic, int32_t width, int32_t height, int32_t mask) {
        std::vector<uint8_t> bytes(32, 0);
        std::memcpy(bytes.data(), magic, 4);
        for (int i = 0; i < 4; ++i) {
            bytes[size_t(20 + i)] = uint8_t(width >> (8 * i));
            bytes[size_t(24 + i)] = uint8_t(height >> (8 * i));
            bytes[size_t(28 + i)] = uint8_t(mask >> (8 * i));
        }
        return bytes;
    };
    auto with = [](std::vector<uint8_t> bytes, std::vector<uint8_t> rows) {
        bytes.insert(bytes.end(), rows.begin(), rows.end());
        return bytes;
    };
    struct Case {
        const char* What;
        std::vector<uint8_t> Bytes;
        bool Valid;
    };
    // The valid planar row decodes to four 9s, then the literal 1, 2 with two 5s, then four 0s. A
    // width of 3 has nine colour bytes and so needs a 2-byte mask, which the short-mask case
    // lacks. An empty picture needs no row data even with a height of 5.
    const std::vector<Case> cases = {
        {"short header", std::vector<uint8_t>(20, 0), false},
        {"wrong magic", with(header("VX/C", 1, 1, 1), {1, 1, 2, 3}), false},
        {"1x1 raw row", with(header("VX/B", 1, 1, 1), {1, 10, 20, 30}), true},
        {"first row repeats nothing", with(header("VX/B", 1, 1, 1), {0}), false},
        {"first row is a delta", with(header("VX/B", 1, 1, 1), {2, 0x80, 7}), false},
        {"raw row cut short", with(header("VX/B", 2, 1, 1), {1, 1, 2, 3}), false},
        {"run past the row", with(header("VX/B", 2, 1, 1), {3, 3, 9, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0}), false},
        {"planar row of width 4", with(header("VX/B", 4, 1, 2), {3, 4, 9, 0, 0, 0, 2, 1, 2, 2, 5, 0, 0, 4, 0, 0, 0}),
         true},
        {"stream without an end", with(header("VX/B", 4, 1, 2), {3, 4, 9}), false},
        {"delta mask too short for the row", with(header("VX/B", 3, 2, 1), {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 2, 0x80, 7}),
         false},
        {"empty picture", header("VX/B", 0, 5, 0), true},
    };
    for (const Case& c : cases) {
        VXInfo info;
        std::string error;
        EXPECT_EQ(InspectVX(c.Bytes, info, error), c.Valid) << c.What << ": " << error;
        if (!c.Valid) {
            EXPECT_FALSE(error.empty()) << c.What;
        }
    }
}

TEST(InspectVX, OpacitySection) {
    const std::vector<uint8_t> good = MakeVXA(
        5, 2, [](int32_t, int32_t) { return TColor(0); }, [](int32_t x, int32_t) { return uint8_t(x < 3 ? 255 : 0); });
    VXInfo info;
    std::string error;
    ASSERT_TRUE(InspectVX(good, info, error)) << error;
    EXPECT_TRUE(info.OpacityUsable) << info.OpacityProblem;

    std::vector<uint8_t> wrongPlane = good;
    // Raises the low byte of the plane size from 10 to 11. The colour rows are untouched, so the
    // inspection still succeeds and only the opacity is refused.
    wrongPlane[U32At(good, 4)] += 1;  // width*height + 1
    ASSERT_TRUE(InspectVX(wrongPlane, info, error));
    EXPECT_FALSE(info.OpacityUsable);

    // The opacity section ends the data, so the lost byte belongs to the end code of its last row.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
    ASSERT_TRUE(InspectVX(truncated, info, error));
    EXPECT_FALSE(info.OpacityUsable);
}

}  // namespace
}  // namespace kibbo::content
