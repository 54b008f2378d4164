/*
 * Builds test data in memory and on disk. Pictures are computed pixel by pixel, then handed to the
 * bitmap, packed-picture or surface encoders; archives are assembled from entries and can be
 * written to a temporary file. Error returns from the bitmap and archive writers become exceptions
 * here, so callers get a usable result or a throw. Temporary files and folders belong to the
 * object that created them and go with it.
 */
#include "content/fixtures.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "content/archive_writer.h"
#include "content/surface_image.h"
#include "runtime/wave_sounds.h"

namespace kibbo::content {
namespace {

// The six X characters must end the pattern, because mkstemp and mkdtemp replace them with a
// unique suffix.
std::string TempPattern(std::string_view prefix) {
    std::error_code code;
    std::filesystem::path folder = std::filesystem::temp_directory_path(code);
    if (code) folder = "/tmp";
    return (folder / (std::string(prefix) + "-XXXXXX")).string();
}

}  // namespace

RgbaImage MakePicture(int32_t width, int32_t height, const ColourAt& colour, const OpacityAt& opacity) {
    // Checked before the image is constructed from these sizes.
    if (width < 0 || height < 0) throw std::runtime_error("MakePicture: negative size");
    RgbaImage image(width, height);
    image.HasAlpha = bool(opacity);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // An empty colour function gives black pixels.
            const TColor c = colour ? colour(x, y) : 0;
            uint8_t* pixel = image.Pixel(x, y);
            pixel[0] = RedOf(c);
            pixel[1] = GreenOf(c);
            pixel[2] = BlueOf(c);
            pixel[3] = opacity ? opacity(x, y) : 255;
        }
    }
    return image;
}

RgbaImage RandomPicture(int32_t width, int32_t height, uint32_t seed, bool withAlpha) {
    std::mt19937 random(seed);
    RgbaImage image(width, height);
    image.HasAlpha = withAlpha;
    // Bytes run red, green, blue, alpha, so i % 4 == 3 is alpha. Without alpha no number is drawn
    // for that byte, so one seed gives the same first pixel colour with and without alpha, but the
    // sequences part from the second pixel on.
    for (size_t i = 0; i < image.Rgba.size(); ++i)
        image.Rgba[i] = (i % 4 == 3 && !withAlpha) ? 255 : uint8_t(random() >> 24);
    return image;
}

std::unique_ptr<TBitmapX> MakeSurface(int32_t width, int32_t height, const ColourAt& colour, const OpacityAt& opacity) {
    auto surface = std::make_unique<TBitmapX>();
    ImageToSurface(MakePicture(width, height, colour, opacity), *surface, bool(opacity));
    return surface;
}

std::vector<uint8_t> MakeVXC(const RgbaImage& image) { return EncodeVX(image, VXKind::VXC); }

std::vector<uint8_t> MakeVXC(int32_t width, int32_t height, const ColourAt& colour) {
    return MakeVXC(MakePicture(width, height, colour));
}

std::vector<uint8_t> MakeVXA(const RgbaImage& image) { return EncodeVX(image, VXKind::VXA); }

std::vector<uint8_t> MakeVXA(int32_t width, int32_t height, const ColourAt& colour, const OpacityAt& opacity) {
    return MakeVXA(MakePicture(width, height, colour, opacity));
}

std::vector<uint8_t> MakeBmp(const RgbaImage& image, int bitsPerPixel, std::vector<TColor> fixedColours) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!EncodeBmp(image, bitsPerPixel, fixedColours, bytes, error)) throw std::runtime_error("MakeBmp: " + error);
    return bytes;
}

std::vector<uint8_t> MakeBmp(int32_t width, int32_t height, int bitsPerPixel, const ColourAt& colour,
                             std::vector<TColor> fixedColours) {
    return MakeBmp(MakePicture(width, height, colour), bitsPerPixel, std::move(fixedColours));
}

std::vector<uint8_t> MakeWave(std::vector<uint8_t> samples, uint32_t sampleRate) {
    return MonoWave8(samples, sampleRate);
}

TempFile::TempFile(std::string_view prefix) {
    std::string pattern = TempPattern(prefix);
    // mkstemp writes the final name into pattern and creates the file, so the path exists, empty,
    // before any Write. The descriptor is closed because later access goes by path.
    const int fd = mkstemp(pattern.data());
    if (fd < 0) throw std::runtime_error("TempFile: cannot create " + pattern);
    close(fd);
    StoredPath = pattern;
}

TempFile::~TempFile() {
    std::error_code code;
    // The error_code overload reports failure without throwing, which matters in a destructor; a
    // file that is already gone is no error.
    std::filesystem::remove(StoredPath, code);
}

void TempFile::Write(std::span<const uint8_t> bytes) const {
    std::string error;
    if (!WriteWholeFile(StoredPath, bytes, error)) throw std::runtime_error("TempFile: " + error);
}

TempDir::TempDir(std::string_view prefix) {
    std::string pattern = TempPattern(prefix);
    if (!mkdtemp(pattern.data())) throw std::runtime_error("TempDir: cannot create " + pattern);
    StoredPath = pattern;
}

TempDir::~TempDir() {
    std::error_code code;
    // Removes whatever was put in the folder, nested folders included, and ignores failures.
    std::filesystem::remove_all(StoredPath, code);
}

std::string TempDir::File(std::string_view name) const { return StoredPath + "/" + std::string(name); }

std::vector<uint8_t> MakeArchive(const std::vector<FixtureEntry>& entries) {
    ArchiveWriter writer;
    std::string error;
    // The first refused entry ends the build with the writer's reason, so no partial archive is
    // returned.
    for (const FixtureEntry& entry : entries)
        if (!writer.Add(entry.Name, entry.Tag, entry.Data, error)) throw std::runtime_error("MakeArchive: " + error);
    std::vector<uint8_t> bytes;
    if (!writer.Build(bytes, error)) throw std::runtime_error("MakeArchive: " + error);
    return bytes;
}

std::vector<uint8_t> MakeArchiveAsIs(const std::vector<FixtureEntry>& entries) {
    std::vector<ArchiveEntry> laid;
    // Each entry is copied field by field because the two entry types are distinct; names keep
    // their case.
    for (const FixtureEntry& entry : entries) laid.push_back({entry.Name, entry.Tag, entry.Data});
    std::vector<uint8_t> bytes;
    std::string error;
    if (!LayOutArchive(laid, bytes, error)) throw std::runtime_error("MakeArchiveAsIs: " + error);
    return bytes;
}

TempArchive::TempArchive(const std::vector<FixtureEntry>& entries) : StoredFile("kibbo-archive") {
    // StoredFile is already constructed here, so if building or writing the archive throws, its
    // destructor still removes the file.
    StoredFile.Write(MakeArchive(entries));
}

}  // namespace kibbo::content
