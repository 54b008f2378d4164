// The program's own pictures: the seven cursors, the opening logo and the two staff-roll font
// strips (MANW9E white, MANG9E gold for headings), plus the silent probe wave.
#include "program_art.h"

#include <cmath>

#include "glyphs.h"
#include "palette.h"
#include "pieces.h"

namespace kibbo::art {
namespace {

namespace P = palette;

constexpr int CursorSide = 32;

// The pointer: a gold arrow with a dark rim, tip at (1, 1).
Image Arrow(Colour fill, Colour light, Colour rim) {
    Image c(CursorSide, CursorSide);
    c.Polygon({{1, 1}, {1, 19}, {5.5, 15}, {9, 22.5}, {12, 21}, {8.5, 14}, {14.5, 14}}, fill);
    c.Polygon({{2, 3}, {2, 11}, {6, 8}}, light);
    c.Outline(rim, true);
    return c;
}

// A fat arrow pointing right, centred on (16, 16).
Image DirectionArrow() {
    Image c(CursorSide, CursorSide);
    const Ramp gold = MakeRamp(P::Gold);
    c.Polygon({{4, 11}, {16, 11}, {16, 5}, {28, 16}, {16, 27}, {16, 21}, {4, 21}}, gold[2]);
    c.Polygon({{4, 11}, {16, 11}, {16, 5}, {22, 10.5}, {16, 10.5}, {16, 14}, {4, 14}}, gold[4]);
    c.Polygon({{4, 19}, {16, 19}, {16, 21}, {4, 21}}, gold[1]);
    c.Outline(P::Ink, true);
    c.Outline(Colour{255, 255, 255, 160});
    return c;
}

Image Turned(const Image& image, int quarterTurns) {
    Image out = image;
    for (int t = 0; t < quarterTurns; ++t) {
        Image next(out.Height(), out.Width());
        for (int y = 0; y < out.Height(); ++y)
            for (int x = 0; x < out.Width(); ++x) next.Set(out.Height() - 1 - y, x, out.Get(x, y));
        out = next;
    }
    return out;
}

}  // namespace

std::vector<CursorPicture> Cursors() {
    std::vector<CursorPicture> cursors;
    // 1: waiting for a click: the arrow with a mouse button beside it.
    Image click = Arrow(P::Gold, Hex(0xFFF4C0), P::Ink);
    {
        Image mouse(CursorSide, CursorSide);
        mouse.Ellipse(23, 23, 6, 7.5, P::White);
        mouse.Fill(17, 22, 12, 1, Hex(0x9098B0));
        mouse.Fill(23, 16, 1, 7, Hex(0x9098B0));
        mouse.Fill(18, 17, 5, 5, Hex(0xF05050));
        mouse.Outline(P::Ink, true);
        click.Draw(mouse, 0, 0);
    }
    cursors.push_back({"CURSOR1", click});
    // 2: busy: a bomb with its fuse burning.
    {
        Image frame(CellWidth, CellHeight);
        DrawBombBall(frame, 0, 0, 0, 0, -3);
        Image busy = frame.Crop(2, 10, CursorSide, CursorSide);
        cursors.push_back({"CURSOR2", busy});
    }
    // 3: outside the title menu's items: the same arrow, dimmed.
    cursors.push_back({"CURSOR3", Arrow(Hex(0xA8B0C8), Hex(0xE0E4F0), P::Ink)});
    const Image right = DirectionArrow();
    cursors.push_back({"RC", right});
    cursors.push_back({"DC", Turned(right, 1)});
    cursors.push_back({"LC", Turned(right, 2)});
    cursors.push_back({"UC", Turned(right, 3)});
    return cursors;
}

Image Logo() {
    Image logo(640, 144, Hex(0x000000));
    // A row of the five bombs over the name.
    const StripStyle gold{Hex(0xFFF8C8), Hex(0xF07A18), Hex(0x2A140C), 3};
    const int width = BigTextWidth("KIBBO", 6, 6);
    const int left = 320 - width / 2;
    DrawBigText(logo, left, 20, "KIBBO", 6, gold, 6);
    // Bombs either side of the name, the five colours in turn.
    for (int i = 0; i < 5; ++i) {
        Image bomb(CellWidth, CellHeight);
        DrawBombBall(bomb, 0, 0, i);
        const int x = i < 3 ? left - 46 - (2 - i) * 40 : left + width + 10 + (i - 3) * 40;
        logo.Draw(bomb, x, 22 + (i % 2) * 10);
    }
    const StripStyle blue{Hex(0xFFFFFF), Hex(0x8AB8F0), P::Ink};
    DrawText(logo, 320 - 9 * 12 / 2, 112, "PUZZLE WORKS", blue);
    return logo;
}

namespace {

// Each output pixel averages 4x4 samples of the source: smooth going down, blocky going up,
// the same picture at every size.
Image Resampled(const Image& source, int width, int height) {
    Image out(width, height);
    constexpr int Samples = 4;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < Samples; ++sy) {
                for (int sx = 0; sx < Samples; ++sx) {
                    const int px = int((x + (sx + 0.5) / Samples) * source.Width() / width);
                    const int py = int((y + (sy + 0.5) / Samples) * source.Height() / height);
                    const Colour c = source.Get(px, py);
                    // Weighted by opacity, so clear pixels lend no black to the rim.
                    r += c.R * c.A;
                    g += c.G * c.A;
                    b += c.B * c.A;
                    a += c.A;
                }
            }
            if (a <= 0) continue;
            out.Set(x, y,
                    Colour{uint8_t(r / a + 0.5), uint8_t(g / a + 0.5), uint8_t(b / a + 0.5),
                           uint8_t(a / (Samples * Samples) + 0.5)});
        }
    }
    return out;
}

// A red bomb on a night-blue tile with rounded corners, 64x64.
Image IconPicture() {
    constexpr int Side = 64;
    Image icon(Side, Side);
    const Colour tile = Hex(0x1C2A5C);
    const Colour rim = Hex(0x0A1030);
    icon.Fill(1, 7, Side - 2, Side - 14, rim);
    icon.Fill(7, 1, Side - 14, Side - 2, rim);
    for (const auto& [cx, cy] : {std::pair{7.0, 7.0}, {57.0, 7.0}, {7.0, 57.0}, {57.0, 57.0}}) {
        icon.Ellipse(cx, cy, 6, 6, rim);
        icon.Ellipse(cx, cy, 5, 5, tile);
    }
    icon.Fill(2, 7, Side - 4, Side - 14, tile);
    icon.Fill(7, 2, Side - 14, Side - 4, tile);
    Image bomb(CellWidth, CellHeight);
    DrawBombBall(bomb, 0, 0, 0);
    // The bomb enlarged to fill the tile, its cell's empty top and bottom cut away.
    const Image big = Resampled(bomb, CellWidth * 3 / 2, CellHeight * 3 / 2);
    icon.Draw(big, (Side - big.Width()) / 2, (Side - big.Height()) / 2 + 2);
    return icon;
}

}  // namespace

Image Icon(int side) {
    static const Image picture = IconPicture();
    return side == picture.Width() ? picture : Resampled(picture, side, side);
}

Image StaffFont() { return TextStrip({P::White, Hex(0xB8C0D8), Hex(0x202440)}); }
Image HeadingFont() { return TextStrip({Hex(0xFFF6B0), Hex(0xF0A030), Hex(0x3A2010)}); }

}  // namespace kibbo::art
