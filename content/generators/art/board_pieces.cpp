// The board pieces (BPARTS): floor, hole, exits, key, the destructible blocks and walls, the
// bombs, and the walls and decorations that stage designers build with.
//
// Sections: shared helpers; floor and ground pieces; bombs; blocks; walls; decorations; the sheet.
#include <cmath>
#include <map>

#include "palette.h"
#include "pieces.h"

namespace kibbo::art {
namespace {

namespace P = palette;

// ---- shared helpers -------------------------------------------------------------------------

// A small picture from rows of characters: '.' clear, any other character a colour of the map.
void Stamp(Image& image, int x, int y, std::initializer_list<const char*> rows, const std::map<char, Colour>& colours) {
    // A character the map doesn't hold leaves its pixel as it was, and that is all that makes '.'
    // clear. A caller that lists '.' in the map gets those pixels painted too, as DrawBlock does
    // for the panel of its door.
    int j = 0;
    for (const char* row : rows) {
        for (int i = 0; row[i] != 0; ++i) {
            auto it = colours.find(row[i]);
            if (it != colours.end()) image.Set(x + i, y + j, it->second);
        }
        ++j;
    }
}

// Light top and left edges, dark bottom and right edges of a rectangle.
void Bevel(Image& image, int x, int y, int w, int h, Colour light, Colour dark) {
    // The dark edges are drawn second, so they win the top right and bottom left corners. Swapping
    // the two colours turns a raised plate into a sunken one; DrawWall does that for the inner
    // plate of its cut blocks.
    image.Fill(x, y, w, 1, light);
    image.Fill(x, y, 1, h, light);
    image.Fill(x, y + h - 1, w, 1, dark);
    image.Fill(x + w - 1, y, 1, h, dark);
}

// Speckles of the darker and lighter shade over a filled area.
void Speckle(Image& image, int x, int y, int w, int h, Colour dark, Colour light, uint32_t seed, double amount = 0.06) {
    // With the default amount, noise under 0.06 turns a pixel dark, noise over 0.94 turns it
    // light, and the rest keep what was painted before. The noise is taken at image coordinates,
    // so the grain depends on where in the image the area lies.
    image.ForRect(x, y, w, h, [&](int px, int py) {
        const double n = Noise(px, py, seed);
        if (n < amount)
            image.Set(px, py, dark);
        else if (n > 1 - amount)
            image.Set(px, py, light);
    });
}

// The box of a raised piece of height h (12 for a full wall): top face and front face.
struct BoxFaces {
    int TopY, FrontY;  // first row of each face
};
// Lays the two base colours that later details are drawn over. The rows it returns are relative to
// the top of the cell, so a caller must still add oy.
BoxFaces FillBox(Image& image, int ox, int oy, int height, const Ramp& top, const Ramp& front) {
    // The height cancels out of frontY - topY, so the top face keeps its depth of 36 rows and only
    // slides down as the box gets lower: height 12 gives rows 0 and 36, height 6 gives 6 and 42. A
    // height above FaceHeight would start the top face above the cell.
    const int topY = FaceHeight - height;
    const int frontY = CellHeight - height;
    image.Fill(ox, oy + topY, CellWidth, frontY - topY, top[2]);
    image.Fill(ox, oy + frontY, CellWidth, height, front[2]);
    return {topY, frontY};
}

// Courses of stones or bricks on a front face: rows in [y0, y1), mortar lines at the course
// boundaries and vertical joints every `length` pixels, staggered by half a stone per course.
void Courses(Image& image, int ox, int oy, int y0, int y1, int courseHeight, int length, const Ramp& ramp,
             uint32_t seed) {
    int course = 0;
    for (int y = y0; y < y1; y += courseHeight, ++course) {
        const int bottom = std::min(y1, y + courseHeight);
        // The product is taken before the integer division, so an odd length rounds down: stones
        // of 15 shift by 7 on every second course, stones of 9 by 4.
        const int shift = (course % 2) * length / 2;
        // Starting one stone to the left fills the gap that the shift opens at the left side. With
        // length 15, the shifted course has stones at -8, 7 and 22, and the clipping below cuts
        // them to 0-7, 7-22 and 22-36, so nothing spills into the next cell.
        for (int x = -length; x < CellWidth + length; x += length) {
            const int left = std::max(0, x + shift), right = std::min(CellWidth, x + shift + length);
            if (right <= left) continue;
            // Each stone a shade off the next, lit on its top edge.
            const double n = Noise(x + shift, y, seed);
            // The noise is sampled once for each stone, at its corner before clipping and without
            // ox or oy. A stone is therefore one flat shade, and the pattern is the same wherever
            // the cell is drawn.
            const Colour base = n < 0.3 ? Mix(ramp[2], ramp[1], 0.35) : n > 0.75 ? Mix(ramp[2], ramp[3], 0.3) : ramp[2];
            image.Fill(ox + left, oy + y, right - left, bottom - y, base);
            image.Fill(ox + left, oy + y, right - left, 1, ramp[3]);
            // The joint takes the last column that is left after clipping, so a stone cut off by
            // the right side of the cell also ends in a dark line.
            image.Fill(ox + right - 1, oy + y, 1, bottom - y, ramp[0]);
        }
        // Drawn after the stones because it replaces their bottom row. Since bottom is capped at
        // y1, the last course may be shorter than the others, down to a single row that is all
        // mortar.
        image.Fill(ox, oy + bottom - 1, CellWidth, 1, ramp[0]);
    }
}

// ---- floor and ground pieces ----------------------------------------------------------------

void DrawHole(Image& image, int ox, int oy) {
    // The pit covers only 28 by 28 pixels of the tile, so the floor has to be there first to show
    // around it and to carry the rim lines drawn at the end.
    DrawFloor(image, ox, oy);
    const int x0 = 4, y0 = 16, w = 28, h = 28;
    const Colour deep = Hex(0x1A1322);
    image.Fill(ox + x0, oy + y0, w, h, deep);
    // The far wall of the pit faces the viewer: stones in shade, darker as they go down.
    const Ramp wall = MakeRamp(Hex(0x6A5A48));
    for (int y = 0; y < 10; ++y) {
        const double t = y / 10.0;
        for (int x = 0; x < w; ++x) {
            Colour c = Mix(wall[2], deep, t * 0.9);
            // Rows 4 and 9 are mortar. Upright joints stand at x = 0, 10 and 20 in the upper
            // course and, through the added 5, at 5, 15 and 25 in the lower one. They fade into
            // the deep colour at the same rate as the stones.
            if ((y == 4 || y == 9) || ((x + (y < 4 ? 0 : 5)) % 10 == 0)) c = Mix(wall[0], deep, t * 0.9);
            image.Set(ox + x0 + x, oy + y0 + y, c);
        }
    }
    // Side walls in deeper shade, the bottom lost in the dark.
    for (int y = 10; y < h; ++y) {
        image.Set(ox + x0, oy + y0 + y, Mix(wall[0], deep, 0.5));
        image.Set(ox + x0 + w - 1, oy + y0 + y, Mix(wall[0], deep, 0.6));
    }
    image.ForRect(ox + x0 + 2, oy + y0 + 18, w - 4, 8, [&](int x, int y) {
        if (Bayer(x, y) < 0.3) image.Set(x, y, Hex(0x0E0A14));
    });
    // The frame lies one pixel outside the pit, on floor pixels. The two rim lines go one pixel
    // further out, on rows 14 and 45 of the cell, so the frame doesn't cover them.
    image.Frame(ox + x0 - 1, oy + y0 - 1, w + 2, h + 2, P::Outline);
    // The near rim catches the light; the far rim is in its own shadow.
    image.Fill(ox + x0 - 1, oy + y0 + h + 1, w + 2, 1, P::FloorLight);
    image.Fill(ox + x0, oy + y0 - 2, w, 1, P::FloorShade);
}

// Draws both liquids with the same shapes: lava differs in its base colour and in the bright
// specks that are added last.
void DrawWater(Image& image, int ox, int oy, bool lava) {
    DrawFloor(image, ox, oy);
    const Ramp liquid = MakeRamp(lava ? Hex(0xF06A1E) : Hex(0x3C8EDC));
    const int x0 = 3, y0 = 15, w = 30, h = 30;
    image.ForRect(ox + x0, oy + y0, w, h, [&](int x, int y) {
        // Taking the position inside the pool keeps shading and ripples the same wherever the cell
        // is drawn. The first six rows get two darker bands, the shadow of the far bank.
        const int lx = x - ox - x0, ly = y - oy - y0;
        Colour c = ly < 3 ? liquid[0] : liquid[2];
        if (ly >= 3 && ly < 6) c = liquid[1];
        // Ripples: short light dashes on a few rows.
        const int wave = (lx + (ly / 6) * 5) % 12;
        // Bright dashes fall on rows 8, 14, 20 and 26, with a fainter one below each, shifted one
        // pixel right. The (ly / 6) * 5 term moves the dashes from one band to the next: on row 8
        // it adds 5, so they cover lx 7-10 and 19-22, and on row 9 the faint ones cover 8-11 and
        // 20-23.
        if (ly > 7 && ly % 6 == 2 && wave < 4) c = liquid[4];
        if (ly > 7 && ly % 6 == 3 && wave >= 1 && wave < 5) c = liquid[3];
        // Tested after the shading and the ripples, so a spark replaces either of them, even in
        // the dark rows under the bank.
        if (lava && Noise(lx, ly, 77) > 0.94) c = Hex(0xFFE070);
        image.Set(x, y, c);
    });
    image.Frame(ox + x0 - 1, oy + y0 - 1, w + 2, h + 2, P::Outline);
    image.Fill(ox + x0 - 1, oy + y0 + h + 1, w + 2, 1, P::FloorLight);
}

void DrawStartMark(Image& image, int ox, int oy) {
    DrawFloor(image, ox, oy);
    // A faint ring: this piece exists only in the editor's maps, the game stores floor instead.
    image.ForEllipse(ox + 18, oy + 30, 11, 9, [&](int x, int y, double nx, double ny) {
        // The offsets are scaled by the radii, so r grows from 0 in the middle to about 1 at the
        // rim. Keeping only r above 0.62 leaves a band roughly a fifth of the radius wide, and the
        // floor stays visible inside it.
        const double r = nx * nx + ny * ny;
        if (r > 0.62) image.Set(x, y, P::FloorShade);
    });
    Stamp(image, ox + 15, oy + 27, {"..#..", ".###.", "#####", "..#..", "..#.."}, {{'#', P::FloorShade}});
}

// ---- decorations ----------------------------------------------------------------------------

// A picture drawn on its own layer and outlined, then put over the cell.
template <typename Paint>
void Outlined(Image& image, int ox, int oy, Paint paint, bool corners = false) {
    // The empty layer is what lets Outline follow the shape alone, since on the finished cell it
    // would meet the floor as well. The paint function works in cell coordinates without ox and
    // oy, which are added when the layer is drawn. Two calls in a row give two parts their own
    // outlines, the second lying over the first.
    Image layer(CellWidth, CellHeight);
    paint(layer);
    layer.Outline(P::Outline, corners);
    image.Draw(layer, ox, oy);
}

// Goes between the floor and the object. Callers put the centre a pixel or two right of the
// object's own middle at 18, in keeping with light from the upper left.
void DrawShadowOval(Image& image, int ox, int oy, double cx, double cy, double rx, double ry) {
    image.ForEllipse(ox + cx, oy + cy, rx, ry, [&](int x, int y, double, double) { image.Set(x, y, P::FloorShadow); });
}

void DrawPillar(Image& image, int ox, int oy) {
    DrawFloor(image, ox, oy);
    DrawShadowOval(image, ox, oy, 20, 43, 13, 4);
    const Ramp stone = MakeRamp(Hex(0xC8C2B4));
    Outlined(image, ox, oy, [&](Image& l) {
        // Shaft lit as a cylinder, fluted with darker lines.
        for (int y = 6; y < 40; ++y) {
            for (int x = 10; x < 26; ++x) {
                // Half a pixel is added to measure from pixel centres: column 10 gives -0.94 and
                // column 25 gives 0.94. With the square root as the third component, this is the
                // surface direction of an upright cylinder, which ShadeIndex turns into a step of
                // the ramp.
                const double nx = (x + 0.5 - 18) / 8.0;
                Colour c = stone[size_t(ShadeIndex(nx, -0.1, std::sqrt(std::max(0.0, 1 - nx * nx)), x, y, true))];
                if (x == 13 || x == 17 || x == 21) c = Mix(c, stone[0], 0.4);
                l.Set(x, y, c);
            }
        }
        l.Fill(7, 1, 22, 3, stone[3]);
        l.Fill(8, 4, 20, 2, stone[1]);
        l.Fill(7, 39, 22, 3, stone[2]);
        l.Fill(6, 42, 24, 3, stone[1]);
        // The two highlights replace the top rows of the plates painted just before, so they have
        // to follow them.
        l.Fill(7, 39, 22, 1, stone[4]);
        l.Fill(7, 1, 22, 1, stone[4]);
    });
}

void DrawTree(Image& image, int ox, int oy) {
    DrawFloor(image, ox, oy);
    DrawShadowOval(image, ox, oy, 20, 42, 14, 4.5);
    const Ramp bark = MakeRamp(Hex(0x8A5A34));
    const Ramp leaves = MakeRamp(Hex(0x4CA444));
    // The trunk gets a layer of its own and goes first. The crown comes over it with a separate
    // outline, which keeps a dark line where leaves and trunk meet.
    Outlined(image, ox, oy, [&](Image& l) {
        l.Fill(15, 26, 7, 16, bark[2]);
        l.Fill(15, 26, 2, 16, bark[3]);
        l.Fill(20, 26, 2, 16, bark[1]);
        l.Fill(13, 40, 11, 2, bark[1]);
    });
    Outlined(image, ox, oy, [&](Image& l) {
        // Three overlapping lit clumps make the crown.
        l.Sphere(11, 18, 9, 8, leaves, false);
        l.Sphere(25, 18, 9, 8, leaves, false);
        l.Sphere(18, 11, 11, 9.5, leaves, false);
        // Testing for an opaque pixel keeps the speckles on the crown; a stray one in the clear
        // part would get an outline of its own. The dark speckles use another seed and fall only
        // where no light one did.
        l.ForRect(0, 0, CellWidth, CellHeight, [&](int x, int y) {
            if (l.Opaque(x, y) && Noise(x, y, 11) > 0.86)
                l.Set(x, y, leaves[4]);
            else if (l.Opaque(x, y) && Noise(x, y, 12) > 0.9)
                l.Set(x, y, leaves[0]);
        });
    });
}

void DrawCrystal(Image& image, int ox, int oy) {
    DrawFloor(image, ox, oy);
    DrawShadowOval(image, ox, oy, 19, 42, 12, 3.5);
    const Ramp ice = MakeRamp(Hex(0x58C8E8));
    // The half width also sets the height of the tip, so its sides slope at 45 degrees: the middle
    // shard has its point at (18, 4), shoulders at row 10 on columns 12 and 24, and its foot at
    // row 43. The left half is then repainted lighter and a ridge drawn down the middle.
    auto shard = [&](Image& l, double x, double top, double half, double bottom) {
        l.Polygon({{x, top}, {x + half, top + half}, {x + half, bottom}, {x - half, bottom}, {x - half, top + half}},
                  ice[2]);
        l.Polygon({{x, top}, {x - half, top + half}, {x - half, bottom}, {x, bottom}}, ice[3]);
        l.Line(int(x), int(top) + 1, int(x), int(bottom) - 1, ice[4]);
    };
    Outlined(image, ox, oy, [&](Image& l) {
        shard(l, 11, 18, 4, 42);
        shard(l, 26, 16, 4, 42);
        // Comes last because it overlaps both side shards. All three share one layer, so the
        // outline runs round the group and not between them.
        shard(l, 18, 4, 6, 43);
    });
}

void DrawBarrel(Image& image, int ox, int oy) {
    DrawFloor(image, ox, oy);
    DrawShadowOval(image, ox, oy, 20, 43, 13, 4);
    const Ramp wood = MakeRamp(P::Wood);
    const Ramp iron = MakeRamp(P::Iron);
    Outlined(image, ox, oy, [&](Image& l) {
        for (int y = 12; y < 43; ++y) {
            // Adds nothing on the top row and about 1.5 pixels on each side halfway down, near row
            // 27, then shrinks again towards the foot.
            const double bulge = 1.5 * std::sin((y - 12) / 31.0 * 3.14159);
            for (int x = int(7 - bulge); x < int(29 + bulge); ++x) {
                const double nx = (x + 0.5 - 18) / (11 + bulge);
                // Cutting the start column to a whole number can put the first pixel just outside
                // the curve: a bulge of 1.2 starts at column 5, where nx is -1.02 and 1 - nx * nx
                // is negative. Without the max, the root would not be a number there.
                Colour c = wood[size_t(ShadeIndex(nx, 0, std::sqrt(std::max(0.0, 1 - nx * nx)), x, y, true))];
                if ((x - 7) % 5 == 0) c = Mix(c, wood[0], 0.5);
                // The hoops replace the wood shading and the stave lines on their rows. They use
                // two flat shades, step 3 left of the middle and step 1 right of it.
                if (y == 16 || y == 17 || y == 36 || y == 37) c = iron[size_t(std::min(4, 1 + (x < 18 ? 2 : 0)))];
                l.Set(x, y, c);
            }
        }
        // The lid goes over the staves, hiding their straight top edge under an oval that reaches
        // about four rows up and down from row 12.
        l.Ellipse(18, 12, 11, 4, wood[3]);
        l.Ellipse(18, 12, 8, 2.5, wood[2]);
    });
}

void DrawPottedPlant(Image& image, int ox, int oy) {
    DrawFloor(image, ox, oy);
    DrawShadowOval(image, ox, oy, 20, 43, 11, 3.5);
    const Ramp pot = MakeRamp(Hex(0xD0703C));
    const Ramp leaf = MakeRamp(Hex(0x3EA050));
    Outlined(image, ox, oy, [&](Image& l) {
        l.Polygon({{9, 28}, {27, 28}, {24, 43}, {12, 43}}, pot[2]);
        // This strip and the next lie over the full pot and follow its slanting sides, giving a
        // lit left side and a shaded right one. The rim comes after them and covers their upper
        // ends.
        l.Polygon({{9, 28}, {14, 28}, {14.5, 43}, {12, 43}}, pot[3]);
        l.Polygon({{23, 28}, {27, 28}, {24, 43}, {22, 43}}, pot[1]);
        l.Fill(8, 26, 20, 3, pot[3]);
        l.Fill(8, 28, 20, 1, pot[1]);
    });
    Outlined(image, ox, oy, [&](Image& l) {
        l.Ellipse(12, 18, 4, 7, leaf[2]);
        l.Ellipse(24, 17, 4, 7, leaf[1]);
        l.Ellipse(18, 12, 4.5, 9, leaf[3]);
        l.Line(18, 6, 18, 24, leaf[4]);
        // Drawn after the middle leaf and its vein, because the blossom has to cover the tips of
        // both.
        l.Ellipse(18, 4, 3, 3, Hex(0xF06AA0));
        l.Set(17, 3, Hex(0xFFD0E0));
    });
}

void DrawBoulder(Image& image, int ox, int oy) {
    DrawFloor(image, ox, oy);
    DrawShadowOval(image, ox, oy, 20, 42, 15, 4.5);
    const Ramp rock = MakeRamp(P::RockTop);
    Outlined(image, ox, oy, [&](Image& l) {
        l.Sphere(18, 28, 15, 14, rock, false);
        l.Sphere(10, 35, 7, 7, rock, false);
        l.ForRect(0, 0, CellWidth, CellHeight, [&](int x, int y) {
            if (l.Opaque(x, y) && Noise(x, y, 31) > 0.9) l.Set(x, y, rock[1]);
        });
        // The cracks follow the grain so that no speckle breaks them. Both strokes share the point
        // (24, 24) and read as one bent line.
        l.Line(20, 18, 24, 24, rock[0]);
        l.Line(24, 24, 23, 30, rock[0]);
    });
}

void DrawMushroom(Image& image, int ox, int oy) {
    DrawFloor(image, ox, oy);
    DrawShadowOval(image, ox, oy, 20, 43, 13, 4);
    const Ramp stem = MakeRamp(Hex(0xEEE2C8));
    const Ramp cap = MakeRamp(Hex(0xE0483E));
    Outlined(image, ox, oy, [&](Image& l) {
        l.Fill(13, 24, 10, 19, stem[2]);
        l.Fill(13, 24, 3, 19, stem[3]);
        l.Fill(20, 24, 3, 19, stem[1]);
    });
    Outlined(image, ox, oy, [&](Image& l) {
        // Only the upper half of the ellipse is kept, from about row 8 to row 24, but it is shaded
        // as part of a full ball, so the dome darkens naturally towards its sides. The flat brim
        // painted next hides the cut edge.
        l.ForEllipse(18, 24, 16, 16, [&](int x, int y, double nx, double ny) {
            if (ny > 0.05) return;
            const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
            l.Set(x, y, cap[size_t(ShadeIndex(nx, ny, nz, x, y, true))]);
        });
        l.Fill(3, 24, 30, 2, cap[0]);
        // Only the first entry names std::tuple; the element type is taken from it and the others
        // convert to it. The first entry therefore has to be written with doubles.
        for (auto [x, y, r] : {std::tuple{11.0, 15.0, 2.5}, {23.0, 13.0, 3.0}, {17.0, 20.0, 2.0}, {28.0, 20.0, 1.8}})
            l.Ellipse(x, y, r, r * 0.9, P::Cream);
    });
}

void DrawSignpost(Image& image, int ox, int oy) {
    DrawFloor(image, ox, oy);
    DrawShadowOval(image, ox, oy, 19, 43, 8, 2.5);
    const Ramp wood = MakeRamp(P::Wood);
    Outlined(image, ox, oy, [&](Image& l) {
        l.Fill(16, 14, 4, 29, wood[1]);
        l.Fill(16, 14, 1, 29, wood[2]);
    });
    Outlined(image, ox, oy, [&](Image& l) {
        l.Polygon({{4, 8}, {27, 8}, {33, 14}, {27, 20}, {4, 20}}, wood[3]);
        // The shaded edge stops at column 27, where the board starts to narrow to its point at
        // column 33.
        l.Fill(4, 19, 24, 1, wood[1]);
        l.Fill(8, 11, 14, 1, wood[1]);
        l.Fill(8, 14, 10, 1, wood[1]);
        l.Fill(8, 17, 16, 1, wood[1]);
    });
}

void DrawLamp(Image& image, int ox, int oy) {
    DrawFloor(image, ox, oy);
    DrawShadowOval(image, ox, oy, 19, 43, 9, 3);
    const Ramp iron = MakeRamp(Hex(0x4A5468));
    // This is the one use of Outlined here that sets the corners flag, the trailing true, which is
    // passed on to Outline.
    Outlined(
        image, ox, oy,
        [&](Image& l) {
            l.Fill(16, 12, 4, 30, iron[2]);
            l.Fill(16, 12, 1, 30, iron[3]);
            l.Fill(13, 40, 10, 3, iron[1]);
            l.Fill(12, 10, 12, 2, iron[2]);
            l.Fill(13, 1, 10, 9, Hex(0xFFE7A0));
            l.Fill(14, 2, 3, 6, P::White);
            l.Fill(12, 0, 12, 1, iron[3]);
            // The bar comes last so that it divides the pane, with the white glint left of it.
            l.Fill(17, 1, 2, 9, iron[2]);
        },
        true);
}

void DrawFence(Image& image, int ox, int oy) {
    DrawFloor(image, ox, oy);
    image.Fill(ox, oy + 40, CellWidth, 3, P::FloorShadow);
    const Ramp wood = MakeRamp(Hex(0xB88450));
    // Outlined isn't used here because the outline has to be changed at the sides before the layer
    // goes onto the cell. Posts are painted first and the rails cross over them, at full cell
    // width so that they meet the next fence.
    Image layer(CellWidth, CellHeight);
    for (int x : {2, 16, 30}) {
        layer.Fill(x, 16, 4, 26, wood[2]);
        layer.Fill(x, 16, 1, 26, wood[3]);
        layer.Fill(x + 3, 16, 1, 26, wood[1]);
        layer.Fill(x + 1, 15, 2, 1, wood[2]);
    }
    for (int y : {20, 31}) {
        layer.Fill(0, y, CellWidth, 4, wood[2]);
        layer.Fill(0, y, CellWidth, 1, wood[4]);
        layer.Fill(0, y + 3, CellWidth, 1, wood[1]);
    }
    // Keeps the layer as it was before outlining. The loop below needs it to tell which pixels the
    // outline added.
    Image outlined = layer;
    outlined.Outline(P::Outline);
    // The rails run on into the next fence: no outline at the cell's sides.
    for (int y = 0; y < CellHeight; ++y) {
        // A pixel that is clear in the untouched layer can only have been coloured by Outline, so
        // copying it back clears it again. The ends of the rails are opaque in that layer and
        // stay.
        if (!layer.Opaque(0, y)) outlined.Set(0, y, layer.Get(0, y));
        if (!layer.Opaque(CellWidth - 1, y)) outlined.Set(CellWidth - 1, y, layer.Get(CellWidth - 1, y));
    }
    image.Draw(outlined, ox, oy);
}

// ---- walls ----------------------------------------------------------------------------------

enum class Wall { Stone, Brick, Sand, Castle, Steel, Ice, Planks, Marble, Moss, Cliff, Hedge };

// Works in three passes: base colours, then the pattern of the top face, then that of the front.
// The joint line and the foot come after all of them, so they lie over any pattern.
void DrawWall(Image& image, int ox, int oy, Wall kind) {
    Ramp top, front;
    switch (kind) {
        case Wall::Stone: top = MakeRamp(P::StoneTop), front = MakeRamp(P::StoneFront); break;
        case Wall::Brick: top = MakeRamp(P::BrickTop), front = MakeRamp(P::BrickFront); break;
        case Wall::Sand: top = MakeRamp(P::SandTop), front = MakeRamp(P::SandFront); break;
        case Wall::Castle: top = MakeRamp(Hex(0x7A6A96)), front = MakeRamp(Hex(0x54486E)); break;
        case Wall::Steel: top = MakeRamp(Hex(0xA4AEBE)), front = MakeRamp(Hex(0x6E7890)); break;
        case Wall::Ice: top = MakeRamp(Hex(0xB4E6F4)), front = MakeRamp(Hex(0x78B8DC)); break;
        case Wall::Planks: top = MakeRamp(Hex(0xC49058)), front = MakeRamp(Hex(0x946434)); break;
        case Wall::Marble: top = MakeRamp(Hex(0xE6E2EA)), front = MakeRamp(Hex(0xB8B2C4)); break;
        case Wall::Moss: top = MakeRamp(Hex(0x8E9C94)), front = MakeRamp(Hex(0x5E6C68)); break;
        case Wall::Cliff: top = MakeRamp(Hex(0x6CB84C)), front = MakeRamp(Hex(0x9A6A44)); break;
        case Wall::Hedge: top = MakeRamp(Hex(0x4AA048)), front = MakeRamp(Hex(0x337A3A)); break;
    }
    // At full height the top face takes rows 0-35 and the front rows 36-47. The numbers 36, 48 and
    // 12 in the patterns below rest on this split and don't follow if the cell or face height
    // changes.
    FillBox(image, ox, oy, FaceHeight, top, front);
    // The seed comes from the position in the Wall enum, for example 102 for Brick. Inserting a
    // kind before others changes the texture of those after it. The small additions below, up to
    // 3, stay well clear of the next kind's seed, 97 further on.
    const uint32_t seed = uint32_t(kind) * 97 + 5;

    // Top faces.
    switch (kind) {
        case Wall::Brick: {
            // Bricks seen from above, laid in staggered rows.
            for (int row = 0; row < 4; ++row) {
                const int y = row * 9;
                // Odd rows start at -6, so their bricks span 0-6, 6-18, 18-30 and 30-36 after
                // clipping. Even rows start at -12, where the first brick lies wholly outside and
                // is skipped.
                for (int x = (row % 2) * 6 - 12; x < CellWidth; x += 12) {
                    const int l = std::max(0, x), r = std::min(CellWidth, x + 12);
                    if (r <= l) continue;
                    image.Fill(ox + l, oy + y, r - l, 1, top[3]);
                    image.Fill(ox + r - 1, oy + y, 1, 9, top[0]);
                }
                image.Fill(ox, oy + y + 8, CellWidth, 1, top[0]);
            }
            // Follows the joints on purpose of order: specks can land on mortar as well as on
            // brick, whereas the fills above would wipe out any painted earlier.
            Speckle(image, ox, oy, CellWidth, 36, top[1], top[3], seed);
            break;
        }
        case Wall::Steel: {
            Bevel(image, ox, oy, CellWidth, 36, top[4], top[0]);
            Bevel(image, ox + 1, oy + 1, CellWidth - 2, 34, top[3], top[1]);
            // A dark line directly above a light one reads as a seam between two plates. The
            // rivets below are split four to each plate, on rows 4 and 13 above the seam and 21
            // and 29 below it.
            image.Fill(ox + 2, oy + 17, CellWidth - 4, 1, top[1]);
            image.Fill(ox + 2, oy + 18, CellWidth - 4, 1, top[3]);
            for (auto [x, y] : {std::pair{4, 4}, {30, 4}, {4, 29}, {30, 29}, {4, 13}, {30, 13}, {4, 21}, {30, 21}}) {
                image.Fill(ox + x, oy + y, 2, 2, top[0]);
                image.Set(ox + x, oy + y, top[4]);
            }
            break;
        }
        case Wall::Ice: {
            Bevel(image, ox, oy, CellWidth, 36, top[4], top[1]);
            for (int i = 0; i < 3; ++i) image.Line(ox + 6 + i * 9, oy + 30, ox + 18 + i * 9, oy + 6, top[4]);
            image.Line(ox + 7, oy + 30, ox + 19, oy + 6, top[3]);
            break;
        }
        case Wall::Planks: {
            for (int x = 0; x < CellWidth; x += 9) {
                image.Fill(ox + x, oy, 1, 36, top[3]);
                image.Fill(ox + x + 8, oy, 1, 36, top[0]);
                // The x % 18 term alternates between 0 and 9, so the marks sit on row 9 in the
                // first and third plank and on row 18 in the second and fourth.
                image.Fill(ox + x + 4, oy + 9 + (x % 18), 1, 2, top[0]);
            }
            break;
        }
        case Wall::Marble: {
            Bevel(image, ox, oy, CellWidth, 36, top[4], top[1]);
            image.Line(ox + 3, oy + 8, ox + 14, oy + 18, top[1]);
            image.Line(ox + 14, oy + 18, ox + 30, oy + 22, top[1]);
            image.Line(ox + 20, oy + 4, ox + 24, oy + 12, top[1]);
            break;
        }
        case Wall::Cliff:
        case Wall::Hedge: {
            image.ForRect(ox, oy, CellWidth, 36, [&](int x, int y) {
                // The ranges are tested from the top down: above 0.82 is a light leaf, 0.7 to 0.82
                // a brighter one on every other pixel only, and below 0.12 a dark one. Everything
                // else keeps the base colour from FillBox.
                const double n = Noise(x - ox, y - oy, seed);
                if (n > 0.82)
                    image.Set(x, y, top[3]);
                else if (n > 0.7 && ((x + y) & 1))
                    image.Set(x, y, top[4]);
                else if (n < 0.12)
                    image.Set(x, y, top[1]);
            });
            image.Fill(ox, oy, CellWidth, 1, top[3]);
            image.Fill(ox, oy + 35, CellWidth, 1, top[1]);
            break;
        }
        default: {
            // A cut block: a lit rim and a plate inside it, with a little grain.
            Bevel(image, ox, oy, CellWidth, 36, top[3], top[0]);
            // Light and dark are swapped against the rim, so the plate looks sunk into the block.
            // The grain added next starts one pixel further in and leaves both bevels unbroken.
            Bevel(image, ox + 3, oy + 3, CellWidth - 6, 30, top[1], top[3]);
            Speckle(image, ox + 4, oy + 4, CellWidth - 8, 28, top[1], top[3], seed, 0.025);
            if (kind == Wall::Moss) {
                image.ForRect(ox, oy, CellWidth, 36, [&](int x, int y) {
                    // Two round patches, of radius 7 around (9, 8) and 5 around (27, 26). One
                    // noise value leaves gaps in them, so they don't look like discs, and a second
                    // picks the shade of green. They come after the bevels so that moss can cover
                    // the edge of the plate.
                    const double d = std::hypot(x - ox - 9.0, y - oy - 8.0),
                                 e = std::hypot(x - ox - 27.0, y - oy - 26.0);
                    if ((d < 7 || e < 5) && Noise(x, y, 9) > 0.25)
                        image.Set(x, y, Noise(x, y, 10) > 0.6 ? Hex(0x7CB84C) : Hex(0x5A9A3C));
                });
            }
            break;
        }
    }

    // Front faces.
    switch (kind) {
        // The face has 12 rows, so a course height of 4 gives three courses and a height of 6
        // gives two. Other heights work too, but leave a shorter last course.
        case Wall::Brick: Courses(image, ox, oy, 36, 48, 4, 10, front, seed); break;
        case Wall::Sand: Courses(image, ox, oy, 36, 48, 6, 18, front, seed); break;
        case Wall::Castle: Courses(image, ox, oy, 36, 48, 6, 12, front, seed); break;
        case Wall::Stone:
        case Wall::Moss: Courses(image, ox, oy, 36, 48, 6, 15, front, seed); break;
        case Wall::Steel: {
            Bevel(image, ox, oy + 36, CellWidth, 12, front[3], front[0]);
            for (int x : {4, 16, 30}) image.Fill(ox + x, oy + 40, 2, 2, front[0]), image.Set(ox + x, oy + 40, front[4]);
            break;
        }
        case Wall::Ice: {
            Bevel(image, ox, oy + 36, CellWidth, 12, front[4], front[0]);
            image.Line(ox + 8, oy + 46, ox + 14, oy + 38, front[4]);
            image.Line(ox + 24, oy + 46, ox + 28, oy + 40, front[3]);
            break;
        }
        case Wall::Planks: {
            for (int x = 0; x < CellWidth; x += 6) {
                image.Fill(ox + x, oy + 36, 1, 12, front[3]);
                image.Fill(ox + x + 5, oy + 36, 1, 12, front[0]);
            }
            image.Fill(ox, oy + 40, CellWidth, 1, front[1]);
            break;
        }
        case Wall::Marble: {
            Bevel(image, ox, oy + 36, CellWidth, 12, front[4], front[1]);
            image.Fill(ox, oy + 37, CellWidth, 1, front[3]);
            image.Line(ox + 5, oy + 44, ox + 16, oy + 39, front[1]);
            break;
        }
        case Wall::Cliff: {
            // Earth with pebbles, under a fringe of grass hanging over the edge.
            Speckle(image, ox, oy + 36, CellWidth, 12, front[0], front[3], seed + 1, 0.08);
            for (int x = 0; x < CellWidth; ++x) {
                // The cut to a whole number gives blades of different lengths: noise 0.2 makes one
                // row, 0.5 makes two and 0.9 makes four.
                const int len = 1 + int(Noise(x, 0, seed + 2) * 3.5);
                // The blades use the ramp of the top face, so the grass seems to fold over the
                // edge. They begin on row 36, the row of the joint highlight below, which is why
                // Cliff is left out of that highlight.
                image.Fill(ox + x, oy + 36, 1, len, (x & 1) ? top[1] : top[2]);
            }
            break;
        }
        case Wall::Hedge: {
            image.ForRect(ox, oy + 36, CellWidth, 12, [&](int x, int y) {
                const double n = Noise(x - ox, y - oy, seed + 3);
                if (n > 0.78)
                    image.Set(x, y, front[3]);
                else if (n < 0.2)
                    image.Set(x, y, front[0]);
            });
            break;
        }
    }
    // The joint with the top face catches the light; the foot of the wall meets the ground.
    if (kind != Wall::Cliff) image.Fill(ox, oy + 36, CellWidth, 1, front[4]);
    // Replaces the lowest row of the front in each kind, including the mortar line that Courses
    // leaves there.
    image.Fill(ox, oy + 47, CellWidth, 1, P::Outline);
}

// Bombs' emblems: one pale sign a colour, so the colours can be told apart without colour.
void DrawEmblem(Image& image, int x, int y, int colour, Colour c) {
    // The colour number is the index, so it must be 0 to 4 and the order must match
    // P::BombColours. ChainBomb doesn't come through here: DrawBombBall gives it studs in place of
    // an emblem.
    static const std::initializer_list<const char*> shapes[5] = {
        {".#.#.", "#####", "#####", ".###.", "..#.."},  // heart
        {"..#..", ".###.", "#####", "#####", ".###."},  // drop
        {".##..", "####.", ".####", "..###", "...#."},  // leaf
        {"..#..", "#####", ".###.", ".#.#.", "#...#"},  // star
        {".###.", "##...", "##...", "##...", ".###."},  // moon
    };
    Stamp(image, x, y, shapes[colour], {{'#', c}});
}

}  // namespace

// ---- exported pieces --------------------------------------------------------------------------

void DrawFloor(Image& image, int ox, int oy) {
    // Paints only the 36 rows below FaceHeight. The top 12 rows of the cell keep what they held,
    // which in a fresh BoardPiece image is nothing, and taller pieces reach up into them.
    for (int y = 0; y < 36; ++y) {
        for (int x = 0; x < 36; ++x) {
            Colour c = P::FloorBase;
            const double n = Noise(x, y, 4);
            if (n < 0.035)
                c = P::FloorShade;
            else if (n > 0.975)
                c = P::FloorLight;
            // The later test wins where edges meet, and each edge replaces the grain: (34, 0) ends
            // up light, while (0, 35) ends up as grout. The order of these lines therefore decides
            // the corners.
            if (x == 34 || y == 34) c = P::FloorShade;
            if (x == 0 || y == 0) c = P::FloorLight;
            if (x == 35 || y == 35) c = P::FloorGrout;
            image.Set(ox + x, oy + FaceHeight + y, c);
        }
    }
    // Two worn corners make the tiles look laid by hand.
    image.Set(ox + 1, oy + FaceHeight + 1, P::White);
    image.Set(ox + 33, oy + FaceHeight + 33, P::FloorGrout);
}

// The centre stays at column 20, two right of the middle of the ball, and scale changes both radii
// together, so the shadow grows or shrinks in place.
void DrawBallShadow(Image& image, int ox, int oy, double scale) {
    image.ForEllipse(ox + 20, oy + 42.5, 12 * scale, 3.5 * scale,
                     [&](int x, int y, double, double) { image.Set(x, y, P::FloorShadow); });
}

// The colour is 0 to 4 or ChainBomb. Floor and shadow are left to the caller, which has to draw
// them first.
void DrawBombBall(Image& image, int ox, int oy, int colour, double flash, double swell) {
    const bool chain = colour == ChainBomb;
    Ramp ramp = MakeRamp(chain ? P::Steel : P::BombColours[colour]);
    if (flash > 0)
        for (Colour& c : ramp) c = Mix(c, P::White, flash);
    // The centre rises by half the swell, so the ball grows mostly upwards. A swell of 2 gives
    // radius 14.5 and centre row 29: the top goes from 17.5 to 14.5, but the bottom only from 42.5
    // to 43.5, and the ball still seems to rest on the floor.
    const double r = 12.5 + swell;
    const double cx = 18, cy = 30 - swell * 0.5;
    Image layer(CellWidth, CellHeight);
    layer.Sphere(cx, cy, r, r, ramp);
    if (chain) {
        // A band of links round the middle and four studs that point where the blast goes on.
        const Ramp iron = MakeRamp(Hex(0x4C5264));
        for (int x = int(cx - r); x <= int(cx + r); ++x) {
            for (int dy = -1; dy <= 1; ++dy) {
                const int y = int(cy) + dy;
                // The ball is narrower than the span of the loop at its ends, so columns outside
                // it are skipped. Without this, links would stick out and be outlined with the
                // ball.
                if (!layer.Opaque(x, y)) continue;
                layer.Set(x, y, ((x / 3) % 2) ? iron[1] : iron[3]);
            }
        }
        const Ramp stud = MakeRamp(P::Flame);
        // The studs are placed from the edges of the ball, so they move outwards as it swells.
        // Their shades follow the light: the upper one is brightest, then the left, with the right
        // and lower ones darkest.
        Stamp(layer, int(cx) - 2, int(cy - r) + 2, {"..#..", ".###.", "#####"}, {{'#', stud[3]}});
        Stamp(layer, int(cx) - 2, int(cy + r) - 5, {"#####", ".###.", "..#.."}, {{'#', stud[1]}});
        Stamp(layer, int(cx - r) + 2, int(cy) - 2, {"..#", ".##", "###", ".##", "..#"}, {{'#', stud[2]}});
        Stamp(layer, int(cx + r) - 5, int(cy) - 2, {"#..", "##.", "###", "##.", "#.."}, {{'#', stud[1]}});
    } else {
        // The sign takes its colour from the ramp after the flash was mixed in, so it whitens
        // together with the ball.
        DrawEmblem(layer, int(cx) - 1, int(cy) + 1, colour, Mix(ramp[4], P::White, 0.55));
    }
    layer.Outline(P::Outline);
    // Cap and fuse, with a spark that says "bomb" at a glance.
    const Ramp cap = MakeRamp(P::Iron);
    const int top = int(cy - r);
    // A second layer gives the cap an outline that crosses the top of the ball, which has been
    // outlined already. Without swell, top is 17: the cap covers rows 14-17 and the spark rows
    // 6-10.
    Image fuse(CellWidth, CellHeight);
    fuse.Fill(15, top - 3, 6, 4, cap[2]);
    fuse.Fill(15, top - 3, 6, 1, cap[4]);
    fuse.Fill(15, top - 3, 1, 4, cap[3]);
    fuse.Fill(20, top - 3, 1, 4, cap[1]);
    fuse.Outline(P::Outline);
    // Fuse and spark are added after the cap was outlined and so get no dark border, which would
    // swallow a line one pixel wide.
    fuse.Set(18, top - 5, P::Fuse);
    fuse.Set(19, top - 6, P::Fuse);
    fuse.Set(20, top - 7, P::Fuse);
    fuse.Set(21, top - 7, P::Fuse);
    fuse.Set(18, top - 4, P::Fuse);
    Stamp(fuse, 20, top - 11, {"..#..", ".#*#.", "#*@*#", ".#*#.", "..#.."},
          {{'#', P::Flame}, {'*', P::Spark}, {'@', P::White}});
    layer.Draw(fuse, 0, 0);
    image.Draw(layer, ox, oy);
}

// Kind 0 is the crate, 1 the box with the door and any other value the box with the key. No floor
// is drawn here, so the caller must lay it first.
void DrawBlock(Image& image, int ox, int oy, int kind, double crack, double flash) {
    Ramp top, front;
    if (kind == 0)
        top = MakeRamp(P::Wood), front = MakeRamp(P::WoodDark);
    else if (kind == 1)
        top = MakeRamp(P::Teal), front = MakeRamp(Hex(0x1E7070));
    else
        top = MakeRamp(Hex(0x7A5AB0)), front = MakeRamp(Hex(0x54387E));
    const Ramp band = MakeRamp(kind == 0 ? Hex(0x8A5A30) : P::Iron);
    if (flash > 0) {
        // The ramps are whitened before anything is painted with them, which carries the flash
        // into every bevel and plank. The band colours don't take part, so nails and iron keep
        // their tone.
        for (Colour& c : top) c = Mix(c, P::White, flash);
        for (Colour& c : front) c = Mix(c, P::White, flash);
    }
    // The box covers columns 2-33, its top rows 2-33 and its front rows 34-45. That leaves a pixel
    // all round for the outline and two at the right and bottom for the shadow, which goes
    // straight onto the image so that the outlined layer lies over it.
    const int x0 = 2, y0 = 2, w = 32, topH = 32, frontH = 12;
    // Its shadow falls on the floor to the right and below.
    image.Fill(ox + x0 + w, oy + 16, 2, 32, P::FloorShadow);
    image.Fill(ox + x0 + 2, oy + y0 + topH + frontH, w, 2, P::FloorShadow);

    Image layer(CellWidth, CellHeight);
    layer.Fill(x0, y0, w, topH, top[2]);
    layer.Fill(x0, y0 + topH, w, frontH, front[2]);
    if (kind == 0) {
        // A crate: a frame round planks, nailed at the corners.
        for (int y = y0 + 3; y < y0 + topH - 3; y += 7) layer.Fill(x0 + 3, y + 6, w - 6, 1, top[1]);
        // The bevels follow the plank lines, which fall on rows 11, 18, 25 and 32. The inner bevel
        // repaints row 32, so the last line doesn't double the edge of the frame.
        Bevel(layer, x0, y0, w, topH, top[4], top[0]);
        Bevel(layer, x0 + 1, y0 + 1, w - 2, topH - 2, top[3], top[1]);
        layer.Frame(x0 + 3, y0 + 3, w - 6, topH - 6, top[1]);
        for (auto [x, y] :
             {std::pair{x0 + 1, y0 + 1}, {x0 + w - 3, y0 + 1}, {x0 + 1, y0 + topH - 3}, {x0 + w - 3, y0 + topH - 3}})
            layer.Fill(x, y, 2, 2, band[1]);
        Bevel(layer, x0, y0 + topH, w, frontH, front[4], front[0]);
        layer.Frame(x0 + 2, y0 + topH + 2, w - 4, frontH - 4, front[1]);
        layer.Line(x0 + 3, y0 + topH + frontH - 3, x0 + w - 4, y0 + topH + 2, front[3]);
    } else {
        // Strong boxes with iron bands and an emblem: the exit door, or the key.
        Bevel(layer, x0, y0, w, topH, top[4], top[0]);
        // The bands come after the bevel and run the full width, so they cross the edges of the
        // box like straps. Each gets a light top row once its fill is in place.
        layer.Fill(x0, y0 + 6, w, 3, band[2]);
        layer.Fill(x0, y0 + topH - 9, w, 3, band[2]);
        layer.Fill(x0, y0 + 6, w, 1, band[4]);
        layer.Fill(x0, y0 + topH - 9, w, 1, band[4]);
        layer.Fill(x0, y0 + topH, w, frontH, front[2]);
        Bevel(layer, x0, y0 + topH, w, frontH, front[4], front[0]);
        layer.Fill(x0, y0 + topH + 4, w, 3, band[1]);
        layer.Fill(x0, y0 + topH + 4, w, 1, band[3]);
        if (kind == 1) {
            // An arched door with a downward arrow: the way out is in here.
            const Colour door = flash > 0 ? Mix(P::Glow, P::White, flash) : P::Glow;
            // Here '.' is in the map, so the glowing panel is painted along with the dark lines,
            // including the corners beside the arch.
            Stamp(layer, x0 + 10, y0 + 9,
                  {"..####..", ".#....#.", "#......#", "#..##..#", "#..##..#", "#..##..#", "#.####.#", "#..##..#",
                   "#......#", "#......#", "########"},
                  {{'#', Hex(0x134848)}, {'.', door}});
        } else {
            const Colour gold = flash > 0 ? Mix(P::Gold, P::White, flash) : P::Gold;
            Stamp(layer, x0 + 9, y0 + 10,
                  {".###..........", "#...#.........", "#.#.##########", "#...#.....#.#.", ".###......#.#."},
                  {{'#', Hex(0x3A2460)}, {'.', Clear}});
            Stamp(layer, x0 + 9, y0 + 10,
                  {".+++..........", "+...+.........", "+.+.++++++++++", "+...+.....+.+.", ".+++......+.+."},
                  {{'+', gold}});
        }
    }
    // Outlining comes before the cracks, which are drawn as bare lines over the finished box.
    layer.Outline(P::Outline);
    if (crack > 0) {
        // Cracks spread from the middle as the blast takes hold.
        const Colour line = P::Outline;
        layer.Line(17, 14, 12, 20, line);
        layer.Line(12, 20, 14, 27, line);
        layer.Line(17, 14, 23, 10, line);
        // The stages add up: a crack of 0.5 draws the first two groups, 0.8 all three. Most later
        // strokes start where an earlier one ended, such as (14, 27) to (9, 36) and on to (5, 44),
        // so the cracks seem to grow.
        if (crack > 0.4) {
            layer.Line(14, 27, 9, 36, line);
            layer.Line(23, 10, 28, 18, line);
            layer.Line(20, 36, 24, 44, line);
            layer.Line(6, 12, 12, 20, line);
        }
        if (crack > 0.75) {
            layer.Line(28, 18, 31, 30, line);
            layer.Line(9, 36, 5, 44, line);
            layer.Line(17, 14, 17, 4, line);
        }
    }
    image.Draw(layer, ox, oy);
}

// open runs from 0, shut, to 1, fully open. lit sets only the lamp, so the two can change at
// different times.
void DrawExit(Image& image, int ox, int oy, double open, bool lit) {
    DrawFloor(image, ox, oy);
    const Ramp iron = MakeRamp(P::Iron);
    const int x0 = 3, y0 = 15, w = 30, h = 30;
    // The opening is 24 wide and 23 high, from (6, 19). It leaves 3 pixels of frame at the sides
    // and bottom and 4 at the top, where the lamp sits.
    const int ix = x0 + 3, iy = y0 + 4, iw = w - 6, ih = h - 7;
    Image layer(CellWidth, CellHeight);
    layer.Fill(x0, y0, w, h, iron[2]);
    Bevel(layer, x0, y0, w, h, iron[4], iron[0]);
    // The way down: steps that narrow as they go deeper, lit by a glow at the far end.
    layer.Fill(ix, iy, iw, ih, Hex(0x1A2030));
    for (int y = 0; y < ih; ++y) {
        // Rows are counted from the bottom, the near end. The bottom row is step 0 and the top one
        // is 22 / 4 = step 5, whose inset leaves 14 of the 24 columns, just the width of the glow
        // painted after the loop.
        const int step = (ih - 1 - y) / 4;          // 0 the nearest
        const int row = (ih - 1 - y) % 4;           // 3 the step's front edge
        const double depth = 1.0 - double(y) / ih;  // 1 at the far end
        const int inset = std::min(step, 5);
        Colour c = row == 3 ? Hex(0x8AA0B8) : row == 2 ? Hex(0x5A6C88) : Hex(0x3C4A62);
        // Squaring the depth holds the glow at the far end: the top row gets 85 percent of it, a
        // row halfway down about 21 percent, and the nearest steps almost none.
        c = Mix(c, P::Glow, depth * depth * 0.85);
        layer.Fill(ix + inset, iy + y, iw - 2 * inset, 1, c);
    }
    layer.Fill(ix + 5, iy, iw - 10, 3, Mix(P::Glow, P::White, 0.6));
    layer.Fill(ix + 7, iy, iw - 14, 1, P::White);
    // Two doors slide apart under the frame as the exit opens.
    const int doorWidth = int(std::lround(iw / 2.0 * (1 - open)));
    // Each door covers half the opening times what is still shut: 12 columns at 0, so they meet in
    // the middle, and 6 at 0.5. Close to 1 the width rounds to 0 and the stairs are left bare.
    if (doorWidth > 0) {
        const Ramp plate = MakeRamp(Hex(0x8A98AC));
        for (int side = 0; side < 2; ++side) {
            const int dx = side == 0 ? ix : ix + iw - doorWidth;
            layer.Fill(dx, iy, doorWidth, ih, plate[2]);
            for (int y = iy + 3; y < iy + ih; y += 5) layer.Fill(dx, y, doorWidth, 1, plate[1]);
            layer.Fill(dx, iy, doorWidth, 1, plate[4]);
            // Marks the edge where the doors meet, dark on the left door and light on the right,
            // so the seam can be seen while they are shut.
            layer.Fill(side == 0 ? dx + doorWidth - 1 : dx, iy, 1, ih, side == 0 ? plate[0] : plate[3]);
        }
        // The keyhole spans both doors, two columns on each, so it is drawn only at exactly 0. At
        // any other value it would hang in place while the doors move away.
        if (open == 0) {
            // The keyhole in the seam.
            Stamp(layer, ix + iw / 2 - 2, iy + ih / 2 - 3, {".##.", "####", ".##.", ".##.", "####"},
                  {{'#', Hex(0x242A3A)}});
        }
    }
    // The lamp: red while locked, green once the key is taken.
    const Colour lamp = lit ? Hex(0x5CF07A) : Hex(0xF04848);
    layer.Fill(x0 + w / 2 - 3, y0, 6, 3, Hex(0x2A2E3A));
    layer.Fill(x0 + w / 2 - 2, y0 + 1, 4, 1, lamp);
    layer.Set(x0 + w / 2 - 2, y0 + 1, Mix(lamp, P::White, 0.6));
    layer.Outline(P::Outline);
    // Goes onto the floor and not into the layer, one row below the outline, so it isn't outlined
    // itself.
    image.Fill(ox + x0 + 1, oy + y0 + h + 1, w, 1, P::FloorShadow);
    image.Draw(layer, ox, oy);
}

// A positive lift raises the key with its sparkles. Floor and shadow are the caller's work, so the
// shadow can stay on the ground while the key moves.
void DrawKeyItem(Image& image, int ox, int oy, int lift) {
    const Ramp gold = MakeRamp(P::Gold);
    Image layer(CellWidth, CellHeight);
    const int y = 14 - lift;
    // Ring, shaft and bit, lit from the top left.
    layer.ForEllipse(18, y + 6, 6, 6, [&](int x, int py, double nx, double ny) {
        const double r = nx * nx + ny * ny;
        // Leaves the middle of the ring clear, so the floor shows through it.
        if (r < 0.2) return;
        // The sum nx + ny is lowest at the upper left, so it serves as a simple measure of light:
        // (-0.5, -0.4) gives -0.9 and the brightest step, (0.5, -0.4) gives 0.1 and step 3, (0.5,
        // 0.5) gives 1 and the dark step.
        layer.Set(x, py, gold[size_t(nx + ny < -0.4 ? 4 : nx + ny < 0.3 ? 3 : 1)]);
    });
    layer.Fill(17, y + 12, 3, 16, gold[2]);
    layer.Fill(17, y + 12, 1, 16, gold[4]);
    layer.Fill(19, y + 12, 1, 16, gold[1]);
    layer.Fill(20, y + 20, 4, 2, gold[2]);
    layer.Fill(20, y + 24, 5, 3, gold[2]);
    layer.Fill(20, y + 24, 5, 1, gold[3]);
    layer.Outline(P::Outline);
    // The sparkles follow the outline, so they stay bare points of light without a dark border.
    Stamp(layer, 26, y - 2, {"..#..", "..#..", "##@##", "..#..", "..#.."}, {{'#', P::Spark}, {'@', P::White}});
    Stamp(layer, 8, y + 18, {".#.", "#@#", ".#."}, {{'#', P::Spark}, {'@', P::White}});
    image.Draw(layer, ox, oy);
}

// Code 9 is the brick wall and any other code the rough stone one. damage runs from 0, whole, to
// 1, gone: the wall sinks first, and rubble appears as it comes down.
void DrawBreakableWall(Image& image, int ox, int oy, int code, double damage) {
    const bool brick = code == 9;
    const Ramp top = MakeRamp(brick ? Hex(0xD8A060) : P::RockTop);
    const Ramp front = MakeRamp(brick ? Hex(0xA8703E) : P::RockFront);
    // Rounded to whole rows: damage 0 gives 12 and 0.5 gives 6. Just below 1 it already reaches 0,
    // and then the wall, with its cracks, is skipped altogether.
    const int height = int(std::lround(FaceHeight * (1 - damage)));
    // Even a low wall covers rows 12-47, the whole tile, since its top face slides down to fill
    // them. The floor therefore shows only once the height is 0.
    DrawFloor(image, ox, oy);
    if (height > 0) {
        const BoxFaces faces = FillBox(image, ox, oy, height, top, front);
        const uint32_t seed = brick ? 91 : 92;
        if (brick) {
            for (int row = 0; row * 9 < 36; ++row) {
                const int y = faces.TopY + row * 9;
                // The joint is the twelfth column of a brick and is drawn only where it lies
                // inside the cell. Odd rows start at -6, which puts joints at 5, 17 and 29.
                for (int x = (row % 2) * 6 - 12; x < CellWidth; x += 12)
                    if (x + 11 >= 0 && x + 11 < CellWidth) image.Fill(ox + x + 11, oy + y, 1, 9, top[0]);
                image.Fill(ox, oy + y + 8, CellWidth, 1, top[0]);
            }
            Courses(image, ox, oy, faces.FrontY, 48, 4, 10, front, seed);
        } else {
            // Rough stones of all sizes.
            image.ForRect(ox, oy + faces.TopY, CellWidth, 36, [&](int x, int y) {
                // The divisions by 6 give all pixels of a 6 by 6 block the same value. A block at
                // 0.7 draws a joint down its left column, one at 0.3 along its top row; with one
                // of the two missing, neighbouring blocks merge into stones of uneven size.
                const double n = Noise((x - ox) / 6, (y - oy - faces.TopY) / 6, seed);
                if (((x - ox) % 6 == 0 && n > 0.5) || ((y - oy - faces.TopY) % 6 == 0 && n < 0.5))
                    image.Set(x, y, top[0]);
                else if (Noise(x, y, seed + 1) > 0.92)
                    image.Set(x, y, top[3]);
            });
            Courses(image, ox, oy, faces.FrontY, 48, 6, 9, front, seed);
        }
        Bevel(image, ox, oy + faces.TopY, CellWidth, 36, top[3], top[0]);
        image.Fill(ox, oy + faces.FrontY, CellWidth, 1, front[4]);
        image.Fill(ox, oy + 47, CellWidth, 1, P::Outline);
        // The cracks that tell this wall apart: a chain blast will bring it down.
        const Colour crack = P::Ink;
        // Crack points on the top face are measured from its first row, so the cracks sink
        // together with the wall. The stroke down the front begins where the one on the top face
        // ends.
        const int t = faces.TopY;
        image.Line(ox + 6, oy + t + 4, ox + 12, oy + t + 12, crack);
        image.Line(ox + 12, oy + t + 12, ox + 10, oy + t + 20, crack);
        image.Line(ox + 12, oy + t + 12, ox + 20, oy + t + 15, crack);
        image.Line(ox + 20, oy + t + 15, ox + 27, oy + t + 27, crack);
        image.Line(ox + 27, oy + t + 27, ox + 26, oy + t + 35, crack);
        image.Line(ox + 26, oy + faces.FrontY, ox + 24, oy + 47, crack);
        image.Line(ox + 10, oy + t + 20, ox + 4, oy + t + 28, crack);
        if (damage > 0.2) {
            image.Line(ox + 20, oy + t + 15, ox + 30, oy + t + 6, crack);
            // FrontY + height - 1 is row 47 at any height, so this crack always reaches the foot
            // of the wall.
            image.Line(ox + 4, oy + t + 28, ox + 8, oy + faces.FrontY + height - 1, crack);
        }
    }
    // Stands outside the test for height, because the rubble has to remain once the wall is gone.
    if (damage > 0.3) {
        // Rubble on the floor where the wall came down.
        const Ramp rubble = MakeRamp(brick ? Hex(0xB8804A) : P::RockTop);
        Image bits(CellWidth, CellHeight);
        const int count = int(damage * 9);
        for (int i = 0; i < count; ++i) {
            // The place of a piece depends only on its number and the wall's code. As damage
            // raises the count, 4 pieces at 0.5 and 9 at 1, the earlier ones stay put and new ones
            // join them.
            const int bx = 3 + int(Noise(i, 1, code) * 28), by = 32 + int(Noise(i, 2, code) * 12);
            bits.Fill(bx, by, 3, 2, rubble[2]);
            bits.Set(bx, by, rubble[4]);
        }
        bits.Outline(P::Outline);
        image.Draw(bits, ox, oy);
    }
}

// Returns one cell with a clear background. Codes without a case, such as 0 or 41 and up, give an
// empty picture and no error. The code also sets the place on the sheet, so renumbering a piece
// moves its picture.
Image BoardPiece(int code) {
    Image piece(CellWidth, CellHeight);
    switch (code) {
        case 1: DrawWall(piece, 0, 0, Wall::Stone); break;
        case 2: DrawHole(piece, 0, 0); break;
        case 3: DrawExit(piece, 0, 0, 1, true); break;
        case 4: DrawFloor(piece, 0, 0); break;
        case 5: DrawStartMark(piece, 0, 0); break;
        case 6: DrawExit(piece, 0, 0, 0, false); break;
        case 7:
            DrawFloor(piece, 0, 0);
            // The shadow lies between floor and key; drawn later, it would cover the foot of the
            // key.
            piece.Ellipse(19, 43, 7, 2.5, P::FloorShadow);
            DrawKeyItem(piece, 0, 0);
            break;
        case 8: DrawWall(piece, 0, 0, Wall::Brick); break;
        case 9:
        case 10: DrawBreakableWall(piece, 0, 0, code); break;
        case 11: DrawWall(piece, 0, 0, Wall::Hedge); break;
        case 12: DrawWater(piece, 0, 0, false); break;
        case 13: DrawFence(piece, 0, 0); break;
        case 14: DrawPillar(piece, 0, 0); break;
        case 15: DrawTree(piece, 0, 0); break;
        case 16: DrawWall(piece, 0, 0, Wall::Steel); break;
        case 17: DrawCrystal(piece, 0, 0); break;
        case 18: DrawBarrel(piece, 0, 0); break;
        case 19: DrawPottedPlant(piece, 0, 0); break;
        case 20: DrawBoulder(piece, 0, 0); break;
        case 21: DrawWater(piece, 0, 0, true); break;
        case 22: DrawWall(piece, 0, 0, Wall::Ice); break;
        case 23: DrawWall(piece, 0, 0, Wall::Castle); break;
        case 24:
        case 25:
        case 26:
            DrawFloor(piece, 0, 0);
            // Codes 24, 25 and 26 become kinds 0, 1 and 2: crate, door box and key box.
            DrawBlock(piece, 0, 0, code - 24);
            break;
        case 27: DrawWall(piece, 0, 0, Wall::Sand); break;
        case 28:
        case 29:
        case 30:
        case 31:
        case 32:
        case 36:
            DrawFloor(piece, 0, 0);
            DrawBallShadow(piece, 0, 0);
            // Codes 28 to 32 become colours 0 to 4. Code 36 has to be picked out first, as the
            // subtraction would give 8, which is beyond the five colours.
            DrawBombBall(piece, 0, 0, code == 36 ? ChainBomb : code - 28);
            break;
        case 33: DrawMushroom(piece, 0, 0); break;
        case 34: DrawSignpost(piece, 0, 0); break;
        case 35: DrawLamp(piece, 0, 0); break;
        case 37: DrawWall(piece, 0, 0, Wall::Planks); break;
        case 38: DrawWall(piece, 0, 0, Wall::Marble); break;
        case 39: DrawWall(piece, 0, 0, Wall::Moss); break;
        case 40: DrawWall(piece, 0, 0, Wall::Cliff); break;
        default: break;
    }
    return piece;
}

Image BoardPieceSheet() {
    // Three rows of 16 hold codes 0 to 47. A higher code needs another row here as well as a case
    // in BoardPiece.
    constexpr int Rows = 3;
    Image sheet(16 * CellWidth, Rows * CellHeight);
    // The code is the index of the cell, read row by row: code 20 goes to column 4 of row 1, at
    // pixel (144, 48). Codes without a picture keep their empty cell, so the others don't move up.
    for (int code = 0; code < 16 * Rows; ++code)
        sheet.Draw(BoardPiece(code), (code % 16) * CellWidth, (code / 16) * CellHeight);
    return sheet;
}

}  // namespace kibbo::art
