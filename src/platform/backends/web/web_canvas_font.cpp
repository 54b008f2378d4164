// The canvas default font of the browser build, which has no font renderer: the glyphs the
// native build baked from the same font (kibbo-font bake), read from CANVAS.FNT in the program
// folder, or from the file KIBBO_FONT names. Without either, text draws nothing, as on the
// desktop without a font.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/raster/baked_font.h"
#include "platform/raster/canvas_font.h"
#include "platform/system.h"

namespace kibbo::raster {

struct CanvasFont::Impl {
    std::optional<BakedFont> Font;
};

namespace {

constexpr const char* BakedFontName = "CANVAS.FNT";

std::string DefaultPath() {
    const char* chosen = std::getenv("KIBBO_FONT");
    if (chosen && *chosen) return chosen;
    return platform::ProgramDir() + BakedFontName;
}

}  // namespace

CanvasFont::CanvasFont() : StoredImpl(std::make_unique<Impl>()) { Open(DefaultPath()); }

CanvasFont::~CanvasFont() = default;

CanvasFont& CanvasFont::Default() {
    static CanvasFont font;
    return font;
}

bool CanvasFont::Reload(const std::string& path) {
    CanvasFont& font = Default();
    font.Close();
    return font.Open(path.empty() ? DefaultPath() : path);
}

bool CanvasFont::Open(const std::string& path) {
    Close();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    StoredImpl->Font = ReadBakedFont(bytes);
    return StoredImpl->Font.has_value();
}

void CanvasFont::Close() { StoredImpl->Font.reset(); }

bool CanvasFont::Loaded() const { return StoredImpl->Font.has_value(); }
int32_t CanvasFont::Ascent() const { return StoredImpl->Font ? StoredImpl->Font->Ascent : 0; }
int32_t CanvasFont::Descent() const { return StoredImpl->Font ? StoredImpl->Font->Descent : 0; }

const Glyph* CanvasFont::Find(char32_t character) {
    if (!StoredImpl->Font) return nullptr;
    const auto found = StoredImpl->Font->Glyphs.find(character);
    return found != StoredImpl->Font->Glyphs.end() ? &found->second : &StoredImpl->Font->Missing;
}

std::vector<char32_t> CanvasFont::Characters() {
    std::vector<char32_t> characters;
    if (!StoredImpl->Font) return characters;
    for (const auto& [character, glyph] : StoredImpl->Font->Glyphs) characters.push_back(character);
    std::sort(characters.begin(), characters.end());
    return characters;
}

}  // namespace kibbo::raster
