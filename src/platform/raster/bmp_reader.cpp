/*
 * Decodes a BMP file held in memory into a 24-bit Bitmap. ReadBmp makes one Decoder per file.
 * Decode settles size, depth, compression, channel masks and palette in that order, since later
 * steps use the offsets and limits found by earlier ones, and weighs the picture against the
 * file's length before it sizes the output. One of two loops, uncompressed or run-length, then
 * writes the pixels through Put. Errors travel as strings, an empty one meaning success, and
 * ReadBmp turns a failure into an empty bitmap and a message.
 */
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

    // Bits is the distance from the lowest to the highest set bit: 0x03E0 gives Shift 5 and Bits
    // 5. A zero mask gives a channel that always reads 0, and it returns early because its zero
    // counts would make no sensible width.
    static Channel From(uint32_t mask) {
        Channel c;
        if (mask == 0) return c;
        c.Mask = mask;
        c.Shift = std::countr_zero(mask);
        c.Bits = 32 - std::countl_zero(mask) - c.Shift;
        return c;
    }

    // For 5 bits, the value 16 (10000) is repeated to 1000010000 and cut to its top 8 bits, 132;
    // 31 becomes 255. A channel wider than 8 bits just loses its low bits.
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
    explicit Decoder(std::span<const uint8_t> data) : StoredData(data) {}

    // "" on success, else what is wrong.
    std::string Decode(Bitmap& out);

private:
    // Written as a subtraction so that a huge offset or count from the file cannot overflow a sum.
    // An offset beyond the end fails even for a count of 0.
    bool Has(uint64_t at, uint64_t count) const { return at <= StoredData.size() && count <= StoredData.size() - at; }
    uint16_t U16(size_t at) const { return LoadLe16(StoredData, at); }
    uint32_t U32(size_t at) const { return LoadLe32(StoredData, at); }
    // A header field: 0 when the header is too short to hold it.
    uint32_t Field32(size_t offset) const { return offset + 4 <= HeaderSize ? U32(FileHeaderSize + offset) : 0; }
    uint16_t Field16(size_t offset) const { return offset + 2 <= HeaderSize ? U16(FileHeaderSize + offset) : 0; }

    // Needs a row and column inside the picture, as neither is checked here and Row gives nullptr
    // outside. Row 0 of a bottom-up file is the lowest row of the picture, so in a height of 10 it
    // goes to y = 9.
    void Put(Bitmap& out, int64_t fileRow, int64_t x, const uint8_t bgr[3]) const {
        const int64_t y = TopDown ? fileRow : StoredHeight - 1 - fileRow;
        uint8_t* p = out.Row(int32_t(y)) + size_t(x) * 3;
        p[0] = bgr[0];
        p[1] = bgr[1];
        p[2] = bgr[2];
    }
    void PutIndex(Bitmap& out, int64_t fileRow, int64_t x, uint32_t index) const {
        static constexpr uint8_t Black[3] = {0, 0, 0};
        Put(out, fileRow, x, index < Palette.size() ? Palette[index].data() : Black);
    }

    std::string DecodeUncompressed(Bitmap& out);
    std::string DecodeRle(Bitmap& out);

    std::span<const uint8_t> StoredData;
    size_t HeaderSize = 0;
    int64_t StoredWidth = 0;
    int64_t StoredHeight = 0;
    bool TopDown = false;
    uint32_t StoredBits = 0;
    uint32_t Compression = CompressionRgb;
    uint64_t PixelOffset = 0;
    uint64_t StoredStride = 0;                    // bytes per stored row of an uncompressed picture
    std::vector<std::array<uint8_t, 3>> Palette;  // blue, green, red
    Channel Red, Green, Blue;
};

