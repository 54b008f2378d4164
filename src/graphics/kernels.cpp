// Rectangle kernels over surfaces, and the reference row kernels that define every result. The
// fast row kernels live in kernels_sse41.cpp and are held to these by the tests.
#include "graphics/kernels.h"

#include <algorithm>
#include <cstring>

#include "platform/form.h"
#include "runtime/input.h"

namespace kibbo {

namespace kernels {

namespace {

// Bytes lie blue, green, red. The match is exact, so a pixel one step off magenta counts as an
// ordinary colour.
inline bool IsKey(const uint8_t* p) { return p[0] == 255 && p[1] == 0 && p[2] == 255; }

// memmove rather than memcpy, because a surface copied onto itself can hand in overlapping parts
// of one row.
void CopyRow(uint8_t* dest, const uint8_t* source, size_t pixels) { std::memmove(dest, source, pixels * 3); }

void HalfRow(uint8_t* dest, const uint8_t* source, size_t pixels) {
    // Halving before adding keeps the sum within a byte but drops both low bits: 255 with 255
    // gives 254, and 1 with 1 gives 0. A true average would give other results than the fast
    // kernels, which reproduce this one.
    for (size_t i = 0; i < pixels * 3; ++i) dest[i] = uint8_t((source[i] >> 1) + (dest[i] >> 1));
}

// The key is tested on the whole source pixel before any byte is written; op then gets the source
// byte first and the destination byte second, for one channel at a time.
template <class Op>
void KeyedRow(uint8_t* dest, const uint8_t* source, size_t pixels, Op op) {
    for (size_t p = 0; p < pixels; ++p, dest += 3, source += 3) {
        if (IsKey(source)) continue;
        for (int c = 0; c < 3; ++c) dest[c] = op(source[c], dest[c]);
    }
}

void KeyedCopyRow(uint8_t* dest, const uint8_t* source, size_t pixels) {
    KeyedRow(dest, source, pixels, [](uint8_t s, uint8_t) { return s; });
}
void HalfKeyedRow(uint8_t* dest, const uint8_t* source, size_t pixels) {
    KeyedRow(dest, source, pixels, [](uint8_t s, uint8_t d) { return uint8_t((s >> 1) + (d >> 1)); });
}
void AddKeyedRow(uint8_t* dest, const uint8_t* source, size_t pixels) {
    // The sum is computed as int, so it can reach 510 without wrapping before it is capped.
    KeyedRow(dest, source, pixels, [](uint8_t s, uint8_t d) { return uint8_t(std::min(s + d, 255)); });
}
void XorKeyedRow(uint8_t* dest, const uint8_t* source, size_t pixels) {
    KeyedRow(dest, source, pixels, [](uint8_t s, uint8_t d) { return uint8_t(s ^ d); });
}
void MulKeyedRow(uint8_t* dest, const uint8_t* source, size_t pixels) {
    // Shifting by 8 divides by 256, not 255, so a white source still darkens slightly: 255*200 =
    // 51000, and 51000>>8 = 199.
    KeyedRow(dest, source, pixels, [](uint8_t s, uint8_t d) { return uint8_t((s * d) >> 8); });
}

// The blend table: one formula per strength and plane value, written as it is read.
uint8_t BlendFull(unsigned a, unsigned s, unsigned d) {
    // Plane values are matched exactly, not interpolated: besides 255, 192 and 128, any other
    // value takes the last formula, so 64 and 100 blend alike. Zero does not get here, as AlphaRow
    // skips it. The two terms are shifted separately, and merging them changes results: at 192, s
    // = d = 255 gives 191+63 = 254.
    if (a == 255) return uint8_t(s);
    if (a == 192) return uint8_t(((3 * s) >> 2) + (d >> 2));
    if (a == 128) return uint8_t((s >> 1) + (d >> 1));
    return uint8_t((s >> 2) + ((3 * d) >> 2));
}
// Even a fully opaque plane value lets a quarter of the destination through. With s = 100 and d =
// 200, plane value 128 gives 37+125 = 162, and the last formula gives 18+162 = 180.
uint8_t BlendThreeQuarters(unsigned a, unsigned s, unsigned d) {
    if (a == 255) return uint8_t(((6 * s) >> 3) + (d >> 2));
    if (a == 192) return uint8_t(((5 * s) >> 3) + ((3 * d) >> 3));
    if (a == 128) return uint8_t(((3 * s) >> 3) + ((5 * d) >> 3));
    return uint8_t(((3 * s) >> 4) + ((13 * d) >> 4));
}
// At plane value 255 this equals HalfRow. With s = 100 and d = 200, value 192 gives 37+125 = 162.
uint8_t BlendHalf(unsigned a, unsigned s, unsigned d) {
    if (a == 255) return uint8_t((s >> 1) + (d >> 1));
    if (a == 192) return uint8_t(((3 * s) >> 3) + ((5 * d) >> 3));
    if (a == 128) return uint8_t((s >> 2) + ((3 * d) >> 2));
    return uint8_t((s >> 3) + ((7 * d) >> 3));
}
// The source weighs at most a quarter here. Separate truncation shows on dark pixels: at plane
// value 255, s = d = 3 gives 2+0 = 2.
uint8_t BlendQuarter(unsigned a, unsigned s, unsigned d) {
    if (a == 255) return uint8_t(((3 * d) >> 2) + (s >> 2));
    if (a == 192) return uint8_t(((3 * s) >> 4) + ((13 * d) >> 4));
    if (a == 128) return uint8_t((s >> 4) + ((15 * d) >> 4));
    return uint8_t((s >> 4) + ((15 * d) >> 4));
}

// The formula is a template argument, so the strength is settled once per blit and the loop has no
// test for it. The key colour plays no part: a magenta source pixel with a nonzero plane value is
// blended like any other.
template <uint8_t (*Blend)(unsigned, unsigned, unsigned)>
void AlphaRow(uint8_t* dest, const uint8_t* source, const uint8_t* alpha, size_t pixels) {
    for (size_t p = 0; p < pixels; ++p, dest += 3, source += 3) {
        const unsigned a = alpha[p];
        if (a == 0) continue;
        for (int c = 0; c < 3; ++c) dest[c] = Blend(a, source[c], dest[c]);
    }
}

void FillRow(uint8_t* dest, size_t pixels, TColor color) {
    for (size_t p = 0; p < pixels; ++p, dest += 3) {
        dest[0] = BlueOf(color);
        dest[1] = GreenOf(color);
        dest[2] = RedOf(color);
    }
}

// Here the key is looked for in the destination itself, before op changes the pixel.
template <class Op>
void InPlaceRow(uint8_t* dest, size_t pixels, bool keepKey, Op op) {
    for (size_t p = 0; p < pixels; ++p, dest += 3) {
        if (keepKey && IsKey(dest)) continue;
        for (int c = 0; c < 3; ++c) dest[c] = op(dest[c]);
    }
}

void HalveRow(uint8_t* dest, size_t pixels, bool keepKey) {
    InPlaceRow(dest, pixels, keepKey, [](uint8_t b) { return uint8_t(b >> 1); });
}
void ScaleRow(uint8_t* dest, size_t pixels, int32_t factor, bool keepKey) {
    // A factor of 64 leaves the byte unchanged. ScaleBrightness at 80 percent passes 80*64/100 =
    // 51, which turns 200 into 10200>>6 = 159.
    InPlaceRow(dest, pixels, keepKey, [factor](uint8_t b) { return uint8_t((b * factor) >> 6); });
}
void AddRow(uint8_t* dest, size_t pixels, uint8_t amount, bool keepKey) {
    InPlaceRow(dest, pixels, keepKey, [amount](uint8_t b) { return uint8_t(std::min(b + amount, 255)); });
}

void InterleaveRow(uint8_t* dest, const uint8_t* blue, const uint8_t* green, const uint8_t* red, size_t pixels) {
    for (size_t p = 0; p < pixels; ++p, dest += 3) {
        dest[0] = blue[p];
        dest[1] = green[p];
        dest[2] = red[p];
    }
}

// The entries are matched to the KernelSet fields by position. The seven row operations share one
// type, so two of them swapped would still compile and draw wrongly. The alpha entries follow the
// order of AlphaStrength.
const KernelSet Reference{
    "reference",
    CopyRow,
    HalfRow,
    KeyedCopyRow,
    HalfKeyedRow,
    AddKeyedRow,
    XorKeyedRow,
    MulKeyedRow,
    {nullptr, AlphaRow<BlendQuarter>, AlphaRow<BlendHalf>, AlphaRow<BlendThreeQuarters>, AlphaRow<BlendFull>},
    FillRow,
    HalveRow,
    ScaleRow,
    AddRow,
    InterleaveRow,
};

// Null until ActiveKernels first chooses or SetActiveKernels installs a set. It is shared by all
// blits and has no lock.
const KernelSet* active = nullptr;

}  // namespace

// Defined in kernels_sse41.cpp and kernels_avx2.cpp; only called after the processor check.
const KernelSet& Sse41Kernels();
const KernelSet& Avx2Kernels();

const KernelSet& ReferenceKernels() { return Reference; }

std::vector<const KernelSet*> AvailableFastKernels() {
    std::vector<const KernelSet*> sets;
#if defined(__EMSCRIPTEN__)
    // WebAssembly has no processor check: the build chose. With SIMD the SSE4.1 set is compiled
    // onto its 128-bit instructions; without it only the reference set exists.
#if defined(__wasm_simd128__)
    sets.push_back(&Sse41Kernels());
#endif
#else
    // The order counts: FastKernels takes the first entry, so the wider set must be pushed first.
    if (__builtin_cpu_supports("avx2")) sets.push_back(&Avx2Kernels());
    if (__builtin_cpu_supports("sse4.1")) sets.push_back(&Sse41Kernels());
#endif
    return sets;
}

const KernelSet* FastKernels() {
    // The processor is examined once, on the first call, and the answer is kept, a null one
    // included.
    static const KernelSet* fast = [] {
        const auto sets = AvailableFastKernels();
        return sets.empty() ? nullptr : sets.front();
    }();
    return fast;
}

const KernelSet& ActiveKernels() {
    // Chosen on first use; a set installed earlier through SetActiveKernels is not null and so is
    // kept.
    if (!active) active = FastKernels() ? FastKernels() : &Reference;
    return *active;
}

// Keeps the address and not a copy, so the set must outlive its use.
void SetActiveKernels(const KernelSet& set) { active = &set; }

}  // namespace kernels

namespace {

// The frame every rectangle kernel shares: clip, then one row operation per row. Rows are walked
// from the bottom row up, in rising memory order, which the processor streams fastest; a surface
// drawn onto itself further up is walked the other way, so that no row is read after it has been
// written.
template <class RowFn>
void ForEachRow(TBitmapX& dest, int32_t x, int32_t y, const TRect& sourceRect, const TBitmapX& source, RowFn row) {
    if (dest.Empty() || source.Empty()) return;
    TRect rect = sourceRect;
    // ClipBlit adjusts x, y and rect together, so the code below must use these and not
    // sourceRect.
    if (!ClipBlit(dest, x, y, rect, source)) return;
    const int32_t w = rect.Width();
    const int32_t h = rect.Height();
    // Moving a surface's rows 5 to 9 up to row 2 must write row 2 first: row 5 is then read before
    // the fourth step overwrites it. Moving down needs the opposite order, which is the default.
    const bool downwards = &dest == &source && y < rect.Top;
    for (int32_t i = 0; i < h; ++i) {
        const int32_t j = downwards ? i : h - 1 - i;
        // Columns are three bytes wide. The source row and column are handed on as well, because
        // BlitAlpha needs them to find the matching bytes of the opacity plane.
        row(dest.ScanRow(y + j) + 3 * ptrdiff_t(x), source.ScanRow(rect.Top + j) + 3 * ptrdiff_t(rect.Left), size_t(w),
            rect.Top + j, rect.Left);
    }
}

void RunRowOp(kernels::RowOp op, TBitmapX& dest, int32_t x, int32_t y, const TRect& sourceRect,
              const TBitmapX& source) {
    if (dest.Empty() || source.Empty()) return;
    TRect rect = sourceRect;
    // ClipBlit works on these copies, so that when the single run does not apply, ForEachRow can
    // clip again from the caller's original values. A surface drawn onto itself is kept out of the
    // single run, since that cannot choose its row order.
    int32_t cx = x, cy = y;
    // Whole rows of two unpadded surfaces of one width lie end to end: one run covers them all.
    if (&dest != &source && ClipBlit(dest, cx, cy, rect, source) && rect.Width() * 3 == dest.RowStride() &&
        rect.Width() * 3 == source.RowStride()) {
        const int32_t h = rect.Height();
        // The bottom row has the lowest address, so the run starts there. No column offset is
        // needed, as a clipped width equal to the stride means that both sides start at column 0.
        // For example, 10 rows of 4 pixels with a stride of 12 bytes become one call for 40
        // pixels.
        op(dest.ScanRow(cy + h - 1), source.ScanRow(rect.Top + h - 1), size_t(rect.Width()) * size_t(h));
        return;
    }
    ForEachRow(dest, x, y, sourceRect, source,
               [op](uint8_t* d, const uint8_t* s, size_t w, int32_t, int32_t) { op(d, s, w); });
}

}  // namespace

void BlitCopy(TBitmapX& dest, int32_t x, int32_t y, const TRect& sourceRect, const TBitmapX& source) {
    // The active set is looked up on each call, so a switch of kernels takes effect from the next
    // blit.
    RunRowOp(kernels::ActiveKernels().Copy, dest, x, y, sourceRect, source);
}
void BlitHalf(TBitmapX& dest, int32_t x, int32_t y, const TRect& sourceRect, const TBitmapX& source) {
    RunRowOp(kernels::ActiveKernels().Half, dest, x, y, sourceRect, source);
}
void BlitKeyed(TBitmapX& dest, int32_t x, int32_t y, const TRect& sourceRect, const TBitmapX& source) {
    RunRowOp(kernels::ActiveKernels().Keyed, dest, x, y, sourceRect, source);
}
void BlitHalfKeyed(TBitmapX& dest, int32_t x, int32_t y, const TRect& sourceRect, const TBitmapX& source) {
    RunRowOp(kernels::ActiveKernels().HalfKeyed, dest, x, y, sourceRect, source);
}
void BlitAddKeyed(TBitmapX& dest, int32_t x, int32_t y, const TRect& sourceRect, const TBitmapX& source) {
    RunRowOp(kernels::ActiveKernels().AddKeyed, dest, x, y, sourceRect, source);
}
void BlitXorKeyed(TBitmapX& dest, int32_t x, int32_t y, const TRect& sourceRect, const TBitmapX& source) {
    RunRowOp(kernels::ActiveKernels().XorKeyed, dest, x, y, sourceRect, source);
}
void BlitMulKeyed(TBitmapX& dest, int32_t x, int32_t y, const TRect& sourceRect, const TBitmapX& source) {
    RunRowOp(kernels::ActiveKernels().MulKeyed, dest, x, y, sourceRect, source);
}

AlphaStrength AlphaStrengthFor(int32_t level) {
    // Levels are not limited to 0-100: a negative one gives None and one above 100 gives Full.
    if (level < 12) return AlphaStrength::None;
    if (level <= 37) return AlphaStrength::Quarter;
    if (level <= 64) return AlphaStrength::Half;
    if (level <= 88) return AlphaStrength::ThreeQuarters;
    return AlphaStrength::Full;
}

void BlitAlpha(TBitmapX& dest, int32_t x, int32_t y, const TRect& sourceRect, const TBitmapX& source, int32_t level) {
    const AlphaStrength strength = AlphaStrengthFor(level);
    // None has to leave here, because its entry in the Alpha table is a null pointer.
    if (strength == AlphaStrength::None || !source.HasAlpha()) return;
    const std::span<const uint8_t> plane = source.AlphaPlane();
    // The offsets below assume one byte per pixel and no row padding; a plane of another size
    // would be read at the wrong places or past its end.
    if (plane.size() != size_t(source.Width()) * size_t(source.Height())) return;
    const kernels::AlphaRowOp op = kernels::ActiveKernels().Alpha[int(strength)];
    // The plane is indexed by the full source width, not the clipped one: in a source 10 pixels
    // wide, row 2 and column 3 lead to byte 23.
    const size_t sourceWidth = size_t(source.Width());
    ForEachRow(dest, x, y, sourceRect, source,
               [&](uint8_t* d, const uint8_t* s, size_t w, int32_t sourceY, int32_t sourceX) {
                   op(d, s, plane.data() + size_t(sourceY) * sourceWidth + size_t(sourceX), w);
               });
}

// An empty source is only nothing to draw: the repaint and the end of the latch still follow.
bool DrawHalf(TBitmapX& dest, int32_t x, int32_t y, const TBitmapX& source, platform::Form* control) {
    BlitHalf(dest, x, y, source.BoundsRect(), source);
    // The pixels are written before the repaint is requested, so the control does not show the old
    // picture.
    if (control) control->Repaint();
    return DisarmSkip();
}

bool DrawKeyed(TBitmapX& dest, int32_t x, int32_t y, const TBitmapX& source, platform::Form* control) {
    // The whole source is passed on unclipped; x and y may put part of it outside dest, which the
    // blit cuts off.
    BlitKeyed(dest, x, y, source.BoundsRect(), source);
    if (control) control->Repaint();
    return DisarmSkip();
}

}  // namespace kibbo
