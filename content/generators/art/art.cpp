/*
 * Draws pixel art in memory and converts it to and from the byte images that PNG files are written
 * from. Shapes are reduced to pixel centres or clipped rectangles, and pixels off the picture are
 * skipped, so callers may draw across an edge. MakeRamp builds five shades through HSL, ShadeIndex
 * picks one from a surface normal, and Sphere joins the two. Alpha 0 marks an empty pixel, which
 * Outline, Silhouette, DrawPart and Keyed all rely on. Drawing therefore comes first, then Keyed
 * or Rgba, whose result goes to SavePng.
 */
#include "art.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kibbo::art {
namespace {

// Rounds before clamping, so blends and scalings that overshoot stop at 0 or 255 instead of
// wrapping.
uint8_t Byte(double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

// H is in degrees, S and L in 0..1.
struct Hsl {
    double H, S, L;
};

Hsl ToHsl(Colour c) {
    const double r = c.R / 255.0, g = c.G / 255.0, b = c.B / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    Hsl out{0, 0, (mx + mn) / 2};
    // A grey has no hue, and going on would divide by a zero spread.
    if (mx == mn) return out;
    const double d = mx - mn;
    out.S = out.L > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    // Each branch gives the hue in sixths of a turn. The 6 added when g < b keeps it from going
    // negative: (255, 0, 51) gives -0.2 + 6 = 5.8, or 348 degrees.
    if (mx == r)
        out.H = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g)
        out.H = (b - r) / d + 2;
    else
        out.H = (r - g) / d + 4;
    out.H *= 60;
    return out;
}

double HueChannel(double p, double q, double t) {
    // The caller offsets t by a third of a turn either way, so one wrap is enough.
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

Colour FromHsl(Hsl h) {
    // MakeRamp may push S and L outside 0..1 and leaves the clamping to this step.
    h.S = std::clamp(h.S, 0.0, 1.0);
    h.L = std::clamp(h.L, 0.0, 1.0);
    if (h.S == 0) return {Byte(h.L * 255), Byte(h.L * 255), Byte(h.L * 255), 255};
    const double q = h.L < 0.5 ? h.L * (1 + h.S) : h.L + h.S - h.L * h.S;
    const double p = 2 * h.L - q;
    const double t = std::fmod(h.H / 360 + 1, 1.0);
    return {Byte(HueChannel(p, q, t + 1.0 / 3) * 255), Byte(HueChannel(p, q, t) * 255),
            Byte(HueChannel(p, q, t - 1.0 / 3) * 255), 255};
}

// Moves hue h toward target by at most amount degrees, the short way round.
double HueToward(double h, double target, double amount) {
    // Adding 540 keeps the fmod argument positive and centres the difference on -180..180. From
    // hue 30 to 265 the difference is -125, not 235, so an amount of 22 gives hue 8.
    double delta = std::fmod(target - h + 540, 360) - 180;
    delta = std::clamp(delta, -amount, amount);
    return std::fmod(h + delta + 360, 360);
}

}  // namespace

// Alpha is blended too, so a caller that must keep its own alpha has to put it back, as Tint does.
Colour Mix(Colour a, Colour b, double t) {
    return {Byte(a.R + (b.R - a.R) * t), Byte(a.G + (b.G - a.G) * t), Byte(a.B + (b.B - a.B) * t),
            Byte(a.A + (b.A - a.A) * t)};
}

Colour Scale(Colour c, double factor) { return {Byte(c.R * factor), Byte(c.G * factor), Byte(c.B * factor), c.A}; }

Ramp MakeRamp(Colour base) {
    const Hsl h = ToHsl(base);
    Ramp ramp;
    const double lift[5] = {-0.30, -0.15, 0, 0.12, 0.24};
    const double hueShift[5] = {22, 11, 0, 8, 16};
    for (int i = 0; i < 5; ++i) {
        Hsl s = h;
        // Near-greys keep their hue, since turning it would only tint them.
        if (h.S > 0.05) s.H = HueToward(h.H, i < 2 ? 265 : 55, hueShift[i]);
        // The lift shrinks for bases lighter than about 0.55, so the light shades stay below
        // white. At L = 0.8 the factor is 0.44 and the top shade reaches about 0.91 instead of
        // 1.04.
        s.L = h.L + lift[i] * (i < 2 ? 1.0 : std::min(1.0, (1 - h.L) * 2.2));
        s.S = h.S * (i < 2 ? 1.0 + 0.1 * (2 - i) : 1.0 - 0.12 * (i - 2));
        // The middle shade is the base itself, free of HSL rounding and with its own alpha; the
        // other four are opaque.
        ramp[size_t(i)] = i == 2 ? base : FromHsl(s);
    }
    return ramp;
}

double Light(double nx, double ny, double nz) {
    const double lx = -0.55, ly = -0.65, lz = 0.52;
    const double len = std::sqrt(lx * lx + ly * ly + lz * lz);
    // Dividing by len makes this a true cosine for unit normals; surfaces turned away give 0. A
    // surface facing the viewer gets about 0.52, which is ramp index 2.
    return std::max(0.0, (nx * lx + ny * ly + nz * lz) / len);
}

double Bayer(int x, int y) {
    static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // The half step keeps thresholds strictly between 0 and 1, from 1/32 to 31/32. The mask also
    // works for negative coordinates.
    return (m[y & 3][x & 3] + 0.5) / 16.0;
}

int ShadeIndex(double nx, double ny, double nz, int x, int y, bool dither) {
    double d = Light(nx, ny, nz);
    // Shifts the light by less than 0.07 either way, less than the width of a band, so dithering
    // mixes neighbouring shades and never skips one.
    if (dither) d += (Bayer(x, y) - 0.5) * 0.14;
    if (d < 0.18) return 0;
    if (d < 0.42) return 1;
    if (d < 0.70) return 2;
    if (d < 0.90) return 3;
    return 4;
}

double Noise(int x, int y, uint32_t seed) {
    // Unsigned arithmetic wraps by definition, which keeps the hash repeatable. The result can be
    // exactly 1, so int(Noise * n) can reach n.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFF) / 65535.0;
}

Image::Image(int width, int height, Colour fill)
    : StoredWidth(width), StoredHeight(height), StoredPixels(size_t(width) * size_t(height), fill) {}

void Image::Tint(int x, int y, Colour c, double t) {
    if (!Inside(x, y)) return;
    Colour& p = StoredPixels[size_t(y) * size_t(StoredWidth) + size_t(x)];
    // Mix would blend the alpha as well; restoring it keeps an empty pixel empty.
    const uint8_t alpha = p.A;
    p = Mix(p, c, t);
    p.A = alpha;
}

void Image::Fill(int x, int y, int w, int h, Colour c) {
    for (int j = std::max(0, y); j < std::min(StoredHeight, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(StoredWidth, x + w); ++i) Set(i, j, c);
}

void Image::ForEllipse(double cx, double cy, double rx, double ry,
                       const std::function<void(int, int, double, double)>& paint) {
    if (rx <= 0 || ry <= 0) return;
    for (int y = int(std::floor(cy - ry)); y <= int(std::ceil(cy + ry)); ++y) {
        for (int x = int(std::floor(cx - rx)); x <= int(std::ceil(cx + rx)); ++x) {
            // Measured at pixel centres: with cx = 18 and rx = 2, columns 16 to 19 can pass, while
            // 20 lies at 1.25 and fails.
            const double nx = (x + 0.5 - cx) / rx, ny = (y + 0.5 - cy) / ry;
            if (nx * nx + ny * ny <= 1.0 && Inside(x, y)) paint(x, y, nx, ny);
        }
    }
}

void Image::ForRect(int x, int y, int w, int h, const std::function<void(int, int)>& paint) {
    for (int j = std::max(0, y); j < std::min(StoredHeight, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(StoredWidth, x + w); ++i) paint(i, j);
}

void Image::Ellipse(double cx, double cy, double rx, double ry, Colour c) {
    ForEllipse(cx, cy, rx, ry, [&](int x, int y, double, double) { Set(x, y, c); });
}

void Image::Sphere(double cx, double cy, double rx, double ry, const Ramp& ramp, bool highlight) {
    ForEllipse(cx, cy, rx, ry, [&](int x, int y, double nx, double ny) {
        // Height of a unit hemisphere above this point; max guards the root against rounding just
        // below zero at the rim.
        const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
        Set(x, y, ramp[size_t(ShadeIndex(nx, ny, nz, x, y, true))]);
    });
    if (highlight) {
        const double hx = cx - rx * 0.42, hy = cy - ry * 0.45;
        Ellipse(hx, hy, std::max(1.0, rx * 0.2), std::max(1.0, ry * 0.16), Mix(ramp[4], Hex(0xFFFFFF), 0.7));
    }
}

void Image::Polygon(const std::vector<Point>& points, Colour c) {
    if (points.size() < 3) return;
    double minY = points[0].Y, maxY = points[0].Y;
    for (const Point& p : points) {
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    for (int y = int(std::floor(minY)); y <= int(std::ceil(maxY)); ++y) {
        const double sy = y + 0.5;
        std::vector<double> xs;
        for (size_t i = 0; i < points.size(); ++i) {
            const Point& a = points[i];
            const Point& b = points[(i + 1) % points.size()];
            // Half-open in Y, so a vertex shared by two edges counts once and a horizontal edge
            // never reaches the division. Crossings thus come in pairs.
            if ((a.Y <= sy && b.Y > sy) || (b.Y <= sy && a.Y > sy))
                xs.push_back(a.X + (sy - a.Y) / (b.Y - a.Y) * (b.X - a.X));
        }
        std::sort(xs.begin(), xs.end());
        // Fills between pairs of crossings, so doubly enclosed areas stay unpainted. Crossings at
        // 2 and 5 fill columns 2, 3 and 4.
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
            for (int x = int(std::ceil(xs[i] - 0.5)); x + 0.5 <= xs[i + 1]; ++x) Set(x, y, c);
    }
}

void Image::Line(int x0, int y0, int x1, int y1, Colour c) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        Set(x0, y0, c);
        if (x0 == x1 && y0 == y1) break;
        // Both tests use the same e2, so one pass may step diagonally. (0,0) to (3,1) paints
        // (0,0), (1,0), (2,1), (3,1).
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void Image::Frame(int x, int y, int w, int h, Colour c) {
    Fill(x, y, w, 1, c);
    Fill(x, y + h - 1, w, 1, c);
    Fill(x, y, 1, h, c);
    Fill(x + w - 1, y, 1, h, c);
}

void Image::Draw(const Image& source, int x, int y) {
    DrawPart(source, 0, 0, source.StoredWidth, source.StoredHeight, x, y);
}

void Image::DrawPart(const Image& source, int sx, int sy, int w, int h, int x, int y) {
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            const Colour s = source.Get(sx + i, sy + j);
            // Reads outside the source return Clear, so an oversized part is skipped here too.
            if (s.A == 0 || !Inside(x + i, y + j)) continue;
            if (s.A == 255) {
                Set(x + i, y + j, s);
            } else {
                Colour d = Get(x + i, y + j);
                const double t = s.A / 255.0;
                Colour out = Mix(d, s, t);
                // Replaces the alpha from Mix with combined coverage: 128 over 128 gives 192, and
                // an opaque pixel stays opaque.
                out.A = Byte(d.A + (255 - d.A) * t);
                Set(x + i, y + j, out);
            }
        }
    }
}

Image Image::Mirrored() const {
    Image out(StoredWidth, StoredHeight);
    for (int y = 0; y < StoredHeight; ++y)
        for (int x = 0; x < StoredWidth; ++x) out.Set(StoredWidth - 1 - x, y, Get(x, y));
    return out;
}

Image Image::Crop(int x, int y, int w, int h) const {
    Image out(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) out.Set(i, j, Get(x + i, y + j));
    return out;
}

void Image::Outline(Colour c, bool corners) {
    // The ring is collected before any painting; otherwise new outline pixels would count as
    // opaque and spread. A second call therefore adds a second ring outside the first.
    std::vector<bool> ring(StoredPixels.size(), false);
    for (int y = 0; y < StoredHeight; ++y) {
        for (int x = 0; x < StoredWidth; ++x) {
            if (Opaque(x, y)) continue;
            bool near = Opaque(x - 1, y) || Opaque(x + 1, y) || Opaque(x, y - 1) || Opaque(x, y + 1);
            if (corners)
                near = near || Opaque(x - 1, y - 1) || Opaque(x + 1, y - 1) || Opaque(x - 1, y + 1) ||
                       Opaque(x + 1, y + 1);
            ring[size_t(y) * size_t(StoredWidth) + size_t(x)] = near;
        }
    }
    for (size_t i = 0; i < ring.size(); ++i)
        if (ring[i]) StoredPixels[i] = c;
}

void Image::Mask(const std::function<bool(int, int)>& keep) {
    for (int y = 0; y < StoredHeight; ++y)
        for (int x = 0; x < StoredWidth; ++x)
            if (!keep(x, y)) Set(x, y, Clear);
}

Image Image::Silhouette(Colour c) const {
    Image out(StoredWidth, StoredHeight);
    for (int y = 0; y < StoredHeight; ++y)
        for (int x = 0; x < StoredWidth; ++x)
            if (Opaque(x, y)) out.Set(x, y, c);
    return out;
}

content::RgbaImage Image::Keyed() const {
    content::RgbaImage out(StoredWidth, StoredHeight);
    for (int y = 0; y < StoredHeight; ++y) {
        for (int x = 0; x < StoredWidth; ++x) {
            Colour c = Get(x, y);
            // Partly transparent pixels count as solid here, because the sheet has no alpha to
            // hold them.
            if (c.A == 0)
                c = KeyMagenta;
            else if (c.R == 255 && c.G == 0 && c.B == 255)
                c.G = 1;
            uint8_t* p = out.Pixel(x, y);
            p[0] = c.R;
            p[1] = c.G;
            p[2] = c.B;
            p[3] = 255;
        }
    }
    return out;
}

content::RgbaImage Image::Rgba() const {
    content::RgbaImage out(StoredWidth, StoredHeight);
    out.HasAlpha = true;
    for (int y = 0; y < StoredHeight; ++y) {
        for (int x = 0; x < StoredWidth; ++x) {
            const Colour c = Get(x, y);
            uint8_t* p = out.Pixel(x, y);
            p[0] = c.R;
            p[1] = c.G;
            p[2] = c.B;
            p[3] = c.A;
        }
    }
    return out;
}

Image Image::FromRgba(const content::RgbaImage& image) {
    Image out(image.Width, image.Height);
    for (int y = 0; y < image.Height; ++y) {
        for (int x = 0; x < image.Width; ++x) {
            const uint8_t* p = image.Pixel(x, y);
            // Key magenta is copied as an ordinary colour, so a keyed sheet does not regain its
            // transparency.
            out.Set(x, y, {p[0], p[1], p[2], p[3]});
        }
    }
    return out;
}

void SavePng(const std::string& path, const content::RgbaImage& image, bool withAlpha) {
    std::string error;
    if (!content::WritePngFile(path, image, withAlpha, error)) throw std::runtime_error(path + ": " + error);
}

}  // namespace kibbo::art
