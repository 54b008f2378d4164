#include "effects/column_copies.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kibbo::effects {

namespace {

struct Rows {
    int32_t First = 0;  // picture rows First..Last-1
    int32_t Last = 0;
};

Rows RowsWithin(const raster::Bitmap& target, int32_t y, const raster::Bitmap& picture, int32_t height) {
    Rows rows;
    rows.First = std::max(0, -y);
    rows.Last = std::min({height, picture.Height(), target.Height() - y});
    return rows;
}

bool Inside(const ColumnMove& m, const raster::Bitmap& target, const raster::Bitmap& picture) {
    return m.From >= 0 && m.From < picture.Width() && m.To >= 0 && m.To < target.Width();
}

struct Run {
    int32_t From;
    int32_t To;
    int32_t Length;
};

// More blends of one column than this change nothing further (after eight a byte has reached its
// fixed point), and the count must stay below 128 for the signed compare below.
constexpr uint8_t MaxBlends = 127;

// d = (s>>1) + (d>>1) applied to every byte as many times as its count says (up to `passes`).
void HalveTowardsCounted(uint8_t* d, const uint8_t* s, const uint8_t* counts, uint8_t passes, size_t bytes) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i low7 = _mm_set1_epi8(0x7F);
    for (; i + 16 <= bytes; i += 16) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i cv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(counts + i));
        const __m128i sHalf = _mm_and_si128(_mm_srli_epi16(sv, 1), low7);
        __m128i out = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        for (uint8_t pass = 1; pass <= passes; ++pass) {
            // The counts stay below 128, so a signed compare answers count >= pass.
            const __m128i chosen = _mm_cmpgt_epi8(cv, _mm_set1_epi8(char(pass - 1)));
            const __m128i half = _mm_add_epi8(sHalf, _mm_and_si128(_mm_srli_epi16(out, 1), low7));
            out = _mm_or_si128(_mm_and_si128(chosen, half), _mm_andnot_si128(chosen, out));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
    }
#endif
    for (; i < bytes; ++i) {
        for (uint8_t pass = 0; pass < counts[i]; ++pass) d[i] = uint8_t((s[i] >> 1) + (d[i] >> 1));
    }
}

}  // namespace

void CopyColumns(raster::Bitmap& target, int32_t y, const raster::Bitmap& picture, int32_t height,
                 std::vector<ColumnMove>& moves) {
    const Rows rows = RowsWithin(target, y, picture, height);
    if (rows.First >= rows.Last) return;
    std::erase_if(moves, [&](const ColumnMove& m) { return !Inside(m, target, picture); });
    // Stable, so that of two moves to one column the later stays last; then only it is kept.
    std::stable_sort(moves.begin(), moves.end(), [](const ColumnMove& a, const ColumnMove& b) { return a.To < b.To; });
    std::vector<Run> runs;
    for (size_t i = 0; i < moves.size(); ++i) {
        if (i + 1 < moves.size() && moves[i + 1].To == moves[i].To) continue;
        const ColumnMove& m = moves[i];
        if (!runs.empty() && runs.back().To + runs.back().Length == m.To &&
            runs.back().From + runs.back().Length == m.From) {
            ++runs.back().Length;
        } else {
            runs.push_back(Run{m.From, m.To, 1});
        }
    }
    // The picture may be the target itself: copying row by row through a scratch row keeps
    // every column read before it is written.
    const bool same = &target == &picture;
    std::vector<uint8_t> scratch(same ? size_t(picture.Width()) * 3 : 0);
    for (int32_t r = rows.First; r < rows.Last; ++r) {
        const uint8_t* source = picture.Row(r);
        if (same) {
            std::memcpy(scratch.data(), source, scratch.size());
            source = scratch.data();
        }
        uint8_t* dest = target.Row(y + r);
        for (const Run& run : runs) {
            uint8_t* d = dest + 3 * size_t(run.To);
            const uint8_t* s = source + 3 * size_t(run.From);
            if (run.Length == 1) {
                // Most runs of a squeezed picture are single columns: a fixed-size copy.
                std::memcpy(d, s, 3);
            } else {
                std::memcpy(d, s, 3 * size_t(run.Length));
            }
        }
    }
}

void BlendColumns(raster::Bitmap& target, int32_t y, const raster::Bitmap& picture, int32_t height,
                  const std::vector<ColumnMove>& moves) {
    const Rows rows = RowsWithin(target, y, picture, height);
    if (rows.First >= rows.Last) return;
    std::vector<ColumnMove> inside;
    inside.reserve(moves.size());
    for (const ColumnMove& m : moves) {
        if (Inside(m, target, picture)) inside.push_back(m);
    }
    if (inside.empty()) return;
    const int32_t offset = inside.front().To - inside.front().From;
    const bool oneOffset =
        std::all_of(inside.begin(), inside.end(), [&](const ColumnMove& m) { return m.To - m.From == offset; });
    if (oneOffset) {
        // Blending a column twice gives the same in any order, so a frame's moves become a count
        // per byte of the columns they span, and each row is blended in whole passes (as many as
        // the largest count), which the vector unit does far faster than column by column.
        int32_t first = inside.front().To;
        int32_t last = first;
        for (const ColumnMove& m : inside) {
            first = std::min(first, m.To);
            last = std::max(last, m.To);
        }
        const size_t bytes = 3 * size_t(last - first + 1);
        std::vector<uint8_t> counts(bytes, 0);
        uint8_t passes = 0;
        for (const ColumnMove& m : inside) {
            uint8_t* count = counts.data() + 3 * size_t(m.To - first);
            if (count[0] == MaxBlends) continue;
            count[0] = count[1] = count[2] = uint8_t(count[0] + 1);
            passes = std::max(passes, count[0]);
        }
        for (int32_t r = rows.First; r < rows.Last; ++r) {
            uint8_t* d = target.Row(y + r) + 3 * size_t(first);
            const uint8_t* s = picture.Row(r) + 3 * size_t(first - offset);
            HalveTowardsCounted(d, s, counts.data(), passes, bytes);
        }
        return;
    }
    for (int32_t r = rows.First; r < rows.Last; ++r) {
        const uint8_t* source = picture.Row(r);
        uint8_t* dest = target.Row(y + r);
        for (const ColumnMove& m : inside) {
            const uint8_t* s = source + 3 * size_t(m.From);
            uint8_t* d = dest + 3 * size_t(m.To);
            d[0] = uint8_t((s[0] >> 1) + (d[0] >> 1));
            d[1] = uint8_t((s[1] >> 1) + (d[1] >> 1));
            d[2] = uint8_t((s[2] >> 1) + (d[2] >> 1));
        }
    }
}

void FillColumns(raster::Bitmap& target, const std::vector<int32_t>& xs, int32_t top, int32_t bottom, TColor color) {
    top = std::max(top, 0);
    bottom = std::min(bottom, target.Height());
    const uint8_t pixel[3] = {BlueOf(color), GreenOf(color), RedOf(color)};
    for (int32_t r = top; r < bottom; ++r) {
        uint8_t* row = target.Row(r);
        for (const int32_t x : xs) {
            if (x >= 0 && x < target.Width()) std::memcpy(row + 3 * size_t(x), pixel, 3);
        }
    }
}

}  // namespace kibbo::effects
