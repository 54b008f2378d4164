// The fast row kernels, sixteen pixels (48 bytes, three registers) at a time. Only this file is
// compiled for SSE4.1, and its set is used only after the processor check in kernels.cpp, so the
// program still runs on any x86-64.
//
// The key test has no branch: the magenta mask of sixteen pixels is computed from their bytes and
// the result blended with the destination through it, so scattered key pixels cost the same as a
// solid sprite.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "graphics/kernels.h"

namespace kibbo::kernels {

// GCC takes the target for everything up to pop_options; clang ignores that pragma and needs the
// attribute on each function, which its attribute pragma gives every function (lambdas included).
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("sse4.1"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("sse4.1")
#endif

namespace {

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

inline bool IsKeyPixel(const uint8_t* p) { return p[0] == 255 && p[1] == 0 && p[2] == 255; }

// Per-pixel flags (one byte each, FF or 00) of sixteen pixels spread back over their 48 bytes.
inline void SpreadPixelFlags(__m128i flags, __m128i& m0, __m128i& m1, __m128i& m2) {
    m0 = _mm_shuffle_epi8(flags, _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5));
    m1 = _mm_shuffle_epi8(flags, _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10));
    m2 = _mm_shuffle_epi8(flags, _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15));
}

// Bytes FF where the pixel of s0:s1:s2 is the key colour (blue 255, green 0, red 255).
inline void KeyMasks(__m128i s0, __m128i s1, __m128i s2, __m128i& m0, __m128i& m1, __m128i& m2) {
    // Four pixels of 3 bytes each widened to 32-bit lanes, compared as whole pixels.
    const __m128i lanes = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i lanesHigh = _mm_setr_epi8(4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
    const __m128i key = _mm_set1_epi32(0x00FF00FF);
    const __m128i g0 = _mm_cmpeq_epi32(_mm_shuffle_epi8(s0, lanes), key);
    const __m128i g1 = _mm_cmpeq_epi32(_mm_shuffle_epi8(_mm_alignr_epi8(s1, s0, 12), lanes), key);
    const __m128i g2 = _mm_cmpeq_epi32(_mm_shuffle_epi8(_mm_alignr_epi8(s2, s1, 8), lanes), key);
    const __m128i g3 = _mm_cmpeq_epi32(_mm_shuffle_epi8(s2, lanesHigh), key);
    const __m128i flags = _mm_packs_epi16(_mm_packs_epi32(g0, g1), _mm_packs_epi32(g2, g3));
    SpreadPixelFlags(flags, m0, m1, m2);
}

// Per-pixel bytes of sixteen pixels as 16-bit lanes for each 8-byte half of their 48 bytes.
inline void SpreadPixelWords(__m128i perPixel, __m128i out[6]) {
    out[0] = _mm_shuffle_epi8(perPixel, _mm_setr_epi8(0, -1, 0, -1, 0, -1, 1, -1, 1, -1, 1, -1, 2, -1, 2, -1));
    out[1] = _mm_shuffle_epi8(perPixel, _mm_setr_epi8(2, -1, 3, -1, 3, -1, 3, -1, 4, -1, 4, -1, 4, -1, 5, -1));
    out[2] = _mm_shuffle_epi8(perPixel, _mm_setr_epi8(5, -1, 5, -1, 6, -1, 6, -1, 6, -1, 7, -1, 7, -1, 7, -1));
    out[3] = _mm_shuffle_epi8(perPixel, _mm_setr_epi8(8, -1, 8, -1, 8, -1, 9, -1, 9, -1, 9, -1, 10, -1, 10, -1));
    out[4] = _mm_shuffle_epi8(perPixel, _mm_setr_epi8(10, -1, 11, -1, 11, -1, 11, -1, 12, -1, 12, -1, 12, -1, 13, -1));
    out[5] = _mm_shuffle_epi8(perPixel, _mm_setr_epi8(13, -1, 13, -1, 14, -1, 14, -1, 14, -1, 15, -1, 15, -1, 15, -1));
}

// Blend operations: Vector on sixteen bytes, Scalar on one, with the same result.
struct CopyOp {
    static __m128i Vector(__m128i s, __m128i) { return s; }
    static uint8_t Scalar(uint8_t s, uint8_t) { return s; }
};
struct HalfOp {
    // (s>>1) + (d>>1) is the rounded-up average less the carry of the two low bits.
    static __m128i Vector(__m128i s, __m128i d) {
        return _mm_sub_epi8(_mm_avg_epu8(s, d), _mm_and_si128(_mm_or_si128(s, d), _mm_set1_epi8(1)));
    }
    static uint8_t Scalar(uint8_t s, uint8_t d) { return uint8_t((s >> 1) + (d >> 1)); }
};
struct AddOp {
    static __m128i Vector(__m128i s, __m128i d) { return _mm_adds_epu8(s, d); }
    static uint8_t Scalar(uint8_t s, uint8_t d) { return uint8_t(s + d > 255 ? 255 : s + d); }
};
struct XorOp {
    static __m128i Vector(__m128i s, __m128i d) { return _mm_xor_si128(s, d); }
    static uint8_t Scalar(uint8_t s, uint8_t d) { return uint8_t(s ^ d); }
};
struct MulOp {
    // (s*d)>>8 as the high half of (s<<8)*d.
    static __m128i Vector(__m128i s, __m128i d) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i lo = _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, s), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, s), _mm_unpackhi_epi8(d, zero));
        return _mm_packus_epi16(lo, hi);
    }
    static uint8_t Scalar(uint8_t s, uint8_t d) { return uint8_t((s * d) >> 8); }
};

