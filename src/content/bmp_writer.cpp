/*
 * Encodes pictures as uncompressed Windows bitmaps in a byte vector. A picture either goes
 * straight to 24-bit rows or is first reduced to a palette with one index per pixel, which is then
 * packed into 1, 4 or 8 bits. Both encoders get a buffer of the final size with the headers filled
 * in, then write pixels from the returned offset. A failure sets error and returns false, and the
 * caller's output is replaced only on success.
 */
#include "content/bmp_writer.h"

#include <algorithm>
#include <unordered_map>

#include "base/byte_order.h"

namespace kibbo::content {
namespace {

constexpr size_t FileHeaderSize = 14;
constexpr size_t InfoHeaderSize = 40;

// Has to run before the encoders cast the sides to size_t and multiply them, since a negative side
// would become a huge number.
bool SizeFits(int32_t width, int32_t height, std::string& error) {
    if (width <= 0 || height <= 0 || width > MaxPictureSide || height > MaxPictureSide) {
        error = "cannot write a bitmap of size " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    return true;
}

// Rounds a row up to whole 32-bit words, as the format requires: five pixels at 24 bits give (120
// + 31) / 32 = 4 words, so 16 bytes hold 15 bytes of colour.
size_t RowStride(int32_t width, int bitsPerPixel) { return ((size_t(width) * size_t(bitsPerPixel) + 31) / 32) * 4; }

// The two headers and the palette; pixel rows follow at the returned offset.
std::vector<uint8_t> Headers(int32_t width, int32_t height, int bitsPerPixel, std::span<const TColor> palette,
                             size_t& pixelOffset) {
    // Only the indexed depths carry a palette, so pixels start at 54 + 2 * 4 = 62 for 1 bit, 118
    // for 4 bits, 1078 for 8 bits and 54 for 24 bits.
    const size_t paletteEntries = bitsPerPixel <= 8 ? size_t(1) << bitsPerPixel : 0;
    pixelOffset = FileHeaderSize + InfoHeaderSize + paletteEntries * 4;
    const size_t imageSize = RowStride(width, bitsPerPixel) * size_t(height);
    // The zero fill is relied on: unset header fields, unused palette entries and row padding stay
    // 0, and indexed pixels are ORed into their bytes.
    std::vector<uint8_t> out(pixelOffset + imageSize, 0);
    out[0] = 'B';
    out[1] = 'M';
    StoreLe32(out, 2, uint32_t(out.size()));
    StoreLe32(out, 10, uint32_t(pixelOffset));
    StoreLe32(out, 14, uint32_t(InfoHeaderSize));
    StoreLe32(out, 18, uint32_t(width));
    StoreLe32(out, 22, uint32_t(height));  // positive: bottom row first
    StoreLe16(out, 26, 1);
    StoreLe16(out, 28, uint16_t(bitsPerPixel));
    StoreLe32(out, 30, 0);  // no compression
    StoreLe32(out, 34, uint32_t(imageSize));
    StoreLe32(out, 38, 2835);  // 72 dots per inch
    StoreLe32(out, 42, 2835);
    // Colours used and important stay 0: the whole palette of the depth is present.
    for (size_t i = 0; i < palette.size() && i < paletteEntries; ++i) {
        const size_t at = FileHeaderSize + InfoHeaderSize + i * 4;
        out[at] = BlueOf(palette[i]);
        out[at + 1] = GreenOf(palette[i]);
        out[at + 2] = RedOf(palette[i]);
    }
    return out;
}

}  // namespace

// The minimum of 26 bytes is the file header plus the 12-byte core header, the smallest
// information header a bitmap can have. The size is tested before the first two bytes are read.
bool LooksLikeBmp(std::span<const uint8_t> bytes) {
    return bytes.size() >= FileHeaderSize + 12 && bytes[0] == 'B' && bytes[1] == 'M';
}

bool EncodeBmpIndexed(const IndexedImage& image, int bitsPerPixel, std::vector<uint8_t>& bytes, std::string& error) {
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8) {
        error = "an indexed bitmap has 1, 4 or 8 bits a pixel, not " + std::to_string(bitsPerPixel);
        return false;
    }
    if (!SizeFits(image.Width, image.Height, error)) return false;
    if (image.Indices.size() != size_t(image.Width) * size_t(image.Height)) {
        error = "the indices do not match the picture size";
        return false;
    }
    const size_t colours = size_t(1) << bitsPerPixel;
    if (image.Palette.size() > colours) {
        error = std::to_string(image.Palette.size()) + " palette colours do not fit " + std::to_string(bitsPerPixel) +
                " bits";
        return false;
    }
    const auto highest = std::max_element(image.Indices.begin(), image.Indices.end());
    // With an empty palette even index 0 fails here. Passing also keeps each index below
    // 2^bitsPerPixel, so no pixel spills into its neighbour's bits when packed.
    if (highest != image.Indices.end() && size_t(*highest) >= image.Palette.size()) {
        error = "palette index " + std::to_string(*highest) + " lies outside the palette of " +
                std::to_string(image.Palette.size());
        return false;
    }

