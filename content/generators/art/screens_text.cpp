/*
 * Turns UTF-8 lines into pixels through FreeType, keeping rendered glyphs in a cache. Draw gathers
 * a line's glyph coverage in one scratch buffer, then paints shadow, outline and ink from it, in
 * that order. Width adds up the same cached advances, so a centred line is measured with the
 * numbers that later place it. Faces open on first use, so a missing font throws at the first call
 * that needs it, not in the constructor.
 */
#include "screens_text.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <stdexcept>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/raster/canvas_font.h"

namespace kibbo::art {
namespace {

const char* FontPath(TextFace face) {
    return face == TextFace::Gothic ? "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"
                                    : "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf";
}

// One glyph's coverage, 0..255, top row first.
struct Coverage {
    // Left runs from the pen to the first column, Top from the baseline up to the first row.
    int Left = 0, Top = 0, Width = 0, Height = 0, Advance = 0;
    std::vector<uint8_t> Values;
};

}  // namespace

struct TextSetter::Impl {
    FT_Library Library = nullptr;
    std::map<TextFace, FT_Face> Faces;
    // Bold is not in the key: the smear is applied while drawing, so both weights share an entry.
    std::map<std::tuple<int, int, bool, char32_t>, Coverage> Cache;

    FT_Face Face(TextFace which, int size) {
        auto found = Faces.find(which);
        if (found == Faces.end()) {
            FT_Face face = nullptr;
            if (FT_New_Face(Library, FontPath(which), 0, &face) != 0)
                throw std::runtime_error(std::string("cannot open the font ") + FontPath(which));
            found = Faces.emplace(which, face).first;
        }
        // A face has one current size, shared by all callers, so it is set on every call. Use the
        // result before asking for another size.
        FT_Set_Pixel_Sizes(found->second, 0, FT_UInt(size));
        return found->second;
    }

    const Coverage& Glyph(const TextStyle& style, char32_t c) {
        const auto key = std::make_tuple(int(style.Face), style.Size, style.Smooth, c);
        if (auto hit = Cache.find(key); hit != Cache.end()) return hit->second;
        FT_Face face = Face(style.Face, style.Size);
        Coverage out;
        const FT_Int32 flags = style.Smooth ? FT_LOAD_RENDER : (FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
        // A failed load leaves an empty glyph with advance 0, and that is cached too.
        if (FT_Load_Char(face, c, flags) == 0) {
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            out.Left = slot->bitmap_left;
            out.Top = slot->bitmap_top;
            out.Width = int(bitmap.width);
            out.Height = int(bitmap.rows);
            out.Advance = int(slot->advance.x >> 6);
            // The pixels are copied because the next load into this face overwrites its slot.
            out.Values.assign(size_t(out.Width) * size_t(out.Height), 0);
            for (int y = 0; y < out.Height; ++y) {
                const uint8_t* row = bitmap.buffer + y * bitmap.pitch;
                for (int x = 0; x < out.Width; ++x) {
                    // Mono rows pack eight pixels to a byte, leftmost in the high bit: x = 10
                    // reads byte 1, bit 5.
                    const uint8_t v =
                        bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255 : row[x];
                    out.Values[size_t(y) * size_t(out.Width) + size_t(x)] = v;
                }
            }
        }
        // Map nodes do not move, so the reference survives later insertions.
        return Cache.emplace(key, std::move(out)).first->second;
    }
};

TextSetter::TextSetter() : StoredImpl(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&StoredImpl->Library) != 0) throw std::runtime_error("FreeType did not start");
}

TextSetter::~TextSetter() {
    // Faces go first, since closing the library destroys those still open.
    for (auto& [which, face] : StoredImpl->Faces) FT_Done_Face(face);
    FT_Done_FreeType(StoredImpl->Library);
}

int TextSetter::Ascent(const TextStyle& style) {
    return int(StoredImpl->Face(style.Face, style.Size)->size->metrics.ascender >> 6);
}

int TextSetter::Descent(const TextStyle& style) {
    return int((-StoredImpl->Face(style.Face, style.Size)->size->metrics.descender) >> 6);
}

