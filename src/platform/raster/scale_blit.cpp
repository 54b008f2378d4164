/*
 * Converts a rectangle of a three-byte-per-pixel Bitmap to opaque 32-bit pixels, enlarged by a
 * whole factor. Both entry points go through Scale, which checks the arguments, clips the
 * rectangle and lets a row kernel write the first line of each enlarged row, then copies that line
 * for the rest. They differ only in the kernel: one picks it once from what the processor
 * supports, the other uses the plain loop throughout. Kernels do no checking of their own and rely
 * on Scale for a valid layout and range.
 */
#include "platform/raster/scale_blit.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KIBBO_SCALE_X86 1
#endif

namespace kibbo::raster {

namespace {

// A rectangle wholly outside the bitmap comes back with Left >= Right or Top >= Bottom, which
// Scale tests for.
TRect ClippedTo(const Bitmap& source, const TRect& rect) {
    return TRect{std::max(rect.Left, 0), std::max(rect.Top, 0), std::min(rect.Right, source.Width()),
                 std::min(rect.Bottom, source.Height())};
}

// The layout gives byte positions in memory, so the value is assembled as bytes and copied, which
// holds for either byte order. The position no colour takes keeps 0xFF.
uint32_t Pixel32(const uint8_t* bgr, Pixel32Layout layout) {
    uint8_t out[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    out[layout.BlueByte] = bgr[0];
    out[layout.GreenByte] = bgr[1];
    out[layout.RedByte] = bgr[2];
    uint32_t value;
    std::memcpy(&value, out, 4);
    return value;
}

// One source row, pixels [from, to), to one destination row, each pixel `scale` times.
void PlainRow(const uint8_t* source, int32_t from, int32_t to, int32_t scale, uint32_t* out, Pixel32Layout layout) {
    // source is the start of the whole row and is indexed by x, whereas out already points at the
    // place for pixel `from`.
    for (int32_t x = from; x < to; ++x) {
        const uint32_t value = Pixel32(source + 3 * size_t(x), layout);
        for (int32_t k = 0; k < scale; ++k) *out++ = value;
    }
}

using RowKernel = void (*)(const uint8_t* source, int32_t from, int32_t to, int32_t scale, uint32_t* out,
                           Pixel32Layout layout);

#if defined(KIBBO_SCALE_X86)
// Four pixels of a converted register repeated `Scale` times each, stored from `out`.
template <int Scale>
__attribute__((target("ssse3"), always_inline)) inline void StoreRepeated(__m128i px, uint32_t* out) {
    // The stores are the unaligned kind, so out needs no 16-byte alignment.
    __m128i* o = reinterpret_cast<__m128i*>(out);
    if constexpr (Scale == 1) {
        _mm_storeu_si128(o, px);
    } else if constexpr (Scale == 2) {
        _mm_storeu_si128(o, _mm_unpacklo_epi32(px, px));
        _mm_storeu_si128(o + 1, _mm_unpackhi_epi32(px, px));
    } else if constexpr (Scale == 3) {
        // _MM_SHUFFLE names the highest lane first, so the three stores hold pixels 0 0 0 1, then
        // 1 1 2 2, then 2 3 3 3.
        _mm_storeu_si128(o, _mm_shuffle_epi32(px, _MM_SHUFFLE(1, 0, 0, 0)));
        _mm_storeu_si128(o + 1, _mm_shuffle_epi32(px, _MM_SHUFFLE(2, 2, 1, 1)));
        _mm_storeu_si128(o + 2, _mm_shuffle_epi32(px, _MM_SHUFFLE(3, 3, 3, 2)));
    } else {
        _mm_storeu_si128(o, _mm_shuffle_epi32(px, _MM_SHUFFLE(0, 0, 0, 0)));
        _mm_storeu_si128(o + 1, _mm_shuffle_epi32(px, _MM_SHUFFLE(1, 1, 1, 1)));
        _mm_storeu_si128(o + 2, _mm_shuffle_epi32(px, _MM_SHUFFLE(2, 2, 2, 2)));
        _mm_storeu_si128(o + 3, _mm_shuffle_epi32(px, _MM_SHUFFLE(3, 3, 3, 3)));
    }
}

// Four source pixels (twelve bytes) a step: one shuffle puts them in the layout, the fourth
// bytes are set, and the scale's own shuffles repeat each pixel. Scales 1 to 4 have a loop of
// their own; larger ones (no window is that large) take the plain row.
template <int Scale>
__attribute__((target("ssse3"))) void VectorRowOf(const uint8_t* source, int32_t from, int32_t to, uint32_t* out,
                                                  Pixel32Layout layout) {
    alignas(16) uint8_t order[16];
    alignas(16) uint8_t opaque[16];
    for (int p = 0; p < 4; ++p) {
        for (int b = 0; b < 4; ++b) {
            // An index with its top bit set makes the byte shuffle write 0. The OR with `opaque`
            // then puts 0xFF there, while the colour positions are OR-ed with 0 and stay as they
            // are.
            order[4 * p + b] = 0x80;
            opaque[4 * p + b] = 0xFF;
        }
        // Pixel p starts at source byte 3 * p: with BlueByte 0, blue of pixel 1 goes from byte 3
        // to byte 4.
        order[4 * p + layout.BlueByte] = uint8_t(3 * p);
        order[4 * p + layout.GreenByte] = uint8_t(3 * p + 1);
        order[4 * p + layout.RedByte] = uint8_t(3 * p + 2);
        opaque[4 * p + layout.BlueByte] = 0;
        opaque[4 * p + layout.GreenByte] = 0;
        opaque[4 * p + layout.RedByte] = 0;
    }
    const __m128i shuffle = _mm_load_si128(reinterpret_cast<const __m128i*>(order));
    const __m128i fourth = _mm_load_si128(reinterpret_cast<const __m128i*>(opaque));
    int32_t x = from;
    // Sixteen pixels a pass, four loads of sixteen bytes that stay inside the row's own pixels.
    for (; x + 18 <= to; x += 16) {
        // The last load starts at byte 36 and ends at byte 52. Seventeen pixels are only 51 bytes,
        // so the loop asks for 18 although it consumes 16. Each load advances by 12 bytes and its
        // last four are ignored.
        const uint8_t* s = source + 3 * size_t(x);
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 12));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 24));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 36));
        StoreRepeated<Scale>(_mm_or_si128(_mm_shuffle_epi8(a, shuffle), fourth), out);
        StoreRepeated<Scale>(_mm_or_si128(_mm_shuffle_epi8(b, shuffle), fourth), out + 4 * Scale);
        StoreRepeated<Scale>(_mm_or_si128(_mm_shuffle_epi8(c, shuffle), fourth), out + 8 * Scale);
        StoreRepeated<Scale>(_mm_or_si128(_mm_shuffle_epi8(d, shuffle), fourth), out + 12 * Scale);
        out += 16 * Scale;
    }
    for (; x + 6 <= to; x += 4) {
        // One load reads 16 bytes, more than five pixels' 15, hence the condition of six. Up to
        // five pixels remain for the plain row.
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 3 * size_t(x)));
        StoreRepeated<Scale>(_mm_or_si128(_mm_shuffle_epi8(a, shuffle), fourth), out);
        out += 4 * Scale;
    }
    PlainRow(source, x, to, Scale, out, layout);
}

