/*
 * Turns a loaded font into one block of bytes and back. Writing puts down the header, then the
 * missing-glyph shape, then the characters, with AppendGlyph packing each bitmap. Reading walks
 * the same order with a single offset and gives up at the first mismatch, so a caller gets a
 * complete font or nothing. A change to the layout has to be made in both directions.
 */
#include "platform/raster/baked_font.h"

#include <string_view>

#include "base/byte_order.h"

namespace kibbo::raster {
namespace {

constexpr std::string_view Magic = "KFNT";
constexpr uint16_t Version = 1;
constexpr uint32_t MissingCode = 0xFFFFFFFF;
// 4 bytes of magic, 2 of version, 2 of ascent, 2 of descent and 4 of count. A record's 14 are a
// 4-byte code and five 16-bit fields, so the two sizes are equal but independent.
constexpr size_t HeaderBytes = 14;
constexpr size_t RecordBytes = 14;
// Far above any glyph of a 12-pixel font; a record claiming more is damage.
constexpr uint16_t MaxSide = 256;

void AppendGlyph(std::vector<uint8_t>& out, uint32_t code, const Glyph& glyph) {
    AppendLe32(out, code);
    AppendLe16(out, uint16_t(int16_t(glyph.Left)));
    AppendLe16(out, uint16_t(int16_t(glyph.Top)));
    AppendLe16(out, uint16_t(glyph.Width));
    AppendLe16(out, uint16_t(glyph.Height));
    AppendLe16(out, uint16_t(int16_t(glyph.Advance)));
    const size_t count = size_t(glyph.Width) * size_t(glyph.Height);
    // Rounded up to whole bytes for the glyph, not for each row: 5 by 7 is 35 bits in 5 bytes, and
    // row 1 starts at bit 5 of the first byte.
    std::vector<uint8_t> packed((count + 7) / 8, 0);
    for (size_t i = 0; i < count && i < glyph.Bits.size(); ++i) {
        if (glyph.Bits[i]) packed[i / 8] |= uint8_t(0x80 >> (i % 8));
    }
    out.insert(out.end(), packed.begin(), packed.end());
}

}  // namespace

std::vector<uint8_t> BakeFont(CanvasFont& font) {
    std::vector<uint8_t> out;
    if (!font.Loaded()) return out;
    const std::vector<char32_t> characters = font.Characters();
    out.insert(out.end(), Magic.begin(), Magic.end());
    AppendLe16(out, Version);
    AppendLe16(out, uint16_t(int16_t(font.Ascent())));
    AppendLe16(out, uint16_t(int16_t(font.Descent())));
    AppendLe32(out, uint32_t(characters.size() + 1));
    // A code point no font maps gives the missing-glyph shape.
    if (const Glyph* missing = font.Find(char32_t(0x10FFFF))) AppendGlyph(out, MissingCode, *missing);
    for (const char32_t character : characters) {
        if (const Glyph* glyph = font.Find(character)) AppendGlyph(out, uint32_t(character), *glyph);
    }
    return out;
}

std::optional<BakedFont> ReadBakedFont(std::span<const uint8_t> bytes) {
    if (bytes.size() < HeaderBytes || std::string_view(reinterpret_cast<const char*>(bytes.data()), 4) != Magic ||
        LoadLe16(bytes, 4) != Version) {
        return std::nullopt;
    }
    BakedFont font;
    font.Ascent = int16_t(LoadLe16(bytes, 6));
    font.Descent = int16_t(LoadLe16(bytes, 8));
    const uint32_t count = LoadLe32(bytes, 10);
    size_t at = HeaderBytes;
    for (uint32_t n = 0; n < count; ++n) {
        // The offset never passes the end, because each advance follows a length check, so this
        // subtraction cannot wrap.
        if (bytes.size() - at < RecordBytes) return std::nullopt;
        const uint32_t code = LoadLe32(bytes, at);
        Glyph glyph;
        glyph.Left = int16_t(LoadLe16(bytes, at + 4));
        glyph.Top = int16_t(LoadLe16(bytes, at + 6));
        const uint16_t width = LoadLe16(bytes, at + 8);
        const uint16_t height = LoadLe16(bytes, at + 10);
        glyph.Advance = int16_t(LoadLe16(bytes, at + 12));
        at += RecordBytes;
        if (width > MaxSide || height > MaxSide) return std::nullopt;
        glyph.Width = width;
        glyph.Height = height;
        const size_t pixels = size_t(width) * size_t(height);
        const size_t packed = (pixels + 7) / 8;
        if (bytes.size() - at < packed) return std::nullopt;
        glyph.Bits.resize(pixels);
        for (size_t i = 0; i < pixels; ++i) glyph.Bits[i] = (bytes[at + i / 8] >> (7 - i % 8)) & 1;
        at += packed;
        if (code == MissingCode) {
            font.Missing = std::move(glyph);
        } else {
            // If a code occurs twice, the later record wins.
            font.Glyphs.insert_or_assign(char32_t(code), std::move(glyph));
        }
    }
    // Bytes left over after the last record also make the file invalid.
    return at == bytes.size() ? std::optional<BakedFont>(std::move(font)) : std::nullopt;
}

}  // namespace kibbo::raster
