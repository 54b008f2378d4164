// The high-score screen's heading (hiscore) and decoration (hsdeco), and the staff roll's
// background (STAFF).
//
// The heading and the decoration are added to a dark red screen (red 30) with the additive
// draw, so their black stays the screen's red and their colours light it: the heading at
// (110, 10), above the table's first row at 119; the decoration at (0, 180), beside the rows,
// which fill x 170..519 and y 119..468. The staff roll writes its lines centred on x 320 from
// y 98 downwards in a white and a gold face over STAFF, which therefore stays dark in the middle.
#include <cmath>
#include <string>

#include "glyphs.h"
#include "palette.h"
#include "player.h"
#include "screens.h"
#include "screens_kit.h"

namespace kibbo::art {
namespace {

namespace P = palette;
using namespace screens;

const StripStyle GoldHeading{Hex(0xFFF6B0), Hex(0xFF9A20), P::Ink};

Image Heading(TextSetter& setter) {
    Image heading(420, 104, Hex(0x000000));
    const int scale = 3;
    const char* title = "HIGH SCORES";
    const int tw = BigTextWidth(title, scale);
    DrawBigText(heading, 210 - tw / 2, 8, title, scale, GoldHeading);
    TextStyle japanese;
    japanese.Size = 20;
    japanese.Bold = true;
    japanese.Ink = Hex(0xF0D8FF);
    setter.DrawCentred(heading, 210, 66, "ハイスコア", japanese);
    // A crown of bombs: one either side of the title, sparks lit.
    DrawBomb(heading, 210 - tw / 2 - 46, 10, 0);
    DrawBomb(heading, 210 + tw / 2 + 10, 10, 1);
    for (int i = 0; i < 3; ++i) {
        Burst(heading, 120 + i * 90, 82 + (i % 2) * 6, 3, P::Spark);
    }
    return heading;
}

// The trophy that stands to the left of the table.
void Trophy(Image& image, int x, int y) {
    Image cup(60, 90);
    const Ramp gold = MakeRamp(P::Gold);
    // The bowl, the handles, the stem and a two-step foot, lit from the top left.
    cup.ForEllipse(30, 18, 22, 22, [&](int px, int py, double nx, double ny) {
        if (ny < -0.1) return;
        const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
        cup.Set(px, py, gold[size_t(ShadeIndex(nx, ny, nz, px, py, true))]);
    });
    cup.Fill(8, 14, 44, 3, gold[3]);
    for (int side : {-1, 1}) {
        const double hx = 30 + side * 24;
        cup.ForEllipse(hx, 24, 7, 9, [&](int px, int py, double nx, double ny) {
            if (nx * nx + ny * ny > 0.45) cup.Set(px, py, side < 0 ? gold[3] : gold[1]);
        });
    }
    cup.Fill(27, 40, 6, 14, gold[2]);
    cup.Fill(27, 40, 2, 14, gold[3]);
    cup.Fill(18, 54, 24, 5, gold[2]);
    cup.Fill(18, 54, 24, 1, gold[4]);
    cup.Fill(12, 59, 36, 8, MakeRamp(P::WoodDark)[2]);
    cup.Fill(12, 59, 36, 1, MakeRamp(P::WoodDark)[4]);
    // A star on the bowl.
    Stamp(cup, 26, 22, {"...#...", "..###..", "#######", ".#####.", "..###..", ".##.##."}, {{'#', P::Cream}});
    cup.Outline(P::Outline);
    image.Draw(Upscale(cup, 2), x, y);
}

Image Decoration() {
    Image deco(640, 300, Hex(0x000000));
    // Left: the trophy with bombs at its foot and sparkles over it.
    Trophy(deco, 22, 96);
    DrawBomb(deco, 4, 236, 0);
    DrawBomb(deco, 40, 244, 3);
    DrawBomb(deco, 78, 238, 1);
    DrawBomb(deco, 114, 246, 2);
    // Right: the worker cheering on a stack of bombs.
    Pose cheer;
    cheer.ArmPose = Arms::Cheer;
    cheer.Happy = true;
    cheer.Shadow = false;
    deco.Draw(Upscale(DrawPlayer(cheer), 2), 540, 100);
    DrawBomb(deco, 530, 236, 4);
    DrawBomb(deco, 566, 244, 5);
    DrawBomb(deco, 602, 238, 0);
    // Twinkles on both sides, away from the table.
    const int twinkles[][2] = {{30, 20},  {120, 54}, {70, 80},   {140, 150}, {16, 200}, {150, 222},
                               {548, 30}, {610, 70}, {560, 210}, {630, 150}, {600, 10}, {530, 60}};
    for (const auto& t : twinkles) Burst(deco, t[0], t[1], 4, Hex(0xFFE8A0));
    return deco;
}

Image StaffBackground() {
    Image half(320, 240);
    Gradient(half, 0, 0, 320, 240, Hex(0x0A0C1C), Hex(0x1C1230), 8);
    // Stars thin out toward the middle, where the names are written.
    Image stars(320, 240);
    Stars(stars, 0, 0, 320, 200, 19, 14.0, Hex(0x4A5080), Hex(0xC8C8F0));
    stars.Mask([](int x, int) { return std::abs(x - 160) > 80 || Noise(x, 0, 3) < 0.15; });
    half.Draw(stars, 0, 0);
    // The hills of home at the bottom edge, with the lit windows of the village.
    for (int x = 0; x < 320; ++x) {
        const double ridge = 222 + 6 * std::sin(x * 0.035 + 1) + 3 * std::sin(x * 0.11);
        for (int y = int(ridge); y < 240; ++y) half.Set(x, y, y < ridge + 1 ? Hex(0x2A2040) : Hex(0x120C1C));
    }
    const int houses[][2] = {{24, 222}, {44, 225}, {262, 224}, {284, 221}, {300, 226}};
    for (const auto& h : houses) {
        half.Fill(h[0], h[1] - 6, 10, 7, Hex(0x1A1226));
        half.Polygon(
            {{double(h[0] - 1), double(h[1] - 6)}, {h[0] + 5.0, double(h[1] - 11)}, {h[0] + 11.0, double(h[1] - 6)}},
            Hex(0x1A1226));
        half.Set(h[0] + 3, h[1] - 3, P::Amber);
        half.Set(h[0] + 6, h[1] - 3, Mix(P::Amber, Hex(0x1A1226), 0.4));
    }
    Image screen = Upscale(half, 2);
    // A thin frame of dim gold, with a bomb in each upper corner.
    const Colour rim = Hex(0x5A4A2A);
    screen.Frame(10, 10, 620, 460, rim);
    screen.Frame(13, 13, 614, 454, Hex(0x2E2618));
    DrawBomb(screen, 18, 14, 0);
    DrawBomb(screen, 586, 14, 1);
    // The moon, low and to the right.
    screen.Ellipse(560, 120, 18, 18, Hex(0xD8CCB0));
    screen.Ellipse(566, 114, 16, 16, Mix(screen.Get(566, 96), Hex(0x0A0C1C), 0.2));
    return screen;
}

}  // namespace

void WriteScoreScreens(const std::filesystem::path& dir) {
    TextSetter setter;
    Save(dir / "pictures" / "hiscore.png", Heading(setter));
    Save(dir / "pictures" / "hsdeco.png", Decoration());
    Save(dir / "pictures" / "staff.png", StaffBackground());
}

}  // namespace kibbo::art
