#pragma once
// The canvas default font: a proportional Japanese gothic with a character height of 12 pixels,
// rendered in two levels (no smoothing). The file is the one KIBBO_FONT names when it loads,
// else IPA P Gothic from the system fonts; without either, text draws nothing and measures 0.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kibbo::raster {

struct Glyph {
    int32_t Left = 0;  // from the pen position to the first column of Bits
    int32_t Top = 0;   // rows of Bits above the baseline
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Advance = 0;        // to the next pen position
    std::vector<uint8_t> Bits;  // Width*Height, 1 where the glyph is drawn, top row first
};

class CanvasFont {
public:
    // The process's font, loaded on first use.
    static CanvasFont& Default();
    // Replaces the default font's face by the file at path (empty: back to the usual choice).
    // False when it does not load; text then draws nothing.
    static bool Reload(const std::string& path = {});

    bool Loaded() const;
    int32_t Ascent() const;   // pixels above the baseline in the text cell
    int32_t Descent() const;  // pixels below it
    // Cached; the font's missing-glyph shape for a character it lacks, nullptr without a font.
    const Glyph* Find(char32_t character);
    // Every character the font has a glyph of, in rising order (empty without a font).
    std::vector<char32_t> Characters();

    ~CanvasFont();

private:
    CanvasFont();
    bool Open(const std::string& path);
    void Close();

    struct Impl;
    std::unique_ptr<Impl> StoredImpl;
};

// UTF-8 to code points; a malformed byte becomes U+FFFD and decoding goes on at the next byte.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace kibbo::raster
