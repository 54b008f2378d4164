/*
 * Shared drawing helpers for the screens around play: dithered gradients, panels, light effects
 * and large lettering. Most paint straight into the caller's image, so call order decides what
 * covers what, while Upscale, TextPicture and TitleLetters return new pictures. Both gradients and
 * the title letters take their colours from one banding routine. TitleLetters builds on
 * TextPicture and Upscale, working out shapes at the small size and painting them at the large
 * one. Save is the last step, turning a finished picture into a keyed PNG.
 */
#include "screens_kit.h"

#include <algorithm>
#include <cmath>

#include "palette.h"
#include "pieces.h"

namespace kibbo::art::screens {
namespace {

constexpr double Pi = 3.14159265358979323846;

// The colour of band position t (0..1) with the dither deciding between the two nearest bands.
Colour Banded(Colour a, Colour b, double t, int steps, int x, int y) {
    // There are steps + 1 colours, both ends included, so steps must be at least 1. With t = 0.5
    // and steps = 5, scaled is 2.5: pixels whose Bayer value is below 0.5 take band 3 (a mix of
    // 0.6), the others band 2 (0.4).
    const double scaled = std::clamp(t, 0.0, 1.0) * steps;
    int band = int(scaled);
    const double within = scaled - band;
    if (within > Bayer(x, y)) ++band;
    band = std::min(band, steps);
    return Mix(a, b, double(band) / steps);
}

}  // namespace

Image Upscale(const Image& image, int factor) {
    // Integer division repeats each source pixel as a solid block: at factor 3, output columns 6
    // to 8 all read source column 2. No new colours arise, so edges stay hard.
    Image out(image.Width() * factor, image.Height() * factor);
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) out.Set(x, y, image.Get(x / factor, y / factor));
    return out;
}

void Gradient(Image& image, int x, int y, int w, int h, Colour top, Colour bottom, int steps) {
    image.ForRect(x, y, w, h, [&](int px, int py) {
        // Dividing by h - 1 puts the last row exactly on the bottom colour. A single row would
        // divide by zero, so it takes the top colour instead.
        image.Set(px, py, Banded(top, bottom, h > 1 ? double(py - y) / (h - 1) : 0, steps, px, py));
    });
}

void GradientAcross(Image& image, int x, int y, int w, int h, Colour left, Colour right, int steps) {
    image.ForRect(x, y, w, h, [&](int px, int py) {
        image.Set(px, py, Banded(left, right, w > 1 ? double(px - x) / (w - 1) : 0, steps, px, py));
    });
}

void Stars(Image& image, int x, int y, int w, int h, uint32_t seed, double density, Colour dim, Colour bright) {
    image.ForRect(x, y, w, h, [&](int px, int py) {
        // The density counts stars per thousand pixels, and the same seed gives the same sky
        // again.
        const double n = Noise(px, py, seed);
        if (n > density / 1000.0) return;
        // A second noise value picks the kind of star, because n is already known to be small here
        // and would make nearly every star a cross. Below 0.12 is a cross, up to 0.5 a single
        // bright pixel, the rest dim.
        const double kind = Noise(px, py, seed + 1);
        if (kind < 0.12) {
            image.Set(px, py, bright);
            // The left neighbour's colour stands for the background of all four arms. Arms of a
            // star on the border reach one pixel outside the rectangle.
            const Colour arm = Mix(image.Get(px - 1, py), bright, 0.55);
            image.Set(px - 1, py, arm);
            image.Set(px + 1, py, arm);
            image.Set(px, py - 1, arm);
            image.Set(px, py + 1, arm);
        } else {
            image.Set(px, py, kind < 0.5 ? bright : dim);
        }
    });
}

void Stamp(Image& image, int x, int y, std::initializer_list<const char*> rows, const std::map<char, Colour>& colours,
           int scale) {
    int j = 0;
    for (const char* row : rows) {
        for (int i = 0; row[i] != 0; ++i) {
            const auto it = colours.find(row[i]);
            // A character without an entry in the map leaves the picture beneath untouched, so
            // such characters serve as gaps.
            if (it != colours.end()) image.Fill(x + i * scale, y + j * scale, scale, scale, it->second);
        }
        ++j;
    }
}

