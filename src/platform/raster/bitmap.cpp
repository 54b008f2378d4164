#include "platform/raster/bitmap.h"

#include <algorithm>
#include <cstring>

#include "platform/raster/canvas.h"

namespace kibbo::raster {

Bitmap::Bitmap() = default;

Bitmap::Bitmap(int32_t width, int32_t height) { SetSize(width, height); }

Bitmap::Bitmap(const Bitmap& other)
    : width_(other.width_), height_(other.height_), stride_(other.stride_), pixels_(other.pixels_) {}

Bitmap& Bitmap::operator=(const Bitmap& other) {
    if (this != &other) {
        width_ = other.width_;
        height_ = other.height_;
        stride_ = other.stride_;
        pixels_ = other.pixels_;
    }
    return *this;
}

Bitmap::~Bitmap() = default;

void Bitmap::SetSize(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) {
        width_ = height_ = stride_ = 0;
        pixels_.clear();
        return;
    }
    if (width == width_ && height == height_) return;
    const int32_t stride = StrideFor(width);
    std::vector<uint8_t> next(size_t(stride) * size_t(height), 0);
    const int32_t keepW = std::min(width, width_);
    const int32_t keepH = std::min(height, height_);
    for (int32_t y = 0; y < keepH; ++y) {
        std::memcpy(next.data() + size_t(height - 1 - y) * stride, Row(y), size_t(keepW) * 3);
    }
    width_ = width;
    height_ = height;
    stride_ = stride;
    pixels_.swap(next);
}

uint8_t* Bitmap::Row(int32_t y) {
    if (y < 0 || y >= height_ || pixels_.empty()) return nullptr;
    return pixels_.data() + size_t(height_ - 1 - y) * size_t(stride_);
}

const uint8_t* Bitmap::Row(int32_t y) const {
    if (y < 0 || y >= height_ || pixels_.empty()) return nullptr;
    return pixels_.data() + size_t(height_ - 1 - y) * size_t(stride_);
}

TColor Bitmap::GetPixel(int32_t x, int32_t y) const {
    if (x < 0 || x >= width_) return 0;
    const uint8_t* row = Row(y);
    if (!row) return 0;
    const uint8_t* p = row + size_t(x) * 3;
    return RGBColor(p[2], p[1], p[0]);
}

void Bitmap::SetPixel(int32_t x, int32_t y, TColor color) {
    if (x < 0 || x >= width_) return;
    uint8_t* row = Row(y);
    if (!row) return;
    uint8_t* p = row + size_t(x) * 3;
    p[0] = BlueOf(color);
    p[1] = GreenOf(color);
    p[2] = RedOf(color);
}

Canvas& Bitmap::GetCanvas() {
    if (!canvas_) canvas_ = std::make_unique<Canvas>(*this);
    return *canvas_;
}

}  // namespace kibbo::raster