std::string Decoder::Decode(Bitmap& out) {
    if (StoredData.size() < FileHeaderSize + 4) return "file too short for its headers";
    if (StoredData[0] != 'B' || StoredData[1] != 'M') return "not a bitmap file (no \"BM\" signature)";
    PixelOffset = U32(10);
    HeaderSize = U32(FileHeaderSize);
    // The core header has 16-bit sizes, no compression field and palette entries of three bytes
    // instead of four.
    const bool core = HeaderSize == 12;
    if (!core && (HeaderSize < 16 || HeaderSize > 4096)) return "unknown header size " + std::to_string(HeaderSize);
    if (!Has(FileHeaderSize, HeaderSize)) return "truncated header";

    uint32_t colorsUsed = 0;
    size_t maskBytes = 0;
    if (core) {
        StoredWidth = Field16(4);
        StoredHeight = Field16(6);
        StoredBits = Field16(10);
    } else {
        StoredWidth = int32_t(Field32(4));
        // Read as signed, because a negative height marks a top-down picture. The 64-bit field
        // lets even the smallest 32-bit value be negated without overflow.
        StoredHeight = int32_t(Field32(8));
        StoredBits = Field16(14);
        Compression = Field32(16);
        colorsUsed = Field32(32);
    }
    if (StoredHeight < 0) {
        TopDown = true;
        StoredHeight = -StoredHeight;
    }
    if (StoredWidth <= 0 || StoredHeight <= 0)
        return "picture size " + std::to_string(StoredWidth) + "x" + std::to_string(StoredHeight);
    // The sides are tested before the product: 16384 by 4096 is exactly the pixel limit and still
    // passes.
    if (StoredWidth > MaxBmpSide || StoredHeight > MaxBmpSide || StoredWidth * StoredHeight > MaxBmpPixels) {
        return "picture of " + std::to_string(StoredWidth) + "x" + std::to_string(StoredHeight) + " is too large";
    }
    switch (StoredBits) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32: break;
        default: return std::to_string(StoredBits) + " bits per pixel are not supported";
    }

    const bool bitFields = Compression == CompressionBitFields || Compression == CompressionAlphaBitFields;
    const bool rle = Compression == CompressionRle8 || Compression == CompressionRle4;
    if (Compression != CompressionRgb && !bitFields && !rle) {
        return "compression " + std::to_string(Compression) + " is not supported";
    }
    if (Compression == CompressionRle8 && StoredBits != 8) return "RLE8 needs 8 bits per pixel";
    if (Compression == CompressionRle4 && StoredBits != 4) return "RLE4 needs 4 bits per pixel";
    if (rle && TopDown) return "a run-length picture cannot be top-down";
    if (bitFields && StoredBits != 16 && StoredBits != 32) return "bit fields need 16 or 32 bits per pixel";

    // Channel masks: those of the larger headers, else the twelve (or sixteen) bytes after the
    // 40-byte header; without bit fields the fixed layouts 5-5-5 and 8-8-8.
    if (bitFields) {
        // Headers of 52 bytes or more hold the masks themselves, 40 bytes in. With a shorter one
        // the masks follow the header, and maskBytes moves the earliest place for pixels
        // accordingly: 14 + 40 + 12 = 66.
        size_t at;
        if (HeaderSize >= 52) {
            at = FileHeaderSize + 40;
        } else {
            maskBytes = Compression == CompressionAlphaBitFields ? 16 : 12;
            at = FileHeaderSize + HeaderSize;
            if (!Has(at, maskBytes)) return "truncated bit field masks";
        }
        Red = Channel::From(U32(at));
        Green = Channel::From(U32(at + 4));
        Blue = Channel::From(U32(at + 8));
    } else if (StoredBits == 16) {
        Red = Channel::From(0x7C00);
        Green = Channel::From(0x03E0);
        Blue = Channel::From(0x001F);
    } else if (StoredBits == 32) {
        Red = Channel::From(0xFF0000);
        Green = Channel::From(0x00FF00);
        Blue = Channel::From(0x0000FF);
    }

    const uint64_t paletteStart = FileHeaderSize + HeaderSize + maskBytes;
    if (PixelOffset < paletteStart)
        return "pixel data offset " + std::to_string(PixelOffset) + " lies inside the headers";
    if (StoredBits <= 8) {
        uint64_t count = 1u << StoredBits;
        if (colorsUsed != 0 && colorsUsed < count) count = colorsUsed;
        const uint64_t entrySize = core ? 3 : 4;
        // A short palette ends where the pixels begin; indices past its end are black.
        const uint64_t end = std::min<uint64_t>(PixelOffset, StoredData.size());
        // With a 40-byte header and pixels at offset 118, an 8-bit picture has (118 - 54) / 4 = 16
        // entries, even if the header claims 256.
        count = std::min<uint64_t>(count, end > paletteStart ? (end - paletteStart) / entrySize : 0);
        if (count == 0) return "no palette";
        Palette.resize(size_t(count));
        for (size_t i = 0; i < count; ++i) {
            const size_t at = size_t(paletteStart + i * entrySize);
            Palette[i] = {StoredData[at], StoredData[at + 1], StoredData[at + 2]};
        }
    }
    if (PixelOffset >= StoredData.size()) return "no pixel data";
    // What the picture costs is bounded by what the file holds, before anything is allocated:
    // two bytes of run-length code give at most 255 pixels, so a few hundred bytes cannot
    // stand for millions of pixels.
    if (rle && uint64_t(StoredWidth) * uint64_t(StoredHeight) > (StoredData.size() - PixelOffset + 1) / 2 * 255) {
        return "picture of " + std::to_string(StoredWidth) + "x" + std::to_string(StoredHeight) +
               " is larger than its run-length data can describe";
    }
    if (!rle) {
        // The last row's padding may be missing; its pixels may not.
        StoredStride = ((uint64_t(StoredWidth) * StoredBits + 31) / 32) * 4;
        // At 24 bits, 5 pixels take 15 bytes in a stride of 16, so two rows need 16 + 15 = 31
        // bytes. This one check covers every read in DecodeUncompressed.
        const uint64_t needed =
            uint64_t(StoredHeight - 1) * StoredStride + (uint64_t(StoredWidth) * StoredBits + 7) / 8;
        if (!Has(PixelOffset, needed)) return "truncated pixel data";
    }

    // Emptied first because SetSize keeps overlapping pixels, and a run-length picture may leave
    // some unset that must be black.
    out.SetSize(0, 0);
    out.SetSize(int32_t(StoredWidth), int32_t(StoredHeight));
    return rle ? DecodeRle(out) : DecodeUncompressed(out);
}

