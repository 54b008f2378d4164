#pragma once
// Rectangle kernels: copy sourceRect of source to (x, y) of dest after ClipBlit, with a colour
// key, a blend or the source's opacity plane. They never repaint and never allocate.
//
// Below them, in kibbo::kernels, the row kernels they run: a plain reference set and, where the
// processor has the instructions, a fast set checked against it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/bitmap_x.h"
#include "base/types.h"

namespace kibbo {

// d = s, whole rows; the key colour is copied like any other.
void BlitCopy(TBitmapX& dest, int32_t x, int32_t y, const TRect& sourceRect, const TBitmapX& source);
// d = (s>>1) + (d>>1) on every byte.
void BlitHalf(TBitmapX& dest, int32_t x, int32_t y, const TRect& sourceRect, const TBitmapX& source);
// The keyed kernels leave the destination pixel alone where the source pixel is magenta (FF00FF).
void BlitKeyed(TBitmapX& dest, int32_t x, int32_t y, const TRect& sourceRect, const TBitmapX& source);
void BlitHalfKeyed(TBitmapX& dest, int32_t x, int32_t y, const TRect& sourceRect, const TBitmapX& source);
// d = min(s + d, 255)
void BlitAddKeyed(TBitmapX& dest, int32_t x, int32_t y, const TRect& sourceRect, const TBitmapX& source);
void BlitXorKeyed(TBitmapX& dest, int32_t x, int32_t y, const TRect& sourceRect, const TBitmapX& source);
// d = (s*d) >> 8
void BlitMulKeyed(TBitmapX& dest, int32_t x, int32_t y, const TRect& sourceRect, const TBitmapX& source);
// Blend through the source's opacity plane at a strength chosen by level: below 12 nothing,
// 12-37 quarter, 38-64 half, 65-88 three quarters, 89 and above full. Nothing without a plane.
void BlitAlpha(TBitmapX& dest, int32_t x, int32_t y, const TRect& sourceRect, const TBitmapX& source, int32_t level);

// Whole-source wrappers: draw source.BoundsRect() at (x, y), repaint the control when given and
// answer DisarmSkip. An empty source draws nothing, yet the repaint and DisarmSkip still follow.
bool DrawHalf(TBitmapX& dest, int32_t x, int32_t y, const TBitmapX& source, platform::Form* control = nullptr);
bool DrawKeyed(TBitmapX& dest, int32_t x, int32_t y, const TBitmapX& source, platform::Form* control = nullptr);

enum class AlphaStrength { None, Quarter, Half, ThreeQuarters, Full };
AlphaStrength AlphaStrengthFor(int32_t level);

namespace kernels {

// A row of `pixels` pixels (3*pixels bytes). dest and source do not overlap unless they are the
// same row (then Copy still works; the others see their own writes only byte by byte).
using RowOp = void (*)(uint8_t* dest, const uint8_t* source, size_t pixels);
// alpha: one opacity byte per pixel.
using AlphaRowOp = void (*)(uint8_t* dest, const uint8_t* source, const uint8_t* alpha, size_t pixels);
// In-place operations on a row; keepKey leaves magenta pixels as they are.
using FillRowOp = void (*)(uint8_t* dest, size_t pixels, TColor color);
using HalveRowOp = void (*)(uint8_t* dest, size_t pixels, bool keepKey);
using ScaleRowOp = void (*)(uint8_t* dest, size_t pixels, int32_t factor, bool keepKey);  // (b*factor)>>6, factor 0..64
using AddRowOp = void (*)(uint8_t* dest, size_t pixels, uint8_t amount, bool keepKey);    // saturating
// Three channel planes of `pixels` bytes woven into a row of blue, green, red pixels.
using InterleaveOp = void (*)(uint8_t* dest, const uint8_t* blue, const uint8_t* green, const uint8_t* red,
                              size_t pixels);

struct KernelSet {
    const char* Name;
    RowOp Copy;
    RowOp Half;
    RowOp Keyed;
    RowOp HalfKeyed;
    RowOp AddKeyed;
    RowOp XorKeyed;
    RowOp MulKeyed;
    // Indexed by AlphaStrength: [0] unused (nullptr), then quarter, half, three quarters, full.
    AlphaRowOp Alpha[5];
    FillRowOp Fill;
    HalveRowOp Halve;
    ScaleRowOp Scale;
    AddRowOp Add;
    InterleaveOp Interleave;
};

// Plain per-byte loops, the definition of every result.
const KernelSet& ReferenceKernels();
// The fast set for this processor (the widest it runs), or nullptr when it lacks the instructions.
const KernelSet* FastKernels();
// Every fast set this processor runs, widest first (for tests and benchmarks).
std::vector<const KernelSet*> AvailableFastKernels();
// What the surface operations use: the fast set when there is one. Tests and benchmarks may
// switch to the reference set; the choice is global and not thread-safe.
const KernelSet& ActiveKernels();
void SetActiveKernels(const KernelSet& set);

}  // namespace kernels
}  // namespace kibbo