template <class Op>
void PlainRow(uint8_t* dest, const uint8_t* source, size_t pixels) {
    const size_t bytes = pixels * 3;
    size_t i = 0;
    for (; i + 16 <= bytes; i += 16) Store(dest + i, Op::Vector(Load(source + i), Load(dest + i)));
    for (; i < bytes; ++i) dest[i] = Op::Scalar(source[i], dest[i]);
}

template <class Op>
void KeyedRow(uint8_t* dest, const uint8_t* source, size_t pixels) {
    size_t p = 0;
    for (; p + 16 <= pixels; p += 16) {
        const uint8_t* s = source + 3 * p;
        uint8_t* d = dest + 3 * p;
        const __m128i s0 = Load(s), s1 = Load(s + 16), s2 = Load(s + 32);
        const __m128i d0 = Load(d), d1 = Load(d + 16), d2 = Load(d + 32);
        __m128i m0, m1, m2;
        KeyMasks(s0, s1, s2, m0, m1, m2);
        Store(d, _mm_blendv_epi8(Op::Vector(s0, d0), d0, m0));
        Store(d + 16, _mm_blendv_epi8(Op::Vector(s1, d1), d1, m1));
        Store(d + 32, _mm_blendv_epi8(Op::Vector(s2, d2), d2, m2));
    }
    for (; p < pixels; ++p) {
        const uint8_t* s = source + 3 * p;
        uint8_t* d = dest + 3 * p;
        if (IsKeyPixel(s)) continue;
        for (int c = 0; c < 3; ++c) d[c] = Op::Scalar(s[c], d[c]);
    }
}

void CopyRow(uint8_t* dest, const uint8_t* source, size_t pixels) { std::memmove(dest, source, pixels * 3); }

// The blend table of the opacity plane as one formula: ((s*Ms)>>4) + ((d*Md)>>4), where Ms and Md
// depend on the strength and the plane value. Every term of the table is (m*x)>>n with n <= 4,
// which equals ((m<<(4-n))*x)>>4, so one shift serves them all. Plane value classes: 0, 255, 192,
// 128, any other.
struct AlphaTable {
    uint8_t Source[5];
    uint8_t Dest[5];
};
constexpr AlphaTable QuarterTable{{0, 4, 3, 1, 1}, {16, 12, 13, 15, 15}};
constexpr AlphaTable HalfTable{{0, 8, 6, 4, 2}, {16, 8, 10, 12, 14}};
constexpr AlphaTable ThreeQuartersTable{{0, 12, 10, 6, 3}, {16, 4, 6, 10, 13}};
constexpr AlphaTable FullTable{{0, 16, 12, 8, 4}, {16, 0, 4, 8, 12}};

inline int AlphaClass(uint8_t a) { return a == 0 ? 0 : a == 255 ? 1 : a == 192 ? 2 : a == 128 ? 3 : 4; }

inline __m128i BlendHalfWords(__m128i s, __m128i d, __m128i ms, __m128i md) {
    return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, ms), 4), _mm_srli_epi16(_mm_mullo_epi16(d, md), 4));
}

