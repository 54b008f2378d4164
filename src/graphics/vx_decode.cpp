// The decoder of the packed pictures VXC (colour only) and VXA (colour and an opacity plane).
//
// Header, little-endian: magic "VX/B" or "VXA\0", alpha offset, alpha packed size, 8 reserved
// bytes, width, height, mask length; colour rows from offset 32, bottom row first, each a mode
// byte and its payload (0 repeat, 2 delta, 3 planar run-length, anything else raw). The opacity
// section at alpha offset holds the plane size and the packed rows, top row first.
//
// Everything is read from the bounded span. A damaged picture stops the decoding at the first
// fault: the rows decoded before it stand, the faulty row and those above it are black, and the
// opacity plane keeps the rows decoded before a fault in it.
#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/bitmap_x.h"
#include "graphics/kernels.h"
#include "base/byte_order.h"

namespace kibbo {

namespace {

// Our pictures are at most a screen or a sheet; a header beyond this is damage, not a picture.
constexpr int32_t MaxSide = 16384;
constexpr int64_t MaxPixels = int64_t(1) << 26;

int32_t ReadI32(std::span<const uint8_t> data, size_t at) { return int32_t(LoadLe32(data, at)); }

struct RowDecoder {
    std::span<const uint8_t> Data;
    size_t Pos = 32;
    size_t Width = 0;
    size_t MaskLength = 0;
    bool MaskLengthValid = false;
    const char* Fault = nullptr;
    std::vector<uint8_t> Planes;  // three planes for planar rows, each with 8 bytes of slack
    size_t PlaneStride() const { return Width + 8; }
    kernels::InterleaveOp Interleave = nullptr;

    size_t Left() const { return Data.size() - Pos; }

    bool Repeat(uint8_t* row, const uint8_t* previous) {
        if (!previous) return Fail("a repeat row with no row before it");
        std::memcpy(row, previous, Width * 3);
        return true;
    }

    bool Raw(uint8_t* row) {
        const size_t bytes = Width * 3;
        if (Left() < bytes) return Fail("a raw row past the end of the picture");
        std::memcpy(row, Data.data() + Pos, bytes);
        Pos += bytes;
        return true;
    }

    bool Delta(uint8_t* row, const uint8_t* previous) {
        if (!previous) return Fail("a delta row with no row before it");
        const size_t bytes = Width * 3;
        if (!MaskLengthValid) return Fail("a mask shorter than the row");
        if (Left() < MaskLength) return Fail("a delta mask past the end of the picture");
        const uint8_t* mask = Data.data() + Pos;
        Pos += MaskLength;
        const uint8_t* literals = Data.data() + Pos;
        const size_t available = Left();
        size_t used = 0;
        for (size_t i = 0; i < bytes; i += 8) {
            const uint8_t bits = mask[i >> 3];
            const size_t count = std::min<size_t>(8, bytes - i);
            if (bits == 0) {
                std::memcpy(row + i, previous + i, count);
                continue;
            }
            for (size_t b = 0; b < count; ++b) {
                if (bits & (0x80u >> b)) {
                    if (used == available) return Fail("delta literals past the end of the picture");
                    row[i + b] = literals[used++];
                } else {
                    row[i + b] = previous[i + b];
                }
            }
        }
        Pos += used;
        return true;
    }

    // One channel stream of a planar row into its plane; filled counts the values it gave.
    bool Channel(uint8_t* plane, size_t& filled) {
        size_t k = 0;
        for (;;) {
            if (Left() < 2) return Fail("a planar stream past the end of the picture");
            const uint8_t n = Data[Pos];
            const uint8_t v = Data[Pos + 1];
            Pos += 2;
            if (n != 0) {
                if (k + n > Width) return Fail("a planar run past the end of the row");
                // Runs are short: eight bytes at a time into the plane's slack beat a string store.
                const uint64_t eight = uint64_t(v) * 0x0101010101010101u;
                for (size_t i = 0; i < n; i += 8) std::memcpy(plane + k + i, &eight, 8);
                k += n;
            } else if (v != 0) {
                if (k + v > Width) return Fail("planar literals past the end of the row");
                if (Left() < v) return Fail("planar literals past the end of the picture");
                std::memcpy(plane + k, Data.data() + Pos, v);
                Pos += v;
                k += v;
            } else {
                filled = k;
                return true;
            }
        }
    }

    // The three channels are unpacked into planes and then woven into the row; a stream that
    // ends before the row does leaves the rest of its channel as it was.
    bool Planar(uint8_t* row) {
        uint8_t* planes[3] = {Planes.data(), Planes.data() + PlaneStride(), Planes.data() + 2 * PlaneStride()};
        size_t filled[3] = {};
        for (int c = 0; c < 3; ++c)
            if (!Channel(planes[c], filled[c])) return false;
        if (filled[0] == Width && filled[1] == Width && filled[2] == Width) {
            Interleave(row, planes[0], planes[1], planes[2], Width);
            return true;
        }
        for (int c = 0; c < 3; ++c)
            for (size_t j = 0; j < filled[c]; ++j) row[3 * j + size_t(c)] = planes[c][j];
        return true;
    }

