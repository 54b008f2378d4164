/*
 * Compares two pictures row by row and gathers neighbouring changed rows into rectangles, copying
 * the differences into the older picture as it goes. Each row is narrowed from both ends to its
 * differing bytes, which are then widened to whole pixels; an unchanged row closes the current
 * rectangle.
 */
#include "platform/changed_rects.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kibbo::platform {

namespace {

// The first and one past the last byte in which two rows differ; first == end when they agree.
struct ByteRange {
    size_t First = 0;
    size_t End = 0;
};

ByteRange Differing(const uint8_t* a, const uint8_t* b, size_t bytes) {
    if (std::memcmp(a, b, bytes) == 0) return {};
    size_t first = 0;
    // Eight bytes at a time, through memcpy because the rows need not be aligned; the loop below
    // then finds the exact byte.
    while (first + 8 <= bytes) {
        uint64_t x;
        uint64_t y;
        std::memcpy(&x, a + first, 8);
        std::memcpy(&y, b + first, 8);
        if (x != y) break;
        first += 8;
    }
    while (first < bytes && a[first] == b[first]) ++first;
    size_t end = bytes;
    // The bound keeps the backward scan from crossing first.
    while (end >= first + 8) {
        uint64_t x;
        uint64_t y;
        std::memcpy(&x, a + end - 8, 8);
        std::memcpy(&y, b + end - 8, 8);
        if (x != y) break;
        end -= 8;
    }
    while (end > first && a[end - 1] == b[end - 1]) --end;
    return {first, end};
}

TRect Union(const TRect& a, const TRect& b) {
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

}  // namespace

void TakeChangedRects(const raster::Bitmap& now, raster::Bitmap& last, std::vector<TRect>& out) {
    out.clear();
    // On a size mismatch out is empty although last is left as it was, so the caller has to handle
    // a new size itself.
    if (now.Width() != last.Width() || now.Height() != last.Height() || now.Empty()) return;
    const size_t rowBytes = size_t(now.Width()) * 3;
    bool open = false;
    for (int32_t y = 0; y < now.Height(); ++y) {
        const uint8_t* row = now.Row(y);
        uint8_t* shown = last.Row(y);
        const ByteRange range = Differing(row, shown, rowBytes);
        if (range.First == range.End) {
            open = false;
            continue;
        }
        std::memcpy(shown + range.First, row + range.First, range.End - range.First);
        const int32_t left = int32_t(range.First / 3);
        // Rounded outwards: differing bytes 4 to 7 (End 8) give left 1 and right 3, so pixels 1
        // and 2.
        const int32_t right = int32_t((range.End + 2) / 3);
        if (open) {
            TRect& run = out.back();
            run.Left = std::min(run.Left, left);
            run.Right = std::max(run.Right, right);
            run.Bottom = y + 1;
        } else {
            out.push_back(TRect{left, y, right, y + 1});
            open = true;
        }
    }
    // 70 runs become 35 and then 18; a merged rectangle also covers the unchanged rows between its
    // two runs.
    while (out.size() > MaxChangedRects) {
        // Neighbouring runs merged two by two.
        size_t kept = 0;
        for (size_t i = 0; i < out.size(); i += 2) {
            out[kept++] = i + 1 < out.size() ? Union(out[i], out[i + 1]) : out[i];
        }
        out.resize(kept);
    }
}

}  // namespace kibbo::platform
