/*
 * Draws text and fixed-width numbers by cutting one glyph-wide rectangle per character out of a
 * font strip and blitting it with the kernel that the draw mode selects. Text maps a byte straight
 * to its place in the strip, while a number is first formatted as a string whose characters are
 * then mapped to glyphs. Both paths get the glyph width by dividing the strip width by the glyph
 * count, and give up below 3 pixels. No state is kept between calls.
 */
#include "graphics/fonts.h"

#include <cstdio>
#include <cstdlib>

#include "graphics/kernels.h"

namespace kibbo {

namespace {

constexpr int32_t TextGlyphs = 95;

// The kernel of a font draw mode; false for modes that draw nothing.
bool DrawGlyph(TBitmapX& dest, const TBitmapX& font, int32_t x, int32_t y, const TRect& glyph, int32_t mode) {
    switch (mode) {
        case DrawMode::Copy: BlitKeyed(dest, x, y, glyph, font); return true;
        case DrawMode::Add: BlitAddKeyed(dest, x, y, glyph, font); return true;
        case DrawMode::Multiply: BlitMulKeyed(dest, x, y, glyph, font); return true;
        case DrawMode::Xor: BlitXorKeyed(dest, x, y, glyph, font); return true;
        case DrawMode::Half: BlitHalfKeyed(dest, x, y, glyph, font); return true;
        case DrawMode::Alpha:
            // BlitAlpha draws nothing for a strip without an opacity plane, so such a strip falls
            // back to the keyed copy. Level 100 selects the full strength.
            if (font.HasAlpha()) {
                BlitAlpha(dest, x, y, glyph, font, 100);
            } else {
                BlitKeyed(dest, x, y, glyph, font);
            }
            return true;
        default: return false;
    }
}

// Largest magnitude that fits the digit count: 3 gives 10*10*10-1 = 999. Ten digits stop at the
// largest int32_t instead, so -2147483648, whose magnitude is one higher, is refused even there.
int64_t MaxForDigits(int32_t digits) {
    if (digits >= 10) return 2147483647;
    int64_t max = 1;
    for (int32_t i = 0; i < digits; ++i) max *= 10;
    return max - 1;
}

}  // namespace

int32_t NumberGlyphIndex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return 14 + (c - 'A');
    switch (c) {
        case '.': return 10;
        case '-': return 11;
        case '%': return 13;
        // The padding spaces of a right-aligned number arrive here and take the blank glyph, as do
        // lowercase letters.
        default: return 12;
    }
}

std::string FontNumberText(int32_t digits, int32_t value, bool zeroFill, bool percentSign, bool dashes) {
    if (digits < 1 || digits > 10) return {};
    // Widened first, because the magnitude of the lowest int32_t does not fit in 32 bits.
    const int64_t magnitude = std::llabs(int64_t(value));
    if (!dashes && magnitude > MaxForDigits(digits)) return {};
    std::string text;
    if (dashes) {
        text.assign(size_t(digits), '-');
    } else {
        char buffer[32];
        if (zeroFill) {
            // Zero filling prints the magnitude, so the sign is lost: -5 in 3 digits gives "005".
            std::snprintf(buffer, sizeof buffer, "%*.*u", int(digits), int(digits), unsigned(magnitude));
        } else {
            std::snprintf(buffer, sizeof buffer, "%*d", int(digits), int(value));
        }
        text = buffer;
    }
    if (percentSign) {
        // The percent cell comes on top of the digit cells: 50 in 3 digits gives " 50%", four
        // characters.
        text += '%';
    } else if (text.size() > size_t(digits)) {
        // A minus sign that does not fit pushes the last digit out of the field.
        text.resize(size_t(digits));
    }
    return text;
}

void DrawFontText(TBitmapX& dest, const TBitmapX& font, int32_t x, int32_t y, std::string_view text, int32_t mode,
                  int32_t spacing, int32_t lineStep) {
    const int32_t glyphWidth = font.Width() / TextGlyphs;
    if (glyphWidth < 3) return;
    const int32_t advance = glyphWidth + spacing;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 32 || c > 126) continue;
        const TRect glyph = Bounds((c - 32) * glyphWidth, 0, glyphWidth, font.Height());
        if (!DrawGlyph(dest, font, x + int32_t(i) * advance, y + int32_t(i) * lineStep, glyph, mode)) return;
    }
}

bool DrawFontNumber(TBitmapX& dest, const TBitmapX& font, int32_t x, int32_t y, int32_t digits, int32_t value,
                    bool zeroFill, bool percentSign, int32_t mode, bool dashes, int32_t spacing, int32_t lineStep,
                    int32_t glyphCount) {
    if (digits < 1 || digits > 10) return false;
    // Repeats the test in FontNumberText, whose empty result would otherwise pass for a successful
    // draw.
    if (!dashes && std::llabs(int64_t(value)) > MaxForDigits(digits)) return false;
    // A strip of no glyphs has no glyph width: nothing to draw from.
    if (glyphCount < 1) return false;
    const int32_t glyphWidth = font.Width() / glyphCount;
    if (glyphWidth < 3) return false;
    const int32_t advance = glyphWidth + spacing;
    const std::string text = FontNumberText(digits, value, zeroFill, percentSign, dashes);
    for (size_t i = 0; i < text.size(); ++i) {
        const TRect glyph = Bounds(NumberGlyphIndex(text[i]) * glyphWidth, 0, glyphWidth, font.Height());
        // A mode that draws nothing ends the loop at the first glyph, yet the answer stays true.
        if (!DrawGlyph(dest, font, x + int32_t(i) * advance, y + int32_t(i) * lineStep, glyph, mode)) break;
    }
    return true;
}

}  // namespace kibbo
