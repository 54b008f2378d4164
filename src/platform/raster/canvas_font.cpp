/*
 * Opens one scalable font face with FreeType and turns its characters into two-level glyphs, one
 * byte per pixel, on first demand. Find keeps each glyph in a cache that belongs to the open face:
 * Open goes through Close, which empties it. The process shares one object, and one mutex
 * serialises lookup, listing and Reload. A pointer from Find survives later insertions, as
 * unordered_map does not move its elements, but not a Reload.
 */
#include "platform/raster/canvas_font.h"

#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace kibbo::raster {

namespace {

constexpr const char* SystemFont = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf";
// The window font asks for a character height of 12 pixels: FreeType's em size.
constexpr int32_t CharacterHeight = 12;

std::mutex& FontLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

struct CanvasFont::Impl {
    FT_Library Library = nullptr;
    FT_Face Face = nullptr;
    int32_t Ascent = 0;
    int32_t Descent = 0;
    std::unordered_map<char32_t, Glyph> Cache;
};

// A KIBBO_FONT that is unset, empty or fails to open leads to the system font. With a null Library
// both attempts return false.
CanvasFont::CanvasFont() : StoredImpl(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&StoredImpl->Library) != 0) StoredImpl->Library = nullptr;
    const char* chosen = std::getenv("KIBBO_FONT");
    if (!(chosen && *chosen && Open(chosen))) Open(SystemFont);
}

// The face goes first, because it belongs to the library released after it.
CanvasFont::~CanvasFont() {
    Close();
    if (StoredImpl->Library) FT_Done_FreeType(StoredImpl->Library);
}

CanvasFont& CanvasFont::Default() {
    static CanvasFont font;
    return font;
}

bool CanvasFont::Reload(const std::string& path) {
    CanvasFont& font = Default();
    std::lock_guard guard(FontLock());
    // The old face is dropped before the new one is tried, so a failed path leaves no font, with
    // no fall back to the usual choice.
    font.Close();
    if (!path.empty()) return font.Open(path);
    const char* chosen = std::getenv("KIBBO_FONT");
    return (chosen && *chosen && font.Open(chosen)) || font.Open(SystemFont);
}

bool CanvasFont::Open(const std::string& path) {
    Close();
    if (!StoredImpl->Library) return false;
    FT_Face face = nullptr;
    if (FT_New_Face(StoredImpl->Library, path.c_str(), 0, &face) != 0) return false;
    if (!FT_IS_SCALABLE(face) || FT_Set_Pixel_Sizes(face, 0, CharacterHeight) != 0) {
        // The face is not in StoredImpl yet, so Close would not release it.
        FT_Done_Face(face);
        return false;
    }
    StoredImpl->Face = face;
    // FreeType gives these in 64ths of a pixel, with the descender negative below the baseline:
    // -192 becomes 192 >> 6 = 3.
    StoredImpl->Ascent = int32_t(face->size->metrics.ascender >> 6);
    StoredImpl->Descent = int32_t((-face->size->metrics.descender) >> 6);
    return true;
}

void CanvasFont::Close() {
    StoredImpl->Cache.clear();
    if (StoredImpl->Face) FT_Done_Face(StoredImpl->Face);
    StoredImpl->Face = nullptr;
    StoredImpl->Ascent = StoredImpl->Descent = 0;
}

bool CanvasFont::Loaded() const { return StoredImpl->Face != nullptr; }
int32_t CanvasFont::Ascent() const { return StoredImpl->Ascent; }
int32_t CanvasFont::Descent() const { return StoredImpl->Descent; }

std::vector<char32_t> CanvasFont::Characters() {
    std::lock_guard guard(FontLock());
    std::vector<char32_t> characters;
    if (!StoredImpl->Face) return characters;
    FT_UInt index = 0;
    for (FT_ULong code = FT_Get_First_Char(StoredImpl->Face, &index); index != 0;
         code = FT_Get_Next_Char(StoredImpl->Face, code, &index)) {
        characters.push_back(char32_t(code));
    }
    return characters;
}

const Glyph* CanvasFont::Find(char32_t character) {
    std::lock_guard guard(FontLock());
    if (!StoredImpl->Face) return nullptr;
    if (auto found = StoredImpl->Cache.find(character); found != StoredImpl->Cache.end()) return &found->second;

    Glyph glyph;
    FT_Face face = StoredImpl->Face;
    const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(character));
    // When loading fails, the glyph stays empty with Advance 0 and is cached like the others, so
    // it is not tried again.
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph.Advance = int32_t(slot->advance.x >> 6);
        glyph.Left = slot->bitmap_left;
        glyph.Top = slot->bitmap_top;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO || bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            glyph.Width = int32_t(bitmap.width);
            glyph.Height = int32_t(bitmap.rows);
            glyph.Bits.assign(size_t(glyph.Width) * size_t(glyph.Height), 0);
            for (int32_t row = 0; row < glyph.Height; ++row) {
                // The pitch is the signed byte distance between rows, padding included, hence the
                // signed arithmetic.
                const unsigned char* line = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
                for (int32_t col = 0; col < glyph.Width; ++col) {
                    // Mono rows hold eight pixels a byte, leftmost in the highest bit: column 10
                    // is bit 5 of byte 1.
                    const bool on = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (line[col >> 3] >> (7 - (col & 7))) & 1
                                                                            : line[col] >= 128;
                    glyph.Bits[size_t(row) * glyph.Width + col] = on ? 1 : 0;
                }
            }
        }
    }
    return &StoredImpl->Cache.emplace(character, std::move(glyph)).first->second;
}

}  // namespace kibbo::raster
