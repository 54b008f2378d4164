#pragma once
// The platform bitmap: a 24-bit raster, bytes blue, green, red, rows padded to 4 bytes and
// stored bottom row first, as a device-independent bitmap. Surfaces, the window's framebuffer
// and every canvas draw on this.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/types.h"

namespace kibbo::raster {

class Canvas;

class Bitmap {
public:
    Bitmap();
    Bitmap(int32_t width, int32_t height);
    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& other);
    virtual ~Bitmap();

    int32_t Width() const { return StoredWidth; }
    int32_t Height() const { return StoredHeight; }
    bool Empty() const { return StoredWidth <= 0 || StoredHeight <= 0; }
    // (Width*3 + 3) with the two low bits cleared.
    int32_t Stride() const { return StoredStride; }
    static int32_t StrideFor(int32_t width) { return (width * 3 + 3) & ~3; }

    // Resizing keeps the overlapping top-left part of the picture; new pixels are black.
    // A size of 0 in either direction makes the bitmap empty.
    void SetSize(int32_t width, int32_t height);

    // The whole pixel memory, bottom row first, padding included.
    std::span<uint8_t> Pixels() { return {StoredPixels.data(), StoredPixels.size()}; }
    std::span<const uint8_t> Pixels() const { return {StoredPixels.data(), StoredPixels.size()}; }
    // Row y counted from the top; nullptr outside 0..Height-1.
    uint8_t* Row(int32_t y);
    const uint8_t* Row(int32_t y) const;
    // The lowest address: row Height-1.
    uint8_t* BottomRow() { return StoredPixels.empty() ? nullptr : StoredPixels.data(); }

    TColor GetPixel(int32_t x, int32_t y) const;        // 0 outside
    void SetPixel(int32_t x, int32_t y, TColor color);  // ignored outside

    // Canvas for pen, brush, region and text drawing; created on first use, bound to this bitmap.
    Canvas& GetCanvas();

private:
    int32_t StoredWidth = 0;
    int32_t StoredHeight = 0;
    int32_t StoredStride = 0;
    std::vector<uint8_t> StoredPixels;
    std::unique_ptr<Canvas> StoredCanvas;
};

}  // namespace kibbo::raster