    size_t pixelOffset = 0;
    std::vector<uint8_t> out = Headers(image.Width, image.Height, bitsPerPixel, image.Palette, pixelOffset);
    const size_t stride = RowStride(image.Width, bitsPerPixel);
    const int perByte = 8 / bitsPerPixel;
    for (int32_t y = 0; y < image.Height; ++y) {
        // Picture rows run top down, file rows bottom up: with height 3, row 0 goes to file row 2.
        uint8_t* row = out.data() + pixelOffset + size_t(image.Height - 1 - y) * stride;
        const uint8_t* indices = image.Indices.data() + size_t(y) * size_t(image.Width);
        // The leftmost pixel sits in the most significant bits of its byte.
        for (int32_t x = 0; x < image.Width; ++x) {
            // At 4 bits pixel 0 is shifted by 4 and pixel 1 by 0; at 1 bit pixel 10 goes to byte
            // 1, shifted by 7 - 2 = 5.
            const int shift = (perByte - 1 - x % perByte) * bitsPerPixel;
            row[x / perByte] |= uint8_t(indices[x] << shift);
        }
    }
    bytes = std::move(out);
    return true;
}

bool EncodeBmp24(const RgbaImage& image, std::vector<uint8_t>& bytes, std::string& error) {
    if (!SizeFits(image.Width, image.Height, error)) return false;
    if (image.Rgba.size() != size_t(image.Width) * size_t(image.Height) * 4) {
        error = "the pixels do not match the picture size";
        return false;
    }
    size_t pixelOffset = 0;
    std::vector<uint8_t> out = Headers(image.Width, image.Height, 24, {}, pixelOffset);
    const size_t stride = RowStride(image.Width, 24);
    for (int32_t y = 0; y < image.Height; ++y) {
        uint8_t* row = out.data() + pixelOffset + size_t(image.Height - 1 - y) * stride;
        const uint8_t* pixel = image.Pixel(0, y);
        for (int32_t x = 0; x < image.Width; ++x, pixel += 4, row += 3) {
            // The picture stores red first, the file blue first.
            row[0] = pixel[2];
            row[1] = pixel[1];
            row[2] = pixel[0];
        }
    }
    bytes = std::move(out);
    return true;
}

bool ToIndexed(const RgbaImage& image, int bitsPerPixel, std::span<const TColor> fixedColours, IndexedImage& indexed,
               std::string& error) {
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8) {
        error = "an indexed bitmap has 1, 4 or 8 bits a pixel, not " + std::to_string(bitsPerPixel);
        return false;
    }
    // Negative sides count as 0 here, so the product cannot wrap to a huge size.
    if (image.Rgba.size() != size_t(std::max(image.Width, 0)) * size_t(std::max(image.Height, 0)) * 4) {
        error = "the pixels do not match the picture size";
        return false;
    }
    const size_t limit = size_t(1) << bitsPerPixel;
    IndexedImage result;
    result.Width = image.Width;
    result.Height = image.Height;
    std::unordered_map<TColor, uint8_t> lookup;
    for (TColor colour : fixedColours) {
        // A repeated fixed colour takes no second entry, so later ones move down: magenta,
        // magenta, black gives magenta entry 0 and black entry 1.
        if (lookup.count(colour)) continue;
        if (result.Palette.size() == limit) {
            error = "the fixed colours do not fit " + std::to_string(bitsPerPixel) + " bits";
            return false;
        }
        lookup[colour] = uint8_t(result.Palette.size());
        result.Palette.push_back(colour);
    }
    result.Indices.reserve(image.Rgba.size() / 4);
    for (size_t i = 0; i < image.Rgba.size(); i += 4) {
        const TColor colour = RGBColor(image.Rgba[i], image.Rgba[i + 1], image.Rgba[i + 2]);
        auto found = lookup.find(colour);
        if (found == lookup.end()) {
            // Checked before adding, so at 8 bits the last new index is 255 and the cast to
            // uint8_t loses nothing.
            if (result.Palette.size() == limit) {
                error = "the picture has more than " + std::to_string(limit) + " colours for " +
                        std::to_string(bitsPerPixel) + " bits";
                return false;
            }
            found = lookup.emplace(colour, uint8_t(result.Palette.size())).first;
            result.Palette.push_back(colour);
        }
        result.Indices.push_back(found->second);
    }
    indexed = std::move(result);
    return true;
}

// At 24 bits fixedColours has no effect. An unsupported depth such as 16 is refused by ToIndexed.
bool EncodeBmp(const RgbaImage& image, int bitsPerPixel, std::span<const TColor> fixedColours,
               std::vector<uint8_t>& bytes, std::string& error) {
    if (bitsPerPixel == 24) return EncodeBmp24(image, bytes, error);
    IndexedImage indexed;
    if (!ToIndexed(image, bitsPerPixel, fixedColours, indexed, error)) return false;
    return EncodeBmpIndexed(indexed, bitsPerPixel, bytes, error);
}

}  // namespace kibbo::content