void Plate(Image& image, int x, int y, int w, int h, Colour face, Colour outline) {
    const Ramp ramp = MakeRamp(face);
    image.Fill(x, y, w, h, face);
    // A sheen on the upper half, dithered into the face.
    image.ForRect(x + 2, y + 2, w - 4, (h - 4) / 2, [&](int px, int py) {
        // The sheen thins downwards but does not fade out: at h = 50 the threshold falls from 0.48
        // on its first row to 0.26 on its last.
        if (Bayer(px, py) < 0.5 - 0.5 * double(py - y) / h) image.Set(px, py, ramp[3]);
    });
    image.Fill(x + 1, y + 1, w - 2, 1, ramp[4]);
    image.Fill(x + 1, y + 1, 1, h - 2, ramp[4]);
    // Drawn after the ramp[4] lines, so the bottom and right edges win the two corners they share
    // with them.
    image.Fill(x + 1, y + h - 2, w - 2, 1, ramp[0]);
    image.Fill(x + w - 2, y + 1, 1, h - 2, ramp[0]);
    image.Fill(x + 2, y + h - 3, w - 4, 1, ramp[1]);
    image.Frame(x, y, w, h, outline);
}

void Well(Image& image, int x, int y, int w, int h, Colour inside, Colour rim) {
    const Ramp ramp = MakeRamp(rim);
    image.Fill(x, y, w, h, inside);
    // The ramp ends are swapped compared with Plate, which makes the area look sunk instead of
    // raised.
    image.Fill(x, y, w, 1, ramp[0]);
    image.Fill(x, y, 1, h, ramp[0]);
    image.Fill(x + 1, y + 1, w - 2, 1, Mix(ramp[0], inside, 0.5));
    image.Fill(x, y + h - 1, w, 1, ramp[4]);
    image.Fill(x + w - 1, y, 1, h, ramp[4]);
}

void Rivets(Image& image, int x, int y, int w, int h, int inset, Colour c) {
    // Each rivet is 2x2, hence the extra 2 on the far sides: with w = 20 and inset 3 the columns
    // are 3-4 and 15-16, leaving three pixels free at either end.
    const Ramp ramp = MakeRamp(c);
    for (int cy : {y + inset, y + h - inset - 2})
        for (int cx : {x + inset, x + w - inset - 2}) {
            image.Set(cx, cy, ramp[4]);
            image.Set(cx + 1, cy, ramp[2]);
            image.Set(cx, cy + 1, ramp[2]);
            image.Set(cx + 1, cy + 1, ramp[0]);
        }
}

void DrawBomb(Image& image, int x, int y, int colour, int scale) {
    // The bomb is drawn in a cell of its own so it can be enlarged whole; x and y place the cell's
    // corner, not the ball's.
    Image cell(CellWidth, CellHeight);
    DrawBombBall(cell, 0, 0, colour);
    image.Draw(scale == 1 ? cell : Upscale(cell, scale), x, y);
}

void Burst(Image& image, int cx, int cy, int r, Colour c) {
    const Colour core = Mix(c, palette::White, 0.7);
    for (int i = -r; i <= r; ++i) {
        // Dividing by r + 1 keeps the tips faintly visible and allows r = 0. For r = 4 the
        // strengths run 1, 0.8, 0.6, 0.4, 0.2.
        const double t = 1.0 - std::abs(i) / double(r + 1);
        image.Tint(cx + i, cy, c, t);
        image.Tint(cx, cy + i, c, t);
        if (std::abs(i) <= r / 2) {
            image.Tint(cx + i, cy + i, c, t * 0.7);
            image.Tint(cx + i, cy - i, c, t * 0.7);
        }
    }
    image.Ellipse(cx + 0.5, cy + 0.5, std::max(1.0, r / 4.0), std::max(1.0, r / 4.0), core);
}

void Rays(Image& image, int cx, int cy, int count, Colour c, double strength, double turn) {
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            // The angle becomes a fraction of a full circle, and turn is in full circles too. A
            // count of 8 gives 16 wedges, every other one tinted, so a turn of 1/16 swaps tinted
            // and plain.
            const double a = std::atan2(y + 0.5 - cy, x + 0.5 - cx) / (2 * Pi) + 0.5 + turn;
            // floor, not plain truncation, keeps the wedges equal when a negative turn takes the
            // angle below zero.
            const int wedge = int(std::floor(a * count * 2));
            if (wedge % 2 == 0) image.Tint(x, y, c, strength);
        }
}