int TextSetter::Width(std::string_view utf8, const TextStyle& style) {
    const std::u32string text = raster::DecodeUtf8(utf8);
    int width = 0;
    // Spacing falls between characters only: three bold glyphs of advance 10 with spacing 2 give
    // 33 + 4 = 37.
    for (size_t i = 0; i < text.size(); ++i) {
        width += StoredImpl->Glyph(style, text[i]).Advance + (style.Bold ? 1 : 0);
        if (i + 1 < text.size()) width += style.Spacing;
    }
    return width;
}

int TextSetter::Draw(Image& image, int x, int y, std::string_view utf8, const TextStyle& style) {
    const std::u32string text = raster::DecodeUtf8(utf8);
    const int baseline = y + Ascent(style);

    // The line's coverage first, so that outline and shadow go under every glyph at once.
    const int width = Width(utf8, style);
    // Room for the outline's one pixel and a shadow offset of up to 3.
    const int pad = 3;
    const int top = y - pad;
    const int height = Ascent(style) + Descent(style) + 2 * pad;
    const int left = x - pad;
    // The extra em on the right takes glyphs that reach past their advance; at() drops whatever
    // still falls outside.
    const int span = width + 2 * pad + style.Size;
    std::vector<uint8_t> cover(size_t(span) * size_t(height), 0);
    auto at = [&](int px, int py) -> uint8_t* {
        const int cx = px - left, cy = py - top;
        if (cx < 0 || cy < 0 || cx >= span || cy >= height) return nullptr;
        return &cover[size_t(cy) * size_t(span) + size_t(cx)];
    };
    int pen = x;
    for (char32_t c : text) {
        const Coverage& g = StoredImpl->Glyph(style, c);
        for (int gy = 0; gy < g.Height; ++gy)
            for (int gx = 0; gx < g.Width; ++gx) {
                const uint8_t v = g.Values[size_t(gy) * size_t(g.Width) + size_t(gx)];
                // Taking the maximum keeps overlapping glyphs and the bold smear from overflowing
                // a byte or erasing each other.
                for (int smear = 0; smear <= (style.Bold ? 1 : 0); ++smear)
                    if (uint8_t* p = at(pen + g.Left + gx + smear, baseline - g.Top + gy)) *p = std::max(*p, v);
            }
        pen += g.Advance + (style.Bold ? 1 : 0) + style.Spacing;
    }

    auto lit = [&](int px, int py) {
        const uint8_t* p = at(px, py);
        return p ? *p : uint8_t(0);
    };
    auto plot = [&](int px, int py, Colour c, double t) {
        if (t <= 0) return;
        if (t >= 1)
            image.Set(px, py, c);
        else {
            Colour d = image.Get(px, py);
            Colour m = Mix(d, c, t);
            // On a transparent image the edge keeps partial alpha; on an opaque one it stays
            // opaque.
            m.A = std::max(d.A, uint8_t(255 * t));
            image.Set(px, py, m);
        }
    };
    if (style.Shadow.A != 0)
        for (int py = top; py < top + height; ++py)
            for (int px = left; px < left + span; ++px) {
                const int v = lit(px - style.ShadowOffset, py - style.ShadowOffset);
                if (v) plot(px, py, style.Shadow, v / 255.0);
            }
    if (style.Outline.A != 0)
        for (int py = top; py < top + height; ++py)
            for (int px = left; px < left + span; ++px) {
                // The strongest of the nine pixels around, centre included, so the outline also
                // lies beneath the ink and smooth edges blend into it.
                int v = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) v = std::max<int>(v, lit(px + dx, py + dy));
                if (v) plot(px, py, style.Outline, v / 255.0);
            }
    for (int py = top; py < top + height; ++py)
        for (int px = left; px < left + span; ++px)
            if (const int v = lit(px, py)) plot(px, py, style.Ink, v / 255.0);
    return width;
}

int TextSetter::DrawCentred(Image& image, int centreX, int y, std::string_view utf8, const TextStyle& style) {
    const int width = Width(utf8, style);
    // An odd width leans right: 37 centred on 320 covers 302..338.
    return Draw(image, centreX - width / 2, y, utf8, style);
}

}  // namespace kibbo::art
