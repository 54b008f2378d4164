#pragma once
// The drawing kit of the content generators: an RGBA picture with the few primitives pixel art
// needs (rectangles, ellipses, polygons, lines, outlines, colour ramps lit from the top left),
// and the step that turns a picture into a keyed sheet (transparent pixels become magenta).
//
// Every generator draws with integer or half-pixel coordinates and no randomness other than a
// seeded hash, so a run always gives the same pictures.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "content/png_io.h"

namespace kibbo::art {

struct Colour {
    uint8_t R = 0, G = 0, B = 0, A = 0;
    friend bool operator==(const Colour&, const Colour&) = default;
};

constexpr Colour Clear{0, 0, 0, 0};
constexpr Colour KeyMagenta{255, 0, 255, 255};

constexpr Colour Hex(uint32_t rgb) { return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255}; }
Colour Mix(Colour a, Colour b, double t);
Colour Scale(Colour c, double factor);

// Five shades of one material, darkest first. Shades lean toward plum in the dark and toward
// warm yellow in the light, the usual hue shift that keeps pixel art from looking muddy.
using Ramp = std::array<Colour, 5>;
Ramp MakeRamp(Colour base);

// Light comes from the top left, a little toward the viewer.
double Light(double nx, double ny, double nz);
// A ramp index 0..4 for a surface normal; dithered on a 4x4 pattern at (x, y) when dither is set.
int ShadeIndex(double nx, double ny, double nz, int x, int y, bool dither = false);
// A value in 0..1 from a seeded hash of (x, y): texture noise that never changes between runs.
double Noise(int x, int y, uint32_t seed);
// The 4x4 ordered-dither threshold at (x, y), in 0..1.
double Bayer(int x, int y);

struct Point {
    double X, Y;
};

class Image {
public:
    Image() = default;
    Image(int width, int height, Colour fill = Clear);

    int Width() const { return StoredWidth; }
    int Height() const { return StoredHeight; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < StoredWidth && y < StoredHeight; }
    Colour Get(int x, int y) const {
        return Inside(x, y) ? StoredPixels[size_t(y) * size_t(StoredWidth) + size_t(x)] : Clear;
    }
    bool Opaque(int x, int y) const { return Get(x, y).A != 0; }
    void Set(int x, int y, Colour c) {
        if (Inside(x, y)) StoredPixels[size_t(y) * size_t(StoredWidth) + size_t(x)] = c;
    }
    // Sets only where the picture already has a pixel.
    void Paint(int x, int y, Colour c) {
        if (Opaque(x, y)) Set(x, y, c);
    }
    // c over the pixel at strength t (0..1); the pixel's own alpha stays.
    void Tint(int x, int y, Colour c, double t);

    void Fill(int x, int y, int w, int h, Colour c);
    void FillAll(Colour c) { Fill(0, 0, StoredWidth, StoredHeight, c); }
    // Pixel centres inside the ellipse (centre and radii in pixels; x + 0.5 is a pixel's centre).
    void Ellipse(double cx, double cy, double rx, double ry, Colour c);
    void Polygon(const std::vector<Point>& points, Colour c);
    void Line(int x0, int y0, int x1, int y1, Colour c);
    void Frame(int x, int y, int w, int h, Colour c);
    // Calls paint for every pixel centre inside the ellipse with its normalised offsets.
    void ForEllipse(double cx, double cy, double rx, double ry,
                    const std::function<void(int x, int y, double nx, double ny)>& paint);
    void ForRect(int x, int y, int w, int h, const std::function<void(int x, int y)>& paint);
    // A lit ball: each pixel from the ramp by its normal, plus a small highlight.
    void Sphere(double cx, double cy, double rx, double ry, const Ramp& ramp, bool highlight = true);

    // Source over this picture at (x, y): opaque source pixels replace, partial ones blend.
    void Draw(const Image& source, int x, int y);
    void DrawPart(const Image& source, int sx, int sy, int w, int h, int x, int y);
    // The same picture mirrored left to right.
    Image Mirrored() const;
    Image Crop(int x, int y, int w, int h) const;

    // A ring of colour c around every opaque area (the outside neighbours of opaque pixels, by
    // the four directions, or all eight with corners).
    void Outline(Colour c, bool corners = false);
    // Keeps only the pixels for which keep(x, y) is true.
    void Mask(const std::function<bool(int x, int y)>& keep);
    // A copy with every opaque pixel in colour c (for shadows and silhouettes).
    Image Silhouette(Colour c) const;

    // The picture for a sheet: transparent pixels become magenta; any pixel that happens to be
    // magenta itself is nudged so it is not keyed out.
    content::RgbaImage Keyed() const;
    // As it stands, with alpha.
    content::RgbaImage Rgba() const;
    static Image FromRgba(const content::RgbaImage& image);

private:
    int StoredWidth = 0;
    int StoredHeight = 0;
    std::vector<Colour> StoredPixels;
};

// Writes a PNG (keyed RGB, or RGBA with withAlpha); throws std::runtime_error on failure.
void SavePng(const std::string& path, const content::RgbaImage& image, bool withAlpha = false);

}  // namespace kibbo::art