Image TextPicture(TextSetter& setter, const std::string& utf8, const TextStyle& style) {
    const int pad = 2 + (style.Shadow.A ? style.ShadowOffset : 0);
    const int w = setter.Width(utf8, style) + 2 * pad + 2;
    const int h = setter.Ascent(style) + setter.Descent(style) + 2 * pad;
    Image out(w, h);
    setter.Draw(out, pad, pad, utf8, style);
    // Crop to what was drawn.
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (out.Opaque(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // Blank text leaves the bounds inverted, which would give Crop a negative size.
    if (right < 0) return Image(1, 1);
    return out.Crop(left, top, right - left + 1, bottom - top + 1);
}

Image TitleLetters(TextSetter& setter, const std::string& utf8, int size, int factor, Colour top, Colour bottom,
                   Colour outline, Colour shadow, std::vector<Point>* dots) {
    TextStyle style;
    style.Size = size;
    style.Bold = true;
    style.Ink = palette::White;
    Image small = TextPicture(setter, utf8, style);
    // Wide enough for the outline passes below, which number at most max(1, factor / 2).
    const int margin = factor + 1;
    if (dots) {
        // Each group of touching pixels; a small one wholly in the top third is a dot.
        std::vector<int> group(size_t(small.Width()) * size_t(small.Height()), -1);
        int groups = 0;
        for (int y = 0; y < small.Height(); ++y)
            for (int x = 0; x < small.Width(); ++x) {
                if (!small.Opaque(x, y) || group[size_t(y) * size_t(small.Width()) + size_t(x)] >= 0) continue;
                std::vector<std::pair<int, int>> stack{{x, y}}, members;
                // Pixels are marked when pushed, not when popped, so none enters the stack twice.
                group[size_t(y) * size_t(small.Width()) + size_t(x)] = groups;
                while (!stack.empty()) {
                    const auto [px, py] = stack.back();
                    stack.pop_back();
                    members.push_back({px, py});
                    for (const auto& [dx, dy] :
                         {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
                        const int nx = px + dx, ny = py + dy;
                        // This test must fail outside the picture, since the index into group
                        // below has no bounds check of its own.
                        if (!small.Opaque(nx, ny)) continue;
                        int& g = group[size_t(ny) * size_t(small.Width()) + size_t(nx)];
                        if (g < 0) {
                            g = groups;
                            stack.push_back({nx, ny});
                        }
                    }
                }
                ++groups;
                int lowest = 0;
                double sx = 0, sy = 0;
                for (const auto& [mx, my] : members) {
                    lowest = std::max(lowest, my);
                    sx += mx + 0.5;
                    sy += my + 0.5;
                }
                // Small means fewer pixels than the font size. With a height of 15, the group's
                // lowest pixel must be in rows 0 to 4.
                if (members.size() < size_t(size) && lowest < small.Height() / 3) {
                    // Dots are erased before enlarging, so the caller can draw something else
                    // there. The centres are in the returned picture's pixels: at factor 4 the
                    // margin is 5, and a mean of (4, 1) becomes (21, 9).
                    for (const auto& [mx, my] : members) small.Set(mx, my, Clear);
                    dots->push_back(
                        {margin + sx / double(members.size()) * factor, margin + sy / double(members.size()) * factor});
                }
            }
    }
    Image letters = Upscale(small, factor);
    const int h = letters.Height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < letters.Width(); ++x) {
            if (!letters.Opaque(x, y)) continue;
            // Dither positions use the small picture's coordinates, so the pattern's grain matches
            // the enlarged pixels.
            Colour c = Banded(top, bottom, double(y) / std::max(1, h - 1), 5, x / factor, y / factor);
            // Each art pixel lit on its top edge where the one above it is empty: a bevel.
            const int ay = y / factor;
            const int ax = x / factor;
            // At factor 4 the upper two rows of an exposed block are lightened and the lower two
            // darkened. At factor 1 both tests meet on the same row and the light edge wins.
            if (!small.Opaque(ax, ay - 1) && y % factor < std::max(1, factor / 2))
                c = Mix(c, palette::White, 0.55);
            else if (!small.Opaque(ax, ay + 1) && y % factor >= factor - std::max(1, factor / 2))
                c = Scale(c, 0.7);
            letters.Set(x, y, c);
        }
    // The additional factor on each side makes room for the shadow, which is offset right and down
    // by that much.
    Image out(letters.Width() + 2 * margin + factor, letters.Height() + 2 * margin + factor);
    Image ring(out.Width(), out.Height());
    ring.Draw(letters, margin, margin);
    for (int i = 0; i < std::max(1, factor / 2); ++i) ring.Outline(outline, true);
    // The silhouette is taken after outlining, so the shadow is as broad as the outlined letters.
    // It goes down first, and the figure then covers all but its offset edge.
    out.Draw(ring.Silhouette(shadow), factor, factor);
    out.Draw(ring, 0, 0);
    out.Draw(letters, margin, margin);
    return out;
}

void Save(const std::filesystem::path& path, const Image& image) {
    // Existing folders are no error here; a folder that cannot be made throws before anything is
    // written.
    std::filesystem::create_directories(path.parent_path());
    SavePng(path.string(), image.Keyed());
}

}  // namespace kibbo::art::screens
