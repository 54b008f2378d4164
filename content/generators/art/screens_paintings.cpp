// The story's paintings: the village, the mine's mouth, the crystal lake, the fallen rocks, the
// shaft down to the old workings, Poko, and the way home at sunrise. Each is painted at half size (320x240) and
// doubled, with the figures drawn over it at the board's own pixel size or larger.
//
// Sections: painting helpers; Poko; the seven paintings; the table of names.
#include "screens_paintings.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>
#include <stdexcept>

#include "palette.h"
#include "pieces.h"
#include "player.h"
#include "screens_kit.h"

namespace kibbo::art {
namespace {

namespace P = palette;
using namespace screens;

// ---- painting helpers ------------------------------------------------------------------------

// Value noise: Noise on a grid of cell pixels, blended smoothly between grid points.
double Smooth(double x, double y, double cell, uint32_t seed) {
    const double gx = x / cell, gy = y / cell;
    const int x0 = int(std::floor(gx)), y0 = int(std::floor(gy));
    const double fx = gx - x0, fy = gy - y0;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = Noise(x0, y0, seed), b = Noise(x0 + 1, y0, seed);
    const double c = Noise(x0, y0 + 1, seed), d = Noise(x0 + 1, y0 + 1, seed);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

// Rock: a face of stones, each cell of a jittered grid one stone, lit on its upper left, with
// dark cracks where two stones meet; light (0..1) lifts the whole face toward the light shades.
void Rock(Image& image, int x, int y, int w, int h, const Ramp& ramp, uint32_t seed, double light = 0.5,
          const std::function<bool(int, int)>& where = nullptr, double cell = 26) {
    image.ForRect(x, y, w, h, [&](int px, int py) {
        if (where && !where(px, py)) return;
        const int gx = int(std::floor(px / cell)), gy = int(std::floor(py / cell));
        double best = 1e9, second = 1e9, bestX = 0, bestY = 0;
        uint32_t bestId = 0;
        for (int j = gy - 1; j <= gy + 1; ++j)
            for (int i = gx - 1; i <= gx + 1; ++i) {
                const double cx = (i + 0.15 + 0.7 * Noise(i, j, seed)) * cell;
                const double cy = (j + 0.15 + 0.7 * Noise(i, j, seed + 1)) * cell;
                const double d = std::hypot(px - cx, (py - cy) * 1.3);
                if (d < best) {
                    second = best;
                    best = d;
                    bestX = cx;
                    bestY = cy;
                    bestId = uint32_t(i * 7919 + j * 104729);
                } else if (d < second) {
                    second = d;
                }
            }
        // Cracks where two stones meet, broken here and there so the face reads as rock.
        if (second - best < 1.1 && Smooth(px, py, 6, seed + 11) > 0.3) {
            image.Set(px, py, ramp[0]);
            return;
        }
        // Brighter toward the stone's upper left, each stone a little different.
        const double nx = (px - bestX) / cell, ny = (py - bestY) / cell;
        double v = light + 0.15 - 0.3 * (nx + ny) + (Noise(int(bestId), 3, seed) - 0.5) * 0.2 +
                   (Smooth(px, py, 40, seed + 5) - 0.5) * 0.35;
        v += (Bayer(px, py) - 0.5) * 0.15;
        image.Set(px, py, ramp[size_t(std::clamp(int(v * 4.2), 0, 4))]);
    });
}

// A soft light: colour c added at strength toward the centre, in four bands with dithered edges.
void Glow(Image& image, double cx, double cy, double rx, double ry, Colour c, double strength) {
    image.ForEllipse(cx, cy, rx, ry, [&](int px, int py, double nx, double ny) {
        const double d = std::sqrt(nx * nx + ny * ny);
        const double level = std::floor((1 - d) * 4 + Bayer(px, py) * 0.999) / 4;
        if (level > 0) image.Tint(px, py, c, strength * level);
    });
}

// A crystal standing on (x, y): a pointed shard with a lit left face and a dark right one.
void Crystal(Image& image, double x, double y, double h, double w, Colour base, double lean = 0) {
    const Ramp ramp = MakeRamp(base);
    const Point tip{x + lean, y - h};
    image.Polygon({{x - w, y}, {x - w * 0.8 + lean * 0.3, y - h * 0.7}, tip, {x, y}}, ramp[3]);
    image.Polygon({{x, y}, tip, {x + w * 0.8 + lean * 0.3, y - h * 0.7}, {x + w, y}}, ramp[1]);
    image.Line(int(x), int(y - 1), int(tip.X), int(tip.Y), ramp[4]);
}

void Cloud(Image& image, double cx, double cy, double size) {
    const Colour white = Hex(0xFFFFFF), shade = Hex(0xD8E8F8);
    image.Ellipse(cx, cy + size * 0.2, size * 1.6, size * 0.55, shade);
    image.Ellipse(cx - size * 0.7, cy, size * 0.7, size * 0.55, white);
    image.Ellipse(cx + size * 0.1, cy - size * 0.3, size * 0.85, size * 0.75, white);
    image.Ellipse(cx + size * 0.9, cy + size * 0.05, size * 0.6, size * 0.45, white);
    image.Fill(int(cx - size * 1.5), int(cy + size * 0.35), int(size * 3), 2, shade);
}

// A cottage with its floor at y: cream walls, a pitched roof, a door and a lit window.
void House(Image& image, int x, int y, int w, int h, Colour roof, bool lit = true) {
    const Ramp walls = MakeRamp(Hex(0xE8D8B8));
    const Ramp tiles = MakeRamp(roof);
    image.Fill(x, y - h, w, h, walls[2]);
    image.Fill(x + w - 2, y - h, 2, h, walls[1]);
    image.Polygon({{x - 3.0, double(y - h)}, {x + w / 2.0, double(y - h - w / 2 - 2)}, {x + w + 3.0, double(y - h)}},
                  tiles[2]);
    image.Fill(x - 3, y - h, w + 6, 2, tiles[1]);
    image.Line(x + w / 2, y - h - w / 2 - 1, x + w + 2, y - h - 1, tiles[3]);
    image.Fill(x + 2, y - 7, 4, 7, P::WoodDark);
    if (w >= 12) {
        image.Fill(x + w - 8, y - h + 3, 5, 4, lit ? P::Amber : P::NavyLight);
        image.Frame(x + w - 9, y - h + 2, 7, 6, P::WoodDark);
    }
}

void Tree(Image& image, int x, int y, double size) {
    const Ramp leaves = MakeRamp(Hex(0x3E9A48));
    image.Fill(x - 1, y - int(size * 0.6), 3, int(size * 0.6), P::WoodDark);
    Image crown(image.Width(), image.Height());
    crown.Sphere(x + 0.5, y - size * 1.1, size * 0.8, size * 0.75, leaves, false);
    crown.Outline(Hex(0x1E4A2A));
    image.Draw(crown, 0, 0);
}

// A frame of mine timbers: two posts and a lintel, darkened toward black by fog (0..1).
void Timbers(Image& image, int left, int right, int top, int bottom, int thickness, double fog) {
    Ramp wood = MakeRamp(P::Wood);
    for (Colour& c : wood) c = Mix(c, Hex(0x08060C), fog);
    image.Fill(left, top, thickness, bottom - top, wood[2]);
    image.Fill(left, top, std::max(1, thickness / 3), bottom - top, wood[3]);
    image.Fill(right - thickness, top, thickness, bottom - top, wood[1]);
    image.Fill(left - thickness / 2, top - thickness, right - left + thickness, thickness, wood[2]);
    image.Fill(left - thickness / 2, top - thickness, right - left + thickness, std::max(1, thickness / 3), wood[4]);
}

// The figure of a frame at scale, the frame's top-left corner at (x, y).
void Figure(Image& screen, const Image& frame, int x, int y, int scale) { screen.Draw(Upscale(frame, scale), x, y); }

// The top-left corner that puts a frame's feet (row 43, column 18) at (footX, footY).
int FrameLeft(int footX, int scale) { return footX - 18 * scale; }
int FrameTop(int footY, int scale) { return footY - 43 * scale; }

// ---- the seven paintings ---------------------------------------------------------------------

Image Village() {
    Image half(320, 240);
    Gradient(half, 0, 0, 320, 130, Hex(0x5A94E0), Hex(0xC4E6F8), 7);
    Cloud(half, 58, 30, 12);
    Cloud(half, 190, 18, 9);
    Cloud(half, 286, 44, 10);

    // The mountain with the old mine high on its side.
    const Ramp stone = MakeRamp(Hex(0x7A84A4));
    Image mountain(320, 240);
    mountain.Polygon({{80, 140}, {140, 78}, {178, 52}, {212, 30}, {236, 40}, {268, 62}, {320, 84}, {320, 140}},
                     stone[2]);
    const Image shape = mountain;
    // Lit on the left of the ridge that runs down from the peak, in shade on the right, with
    // a few ledges across the face.
    mountain.ForRect(0, 0, 320, 240, [&](int x, int y) {
        if (!shape.Opaque(x, y)) return;
        const double ridge = 212 - (y - 30) * 0.35 + 6 * std::sin(y * 0.15);
        const double n = Smooth(x, y, 9, 5) + (Bayer(x, y) - 0.5) * 0.2;
        int shade = x < ridge ? (n > 0.62 ? 4 : 3) : (n > 0.7 ? 2 : 1);
        if ((y + int(x * 0.3)) % 17 == 0 && n > 0.35) shade = std::max(0, shade - 1);
        mountain.Set(x, y, stone[size_t(shade)]);
        if (y < 44 + std::abs(x - 212) / 5 + int(3 * std::sin(x * 0.7)))
            mountain.Set(x, y, x < ridge ? Hex(0xFFFFFF) : Hex(0xD0DCF0));
    });
    half.Draw(mountain, 0, 0);
    // The mine: a dark mouth in a timber frame, and the zigzag path up to it.
    half.Fill(236, 90, 14, 12, Hex(0x100C16));
    Timbers(half, 234, 252, 90, 102, 2, 0);
    for (int i = 0; i < 4; ++i) {
        const int y0 = 102 + i * 9, x0 = i % 2 ? 210 : 244, x1 = i % 2 ? 244 : 210;
        half.Line(x0, y0, x1, y0 + 9, Hex(0xC8B088));
    }

    // Hills: the far green, then the near meadow.
    for (int x = 0; x < 320; ++x) {
        const double far = 122 + 5 * std::sin(x * 0.04 + 1) + 3 * std::sin(x * 0.11);
        for (int y = int(far); y < 240; ++y) half.Set(x, y, y < far + 1 ? Hex(0x8ACC5A) : Hex(0x6AB04A));
    }
    House(half, 108, 134, 14, 10, Hex(0x3A78E0));
    House(half, 128, 132, 12, 9, P::BrickTop);
    House(half, 168, 136, 16, 11, Hex(0x9A4CD6));
    House(half, 196, 133, 12, 9, P::BrickTop);
    Tree(half, 102, 134, 7);
    Tree(half, 152, 136, 8);
    Tree(half, 222, 134, 7);
    for (int x = 0; x < 320; ++x) {
        const double near = 146 + 4 * std::sin(x * 0.03 + 2.5);
        for (int y = int(near); y < 240; ++y) {
            const bool stripe = ((y - int(near)) / 6) % 2 == 1 && Bayer(x, y) < 0.35;
            half.Set(x, y, y < near + 1 ? Hex(0x9AD86A) : stripe ? Hex(0x4E9A3A) : Hex(0x5AA642));
        }
    }
    // The path from the workshop down to the viewer.
    for (int y = 146; y < 240; ++y) {
        const double t = (y - 146) / 94.0;
        const int centre = int(90 + 40 * t + 10 * std::sin(t * 4));
        const int half_width = int(6 + 30 * t);
        for (int x = centre - half_width; x <= centre + half_width; ++x)
            half.Set(x, y, (x + y) % 9 == 0 ? P::FloorShade : P::FloorBase);
    }
    // Kibbo's workshop, nearest of all: a sign with a bomb over the door.
    House(half, 28, 150, 40, 26, P::BrickTop);
    half.Fill(38, 116, 20, 8, P::Wood);
    half.Frame(37, 115, 22, 10, P::WoodDark);
    half.Ellipse(48, 120.5, 3, 3, P::Ink);
    half.Set(50, 116, P::Spark);
    Tree(half, 14, 152, 10);
    Tree(half, 292, 150, 11);
    Image screen = Upscale(half, 2);

    Pose pose;
    pose.Happy = true;
    pose.ArmPose = Arms::Hips;
    Figure(screen, DrawPlayer(pose), FrameLeft(200, 2), FrameTop(298, 2), 2);
    return screen;
}

Image Mine() {
    Image half(320, 240, Hex(0x08060C));
    const double vx = 160, vy = 96;
    const Ramp rock = MakeRamp(Hex(0x5A4A5E));
    // The tunnel walls: rock that fades into the dark toward the far end.
    Rock(half, 0, 0, 320, 240, rock, 13, 0.45);
    half.ForRect(0, 0, 320, 240, [&](int x, int y) {
        const double d = std::max(std::abs(x - vx) / 160.0, std::abs(y - vy) / 120.0);
        half.Tint(x, y, Hex(0x08060C), std::clamp(1.0 - d * 1.25, 0.0, 1.0));
    });
    // The floor: packed earth and the rails running in.
    for (int y = int(vy) + 8; y < 240; ++y) {
        const double t = (y - vy) / (240 - vy);
        const int halfWidth = int(20 + 150 * t);
        for (int x = int(vx) - halfWidth; x <= int(vx) + halfWidth; ++x)
            half.Set(x, y, Mix(Hex(0x08060C), Hex(0x6A5442), std::min(1.0, t * 1.6)));
        const int railA = int(vx - 8 - 50 * t), railB = int(vx + 8 + 50 * t);
        half.Set(railA, y, Mix(Hex(0x08060C), P::Steel, std::min(1.0, t * 1.8)));
        half.Set(railB, y, Mix(Hex(0x08060C), P::Steel, std::min(1.0, t * 1.8)));
        if (int(std::pow(t, 0.5) * 40) % 3 == 0)
            half.Fill(railA - 1, y, railB - railA + 3, 1, Mix(Hex(0x08060C), P::WoodDark, std::min(1.0, t * 1.5)));
    }
    // Frames of timber, far to near, with lamps hung on two of them.
    for (int k = 5; k >= 0; --k) {
        const double s = 1.0 / (1.0 + k * 0.55);
        const int left = int(vx - 150 * s), right = int(vx + 150 * s);
        const int top = int(vy - 88 * s), bottom = int(vy + 132 * s);
        Timbers(half, left, right, top, bottom, std::max(2, int(14 * s)), std::min(0.85, k * 0.17));
        if (k == 1 || k == 3) {
            const int lx = int(vx), ly = top + int(6 * s);
            Glow(half, lx, ly + 4, 60 * s, 44 * s, P::Amber, 0.35);
            half.Fill(lx - int(3 * s) - 1, ly, int(6 * s) + 2, int(8 * s) + 2, P::Amber);
            half.Fill(lx - int(2 * s), ly + 1, int(4 * s) + 1, int(6 * s), Hex(0xFFF0B0));
        }
    }
    Image screen = Upscale(half, 2);
    // Old bombs lying about in the tunnel: small ones far in, larger near.
    DrawBomb(screen, 270, 196, 3);
    DrawBomb(screen, 352, 200, 1);
    DrawBomb(screen, 150, 206, 0, 2);
    DrawBomb(screen, 430, 212, 2, 2);
    DrawBomb(screen, 40, 262, 4, 2);
    // Kibbo from behind, looking in.
    Pose pose;
    pose.Face = Facing::Up;
    Figure(screen, DrawPlayer(pose), FrameLeft(320, 3), FrameTop(330, 3), 3);
    return screen;
}

Image Lake() {
    Image half(320, 240);
    const Ramp rock = MakeRamp(Hex(0x3A3A5E));
    Rock(half, 0, 0, 320, 240, rock, 21, 0.3);
    half.ForRect(0, 0, 320, 240, [&](int x, int y) {
        const double d = std::hypot((x - 160) / 180.0, (y - 100) / 120.0);
        half.Tint(x, y, Hex(0x06060E), std::clamp(d - 0.3, 0.0, 0.8));
    });
    // The cave opens into a hall: its far wall is lit by the crystals.
    Glow(half, 160, 92, 170, 80, Hex(0x6AE0D8), 0.35);
    // Stalactites along the ceiling.
    for (int i = 0; i < 14; ++i) {
        const double x = 10 + i * 22 + Noise(i, 0, 9) * 10, len = 10 + Noise(i, 1, 9) * 26;
        half.Polygon({{x - 5, 0}, {x, len}, {x + 5, 0}}, rock[1]);
        half.Line(int(x - 3), 0, int(x), int(len) - 1, rock[3]);
    }
    // The lake, still as glass, with streaks of reflected light.
    const int shore = 124;
    for (int y = shore; y < 176; ++y)
        for (int x = 0; x < 320; ++x) {
            const double t = (y - shore) / 52.0;
            Colour water = Mix(Hex(0x1A6A78), Hex(0x0A2A3A), t);
            if (Noise(x / 9, y, 4) > 0.9 && Bayer(x, y) < 0.6) water = Mix(water, P::Glow, 0.45);
            half.Set(x, y, water);
        }
    // Crystal clusters, and their reflections in the water.
    struct Cluster {
        double X, Y, H;
        Colour C;
    };
    const Cluster clusters[] = {
        {40, 124, 34, P::Teal},        {58, 124, 22, Hex(0x2FC6B0)},  {24, 124, 18, Hex(0x8A60D0)},
        {150, 112, 20, P::Teal},       {164, 112, 28, Hex(0x40D8C8)}, {176, 112, 14, Hex(0x8A60D0)},
        {268, 124, 40, Hex(0x40D8C8)}, {286, 124, 26, P::Teal},       {250, 124, 20, Hex(0x8A60D0)}};
    // The far shore under the middle cluster.
    half.Polygon({{110, 124}, {130, 110}, {200, 108}, {220, 124}}, rock[2]);
    for (const Cluster& c : clusters) {
        Glow(half, c.X, c.Y - c.H / 2, c.H * 1.2, c.H * 0.9, Mix(c.C, P::White, 0.4), 0.3);
    }
    for (const Cluster& c : clusters) Crystal(half, c.X, c.Y, c.H, c.H * 0.22, c.C, (c.X - 160) / 60);
    Image mirror(320, 240);
    for (const Cluster& c : clusters)
        if (c.Y >= shore) Crystal(mirror, c.X, c.Y, c.H * 0.6, c.H * 0.22, Mix(c.C, Hex(0x0A2A3A), 0.5));
    for (int y = shore; y < 176; ++y)
        for (int x = 0; x < 320; ++x) {
            const Colour m = mirror.Get(x, 2 * shore - y);
            if (m.A && ((y - shore) % 3 != 2)) half.Set(x, y, m);
        }
    // The near shore: a ledge of rock where Kibbo stands.
    Image ledge(320, 240);
    ledge.Polygon({{0, 150}, {70, 144}, {112, 152}, {126, 176}, {320, 176}, {320, 240}, {0, 240}}, rock[2]);
    const Image ledgeShape = ledge;
    Rock(ledge, 0, 140, 320, 100, rock, 33, 0.5, [&](int x, int y) { return ledgeShape.Opaque(x, y); });
    ledge.ForRect(0, 140, 320, 100, [&](int x, int y) {
        if (ledgeShape.Opaque(x, y) && !ledgeShape.Opaque(x, y - 1)) ledge.Set(x, y, Mix(rock[4], P::Glow, 0.4));
    });
    half.Draw(ledge, 0, 0);
    Image screen = Upscale(half, 2);
    Pose pose;
    pose.Face = Facing::Right;
    Figure(screen, DrawPlayer(pose), FrameLeft(110, 2), FrameTop(294, 2), 2);
    return screen;
}

Image Rubble() {
    Image half(320, 240, Hex(0x06050A));
    const double vx = 160, vy = 100;
    const Ramp rock = MakeRamp(Hex(0x4A4258));
    Rock(half, 0, 0, 320, 240, rock, 51, 0.3);
    half.ForRect(0, 0, 320, 240, [&](int x, int y) {
        const double d = std::max(std::abs(x - vx) / 160.0, std::abs(y - vy) / 120.0);
        half.Tint(x, y, Hex(0x06050A), std::clamp(1.1 - d * 1.2, 0.0, 1.0));
    });
    for (int y = 130; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            if (std::abs(x - vx) < 30 + (y - 130) * 1.4)
                half.Set(x, y, Mix(Hex(0x06050A), Hex(0x4A3C36), std::min(1.0, (y - 130) / 80.0)));
    // A broken frame, its lintel fallen askew.
    Timbers(half, 36, 284, 40, 240, 12, 0.35);
    half.Polygon({{90, 22}, {250, 50}, {248, 60}, {88, 32}}, Mix(P::WoodDark, Hex(0x06050A), 0.3));
    // The heap of fallen rocks, wall to wall and nearly to the roof, the lower stones in front.
    struct Stone {
        double X, Y, R;
    };
    std::vector<Stone> stones;
    for (int i = 0; i < 90; ++i) {
        const double bx = 40 + Noise(i, 1, 61) * 240;
        const double top = 178 - 96 * std::exp(-std::pow((bx - 165) / 75, 2));
        const double by = top + Noise(i, 2, 61) * (182 - top);
        stones.push_back({bx, by, 8 + Noise(i, 3, 61) * 9});
    }
    std::sort(stones.begin(), stones.end(), [](const Stone& a, const Stone& b) { return a.Y < b.Y; });
    Image heap(320, 240);
    for (const Stone& stone : stones) {
        Image boulder(320, 240);
        boulder.Sphere(stone.X, stone.Y, stone.R, stone.R * 0.8, rock, false);
        boulder.Outline(Hex(0x1A1624));
        heap.Draw(boulder, 0, 0);
    }
    half.Draw(heap, 0, 0);
    // The light beyond: a gap near the top of the heap, glowing warm.
    half.Ellipse(166, 94, 8, 5, Hex(0x3A2010));
    Glow(half, 166, 94, 8, 5, P::Amber, 0.9);
    Glow(half, 166, 94, 34, 22, P::Amber, 0.35);
    half.Fill(165, 93, 3, 2, Hex(0xFFF8D8));
    Image screen = Upscale(half, 2);
    // Kibbo's helmet lamp: a pale beam from the lower right up to the heap.
    screen.ForRect(0, 0, 640, 480, [&](int x, int y) {
        const double ax = 470, ay = 226;  // the lamp
        const double tx = 332, ty = 188;  // where the beam points
        const double dx = x - ax, dy = y - ay, len = std::hypot(tx - ax, ty - ay);
        const double along = (dx * (tx - ax) + dy * (ty - ay)) / len;
        const double across = std::abs(dx * (ty - ay) - dy * (tx - ax)) / len;
        if (along > 0 && across < along * 0.35 && along < 300 && Bayer(x / 2, y / 2) < 0.5)
            screen.Tint(x, y, Hex(0xFFF4C0), 0.16 * (1 - along / 300));
    });
    Pose pose;
    pose.Face = Facing::Up;
    Figure(screen, DrawPlayer(pose), FrameLeft(470, 2), FrameTop(298, 2), 2);
    return screen;
}

// The shaft behind the fallen rocks: a ladder down into the old brick-lined workings, crystals
// glowing far below, Kibbo climbing down toward them.
Image Shaft() {
    Image half(320, 240, Hex(0x06050A));
    const Ramp rock = MakeRamp(Hex(0x4A4258));
    Rock(half, 0, 0, 320, 240, rock, 73, 0.25);
    // The shaft: a well of old bricks, darker at the top, lit from below.
    const Ramp brick = MakeRamp(P::BrickFront);
    half.ForRect(96, 0, 128, 240, [&](int x, int y) {
        const int row = y / 8, shift = (row % 2) * 8;
        const bool mortar = y % 8 == 0 || (x + shift) % 16 == 0;
        const Colour c = mortar ? Hex(0x1A1018) : brick[size_t(1 + (Noise(x / 16, row, 77) > 0.6))];
        half.Set(x, y, Mix(Hex(0x06050A), c, std::clamp(0.15 + y / 300.0, 0.0, 1.0)));
    });
    half.ForRect(120, 0, 80, 240, [&](int x, int y) { half.Tint(x, y, Hex(0x06050A), 0.55 - y / 600.0); });
    Timbers(half, 92, 228, 6, 240, 10, 0.45);
    // Far below, the crystals' light comes up the shaft.
    Glow(half, 160, 250, 80, 60, P::Teal, 0.55);
    Glow(half, 160, 250, 40, 30, Hex(0x8A60D0), 0.35);
    Crystal(half, 128, 240, 26, 6, P::Teal, -2);
    Crystal(half, 196, 240, 20, 5, Hex(0x8A60D0), 2);
    // The ladder down the middle, its rungs catching the light.
    const Ramp wood = MakeRamp(P::Wood);
    half.Fill(142, 0, 4, 240, wood[1]);
    half.Fill(174, 0, 4, 240, wood[1]);
    for (int y = 6; y < 240; y += 14) {
        half.Fill(146, y, 28, 3, wood[size_t(y > 120 ? 3 : 2)]);
        half.Fill(146, y + 3, 28, 1, P::WoodDark);
    }
    Image screen = Upscale(half, 2);
    Pose pose;
    pose.Face = Facing::Up;
    Figure(screen, DrawPlayer(pose), FrameLeft(320, 2), FrameTop(300, 2), 2);
    return screen;
}

Image Meeting() {
    Image half(320, 240);
    const Ramp rock = MakeRamp(Hex(0x5A4650));
    Rock(half, 0, 0, 320, 240, rock, 71, 0.35);
    half.ForRect(0, 0, 320, 240, [&](int x, int y) {
        const double d = std::hypot((x - 160) / 170.0, (y - 120) / 130.0);
        half.Tint(x, y, Hex(0x0A0608), std::clamp(d - 0.35, 0.0, 0.85));
    });
    Glow(half, 172, 126, 150, 100, P::Amber, 0.4);
    // The floor of the cave, warm where the lantern lights it.
    for (int x = 0; x < 320; ++x) {
        const double edge = 150 + 3 * std::sin(x * 0.06);
        for (int y = int(edge); y < 240; ++y) {
            const double d = std::hypot((x - 172) / 140.0, (y - 156) / 50.0);
            half.Set(x, y, Mix(Hex(0x9A7A5A), Hex(0x2A1E1C), std::clamp(d, 0.0, 1.0)));
        }
        half.Set(x, int(edge), Hex(0xC8A070));
    }
    // A few pebbles and a crystal or two by the wall.
    Crystal(half, 30, 152, 22, 5, P::Teal, -3);
    Crystal(half, 40, 152, 14, 4, Hex(0x8A60D0), 2);
    Crystal(half, 292, 154, 18, 5, Hex(0x40D8C8), 2);
    Image screen = Upscale(half, 2);
    // Kibbo and Poko side by side, glad.
    Pose pose;
    pose.Happy = true;
    pose.ArmPose = Arms::Cheer;
    Figure(screen, DrawPlayer(pose), FrameLeft(270, 3), FrameTop(306, 3), 3);
    Figure(screen, DrawPoko(true), FrameLeft(384, 3), FrameTop(306, 3), 3);
    // Little stars of joy over their heads.
    for (const auto& s : {std::pair{236, 150}, std::pair{330, 132}, std::pair{420, 160}, std::pair{300, 110}})
        Burst(screen, s.first, s.second, 6, Hex(0xFFE8A0));
    return screen;
}

Image Sunrise() {
    Image half(320, 240);
    Gradient(half, 0, 0, 320, 70, Hex(0x3A5AA8), Hex(0xC88AA0), 6);
    Gradient(half, 0, 70, 320, 54, Hex(0xC88AA0), Hex(0xFFD890), 6);
    // The sun coming up over the far hills, and its rays.
    Rays(half, 160, 120, 12, Hex(0xFFF0C0), 0.18);
    half.Ellipse(160, 120, 22, 22, Hex(0xFFF4C8));
    half.Ellipse(160, 120, 18, 18, Hex(0xFFFFE8));
    for (int x = 0; x < 320; ++x) {
        const double far = 112 + 6 * std::sin(x * 0.05) + 3 * std::sin(x * 0.13 + 1);
        for (int y = int(far); y < 240; ++y) half.Set(x, y, Hex(0x8A6A9A));
        const double mid = 124 + 4 * std::sin(x * 0.04 + 2);
        for (int y = int(mid); y < 240; ++y) half.Set(x, y, y < mid + 1 ? Hex(0xB89A78) : Hex(0x6A8A58));
    }
    // The village far below in the valley, roofs catching the light.
    House(half, 120, 134, 10, 7, P::BrickTop);
    House(half, 136, 133, 9, 6, Hex(0x3A78E0));
    House(half, 152, 135, 10, 7, Hex(0x9A4CD6));
    House(half, 172, 133, 9, 6, P::BrickTop);
    House(half, 190, 135, 10, 7, Hex(0x3A78E0));
    Tree(half, 112, 134, 5);
    Tree(half, 206, 135, 5);
    // The mountain path in the foreground, sloping down to the right.
    for (int x = 0; x < 320; ++x) {
        const double slope = 142 + x * 0.06 + 3 * std::sin(x * 0.05);
        for (int y = int(slope); y < 240; ++y) {
            const double warm = std::clamp(1.0 - (y - slope) / 40.0, 0.0, 1.0);
            half.Set(x, y, Mix(Hex(0x3E6A3A), Hex(0xA8B868), warm * 0.8));
        }
        for (int y = int(slope) + 2; y < int(slope) + 8; ++y)
            half.Set(x, y, (x + y) % 7 ? P::FloorBase : P::FloorShade);
    }
    Image screen = Upscale(half, 2);
    // The two of them, walking home.
    Pose kibbo;
    kibbo.Face = Facing::Right;
    kibbo.ArmPose = Arms::SwingA;
    kibbo.Stride = 1;
    kibbo.Happy = true;
    Figure(screen, DrawPlayer(kibbo), FrameLeft(296, 2), FrameTop(304, 2), 2);
    Figure(screen, DrawPoko(true, false), FrameLeft(240, 2), FrameTop(300, 2), 2);
    return screen;
}

}  // namespace

// ---- Poko --------------------------------------------------------------------------------------

Image DrawPoko(bool happy, bool lantern) {
    Image frame(CellWidth, CellHeight);
    const Ramp fur = MakeRamp(Hex(0x8A5A3C));
    const Ramp belly = MakeRamp(Hex(0xE0B486));
    const Ramp pink = MakeRamp(Hex(0xF29A8C));
    Image body(CellWidth, CellHeight);
    // Round body, two little feet, two paws.
    body.Sphere(18, 33, 11, 10.5, fur, false);
    body.Ellipse(12, 43, 3.5, 2, fur[1]);
    body.Ellipse(24, 43, 3.5, 2, fur[1]);
    body.Ellipse(18, 37, 6.5, 5.5, belly[2]);
    body.Ellipse(17, 36, 4, 3, belly[3]);
    body.Ellipse(7.5, 36, 3, 2.5, pink[2]);
    body.Ellipse(28.5, 36, 3, 2.5, pink[2]);
    body.Outline(P::Outline);
    // Face: a pink snout and small eyes (arcs when happy).
    body.Ellipse(18, 30.5, 2.5, 2, pink[2]);
    body.Set(17, 30, pink[4]);
    if (happy) {
        for (int ex : {13, 22}) {
            body.Set(ex, 27, P::Ink);
            body.Set(ex + 1, 26, P::Ink);
            body.Set(ex + 2, 27, P::Ink);
        }
    } else {
        for (int ex : {13, 22}) {
            body.Fill(ex, 26, 2, 2, P::Ink);
            body.Set(ex, 26, P::White);
        }
    }
    body.Set(11, 29, Mix(fur[2], pink[2], 0.6));
    body.Set(25, 29, Mix(fur[2], pink[2], 0.6));
    // A tuft on top.
    body.Set(17, 22, fur[3]);
    body.Set(18, 21, fur[3]);
    body.Set(19, 22, fur[1]);
    frame.Draw(body, 0, 0);
    if (lantern) {
        // A little lantern held up in the right paw.
        frame.Fill(30, 27, 1, 6, P::Iron);
        frame.Fill(28, 30, 5, 6, P::Amber);
        frame.Fill(29, 31, 3, 4, Hex(0xFFF0B0));
        frame.Frame(27, 29, 7, 8, P::Outline);
    }
    return frame;
}

Image PaintScene(const std::string& name) {
    static const std::map<std::string, Image (*)()> paintings{
        {"village", Village}, {"mine", Mine},    {"lake", Lake},       {"rubble", Rubble},
        {"shaft", Shaft},     {"poko", Meeting}, {"sunrise", Sunrise},
    };
    const auto found = paintings.find(name);
    if (found == paintings.end()) throw std::runtime_error("no painting is called " + name);
    return found->second();
}

}  // namespace kibbo::art
