#pragma once
// The encoder of the packed picture formats VXC (colour only) and VXA (colour and an opacity
// plane). Every colour row is stored in whichever of its four encodings is shortest; the opacity
// rows are packed as runs and literal blocks.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "content/png_io.h"

namespace kibbo::content {

enum class VXKind { VXC, VXA };

// The mode byte that opens every stored colour row.
enum class VXRowMode : uint8_t { Repeat = 0, Raw = 1, Delta = 2, Planar = 3 };

constexpr size_t VXHeaderSize = 32;
constexpr std::array<uint8_t, 4> VXCMagic{'V', 'X', '/', 'B'};
constexpr std::array<uint8_t, 4> VXAMagic{'V', 'X', 'A', 0};

struct VXEncodeStats {
    std::array<int32_t, 4> RowModeCounts{};  // indexed by the mode byte
    size_t ColourRowBytes = 0;               // all stored colour rows, mode bytes included
    size_t AlphaPackedSize = 0;              // packed opacity rows (VXA)
};

// The game draws four opacity levels: 0, 128, 192 and 255. An alpha value becomes the nearest
// level, a tie going to the more opaque one: 0-63 -> 0, 64-159 -> 128, 160-223 -> 192,
// 224-255 -> 255.
uint8_t QuantiseOpacity(uint8_t alpha);

// Mask bytes at the start of every delta row: one bit per row byte.
int32_t VXMaskLength(int32_t width);

// The picture's red, green and blue become the colour rows; for VXA its alpha, quantised, becomes
// the opacity plane (a picture without alpha gets a fully opaque plane). Same picture, same bytes.
std::vector<uint8_t> EncodeVX(const RgbaImage& image, VXKind kind, VXEncodeStats* stats = nullptr);

// Building blocks, shared with the info tool and the tests.

// The shortest code stream for values: runs (n, v), literal blocks (0, k, k bytes) and the end
// code (0, 0), appended to out.
void PackRuns(std::span<const uint8_t> values, std::vector<uint8_t>& out);
size_t PackedRunsSize(std::span<const uint8_t> values);

// One colour row of width*3 bytes (blue, green, red) stored in its shortest form after the row
// stored before it (previous is empty for the first stored row, which then cannot be a repeat or
// a delta). Ties go to the first of repeat, raw, delta, planar: the cheaper ones to decode.
VXRowMode EncodeColourRow(std::span<const uint8_t> row, std::span<const uint8_t> previous, int32_t maskLength,
                          std::vector<uint8_t>& out);

// Stored sizes of a colour row in each mode, mode byte included; 0 for a mode that cannot be used.
struct VXRowSizes {
    size_t Repeat = 0;
    size_t Raw = 0;
    size_t Delta = 0;
    size_t Planar = 0;
};
VXRowSizes ColourRowSizes(std::span<const uint8_t> row, std::span<const uint8_t> previous, int32_t maskLength);

}  // namespace kibbo::content
