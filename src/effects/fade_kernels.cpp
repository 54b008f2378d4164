/*
 * Moves bytes by a level's table, either part of the way from one picture to another or towards
 * black or white. With SSE2 the fast functions work through blocks of sixteen bytes by
 * multiplication and hand the last few bytes to the table-walking references; without it they just
 * call the references. Both paths clamp the level and stop at the shortest span, leaving further
 * output bytes untouched.
 */
#include "effects/fade_kernels.h"

#include <algorithm>

#include "graphics/effect_tables.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kibbo::effects {

namespace {

int32_t ClampLevel(int32_t level) { return std::clamp(level, 0, LevelCount - 1); }

size_t CommonLength(size_t a, size_t b) { return std::min(a, b); }

}  // namespace

void MixLevelReference(std::span<uint8_t> out, std::span<const uint8_t> from, std::span<const uint8_t> to,
                       int32_t level) {
    const TLevelTable& table = LevelTable(ClampLevel(level));
    const size_t n = CommonLength(out.size(), CommonLength(from.size(), to.size()));
    for (size_t i = 0; i < n; ++i) {
        const int32_t b = from[i];
        const int32_t d = int32_t(to[i]) - b;
        // The table is indexed by the size of the difference, so both directions round alike: at
        // level 3, 50 to 100 gives 50 + 12 = 62 and 100 to 50 gives 100 - 12 = 88.
        out[i] = uint8_t(d >= 0 ? b + table[size_t(d)] : b - table[size_t(-d)]);
    }
}

void ScaleLevelReference(std::span<uint8_t> out, std::span<const uint8_t> in, int32_t level) {
    const TLevelTable& table = LevelTable(ClampLevel(level));
    const size_t n = CommonLength(out.size(), in.size());
    for (size_t i = 0; i < n; ++i) out[i] = table[in[i]];
}

void ScaleLevelFromWhiteReference(std::span<uint8_t> out, std::span<const uint8_t> in, int32_t level) {
    const TLevelTable& table = LevelTable(ClampLevel(level));
    const size_t n = CommonLength(out.size(), in.size());
    // White stays 255, as its distance is 0. At level 3 an input of 155 is 100 away from white,
    // keeps 25 of that and becomes 230.
    for (size_t i = 0; i < n; ++i) out[i] = uint8_t(255 - table[size_t(255 - in[i])]);
}

#if defined(__SSE2__)

// Table entry v of level L is v*(L+1) >> 4 for every v in 0..255, which is the high half of
// v * ((L+1) << 12) in 16 bits: one multiply per eight bytes gives the table.
namespace {

// Widens the bytes to 16 bits, multiplies and packs them back in their order. At level 7 the
// factor is 32768, so 200 gives 6553600 >> 16 = 100. No result exceeds its input, so the pack
// never saturates.
inline __m128i TableOf(__m128i v, __m128i factor) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_mulhi_epu16(_mm_unpacklo_epi8(v, zero), factor);
    const __m128i hi = _mm_mulhi_epu16(_mm_unpackhi_epi8(v, zero), factor);
    return _mm_packus_epi16(lo, hi);
}

// From level 7 up the top bit is set and the int16_t is negative, so the multiply that takes this
// factor must stay the unsigned one.
inline __m128i FactorOf(int32_t level) { return _mm_set1_epi16(int16_t(uint16_t((ClampLevel(level) + 1) << 12))); }

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

}  // namespace

// The distance is taken unsigned in both directions (one of them is 0), the table applied to it,
// and the step added or taken away.
void MixLevel(std::span<uint8_t> out, std::span<const uint8_t> from, std::span<const uint8_t> to, int32_t level) {
    const size_t n = CommonLength(out.size(), CommonLength(from.size(), to.size()));
    const __m128i factor = FactorOf(level);
    const __m128i zero = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i b = Load(from.data() + i);
        const __m128i p = Load(to.data() + i);
        const __m128i up = _mm_subs_epu8(p, b);
        const __m128i down = _mm_subs_epu8(b, p);
        const __m128i step = TableOf(_mm_or_si128(up, down), factor);
        // Also set where the bytes are equal, but the step is 0 there. Neither the add nor the
        // subtract below can wrap, as a step is never larger than the distance it came from.
        const __m128i falling = _mm_cmpeq_epi8(up, zero);
        const __m128i r = _mm_sub_epi8(_mm_add_epi8(b, _mm_andnot_si128(falling, step)), _mm_and_si128(falling, step));
        Store(out.data() + i, r);
    }
    if (i < n) MixLevelReference(out.subspan(i, n - i), from.subspan(i, n - i), to.subspan(i, n - i), level);
}

void ScaleLevel(std::span<uint8_t> out, std::span<const uint8_t> in, int32_t level) {
    const size_t n = CommonLength(out.size(), in.size());
    const __m128i factor = FactorOf(level);
    size_t i = 0;
    for (; i + 16 <= n; i += 16) Store(out.data() + i, TableOf(Load(in.data() + i), factor));
    if (i < n) ScaleLevelReference(out.subspan(i, n - i), in.subspan(i, n - i), level);
}

void ScaleLevelFromWhite(std::span<uint8_t> out, std::span<const uint8_t> in, int32_t level) {
    const size_t n = CommonLength(out.size(), in.size());
    const __m128i factor = FactorOf(level);
    const __m128i ones = _mm_set1_epi8(char(0xFF));
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        // Xor with all ones is 255 - v for each byte, once before the table and once after.
        Store(out.data() + i, _mm_xor_si128(TableOf(_mm_xor_si128(Load(in.data() + i), ones), factor), ones));
    }
    if (i < n) ScaleLevelFromWhiteReference(out.subspan(i, n - i), in.subspan(i, n - i), level);
}

#else

void MixLevel(std::span<uint8_t> out, std::span<const uint8_t> from, std::span<const uint8_t> to, int32_t level) {
    MixLevelReference(out, from, to, level);
}
void ScaleLevel(std::span<uint8_t> out, std::span<const uint8_t> in, int32_t level) {
    ScaleLevelReference(out, in, level);
}
void ScaleLevelFromWhite(std::span<uint8_t> out, std::span<const uint8_t> in, int32_t level) {
    ScaleLevelFromWhiteReference(out, in, level);
}

#endif

}  // namespace kibbo::effects