std::string Decoder::DecodeUncompressed(Bitmap& out) {
    for (int64_t row = 0; row < StoredHeight; ++row) {
        const uint8_t* line = StoredData.data() + PixelOffset + uint64_t(row) * StoredStride;
        for (int64_t x = 0; x < StoredWidth; ++x) {
            switch (StoredBits) {
                // The leftmost pixel sits in the highest bit; with 4 bits the even column is the
                // high half of the byte.
                case 1: PutIndex(out, row, x, (line[x >> 3] >> (7 - (x & 7))) & 1); break;
                case 4: PutIndex(out, row, x, (x & 1) ? (line[x >> 1] & 0x0F) : (line[x >> 1] >> 4)); break;
                case 8: PutIndex(out, row, x, line[x]); break;
                case 24: Put(out, row, x, line + x * 3); break;
                case 16:
                case 32: {
                    const uint8_t* p = line + x * (StoredBits / 8);
                    const uint32_t v = StoredBits == 16 ? uint32_t(p[0] | p[1] << 8)
                                                        : uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                                              uint32_t(p[3]) << 24;
                    // The channels are stored blue first, the byte order of the Bitmap.
                    const uint8_t bgr[3] = {Blue.Extract(v), Green.Extract(v), Red.Extract(v)};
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
    const bool four = Compression == CompressionRle4;
    uint64_t at = PixelOffset;
    int64_t x = 0, row = 0;
    // Pixels past the right edge are dropped but still move x on; they do not wrap into the next
    // row. The row advances through an end-of-line code or a delta alone.
    auto set = [&](uint32_t index) {
        if (x < StoredWidth && row < StoredHeight) PutIndex(out, row, x, index);
        ++x;
    };
    while (row < StoredHeight) {
        if (!Has(at, 2)) return "run-length data end before the end of the picture";
        const uint8_t count = StoredData[at], value = StoredData[at + 1];
        at += 2;
        if (count > 0) {
            // With 4 bits a run alternates two colours: count 5 and value 0x12 give 1, 2, 1, 2, 1.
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
            // Both distances are unsigned, so a delta never goes back. It may leave the picture;
            // set then ignores the pixels, and the loop ends once row reaches the height.
            x += StoredData[at];
            row += StoredData[at + 1];
            at += 2;
        } else {  // literal pixels, padded to a whole number of 16-bit words
            // Five 4-bit pixels fill 3 bytes, and the padding below moves on by 4. Only the 3 are
            // required here, since a missing pad byte is caught by the next length check.
            const uint64_t bytes = four ? (value + 1u) / 2 : value;
            if (!Has(at, bytes)) return "truncated run-length literal";
            for (int k = 0; k < value; ++k) {
                const uint8_t b = StoredData[at + (four ? k / 2 : k)];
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
    // A run-length error can come after part of the picture is drawn, and an error in the headers
    // leaves the caller's old picture, so both are cleared here.
    out.SetSize(0, 0);
    const std::string message = "damaged BMP: " + problem;
    if (warning)
        *warning = message;
    else
        std::fprintf(stderr, "kibbo: %s\n", message.c_str());
    return false;
}

}  // namespace kibbo::raster
