#pragma once
// Small helpers for the surface tests: pixels by value, seeded random pictures, and VXC/VXA
// pictures written byte by byte.
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "graphics/bitmap_x.h"

namespace kibbo::test {

struct Bgr {
    uint8_t B = 0, G = 0, R = 0;
    friend bool operator==(const Bgr&, const Bgr&) = default;
};

inline Bgr PixelAt(const TBitmapX& s, int32_t x, int32_t y) {
    const uint8_t* p = s.ScanRow(y) + 3 * x;
    return {p[0], p[1], p[2]};
}

inline void PutPixel(TBitmapX& s, int32_t x, int32_t y, Bgr c) {
    uint8_t* p = s.ScanRow(y) + 3 * x;
    p[0] = c.B;
    p[1] = c.G;
    p[2] = c.R;
}

inline void FillAll(TBitmapX& s, Bgr c) {
    for (int32_t y = 0; y < s.Height(); ++y)
        for (int32_t x = 0; x < s.Width(); ++x) PutPixel(s, x, y, c);
}

inline std::vector<uint8_t> AllBytes(const TBitmapX& s) {
    auto pixels = s.Pixels();
    return {pixels.begin(), pixels.end()};
}

// Random pixels of which about one in four is the key colour and one in eight is a near miss
// (one byte off magenta), so that keyed kernels meet every case.
inline void RandomPicture(TBitmapX& s, std::mt19937& rng) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> kind(0, 7);
    for (auto& b : s.Pixels()) b = uint8_t(byte(rng));
    for (int32_t y = 0; y < s.Height(); ++y) {
        for (int32_t x = 0; x < s.Width(); ++x) {
            const int k = kind(rng);
            if (k < 2) PutPixel(s, x, y, {255, 0, 255});
            if (k == 2) {
                static const Bgr nearMisses[] = {{254, 0, 255}, {255, 1, 255}, {255, 0, 254}, {0, 0, 255}};
                PutPixel(s, x, y, nearMisses[byte(rng) % 4]);
            }
        }
    }
}

inline std::vector<uint8_t> RandomPlane(int32_t w, int32_t h, std::mt19937& rng) {
    std::uniform_int_distribution<int> byte(0, 255);
    static const uint8_t levels[] = {0, 128, 192, 255};
    std::vector<uint8_t> plane(size_t(w) * size_t(h));
    for (auto& a : plane) a = byte(rng) < 160 ? levels[byte(rng) % 4] : uint8_t(byte(rng));
    return plane;
}

// A VXC/VXA picture written by hand: header, then rows appended as the test says.
class VXBytes {
public:
    VXBytes(bool vxa, int32_t width, int32_t height, int32_t maskLength = -1) {
        StoredBytes.assign(32, 0);
        std::memcpy(StoredBytes.data(), vxa ? "VXA\0" : "VX/B", 4);
        Put32(20, width);
        Put32(24, height);
        Put32(28, maskLength >= 0 ? maskLength : (width * 3 + 7) / 8);
    }
    VXBytes& Add(std::initializer_list<int> values) {
        for (int v : values) StoredBytes.push_back(uint8_t(v));
        return *this;
    }
    VXBytes& Add(const std::vector<uint8_t>& values) {
        StoredBytes.insert(StoredBytes.end(), values.begin(), values.end());
        return *this;
    }
    // Opacity section here: plane size, then the packed rows; fills in the header fields.
    VXBytes& Opacity(int32_t planeSize, const std::vector<uint8_t>& packed) {
        Put32(4, int32_t(StoredBytes.size()));
        Put32(8, int32_t(packed.size()));
        const size_t at = StoredBytes.size();
        StoredBytes.resize(at + 4);
        Put32(at, planeSize);
        return Add(packed);
    }
    void Put32(size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i) StoredBytes[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
    }
    const std::vector<uint8_t>& Bytes() const { return StoredBytes; }

private:
    std::vector<uint8_t> StoredBytes;
};

// Codes of one stream (a planar channel or an opacity row): runs of equal values, literal blocks
// for the rest, and the end code.
inline std::vector<uint8_t> PackStream(const std::vector<uint8_t>& values) {
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < values.size()) {
        size_t run = 1;
        while (i + run < values.size() && run < 255 && values[i + run] == values[i]) ++run;
        if (run >= 3) {
            out.push_back(uint8_t(run));
            out.push_back(values[i]);
            i += run;
            continue;
        }
        size_t lit = 0;
        while (i + lit < values.size() && lit < 255) {
            if (i + lit + 2 < values.size() && values[i + lit] == values[i + lit + 1] &&
                values[i + lit] == values[i + lit + 2])
                break;
            ++lit;
        }
        out.push_back(0);
        out.push_back(uint8_t(lit));
        out.insert(out.end(), values.begin() + long(i), values.begin() + long(i + lit));
        i += lit;
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

}  // namespace kibbo::test