inline __m128i BlendBytes(__m128i s, __m128i d, __m128i msLo, __m128i msHi, __m128i mdLo, __m128i mdHi) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = BlendHalfWords(_mm_cvtepu8_epi16(s), _mm_cvtepu8_epi16(d), msLo, mdLo);
    const __m128i hi = BlendHalfWords(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), msHi, mdHi);
    return _mm_packus_epi16(lo, hi);
}

template <const AlphaTable& Table>
void AlphaRow(uint8_t* dest, const uint8_t* source, const uint8_t* alpha, size_t pixels) {
    uint8_t sourceTable[16] = {};
    uint8_t destTable[16] = {};
    for (int i = 0; i < 5; ++i) {
        sourceTable[i] = Table.Source[i];
        destTable[i] = Table.Dest[i];
    }
    const __m128i ts = Load(sourceTable);
    const __m128i td = Load(destTable);
    size_t p = 0;
    for (; p + 16 <= pixels; p += 16) {
        const __m128i a = Load(alpha + p);
        // Class index: 4 unless the value is one of 0, 255, 192, 128.
        __m128i index = _mm_set1_epi8(4);
        index = _mm_blendv_epi8(index, _mm_setzero_si128(), _mm_cmpeq_epi8(a, _mm_setzero_si128()));
        index = _mm_blendv_epi8(index, _mm_set1_epi8(1), _mm_cmpeq_epi8(a, _mm_set1_epi8(-1)));
        index = _mm_blendv_epi8(index, _mm_set1_epi8(2), _mm_cmpeq_epi8(a, _mm_set1_epi8(char(192))));
        index = _mm_blendv_epi8(index, _mm_set1_epi8(3), _mm_cmpeq_epi8(a, _mm_set1_epi8(char(128))));
        __m128i ms[6], md[6];
        SpreadPixelWords(_mm_shuffle_epi8(ts, index), ms);
        SpreadPixelWords(_mm_shuffle_epi8(td, index), md);
        const uint8_t* s = source + 3 * p;
        uint8_t* d = dest + 3 * p;
        for (int r = 0; r < 3; ++r) {
            Store(d + 16 * r,
                  BlendBytes(Load(s + 16 * r), Load(d + 16 * r), ms[2 * r], ms[2 * r + 1], md[2 * r], md[2 * r + 1]));
        }
    }
    for (; p < pixels; ++p) {
        const int k = AlphaClass(alpha[p]);
        if (k == 0) continue;
        const uint8_t* s = source + 3 * p;
        uint8_t* d = dest + 3 * p;
        for (int c = 0; c < 3; ++c) d[c] = uint8_t(((s[c] * Table.Source[k]) >> 4) + ((d[c] * Table.Dest[k]) >> 4));
    }
}

void FillRow(uint8_t* dest, size_t pixels, TColor color) {
    uint8_t pattern[48];
    for (int i = 0; i < 16; ++i) {
        pattern[3 * i] = uint8_t(color >> 16);
        pattern[3 * i + 1] = uint8_t(color >> 8);
        pattern[3 * i + 2] = uint8_t(color);
    }
    const __m128i p0 = Load(pattern), p1 = Load(pattern + 16), p2 = Load(pattern + 32);
    size_t p = 0;
    for (; p + 16 <= pixels; p += 16) {
        uint8_t* d = dest + 3 * p;
        Store(d, p0);
        Store(d + 16, p1);
        Store(d + 32, p2);
    }
    std::memcpy(dest + 3 * p, pattern, (pixels - p) * 3);
}

// In-place byte operations; with keepKey the key pixels are blended back through their mask.
template <class Op>
void InPlaceRow(uint8_t* dest, size_t pixels, bool keepKey, const Op& op) {
    size_t p = 0;
    if (!keepKey) {
        const size_t bytes = pixels * 3;
        size_t i = 0;
        for (; i + 16 <= bytes; i += 16) Store(dest + i, op.Vector(Load(dest + i)));
        for (; i < bytes; ++i) dest[i] = op.Scalar(dest[i]);
        return;
    }
    for (; p + 16 <= pixels; p += 16) {
        uint8_t* d = dest + 3 * p;
        const __m128i d0 = Load(d), d1 = Load(d + 16), d2 = Load(d + 32);
        __m128i m0, m1, m2;
        KeyMasks(d0, d1, d2, m0, m1, m2);
        Store(d, _mm_blendv_epi8(op.Vector(d0), d0, m0));
        Store(d + 16, _mm_blendv_epi8(op.Vector(d1), d1, m1));
        Store(d + 32, _mm_blendv_epi8(op.Vector(d2), d2, m2));
    }
    for (; p < pixels; ++p) {
        uint8_t* d = dest + 3 * p;
        if (IsKeyPixel(d)) continue;
        for (int c = 0; c < 3; ++c) d[c] = op.Scalar(d[c]);
    }
}