    bool Fail(const char* why) {
        Fault = why;
        return false;
    }
};

// One opacity row of codes into out (width bytes); pos moves past its end code.
const char* DecodeOpacityRow(std::span<const uint8_t> packed, size_t& pos, uint8_t* out, size_t width) {
    size_t k = 0;
    for (;;) {
        if (packed.size() - pos < 2) return "an opacity row past the end of its section";
        const uint8_t n = packed[pos];
        const uint8_t v = packed[pos + 1];
        pos += 2;
        if (n != 0) {
            if (k + n > width) return "an opacity run past the end of the row";
            std::memset(out + k, v, n);
            k += n;
        } else if (v != 0) {
            if (k + v > width) return "opacity literals past the end of the row";
            if (packed.size() - pos < v) return "opacity literals past the end of their section";
            std::memcpy(out + k, packed.data() + pos, v);
            pos += v;
            k += v;
        } else {
            return nullptr;
        }
    }
}

}  // namespace

bool TBitmapX::DecodeVX(std::span<const uint8_t> data, VXDecodeReport* report) {
    VXDecodeReport local;
    VXDecodeReport& r = report ? *report : local;
    r = VXDecodeReport{};

    if (data.size() < 4) return false;
    const bool isVXC = std::memcmp(data.data(), "VX/B", 4) == 0;
    const bool isVXA = std::memcmp(data.data(), "VXA\0", 4) == 0;
    if (!isVXC && !isVXA) return false;
    r.Recognised = true;
    r.IsVXA = isVXA;
    if (data.size() < 32) {
        r.Damage = "a header shorter than 32 bytes";
        return false;
    }
    const int32_t alphaOffset = ReadI32(data, 4);
    const int32_t alphaPackedSize = ReadI32(data, 8);
    const int32_t width = ReadI32(data, 20);
    const int32_t height = ReadI32(data, 24);
    const int32_t maskLength = ReadI32(data, 28);
    r.Width = width;
    r.Height = height;
    r.MaskLength = maskLength;
    r.AlphaPackedSize = alphaPackedSize;

    if (width < 0 || height < 0 || width > MaxSide || height > MaxSide || int64_t(width) * height > MaxPixels) {
        r.Damage = "a picture size out of range";
        SetSize(0, 0);
        return true;
    }
    SetSize(width, height);
    BuildRowTable();
    StoredHasAlpha = false;
    StoredAlpha.clear();
    if (Empty()) return true;

    RowDecoder rows;
    rows.Data = data;
    rows.Width = size_t(width);
    rows.MaskLength = size_t(std::max(maskLength, 0));
    rows.MaskLengthValid = maskLength >= 0 && rows.MaskLength >= (size_t(width) * 3 + 7) / 8;
    rows.Planes.resize(rows.PlaneStride() * 3);
    rows.Interleave = kernels::ActiveKernels().Interleave;

    const uint8_t* previous = nullptr;
    for (int32_t y = height - 1; y >= 0; --y) {
        uint8_t* row = StoredRows[size_t(y)];
        bool ok = rows.Left() >= 1;
        if (!ok) {
            rows.Fault = "fewer rows than the picture's height";
        } else {
            const uint8_t mode = data[rows.Pos++];
            switch (mode) {
                case 0:
                    ok = rows.Repeat(row, previous);
                    ++r.RowModes[0];
                    break;
                case 2:
                    ok = rows.Delta(row, previous);
                    ++r.RowModes[2];
                    break;
                case 3:
                    ok = rows.Planar(row);
                    ++r.RowModes[3];
                    break;
                default:
                    ok = rows.Raw(row);
                    ++r.RowModes[1];
                    break;
            }
        }
        if (!ok) {
            r.Damage = rows.Fault;
            for (int32_t above = y; above >= 0; --above) std::memset(StoredRows[size_t(above)], 0, size_t(width) * 3);
            break;
        }
        previous = row;
    }
    r.ColourBytes = int64_t(rows.Pos) - 32;

    if (!isVXA) return true;
    const int64_t planeAt = alphaOffset;
    if (planeAt < 0 || planeAt + 4 > int64_t(data.size())) return true;
    const int32_t planeSize = ReadI32(data, size_t(planeAt));
    if (int64_t(planeSize) != int64_t(width) * height) return true;
    const int64_t packedAt = planeAt + 4;
    if (alphaPackedSize < 0 || packedAt + alphaPackedSize > int64_t(data.size())) return true;

    const std::span<const uint8_t> packed = data.subspan(size_t(packedAt), size_t(alphaPackedSize));
    StoredAlpha.assign(size_t(planeSize), 0);
    size_t pos = 0;
    for (int32_t y = 0; y < height; ++y) {
        if (const char* fault =
                DecodeOpacityRow(packed, pos, StoredAlpha.data() + size_t(y) * size_t(width), size_t(width))) {
            if (r.Damage.empty()) r.Damage = fault;
            break;
        }
    }
    StoredHasAlpha = true;
    r.AlphaLoaded = true;
    return true;
}

}  // namespace kibbo
