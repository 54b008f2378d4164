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
    for (size_t i = 0; i < n; ++i) out[i] = uint8_t(255 - table[size_t(255 - in[i])]);
}

#if defined(__SSE2__)

// Table entry v of level L is v*(L+1) >> 4 for every v in 0..255, so the table can be computed
// in 16-bit lanes: the product stays below 4096.
void MixLevel(std::span<uint8_t> out, std::span<const uint8_t> from, std::span<const uint8_t> to, int32_t level) {
    const size_t n = CommonLength(out.size(), CommonLength(from.size(), to.size()));
    const __m128i factor = _mm_set1_epi16(int16_t(ClampLevel(level) + 1));
    const __m128i zero = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from.data() + i));
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to.data() + i));
        __m128i halves[2];
        for (int h = 0; h < 2; ++h) {
            const __m128i b16 = h == 0 ? _mm_unpacklo_epi8(b, zero) : _mm_unpackhi_epi8(b, zero);
            const __m128i p16 = h == 0 ? _mm_unpacklo_epi8(p, zero) : _mm_unpackhi_epi8(p, zero);
            const __m128i d = _mm_sub_epi16(p16, b16);
            const __m128i sign = _mm_srai_epi16(d, 15);
            const __m128i magnitude = _mm_sub_epi16(_mm_xor_si128(d, sign), sign);
            const __m128i step = _mm_srli_epi16(_mm_mullo_epi16(magnitude, factor), 4);
            halves[h] = _mm_add_epi16(b16, _mm_sub_epi16(_mm_xor_si128(step, sign), sign));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.data() + i), _mm_packus_epi16(halves[0], halves[1]));
    }
    if (i < n) MixLevelReference(out.subspan(i, n - i), from.subspan(i, n - i), to.subspan(i, n - i), level);
}

void ScaleLevel(std::span<uint8_t> out, std::span<const uint8_t> in, int32_t level) {
    const size_t n = CommonLength(out.size(), in.size());
    const __m128i factor = _mm_set1_epi16(int16_t(ClampLevel(level) + 1));
    const __m128i zero = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in.data() + i));
        const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), factor), 4);
        const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), factor), 4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.data() + i), _mm_packus_epi16(lo, hi));
    }
    if (i < n) ScaleLevelReference(out.subspan(i, n - i), in.subspan(i, n - i), level);
}

void ScaleLevelFromWhite(std::span<uint8_t> out, std::span<const uint8_t> in, int32_t level) {
    const size_t n = CommonLength(out.size(), in.size());
    const __m128i factor = _mm_set1_epi16(int16_t(ClampLevel(level) + 1));
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi8(char(0xFF));
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in.data() + i)), ones);
        const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), factor), 4);
        const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), factor), 4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.data() + i),
                         _mm_xor_si128(_mm_packus_epi16(lo, hi), ones));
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
