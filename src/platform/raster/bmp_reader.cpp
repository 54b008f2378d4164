#include "platform/raster/bmp_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <vector>

#include "base/byte_order.h"

namespace kibbo::raster {

namespace {

constexpr uint32_t CompressionRgb = 0;
constexpr uint32_t CompressionRle8 = 1;
constexpr uint32_t CompressionRle4 = 2;
constexpr uint32_t CompressionBitFields = 3;
constexpr uint32_t CompressionAlphaBitFields = 6;
constexpr size_t FileHeaderSize = 14;

// One colour channel of a packed pixel: where its bits lie and how to widen them to 8.
struct Channel {
    uint32_t Mask = 0;
    int Shift = 0;
    int Bits = 0;

    static Channel From(uint32_t mask) {
        Channel c;
        if (mask == 0) return c;
        c.Mask = mask;
        c.Shift = std::countr_zero(mask);
        c.Bits = 32 - std::countl_zero(mask) - c.Shift;
        return c;
    }

    uint8_t Extract(uint32_t pixel) const {
        if (Bits == 0) return 0;
        const uint32_t v = (pixel & Mask) >> Shift;
        if (Bits >= 8) return uint8_t(v >> (Bits - 8));
        // Fewer bits are widened by repeating them, so that the largest value gives 255.
        uint32_t wide = 0;
        int have = 0;
        while (have < 8) {
            wide = (wide << Bits) | v;
            have += Bits;
        }
        return uint8_t(wide >> (have - 8));
    }
};

class Decoder {
public:
    explicit Decoder(std::span<const uint8_t> data) : data_(data) {}

    // "" on success, else what is wrong.
    std::string Decode(Bitmap& out);

private:
    bool Has(uint64_t at, uint64_t count) const { return at <= data_.size() && count <= data_.size() - at; }
    uint16_t U16(size_t at) const { return LoadLe16(data_, at); }
    uint32_t U32(size_t at) const { return LoadLe32(data_, at); }
    // A header field: 0 when the header is too short to hold it.
    uint32_t Field32(size_t offset) const { return offset + 4 <= headerSize_ ? U32(FileHeaderSize + offset) : 0; }
    uint16_t Field16(size_t offset) const { return offset + 2 <= headerSize_ ? U16(FileHeaderSize + offset) : 0; }

    void Put(Bitmap& out, int64_t fileRow, int64_t x, const uint8_t bgr[3]) const {
        const int64_t y = topDown_ ? fileRow : height_ - 1 - fileRow;
        uint8_t* p = out.Row(int32_t(y)) + size_t(x) * 3;
        p[0] = bgr[0];
        p[1] = bgr[1];
        p[2] = bgr[2];
    }
    void PutIndex(Bitmap& out, int64_t fileRow, int64_t x, uint32_t index) const {
        static constexpr uint8_t Black[3] = {0, 0, 0};
        Put(out, fileRow, x, index < palette_.size() ? palette_[index].data() : Black);
    }

    std::string DecodeUncompressed(Bitmap& out);
    std::string DecodeRle(Bitmap& out);

