#pragma once
// Small builders for test fixtures made in code: pictures from a function of the pixel position,
// packed pictures, Windows bitmaps, waves, and archives written to temporary files. They throw
// std::runtime_error when asked for something they cannot build, so a test fails loudly.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/bmp_writer.h"
#include "content/png_io.h"
#include "content/vx_encode.h"
#include "graphics/bitmap_x.h"
#include "base/types.h"

namespace kibbo::content {

using ColourAt = std::function<TColor(int32_t x, int32_t y)>;
using OpacityAt = std::function<uint8_t(int32_t x, int32_t y)>;

// A picture whose pixel (x, y) has colour(x, y) (a colour number 0x00BBGGRR) and alpha opacity(x, y)
// (255 everywhere without one; HasAlpha is set only with one).
RgbaImage MakePicture(int32_t width, int32_t height, const ColourAt& colour, const OpacityAt& opacity = {});
// A picture of seeded random pixels; with alpha, the alpha bytes are random too.
RgbaImage RandomPicture(int32_t width, int32_t height, uint32_t seed, bool withAlpha = false);

// A surface holding such a picture; with opacity, its values (quantised to the four levels)
// become the opacity plane.
std::unique_ptr<TBitmapX> MakeSurface(int32_t width, int32_t height, const ColourAt& colour,
                                      const OpacityAt& opacity = {});

// Packed pictures.
std::vector<uint8_t> MakeVXC(const RgbaImage& image);
std::vector<uint8_t> MakeVXC(int32_t width, int32_t height, const ColourAt& colour);
std::vector<uint8_t> MakeVXA(const RgbaImage& image);
std::vector<uint8_t> MakeVXA(int32_t width, int32_t height, const ColourAt& colour, const OpacityAt& opacity);

// A Windows bitmap of 1, 4, 8 or 24 bits; the indexed ones take fixedColours first in the palette
// (magenta first for the font strips).
std::vector<uint8_t> MakeBmp(const RgbaImage& image, int bitsPerPixel, std::vector<TColor> fixedColours = {});
std::vector<uint8_t> MakeBmp(int32_t width, int32_t height, int bitsPerPixel, const ColourAt& colour,
                             std::vector<TColor> fixedColours = {});

// A plain RIFF wave of 8-bit mono samples.
std::vector<uint8_t> MakeWave(std::vector<uint8_t> samples, uint32_t sampleRate = 11025);

// A file in the system's temporary folder, removed when the object goes.
class TempFile {
public:
    explicit TempFile(std::string_view prefix = "kibbo-fixture");
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& Path() const { return StoredPath; }
    void Write(std::span<const uint8_t> bytes) const;

private:
    std::string StoredPath;
};

// A folder in the system's temporary folder, removed with its contents when the object goes.
class TempDir {
public:
    explicit TempDir(std::string_view prefix = "kibbo-fixture");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return StoredPath; }
    // Path() + "/" + name.
    std::string File(std::string_view name) const;

private:
    std::string StoredPath;
};

struct FixtureEntry {
    std::string Name;
    std::string Tag;
    std::vector<uint8_t> Data;
};

// The bytes of an archive holding entries in the given order.
std::vector<uint8_t> MakeArchive(const std::vector<FixtureEntry>& entries);

// The same without the writer's checks or upper-casing: names stand as given (up to 16 bytes),
// duplicates stay. For readers' tests of archives the writer would refuse.
std::vector<uint8_t> MakeArchiveAsIs(const std::vector<FixtureEntry>& entries);

// An archive written to a temporary file, removed when the object goes.
class TempArchive {
public:
    explicit TempArchive(const std::vector<FixtureEntry>& entries);
    const std::string& Path() const { return StoredFile.Path(); }

private:
    TempFile StoredFile;
};

}  // namespace kibbo::content
