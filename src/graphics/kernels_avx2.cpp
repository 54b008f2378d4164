// The widest row kernels: 32 pixels (96 bytes, three 256-bit registers) at a time. Only this file
// is compiled for AVX2, and its set is used only after the processor check in kernels.cpp.
//
// Byte shuffles of these registers work within each 128-bit half, so the key mask is computed on
// the source regrouped as [bytes 0-47 | bytes 48-95] across the two halves (one group of sixteen
// pixels in each, exactly as the 128-bit kernels see them), then moved back to memory order.
// The blend with the destination is byte by byte and needs no regrouping. Kernels not written
// here (the copy, the opacity blend, the fill) come from the SSE4.1 set.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "graphics/kernels.h"

namespace kibbo::kernels {

const KernelSet& Sse41Kernels();

// GCC takes the target for everything up to pop_options; clang ignores that pragma and needs the
// attribute on each function, which its attribute pragma gives every function (lambdas included).
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {

inline __m256i Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void Store(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// Bytes FF where the pixel of the 96 bytes y0:y1:y2 (memory order) is the key colour; the masks
// come back in memory order.
inline void KeyMasks(__m256i y0, __m256i y1, __m256i y2, __m256i& n0, __m256i& n1, __m256i& n2) {
    // Regroup: x0 = [0-15 | 48-63], x1 = [16-31 | 64-79], x2 = [32-47 | 80-95].
    const __m256i x0 = _mm256_blend_epi32(y0, y1, 0xF0);
    const __m256i x1 = _mm256_permute2x128_si256(y0, y2, 0x21);
    const __m256i x2 = _mm256_blend_epi32(y1, y2, 0xF0);

    const __m256i lanes = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3, 4, 5,
                                           -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i lanesHigh = _mm256_setr_epi8(4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1, 4, 5, 6, -1, 7,
                                               8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
    const __m256i key = _mm256_set1_epi32(0x00FF00FF);
    const __m256i g0 = _mm256_cmpeq_epi32(_mm256_shuffle_epi8(x0, lanes), key);
    const __m256i g1 = _mm256_cmpeq_epi32(_mm256_shuffle_epi8(_mm256_alignr_epi8(x1, x0, 12), lanes), key);
    const __m256i g2 = _mm256_cmpeq_epi32(_mm256_shuffle_epi8(_mm256_alignr_epi8(x2, x1, 8), lanes), key);
    const __m256i g3 = _mm256_cmpeq_epi32(_mm256_shuffle_epi8(x2, lanesHigh), key);
    const __m256i flags = _mm256_packs_epi16(_mm256_packs_epi32(g0, g1), _mm256_packs_epi32(g2, g3));

    const __m256i m0 = _mm256_shuffle_epi8(flags, _mm256_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 0, 0,
                                                                   0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5));
    const __m256i m1 = _mm256_shuffle_epi8(flags, _mm256_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10, 5,
                                                                   5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10));
    const __m256i m2 =
        _mm256_shuffle_epi8(flags, _mm256_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15, 10,
                                                    11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15));
    // Back to memory order: [0-15 | 16-31], [32-47 | 48-63], [64-79 | 80-95].
    n0 = _mm256_permute2x128_si256(m0, m1, 0x20);
    n1 = _mm256_blend_epi32(m2, m0, 0xF0);
    n2 = _mm256_permute2x128_si256(m1, m2, 0x31);
}

// What the wide loops leave over, fewer than 32 pixels, goes to the SSE4.1 kernel of the same
// operation, so the per-byte tails are written once.
struct CopyOp {
    static __m256i Vector(__m256i s, __m256i) { return s; }
};
struct HalfOp {
    // (s>>1) + (d>>1) is the rounded-up average less the carry of the two low bits.
    static __m256i Vector(__m256i s, __m256i d) {
        return _mm256_sub_epi8(_mm256_avg_epu8(s, d), _mm256_and_si256(_mm256_or_si256(s, d), _mm256_set1_epi8(1)));
    }
};
struct AddOp {
    static __m256i Vector(__m256i s, __m256i d) { return _mm256_adds_epu8(s, d); }
};
struct XorOp {
    static __m256i Vector(__m256i s, __m256i d) { return _mm256_xor_si256(s, d); }
};
struct MulOp {
    // (s*d)>>8 as the high half of (s<<8)*d; unpacking and packing stay within each half.
    static __m256i Vector(__m256i s, __m256i d) {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i lo = _mm256_mulhi_epu16(_mm256_unpacklo_epi8(zero, s), _mm256_unpacklo_epi8(d, zero));
        const __m256i hi = _mm256_mulhi_epu16(_mm256_unpackhi_epi8(zero, s), _mm256_unpackhi_epi8(d, zero));
        return _mm256_packus_epi16(lo, hi);
    }
};

template <class Op, RowOp KernelSet::*Tail>
void PlainRow(uint8_t* dest, const uint8_t* source, size_t pixels) {
    size_t p = 0;
    for (; p + 32 <= pixels; p += 32) {
        const uint8_t* s = source + 3 * p;
        uint8_t* d = dest + 3 * p;
        for (int r = 0; r < 3; ++r) Store(d + 32 * r, Op::Vector(Load(s + 32 * r), Load(d + 32 * r)));
    }
    (Sse41Kernels().*Tail)(dest + 3 * p, source + 3 * p, pixels - p);
}

template <class Op, RowOp KernelSet::*Tail>
void KeyedRow(uint8_t* dest, const uint8_t* source, size_t pixels) {
    size_t p = 0;
    for (; p + 32 <= pixels; p += 32) {
        const uint8_t* s = source + 3 * p;
        uint8_t* d = dest + 3 * p;
        const __m256i s0 = Load(s), s1 = Load(s + 32), s2 = Load(s + 64);
        __m256i m0, m1, m2;
        KeyMasks(s0, s1, s2, m0, m1, m2);
        const __m256i d0 = Load(d), d1 = Load(d + 32), d2 = Load(d + 64);
        Store(d, _mm256_blendv_epi8(Op::Vector(s0, d0), d0, m0));
        Store(d + 32, _mm256_blendv_epi8(Op::Vector(s1, d1), d1, m1));
        Store(d + 64, _mm256_blendv_epi8(Op::Vector(s2, d2), d2, m2));
    }
    (Sse41Kernels().*Tail)(dest + 3 * p, source + 3 * p, pixels - p);
}

template <class Op>
void InPlaceRow(uint8_t* dest, size_t pixels, bool keepKey, const Op& op) {
    size_t p = 0;
    if (!keepKey) {
        for (; p + 32 <= pixels; p += 32) {
            uint8_t* d = dest + 3 * p;
            for (int r = 0; r < 3; ++r) Store(d + 32 * r, op.Vector(Load(d + 32 * r)));
        }
    } else {
        for (; p + 32 <= pixels; p += 32) {
            uint8_t* d = dest + 3 * p;
            const __m256i d0 = Load(d), d1 = Load(d + 32), d2 = Load(d + 64);
            __m256i m0, m1, m2;
            KeyMasks(d0, d1, d2, m0, m1, m2);
            Store(d, _mm256_blendv_epi8(op.Vector(d0), d0, m0));
            Store(d + 32, _mm256_blendv_epi8(op.Vector(d1), d1, m1));
            Store(d + 64, _mm256_blendv_epi8(op.Vector(d2), d2, m2));
        }
    }
    op.Tail(dest + 3 * p, pixels - p, keepKey);
}

struct HalveOp {
    __m256i Vector(__m256i x) const { return _mm256_and_si256(_mm256_srli_epi16(x, 1), _mm256_set1_epi8(0x7F)); }
    void Tail(uint8_t* d, size_t pixels, bool keepKey) const { Sse41Kernels().Halve(d, pixels, keepKey); }
};
struct ScaleOp {
    int32_t Factor;
    // (b*factor)>>6 as the high half of (b<<8)*(factor*4); factor*4 is at most 256.
    __m256i Vector(__m256i x) const {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i f = _mm256_set1_epi16(int16_t(Factor * 4));
        return _mm256_packus_epi16(_mm256_mulhi_epu16(_mm256_unpacklo_epi8(zero, x), f),
                                   _mm256_mulhi_epu16(_mm256_unpackhi_epi8(zero, x), f));
    }
    void Tail(uint8_t* d, size_t pixels, bool keepKey) const { Sse41Kernels().Scale(d, pixels, Factor, keepKey); }
};
struct AddAmountOp {
    uint8_t Amount;
    __m256i Vector(__m256i x) const { return _mm256_adds_epu8(x, _mm256_set1_epi8(char(Amount))); }
    void Tail(uint8_t* d, size_t pixels, bool keepKey) const { Sse41Kernels().Add(d, pixels, Amount, keepKey); }
};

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

const KernelSet& Avx2Kernels() {
    static const KernelSet set = [] {
        KernelSet s = Sse41Kernels();
        s.Name = "avx2";
        s.Half = PlainRow<HalfOp, &KernelSet::Half>;
        s.Keyed = KeyedRow<CopyOp, &KernelSet::Keyed>;
        s.HalfKeyed = KeyedRow<HalfOp, &KernelSet::HalfKeyed>;
        s.AddKeyed = KeyedRow<AddOp, &KernelSet::AddKeyed>;
        s.XorKeyed = KeyedRow<XorOp, &KernelSet::XorKeyed>;
        s.MulKeyed = KeyedRow<MulOp, &KernelSet::MulKeyed>;
        s.Halve = HalveRow;
        s.Scale = ScaleRow;
        s.Add = AddRow;
        return s;
    }();
    return set;
}

}  // namespace kibbo::kernels
