// The title picture (MVTEST): the mine at dusk, the game's name, the little demolition worker
// and a few bombs, and the five buttons of the title menu drawn where its items are: origin
// (200, 37), each 140x40, one every 50 rows.
#include <cmath>
#include <string>
#include <vector>

#include "palette.h"
#include "player.h"
#include "screens.h"
#include "screens_kit.h"

namespace kibbo::art {
namespace {

namespace P = palette;
using namespace screens;

constexpr int MenuX = 200, MenuY = 37, ItemWidth = 140, ItemHeight = 40, ItemStep = 50;

// The sky, hills, the mine's mouth and the ground, painted at half size.
Image Landscape() {
    Image half(320, 240, P::NavyDeep);
    Gradient(half, 0, 0, 320, 92, P::NavyDeep, Hex(0x3A2E5C), 6);
    Gradient(half, 0, 92, 320, 36, Hex(0x3A2E5C), Hex(0xA8586C), 5);
    Gradient(half, 0, 128, 320, 24, Hex(0xA8586C), Hex(0xF0A060), 4);
    Stars(half, 0, 0, 320, 96, 7, 9.0, Hex(0x6A70A0), Hex(0xE8E8FF));

    // A round moon with two soft craters.
    half.Ellipse(52, 40, 13, 13, Hex(0xFFF4DC));
    half.Ellipse(49, 37, 3, 3, Hex(0xE8DCC0));
    half.Ellipse(57, 45, 2, 2, Hex(0xE8DCC0));
    half.ForEllipse(52, 40, 13, 13, [&](int x, int y, double nx, double ny) {
        if (nx + ny > 0.9) half.Set(x, y, Hex(0xE0D2B4));
    });

    // Far mountains, then the near hills, each a ridge line filled downwards.
    for (int x = 0; x < 320; ++x) {
        const double far = 112 + 14 * std::sin(x * 0.031) + 8 * std::sin(x * 0.077 + 1) + 3 * std::sin(x * 0.21);
        for (int y = int(far); y < 240; ++y) half.Set(x, y, y < far + 2 ? Hex(0x6A5486) : Hex(0x4E3E6C));
        const double near = 140 + 9 * std::sin(x * 0.045 + 2) + 4 * std::sin(x * 0.13 + 0.5);
        for (int y = int(near); y < 240; ++y) half.Set(x, y, y < near + 2 ? Hex(0x463A5E) : Hex(0x302842));
    }
    // Snow on the highest peaks.
    for (int x = 0; x < 320; ++x) {
        const double far = 112 + 14 * std::sin(x * 0.031) + 8 * std::sin(x * 0.077 + 1) + 3 * std::sin(x * 0.21);
        if (far < 104)
            for (int y = int(far); y < int(far) + int(104 - far) / 2 + 1; ++y) half.Set(x, y, Hex(0xC8C0E0));
    }

    // The rock face that holds the mine, on the right: a heap of lit boulders.
    const Ramp rock = MakeRamp(Hex(0x5A4E6A));
    Image heap(320, 240);
    heap.Polygon({{214, 190}, {224, 130}, {240, 112}, {262, 105}, {290, 109}, {312, 124}, {320, 132}, {320, 190}},
                 rock[1]);
    const Image shape = heap;
    for (int i = 0; i < 60; ++i) {
        const double bx = 214 + Noise(i, 1, 5) * 110, by = 104 + Noise(i, 2, 5) * 86;
        const double r = 5 + Noise(i, 3, 5) * 7;
        if (!shape.Opaque(int(bx), int(by))) continue;
        Image boulder(320, 240);
        boulder.Sphere(bx, by, r, r * 0.8, rock, false);
        boulder.Outline(Hex(0x2A2236));
        heap.Draw(boulder, 0, 0);
    }
    heap.Mask([&](int x, int y) { return shape.Opaque(x, y); });
    half.Draw(heap, 0, 0);
    // The mouth: timber posts and a lintel round a dark opening with lamplight inside.
    half.Fill(246, 146, 44, 44, Hex(0x0E0A14));
    const Colour glow[3] = {Hex(0x24141E), Hex(0x3E2222), Hex(0x5E3422)};
    for (int band = 0; band < 3; ++band)
        half.ForEllipse(268, 160, 20 - band * 6, 16 - band * 4.5, [&](int x, int y, double, double) {
            if (x >= 246 && x < 290 && y >= 146 && y < 190) half.Set(x, y, glow[band]);
        });
    const Ramp wood = MakeRamp(P::Wood);
    half.Fill(242, 146, 6, 44, wood[2]);
    half.Fill(242, 146, 2, 44, wood[3]);
    half.Fill(288, 146, 6, 44, wood[2]);
    half.Fill(292, 146, 2, 44, wood[1]);
    half.Fill(238, 140, 60, 7, wood[2]);
    half.Fill(238, 140, 60, 2, wood[4]);
    half.Fill(238, 146, 60, 1, wood[0]);
    for (int x : {242, 292}) half.Frame(x - 1, 139, 2, 2, wood[0]);
    // A lantern hung from the lintel.
    half.Fill(267, 147, 1, 5, P::Iron);
    half.Fill(265, 152, 5, 6, P::Amber);
    half.Fill(266, 153, 3, 4, Hex(0xFFF0B0));
    half.Frame(264, 151, 7, 8, P::Outline);

    // The ground: packed earth lit warm by the sunset, darker toward the viewer, with pebbles.
    Gradient(half, 0, 186, 320, 54, Hex(0x6A5060), Hex(0x2A2030), 6);
    for (int i = 0; i < 60; ++i) {
        const int x = int(Noise(i, 1, 77) * 320), y = 190 + int(Noise(i, 2, 77) * 48);
        const Colour ground = half.Get(x, y);
        half.Fill(x, y, 2, 1, Scale(ground, 0.6));
        half.Set(x, y - 1, Mix(ground, Hex(0xC8A0A0), 0.35));
    }
    half.Fill(0, 186, 320, 1, Hex(0x8A6A70));
    // Rails leave the mine and run toward the bottom edge.
    for (int y = 190; y < 240; ++y) {
        const double t = (y - 190) / 50.0;
        const int left = int(256 - 30 * t), right = int(280 + 30 * t);
        half.Set(left, y, P::Steel);
        half.Set(right, y, P::Steel);
        if ((y - 190) % 6 == 0) half.Fill(left - 1, y, right - left + 3, 1, P::WoodDark);
    }
    return half;
}

// Small pictures for the buttons, 11x11, drawn twice as large.
void Icon(Image& image, int x, int y, int which) {
    const Colour ink = P::Outline;
    switch (which) {
        case 0:  // a bomb: a new game
            Stamp(image, x, y,
                  {"........*..", ".......#.*.", "......#....", "...oooo....", "..oRRRRo...", ".oRWRRRRo..",
                   ".oRRRRRRo..", ".oRRRRRRo..", ".oRRRRRro..", "..oRrrro...", "...oooo...."},
                  {{'o', ink},
                   {'R', P::BombColours[0]},
                   {'r', Scale(P::BombColours[0], 0.7)},
                   {'W', P::White},
                   {'#', P::Fuse},
                   {'*', P::Spark}},
                  2);
            break;
        case 1:  // play on from where the last game stopped
            Stamp(image, x, y,
                  {"...........", ".CC.o......", ".CC.oo.....", ".CC.oGo....", ".CC.oGGo...", ".CC.oGGgo..",
                   ".CC.oGgo...", ".CC.ogo....", ".CC.oo.....", ".CC.o......", "..........."},
                  {{'o', ink}, {'C', P::Cream}, {'G', P::BombColours[2]}, {'g', Scale(P::BombColours[2], 0.7)}}, 2);
            break;
        case 2:  // a little map of stages
            Stamp(image, x, y,
                  {"ooooooooooo", "oBBoYYoBBo.", "oBBoYYoBBo.", "ooooooooooo", "oYYoBBoYYo.", "oYYoBBoYYo.",
                   "ooooooooooo", "oBBoYYoGGo.", "oBBoYYoGGo.", "ooooooooooo", "..........."},
                  {{'o', ink}, {'B', P::BombColours[1]}, {'Y', P::Gold}, {'G', P::BombColours[2]}}, 2);
            break;
        case 3:  // a screen
            Stamp(image, x, y,
                  {"ooooooooooo", "oSSSSSSSSSo", "oSWSSSSSSSo", "oSSSSSSSSSo", "oSSSSSSSSSo", "oSSSSSSSSSo",
                   "ooooooooooo", "....ooo....", "...ooooo...", "...........", "..........."},
                  {{'o', ink}, {'S', P::Teal}, {'W', P::Glow}}, 2);
            break;
        default:  // a door to leave by
            Stamp(image, x, y,
                  {"..ooooooo..", "..oDDDDDo..", "..oDDDDDo..", "..oDDDDDo..", "..oDDDDYo..", "..oDDDDDo..",
                   "..oDDDDDo..", "..oDDDDDo..", "..oDDDDDo..", ".ooooooooo.", "..........."},
                  {{'o', ink}, {'D', P::Wood}, {'Y', P::Gold}}, 2);
            break;
    }
}

void Buttons(Image& screen, TextSetter& setter) {
    struct Label {
        const char* Japanese;
        const char* English;
    };
    const Label labels[5] = {{"はじめから", "New game"},
                             {"つづきから", "Continue"},
                             {"面をえらぶ", "Select stage"},
                             {"画面モード", "Display"},
                             {"おわる", "Quit"}};
    TextStyle japanese;
    japanese.Size = 14;
    japanese.Ink = P::Cream;
    japanese.Shadow = P::NavyDeep;
    TextStyle english;
    english.Size = 12;
    english.Ink = P::Amber;
    english.Shadow = P::NavyDeep;
    for (int i = 0; i < 5; ++i) {
        const int x = MenuX, y = MenuY + i * ItemStep;
        // A soft shadow under each plate so the buttons stand off the sky.
        for (int j = 0; j < ItemHeight; ++j)
            for (int k = 0; k < ItemWidth; ++k) screen.Tint(x + k + 4, y + j + 4, Hex(0x000000), 0.45);
        Plate(screen, x, y, ItemWidth, ItemHeight, P::NavyLight, P::Ink);
        Well(screen, x + 7, y + 7, 26, 26, Hex(0x5A6494), P::NavyLight);
        Icon(screen, x + 9, y + 9, i);
        const int textCentre = x + 38 + (ItemWidth - 38 - 6) / 2;
        setter.DrawCentred(screen, textCentre, y + 4, labels[i].Japanese, japanese);
        setter.DrawCentred(screen, textCentre, y + 22, labels[i].English, english);
    }
}

}  // namespace

void WriteTitleScreen(const std::filesystem::path& dir) {
    TextSetter setter;
    Image screen = Upscale(Landscape(), 2);

    // The bombs waiting by the path, scaled to the size the hero is drawn at.
    const struct {
        int X, Y, Colour;
    } bombs[] = {{4, 318, 1}, {-8, 378, 0}, {66, 352, 3}, {128, 382, 2}, {196, 374, 4}, {266, 390, 5}};
    for (const auto& b : bombs) DrawBomb(screen, b.X, b.Y, b.Colour, 2);

    // The hero at the mine's mouth, hands on the hips, ready.
    Pose pose;
    pose.ArmPose = Arms::Hips;
    pose.Happy = true;
    screen.Draw(Upscale(DrawPlayer(pose), 3), 390, 290);

    // The name, in chunky gold letters, and what the game is.
    // The i goes without its dot: a red bomb takes its place.
    std::vector<Point> dots;
    const Image title = TitleLetters(setter, "Kibbo", 30, 3, Hex(0xFFE27A), Hex(0xE07020), P::Outline, P::Ink, &dots);
    const int titleX = 500 - title.Width() / 2, titleY = 28;
    screen.Draw(title, titleX, titleY);
    // The ball of a bomb's cell sits at (18, 30) of its 36x48 picture.
    for (const Point& dot : dots) DrawBomb(screen, titleX + int(dot.X) - 18, titleY + int(dot.Y) - 30, 0);
    TextStyle subtitle;
    subtitle.Size = 16;
    subtitle.Ink = P::Cream;
    subtitle.Outline = P::Outline;
    setter.DrawCentred(screen, 500, 28 + title.Height() + 6, "爆弾と鍵のパズル", subtitle);
    subtitle.Size = 12;
    subtitle.Ink = P::Amber;
    setter.DrawCentred(screen, 500, 28 + title.Height() + 26, "a puzzle of bombs and keys", subtitle);

    Buttons(screen, setter);
    Save(dir / "pictures" / "title.png", screen);
}

}  // namespace kibbo::art