struct HalveOp {
    __m128i Vector(__m128i x) const { return _mm_and_si128(_mm_srli_epi16(x, 1), _mm_set1_epi8(0x7F)); }
    uint8_t Scalar(uint8_t b) const { return uint8_t(b >> 1); }
};
struct ScaleOp {
    int32_t Factor;
    // (b*factor)>>6 as the high half of (b<<8)*(factor*4); factor*4 is at most 256.
    __m128i Vector(__m128i x) const {
        const __m128i zero = _mm_setzero_si128();
        const __m128i f = _mm_set1_epi16(int16_t(Factor * 4));
        return _mm_packus_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(zero, x), f),
                                _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, x), f));
    }
    uint8_t Scalar(uint8_t b) const { return uint8_t((b * Factor) >> 6); }
};
struct AddAmountOp {
    uint8_t Amount;
    __m128i Vector(__m128i x) const { return _mm_adds_epu8(x, _mm_set1_epi8(char(Amount))); }
    uint8_t Scalar(uint8_t b) const { return uint8_t(b + Amount > 255 ? 255 : b + Amount); }
};

// Shuffle masks that place the bytes of one channel plane at their positions among 48 bytes of
// pixels: Weave[r][c] builds register r from channel c (-1 leaves a byte for the other channels).
struct WeaveTable {
    int8_t Index[3][3][16];
};
constexpr WeaveTable MakeWeave() {
    WeaveTable t{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 16; ++i) {
                const int at = 16 * r + i;
                t.Index[r][c][i] = int8_t(at % 3 == c ? at / 3 : -1);
            }
    return t;
}
constexpr WeaveTable Weave = MakeWeave();

void InterleaveRow(uint8_t* dest, const uint8_t* blue, const uint8_t* green, const uint8_t* red, size_t pixels) {
    __m128i index[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) index[r][c] = Load(reinterpret_cast<const uint8_t*>(Weave.Index[r][c]));
    size_t p = 0;
    for (; p + 16 <= pixels; p += 16) {
        const __m128i planes[3] = {Load(blue + p), Load(green + p), Load(red + p)};
        for (int r = 0; r < 3; ++r) {
            const __m128i v = _mm_or_si128(
                _mm_or_si128(_mm_shuffle_epi8(planes[0], index[r][0]), _mm_shuffle_epi8(planes[1], index[r][1])),
                _mm_shuffle_epi8(planes[2], index[r][2]));
            Store(dest + 3 * p + 16 * r, v);
        }
    }
    for (; p < pixels; ++p) {
        dest[3 * p] = blue[p];
        dest[3 * p + 1] = green[p];
        dest[3 * p + 2] = red[p];
    }
}

void HalveRow(uint8_t* dest, size_t pixels, bool keepKey) { InPlaceRow(dest, pixels, keepKey, HalveOp{}); }
void ScaleRow(uint8_t* dest, size_t pixels, int32_t factor, bool keepKey) {
    InPlaceRow(dest, pixels, keepKey, ScaleOp{factor});
}
void AddRow(uint8_t* dest, size_t pixels, uint8_t amount, bool keepKey) {
    InPlaceRow(dest, pixels, keepKey, AddAmountOp{amount});
}

}  // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

const KernelSet& Sse41Kernels() {
    static const KernelSet set{
        "sse4.1",
        CopyRow,
        PlainRow<HalfOp>,
        KeyedRow<CopyOp>,
        KeyedRow<HalfOp>,
        KeyedRow<AddOp>,
        KeyedRow<XorOp>,
        KeyedRow<MulOp>,
        {nullptr, AlphaRow<QuarterTable>, AlphaRow<HalfTable>, AlphaRow<ThreeQuartersTable>, AlphaRow<FullTable>},
        FillRow,
        HalveRow,
        ScaleRow,
        AddRow,
        InterleaveRow,
    };
    return set;
}

}  // namespace kibbo::kernels
