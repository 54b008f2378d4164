/*
 * Packs an RGBA picture into a header, colour rows and, for VXA, an opacity section. EncodeVX
 * passes each colour row with the one stored before it to EncodeColourRow, which compares the
 * sizes from ColourRowSizes and writes the smallest form. PlanRuns is the shared planner: PackRuns
 * writes its segments and PackedRunsSize adds them up, so measured and written sizes agree.
 */
#include "content/vx_encode.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "base/byte_order.h"

namespace kibbo::content {
namespace {

// Segment lengths are stored in a single byte.
constexpr size_t MaxCodeCount = 255;

// One segment of a packed stream: a run of equal values or a literal block.
struct Segment {
    size_t Start = 0;
    size_t Length = 0;
    bool Run = false;
};

// Shortest partition of values into runs (2 bytes each) and literal blocks (2 bytes plus their
// length), each at most 255 long. cost[j] is the best size of the first j values; it never
// decreases with j, so the cheapest run ending at j starts as far left as the equal values and
// the 255 limit allow, and the cheapest literal block is a sliding-window minimum of cost[i] - i.
std::vector<Segment> PlanRuns(std::span<const uint8_t> values) {
    const size_t n = values.size();
    std::vector<size_t> cost(n + 1, 0);
    std::vector<size_t> from(n + 1, 0);
    std::vector<bool> isRun(n + 1, false);
    std::deque<size_t> window;  // start candidates for a literal block, by increasing cost[i] - i
    size_t equalStart = 0;
    for (size_t j = 1; j <= n; ++j) {
        const size_t last = j - 1;
        if (last == 0 || values[last] != values[last - 1]) equalStart = last;

        // A literal block from i to j costs cost[i] + 2 + j - i, so for a fixed j only cost[i] - i
        // decides. On a tie the older start is dropped, because the newer one stays within the
        // length limit for longer.
        const auto key = [&](size_t i) { return int64_t(cost[i]) - int64_t(i); };
        while (!window.empty() && key(window.back()) >= key(last)) window.pop_back();
        // The start just pushed is j - 1, always within the limit, so the trimming below cannot
        // empty the window.
        window.push_back(last);
        while (window.front() + MaxCodeCount < j) window.pop_front();

        // Reaching as far left as possible puts the short piece first: 300 equal values become a
        // run of 45 followed by a run of 255.
        const size_t runStart = std::max(equalStart, j > MaxCodeCount ? j - MaxCodeCount : size_t(0));
        const size_t runCost = cost[runStart] + 2;
        const size_t literalStart = window.front();
        const size_t literalCost = cost[literalStart] + 2 + (j - literalStart);
        // Ties go to the run. Two different values cost 4 bytes either way and become two runs;
        // three different values cost 6 as runs but 5 as one literal block.
        if (runCost <= literalCost) {
            cost[j] = runCost;
            from[j] = runStart;
            isRun[j] = true;
        } else {
            cost[j] = literalCost;
            from[j] = literalStart;
            isRun[j] = false;
        }
    }
    std::vector<Segment> segments;
    // The links in from lead backwards from the end, hence the reversal afterwards. Empty input
    // yields no segments.
    for (size_t j = n; j > 0; j = from[j]) segments.push_back({from[j], j - from[j], isRun[j]});
    std::reverse(segments.begin(), segments.end());
    return segments;
}

std::array<std::vector<uint8_t>, 3> SplitChannels(std::span<const uint8_t> row) {
    std::array<std::vector<uint8_t>, 3> channels;
    const size_t width = row.size() / 3;
    for (auto& channel : channels) channel.resize(width);
    for (size_t x = 0; x < width; ++x)
        for (size_t c = 0; c < 3; ++c) channels[c][x] = row[x * 3 + c];
    return channels;
}

}  // namespace

uint8_t QuantiseOpacity(uint8_t alpha) {
    if (alpha < 64) return 0;
    if (alpha < 160) return 128;
    if (alpha < 224) return 192;
    return 255;
}

// Rounds up to whole bytes: width 5 has 15 row bytes, so 15 bits, and needs 2 mask bytes. The
// 64-bit product keeps width * 3 from overflowing.
int32_t VXMaskLength(int32_t width) {
    if (width <= 0) return 0;
    return int32_t((int64_t(width) * 3 + 7) / 8);
}

// Segments are at least one value long, so a first byte of 0 marks a literal block and the pair 0,
// 0 can only be the end code. The values 7, 7, 7, 1, 2, 3 become 3, 7, then 0, 3, 1, 2, 3, then 0,
// 0.
void PackRuns(std::span<const uint8_t> values, std::vector<uint8_t>& out) {
    for (const Segment& segment : PlanRuns(values)) {
        if (segment.Run) {
            out.push_back(uint8_t(segment.Length));
            out.push_back(values[segment.Start]);
        } else {
            out.push_back(0);
            out.push_back(uint8_t(segment.Length));
            out.insert(out.end(), values.begin() + std::ptrdiff_t(segment.Start),
                       values.begin() + std::ptrdiff_t(segment.Start + segment.Length));
        }
    }
    out.push_back(0);
    out.push_back(0);
}

size_t PackedRunsSize(std::span<const uint8_t> values) {
    // Starts at 2 for the end code, which is present even when values is empty.
    size_t size = 2;
    for (const Segment& segment : PlanRuns(values)) size += segment.Run ? 2 : 2 + segment.Length;
    return size;
}

VXRowSizes ColourRowSizes(std::span<const uint8_t> row, std::span<const uint8_t> previous, int32_t maskLength) {
    VXRowSizes sizes;
    sizes.Raw = 1 + row.size();
    // Without a previous row of the same length, Repeat and Delta keep the 0 that marks them as
    // unusable.
    if (previous.size() == row.size() && !row.empty()) {
        size_t changed = 0;
        for (size_t i = 0; i < row.size(); ++i) changed += row[i] != previous[i];
        if (changed == 0) sizes.Repeat = 1;
        sizes.Delta = 1 + size_t(maskLength) + changed;
    }
    sizes.Planar = 1;
    for (const auto& channel : SplitChannels(row)) sizes.Planar += PackedRunsSize(channel);
    return sizes;
}

VXRowMode EncodeColourRow(std::span<const uint8_t> row, std::span<const uint8_t> previous, int32_t maskLength,
                          std::vector<uint8_t>& out) {
    const VXRowSizes sizes = ColourRowSizes(row, previous, maskLength);
    // Raw is the starting choice because it needs no previous row. The strict comparisons below
    // keep the earlier mode on a tie. At width 10 a raw row takes 31 bytes and a delta 5 plus the
    // changed bytes, so 25 changes beat raw with 30 while 26 only tie.
    VXRowMode mode = VXRowMode::Raw;
    size_t best = sizes.Raw;
    if (sizes.Repeat != 0) {
        mode = VXRowMode::Repeat;
        best = sizes.Repeat;
    }
    if (sizes.Delta != 0 && sizes.Delta < best) {
        mode = VXRowMode::Delta;
        best = sizes.Delta;
    }
    if (sizes.Planar < best) mode = VXRowMode::Planar;

    out.push_back(uint8_t(mode));
    switch (mode) {
        case VXRowMode::Repeat: break;
        case VXRowMode::Raw: out.insert(out.end(), row.begin(), row.end()); break;
        case VXRowMode::Delta: {
            // The mask's place is kept as an index because push_back may move the buffer. The mask
            // is reserved first, so the changed bytes line up behind it in row order.
            const size_t maskAt = out.size();
            out.resize(out.size() + size_t(maskLength), 0);
            for (size_t i = 0; i < row.size(); ++i) {
                if (row[i] == previous[i]) continue;
                // Bits run from the highest down: row byte 10 sets 0x20 in mask byte 1. InspectVX
                // relies on this order when it masks off unused bits.
                out[maskAt + i / 8] |= uint8_t(0x80 >> (i % 8));
                out.push_back(row[i]);
            }
            break;
        }
        case VXRowMode::Planar:
            for (const auto& channel : SplitChannels(row)) PackRuns(channel, out);
            break;
    }
    return mode;
}

std::vector<uint8_t> EncodeVX(const RgbaImage& image, VXKind kind, VXEncodeStats* stats) {
    VXEncodeStats local;
    // A picture whose pixel buffer does not match its size is encoded as an empty one.
    const bool usable = !image.Empty() && image.Rgba.size() >= size_t(image.Width) * size_t(image.Height) * 4;
    const int32_t width = usable ? image.Width : 0;
    const int32_t height = usable ? image.Height : 0;
    const int32_t maskLength = VXMaskLength(width);

    // The header starts as zeros; offsets 4 and 8 are filled in only for VXA, once the colour rows
    // are written and their length is known.
    std::vector<uint8_t> out(VXHeaderSize, 0);
    std::memcpy(out.data(), kind == VXKind::VXA ? VXAMagic.data() : VXCMagic.data(), 4);
    StoreLe32(out, 20, uint32_t(width));
    StoreLe32(out, 24, uint32_t(height));
    StoreLe32(out, 28, uint32_t(maskLength));

    // Colour rows go bottom row first, each against the row below it.
    const size_t rowBytes = size_t(width) * 3;
    std::vector<uint8_t> row(rowBytes);
    std::vector<uint8_t> previous;
    for (int32_t y = height - 1; y >= 0; --y) {
        const uint8_t* pixel = image.Pixel(0, y);
        for (int32_t x = 0; x < width; ++x, pixel += 4) {
            row[size_t(x) * 3 + 0] = pixel[2];
            row[size_t(x) * 3 + 1] = pixel[1];
            row[size_t(x) * 3 + 2] = pixel[0];
        }
        const VXRowMode mode = EncodeColourRow(row, previous, maskLength, out);
        ++local.RowModeCounts[size_t(mode)];
        // A copy is kept because row is overwritten for the next picture row.
        previous = row;
    }
    local.ColourRowBytes = out.size() - VXHeaderSize;

    if (kind == VXKind::VXA) {
        const size_t alphaOffset = out.size();
        StoreLe32(out, 4, uint32_t(alphaOffset));
        // These four bytes hold the plane size. They must exist before the store, and
        // AlphaPackedSize leaves them out.
        out.resize(out.size() + 4, 0);
        StoreLe32(out, alphaOffset, uint32_t(int64_t(width) * height));
        // Opacity rows go top row first, unlike the colour rows.
        std::vector<uint8_t> levels(static_cast<size_t>(width));
        // Each row gets its own end code, so no run crosses from one row into the next.
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* pixel = image.Pixel(0, y);
            for (int32_t x = 0; x < width; ++x, pixel += 4) levels[size_t(x)] = QuantiseOpacity(pixel[3]);
            PackRuns(levels, out);
        }
        local.AlphaPackedSize = out.size() - alphaOffset - 4;
        StoreLe32(out, 8, uint32_t(local.AlphaPackedSize));
    }
    if (stats) *stats = local;
    return out;
}

}  // namespace kibbo::content