    std::span<const uint8_t> data_;
    size_t headerSize_ = 0;
    int64_t width_ = 0;
    int64_t height_ = 0;
    bool topDown_ = false;
    uint32_t bits_ = 0;
    uint32_t compression_ = CompressionRgb;
    uint64_t pixelOffset_ = 0;
    uint64_t stride_ = 0;  // bytes per stored row of an uncompressed picture
    std::vector<std::array<uint8_t, 3>> palette_;  // blue, green, red
    Channel red_, green_, blue_;
};

std::string Decoder::Decode(Bitmap& out) {
    if (data_.size() < FileHeaderSize + 4) return "file too short for its headers";
    if (data_[0] != 'B' || data_[1] != 'M') return "not a bitmap file (no \"BM\" signature)";
    pixelOffset_ = U32(10);
    headerSize_ = U32(FileHeaderSize);
    const bool core = headerSize_ == 12;
    if (!core && (headerSize_ < 16 || headerSize_ > 4096)) return "unknown header size " + std::to_string(headerSize_);
    if (!Has(FileHeaderSize, headerSize_)) return "truncated header";

    uint32_t colorsUsed = 0;
    size_t maskBytes = 0;
    if (core) {
        width_ = Field16(4);
        height_ = Field16(6);
        bits_ = Field16(10);
    } else {
        width_ = int32_t(Field32(4));
        height_ = int32_t(Field32(8));
        bits_ = Field16(14);
        compression_ = Field32(16);
        colorsUsed = Field32(32);
    }
    if (height_ < 0) {
        topDown_ = true;
        height_ = -height_;
    }
    if (width_ <= 0 || height_ <= 0) return "picture size " + std::to_string(width_) + "x" + std::to_string(height_);
    if (width_ > MaxBmpSide || height_ > MaxBmpSide || width_ * height_ > MaxBmpPixels) {
        return "picture of " + std::to_string(width_) + "x" + std::to_string(height_) + " is too large";
    }
    switch (bits_) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return std::to_string(bits_) + " bits per pixel are not supported";
    }

    const bool bitFields = compression_ == CompressionBitFields || compression_ == CompressionAlphaBitFields;
    const bool rle = compression_ == CompressionRle8 || compression_ == CompressionRle4;
    if (compression_ != CompressionRgb && !bitFields && !rle) {
        return "compression " + std::to_string(compression_) + " is not supported";
    }
    if (compression_ == CompressionRle8 && bits_ != 8) return "RLE8 needs 8 bits per pixel";
    if (compression_ == CompressionRle4 && bits_ != 4) return "RLE4 needs 4 bits per pixel";
    if (rle && topDown_) return "a run-length picture cannot be top-down";
    if (bitFields && bits_ != 16 && bits_ != 32) return "bit fields need 16 or 32 bits per pixel";

    // Channel masks: those of the larger headers, else the twelve (or sixteen) bytes after the
    // 40-byte header; without bit fields the fixed layouts 5-5-5 and 8-8-8.
    if (bitFields) {
        size_t at;
        if (headerSize_ >= 52) {
            at = FileHeaderSize + 40;
        } else {
            maskBytes = compression_ == CompressionAlphaBitFields ? 16 : 12;
            at = FileHeaderSize + headerSize_;
            if (!Has(at, maskBytes)) return "truncated bit field masks";
        }
        red_ = Channel::From(U32(at));
        green_ = Channel::From(U32(at + 4));
        blue_ = Channel::From(U32(at + 8));
    } else if (bits_ == 16) {
        red_ = Channel::From(0x7C00);
        green_ = Channel::From(0x03E0);
        blue_ = Channel::From(0x001F);
    } else if (bits_ == 32) {
        red_ = Channel::From(0xFF0000);
        green_ = Channel::From(0x00FF00);
        blue_ = Channel::From(0x0000FF);
    }

    const uint64_t paletteStart = FileHeaderSize + headerSize_ + maskBytes;
    if (pixelOffset_ < paletteStart) return "pixel data offset " + std::to_string(pixelOffset_) + " lies inside the headers";
    if (bits_ <= 8) {
        uint64_t count = 1u << bits_;
        if (colorsUsed != 0 && colorsUsed < count) count = colorsUsed;
        const uint64_t entrySize = core ? 3 : 4;
        // A short palette ends where the pixels begin; indices past its end are black.
        const uint64_t end = std::min<uint64_t>(pixelOffset_, data_.size());
        count = std::min<uint64_t>(count, end > paletteStart ? (end - paletteStart) / entrySize : 0);
        if (count == 0) return "no palette";
        palette_.resize(size_t(count));
        for (size_t i = 0; i < count; ++i) {
            const size_t at = size_t(paletteStart + i * entrySize);
            palette_[i] = {data_[at], data_[at + 1], data_[at + 2]};
        }
    }
    if (pixelOffset_ >= data_.size()) return "no pixel data";
    // What the picture costs is bounded by what the file holds, before anything is allocated:
    // two bytes of run-length code give at most 255 pixels, so a few hundred bytes cannot
    // stand for millions of pixels.
    if (rle && uint64_t(width_) * uint64_t(height_) > (data_.size() - pixelOffset_ + 1) / 2 * 255) {
        return "picture of " + std::to_string(width_) + "x" + std::to_string(height_) +
               " is larger than its run-length data can describe";
    }
    if (!rle) {
        // The last row's padding may be missing; its pixels may not.
        stride_ = ((uint64_t(width_) * bits_ + 31) / 32) * 4;
        const uint64_t needed = uint64_t(height_ - 1) * stride_ + (uint64_t(width_) * bits_ + 7) / 8;
        if (!Has(pixelOffset_, needed)) return "truncated pixel data";
    }