// Turns the run-time scale into a template argument, so the choice of shuffles is made once per
// row and not per pixel.
void VectorRow(const uint8_t* source, int32_t from, int32_t to, int32_t scale, uint32_t* out, Pixel32Layout layout) {
    switch (scale) {
        case 1: VectorRowOf<1>(source, from, to, out, layout); return;
        case 2: VectorRowOf<2>(source, from, to, out, layout); return;
        case 3: VectorRowOf<3>(source, from, to, out, layout); return;
        case 4: VectorRowOf<4>(source, from, to, out, layout); return;
        default: PlainRow(source, from, to, scale, out, layout); return;
    }
}

RowKernel ChooseKernel() {
    // Fills the processor data that the next line reads. The SSSE3 functions are compiled for that
    // instruction set by attribute, whatever the build flags, so they may be reached only after
    // this test.
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") ? VectorRow : PlainRow;
}
#else
RowKernel ChooseKernel() { return PlainRow; }
#endif

// The positions index four-byte groups in the kernels, so each must be below 4, and they must
// differ or one colour would overwrite another. Red 2, green 1, blue 0 passes; 2, 1, 1 does not.
bool Valid(Pixel32Layout layout) {
    const int r = layout.RedByte, g = layout.GreenByte, b = layout.BlueByte;
    return r < 4 && g < 4 && b < 4 && r != g && g != b && r != b;
}

void Scale(RowKernel kernel, const Bitmap& source, const TRect& rect, int32_t scale, uint8_t* dest, size_t destPitch,
           Pixel32Layout layout) {
    if (scale < 1 || !dest || !Valid(layout)) return;
    const TRect part = ClippedTo(source, rect);
    if (part.Left >= part.Right || part.Top >= part.Bottom) return;
    const size_t rowBytes = size_t(part.Right - part.Left) * 4 * size_t(scale);
    for (int32_t y = part.Top; y < part.Bottom; ++y) {
        // dest stands for the whole enlarged bitmap, not for the rectangle, so a part lands where
        // it would in a full conversion. With scale 3, source pixel (5, 2) starts 6 * destPitch +
        // 60 bytes in. The caller's buffer must reach that far.
        uint8_t* first = dest + size_t(y) * size_t(scale) * destPitch + size_t(part.Left) * 4 * size_t(scale);
        kernel(source.Row(y), part.Left, part.Right, scale, reinterpret_cast<uint32_t*>(first), layout);
        // The other lines of the enlarged row are copies of the first.
        for (int32_t k = 1; k < scale; ++k) std::memcpy(first + size_t(k) * destPitch, first, rowBytes);
    }
}

}  // namespace

void ScaleToPixels32(const Bitmap& source, const TRect& rect, int32_t scale, uint8_t* dest, size_t destPitch,
                     Pixel32Layout layout) {
    // A local static is initialised once, even when several threads make the first call together.
    static const RowKernel kernel = ChooseKernel();
    Scale(kernel, source, rect, scale, dest, destPitch, layout);
}

// Gives the plain loop's result on any processor, to compare the chosen kernel's output against.
void ScaleToPixels32Reference(const Bitmap& source, const TRect& rect, int32_t scale, uint8_t* dest, size_t destPitch,
                              Pixel32Layout layout) {
    Scale(PlainRow, source, rect, scale, dest, destPitch, layout);
}

}  // namespace kibbo::raster
