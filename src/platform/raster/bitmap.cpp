/*
 * Owns the pixel memory of a picture and hides its bottom-up order behind Row, which the pixel
 * accessors and SetSize go through. SetSize is the place where the dimensions and the memory
 * change together, apart from assignment. Both replace or rewrite the memory, so a row pointer
 * must be fetched again afterwards.
 */
#include "platform/raster/bitmap.h"

#include <algorithm>
#include <cstring>

#include "platform/raster/canvas.h"

namespace kibbo::raster {

Bitmap::Bitmap() = default;

Bitmap::Bitmap(int32_t width, int32_t height) { SetSize(width, height); }

// The canvas is left out on purpose: it is bound to the other bitmap, so the copy makes its own on
// first use. Assignment likewise keeps the canvas this bitmap already has.
Bitmap::Bitmap(const Bitmap& other)
    : StoredWidth(other.StoredWidth),
      StoredHeight(other.StoredHeight),
      StoredStride(other.StoredStride),
      StoredPixels(other.StoredPixels) {}

Bitmap& Bitmap::operator=(const Bitmap& other) {
    if (this != &other) {
        StoredWidth = other.StoredWidth;
        StoredHeight = other.StoredHeight;
        StoredStride = other.StoredStride;
        StoredPixels = other.StoredPixels;
    }
    return *this;
}

// Defined here because destroying the unique_ptr needs the complete Canvas type, which the header
// only declares.
Bitmap::~Bitmap() = default;

void Bitmap::SetSize(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) {
        StoredWidth = StoredHeight = StoredStride = 0;
        StoredPixels.clear();
        return;
    }
    // An unchanged size keeps the old pixels; for a black picture of the same size, set 0 by 0
    // first.
    if (width == StoredWidth && height == StoredHeight) return;
    const int32_t stride = StrideFor(width);
    std::vector<uint8_t> next(size_t(stride) * size_t(height), 0);
    const int32_t keepW = std::min(width, StoredWidth);
    const int32_t keepH = std::min(height, StoredHeight);
    for (int32_t y = 0; y < keepH; ++y) {
        // The new buffer is addressed by hand since Row still describes the old one: with a new
        // height of 10, top row 0 lands in stored row 9.
        std::memcpy(next.data() + size_t(height - 1 - y) * stride, Row(y), size_t(keepW) * 3);
    }
    StoredWidth = width;
    StoredHeight = height;
    StoredStride = stride;
    StoredPixels.swap(next);
}

uint8_t* Bitmap::Row(int32_t y) {
    if (y < 0 || y >= StoredHeight || StoredPixels.empty()) return nullptr;
    return StoredPixels.data() + size_t(StoredHeight - 1 - y) * size_t(StoredStride);
}

const uint8_t* Bitmap::Row(int32_t y) const {
    if (y < 0 || y >= StoredHeight || StoredPixels.empty()) return nullptr;
    return StoredPixels.data() + size_t(StoredHeight - 1 - y) * size_t(StoredStride);
}

TColor Bitmap::GetPixel(int32_t x, int32_t y) const {
    if (x < 0 || x >= StoredWidth) return 0;
    const uint8_t* row = Row(y);
    if (!row) return 0;
    const uint8_t* p = row + size_t(x) * 3;
    return RGBColor(p[2], p[1], p[0]);
}

void Bitmap::SetPixel(int32_t x, int32_t y, TColor color) {
    if (x < 0 || x >= StoredWidth) return;
    uint8_t* row = Row(y);
    if (!row) return;
    uint8_t* p = row + size_t(x) * 3;
    p[0] = BlueOf(color);
    p[1] = GreenOf(color);
    p[2] = RedOf(color);
}

Canvas& Bitmap::GetCanvas() {
    if (!StoredCanvas) StoredCanvas = std::make_unique<Canvas>(*this);
    return *StoredCanvas;
}

}  // namespace kibbo::raster