    out.SetSize(0, 0);
    out.SetSize(int32_t(width_), int32_t(height_));
    return rle ? DecodeRle(out) : DecodeUncompressed(out);
}

std::string Decoder::DecodeUncompressed(Bitmap& out) {
    for (int64_t row = 0; row < height_; ++row) {
        const uint8_t* line = data_.data() + pixelOffset_ + uint64_t(row) * stride_;
        for (int64_t x = 0; x < width_; ++x) {
            switch (bits_) {
            case 1: PutIndex(out, row, x, (line[x >> 3] >> (7 - (x & 7))) & 1); break;
            case 4: PutIndex(out, row, x, (x & 1) ? (line[x >> 1] & 0x0F) : (line[x >> 1] >> 4)); break;
            case 8: PutIndex(out, row, x, line[x]); break;
            case 24: Put(out, row, x, line + x * 3); break;
            case 16:
            case 32: {
                const uint8_t* p = line + x * (bits_ / 8);
                const uint32_t v = bits_ == 16 ? uint32_t(p[0] | p[1] << 8)
                                               : uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                                     uint32_t(p[3]) << 24;
                const uint8_t bgr[3] = {blue_.Extract(v), green_.Extract(v), red_.Extract(v)};
                Put(out, row, x, bgr);
                break;
            }
            }
        }
    }
    return {};
}

// Pixels a run-length picture never sets (skipped by a delta or an early end of line) stay black.
std::string Decoder::DecodeRle(Bitmap& out) {
    const bool four = compression_ == CompressionRle4;
    uint64_t at = pixelOffset_;
    int64_t x = 0, row = 0;
    auto set = [&](uint32_t index) {
        if (x < width_ && row < height_) PutIndex(out, row, x, index);
        ++x;
    };
    while (row < height_) {
        if (!Has(at, 2)) return "run-length data end before the end of the picture";
        const uint8_t count = data_[at], value = data_[at + 1];
        at += 2;
        if (count > 0) {
            for (int k = 0; k < count; ++k) set(four ? ((k & 1) ? (value & 0x0F) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++row;
        } else if (value == 1) {  // end of picture
            return {};
        } else if (value == 2) {  // move right and up
            if (!Has(at, 2)) return "truncated run-length delta";
            x += data_[at];
            row += data_[at + 1];
            at += 2;
        } else {  // literal pixels, padded to a whole number of 16-bit words
            const uint64_t bytes = four ? (value + 1u) / 2 : value;
            if (!Has(at, bytes)) return "truncated run-length literal";
            for (int k = 0; k < value; ++k) {
                const uint8_t b = data_[at + (four ? k / 2 : k)];
                set(four ? ((k & 1) ? (b & 0x0F) : (b >> 4)) : b);
            }
            at += (bytes + 1) & ~uint64_t(1);
        }
    }
    return {};
}

}  // namespace

bool ReadBmp(std::span<const uint8_t> data, Bitmap& out, std::string* warning) {
    Decoder decoder(data);
    const std::string problem = decoder.Decode(out);
    if (problem.empty()) return true;
    out.SetSize(0, 0);
    const std::string message = "damaged BMP: " + problem;
    if (warning) *warning = message;
    else std::fprintf(stderr, "kibbo: %s\n", message.c_str());
    return false;
}

}  // namespace kibbo::raster
