#pragma once
// PNG in and out for the content tools. Every PNG kind (palette, grey, 16-bit, with or without
// alpha or a transparency chunk, interlaced) is read as 8-bit RGBA; pictures are written as
// 8-bit RGB or RGBA.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kibbo::content {

// A picture in memory: 4 bytes a pixel (red, green, blue, alpha), rows top row first, no padding.
struct RgbaImage {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Rgba;
    // Whether the source carried an alpha channel or a transparency chunk.
    bool HasAlpha = false;

    RgbaImage() = default;
    RgbaImage(int32_t width, int32_t height)
        : Width(width), Height(height), Rgba(size_t(width) * size_t(height) * 4, 0) {}

    bool Empty() const { return Width <= 0 || Height <= 0; }
    uint8_t* Pixel(int32_t x, int32_t y) { return Rgba.data() + (size_t(y) * size_t(Width) + size_t(x)) * 4; }
    const uint8_t* Pixel(int32_t x, int32_t y) const {
        return Rgba.data() + (size_t(y) * size_t(Width) + size_t(x)) * 4;
    }
};

// The largest side the readers accept; our pictures are at most a screen or a sheet.
constexpr int32_t MaxPictureSide = 16384;

// Reads a PNG. On failure answers false with a message in error and leaves image unchanged.
bool ReadPng(std::span<const uint8_t> bytes, RgbaImage& image, std::string& error);
bool ReadPngFile(const std::string& path, RgbaImage& image, std::string& error);

// Writes 8-bit RGBA when withAlpha is set, else 8-bit RGB (alpha dropped). The output depends on
// the pixels only (no time stamp), so the same picture always gives the same bytes.
bool WritePng(const RgbaImage& image, bool withAlpha, std::vector<uint8_t>& bytes, std::string& error);
bool WritePngFile(const std::string& path, const RgbaImage& image, bool withAlpha, std::string& error);

// Whole-file helpers shared by the content writers.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);
bool WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

// True when bytes start with the PNG signature.
bool LooksLikePng(std::span<const uint8_t> bytes);

}  // namespace kibbo::content
