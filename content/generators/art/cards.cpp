// The start card (START), the result screen (RESULT) and the no-bombs-left flag (FLAG).
//
// All three are drawn opaque onto a black screen, so their corners are black, never magenta.
// START (180x110) lies at (230,170): the stage number goes to (286,220), card (56,50).
// RESULT (320x420) lies at (160,35); in card coordinates the game writes the stage number at
// (170,45), steps at (64,190), the stage score at (64,280), the total at (64,375) (8 digits of
// 24x40 each), shows the waiting player at (280,85) and FLAG (40x40) at (20,280).
#include "cards.h"

#include <algorithm>
#include <cmath>

#include "glyphs.h"
#include "palette.h"
#include "pieces.h"

namespace kibbo::art {
namespace {

namespace P = palette;

// Whether (x, y) lies on a rounded plate of w x h shrunk by inset pixels on every side.
bool InsidePlate(int w, int h, int radius, int x, int y, int inset) {
    const int r = radius - inset;
    const int cx = std::clamp(x, inset + r, w - 1 - inset - r), cy = std::clamp(y, inset + r, h - 1 - inset - r);
    const double dx = x - cx, dy = y - cy;
    return x >= inset && y >= inset && x < w - inset && y < h - inset && dx * dx + dy * dy <= r * r + r * 0.8;
}

// The plate's rim: an outline, gold lit from the top left, and a dark line inside it. The body
// starts at inset RimWidth.
constexpr int RimWidth = 5;

void PaintRim(Image& card, int radius) {
    const int w = card.Width(), h = card.Height();
    const Ramp gold = MakeRamp(P::Gold);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!InsidePlate(w, h, radius, x, y, 0) || InsidePlate(w, h, radius, x, y, RimWidth)) continue;
            Colour c = P::Outline;
            if (InsidePlate(w, h, radius, x, y, 1)) c = (x + y < w / 2 + h / 2) ? gold[3] : gold[1];
            if (InsidePlate(w, h, radius, x, y, 2)) c = gold[2];
            if (InsidePlate(w, h, radius, x, y, 4)) c = Hex(0x10142A);
            card.Set(x, y, c);
        }
    }
}

// A rounded plate with a gold rim, on black.
Image Plate(int w, int h, int radius) {
    Image card(w, h, Hex(0x000000));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!InsidePlate(w, h, radius, x, y, RimWidth)) continue;
            // Navy body, lighter at the top, with a faint diagonal weave.
            Colour c = Mix(P::NavyLight, P::Navy, std::min(1.0, double(y) / (h * 0.6)));
            if (((x + y) / 4) % 8 == 0) c = Mix(c, P::NavyLight, 0.35);
            card.Set(x, y, c);
        }
    }
    PaintRim(card, radius);
    return card;
}

// A recessed box for a figure.
void Slot(Image& card, int x, int y, int w, int h) {
    card.Fill(x - 3, y - 3, w + 6, h + 6, Hex(0x0A0C18));
    card.Fill(x - 2, y - 2, w + 4, h + 4, P::DigitWell);
    card.Fill(x - 3, y + h + 2, w + 6, 1, P::NavyLight);
    card.Fill(x + w + 2, y - 3, 1, h + 6, P::NavyLight);
}

const StripStyle Heading{Hex(0xFFFFFF), Hex(0xA8D8FF), P::Ink};
const StripStyle GoldHeading{Hex(0xFFF6B0), Hex(0xFF9A20), P::Ink};

void Centred(Image& card, int cx, int y, std::string_view text, int scale, const StripStyle& style) {
    DrawBigText(card, cx - BigTextWidth(text, scale) / 2, y, text, scale, style);
}

// A few sparkles in the plate's corners.
void Twinkles(Image& card, std::initializer_list<std::pair<int, int>> at) {
    for (auto [x, y] : at) {
        card.Set(x, y, P::White);
        card.Set(x - 1, y, P::Spark);
        card.Set(x + 1, y, P::Spark);
        card.Set(x, y - 1, P::Spark);
        card.Set(x, y + 1, P::Spark);
    }
}

}  // namespace

Image StartCard() {
    Image card = Plate(180, 110, 14);
    Centred(card, 90, 10, "STAGE", 2, GoldHeading);
    Slot(card, 56, 50, 72, 40);
    // Bombs either side of the number.
    for (int side = 0; side < 2; ++side) {
        Image bomb(CellWidth, CellHeight);
        DrawBombBall(bomb, 0, 0, side == 0 ? 0 : 1);
        card.DrawPart(bomb, 0, 4, 36, 44, side == 0 ? 12 : 134, 50);
    }
    Twinkles(card, {{20, 20}, {160, 18}, {150, 96}});
    return card;
}

Image ResultCard() {
    constexpr int radius = 18;
    Image card = Plate(320, 420, radius);
    Centred(card, 160, 8, "CLEAR!", 3, GoldHeading);
    DrawBigText(card, 40, 52, "STAGE", 2, Heading);
    Slot(card, 170, 45, 72, 40);
    // A spot of light on a little stage where the player waits.
    card.ForEllipse(298, 130, 16, 5, [&](int x, int y, double, double) { card.Set(x, y, Hex(0x4A5A9A)); });
    card.ForEllipse(298, 130, 12, 3.5, [&](int x, int y, double, double) { card.Set(x, y, Hex(0x7A8AD0)); });
    const struct {
        const char* Label;
        int Y;
    } lines[3] = {{"STEPS", 190}, {"SCORE", 280}, {"TOTAL", 375}};
    for (const auto& line : lines) {
        DrawBigText(card, 64, line.Y - 34, line.Label, 2, Heading);
        Slot(card, 64, line.Y, 192, 40);
    }
    // The flag's place, left of the score.
    Slot(card, 20, 280, 40, 40);
    card.Fill(20, 280, 40, 40, P::DigitWell);
    Twinkles(card, {{24, 24}, {298, 22}, {290, 300}, {30, 400}});
    // The total's figure ends one row above the rim (card row 415), so its box's frame would
    // run into the rim: the rim is painted last and stays whole.
    PaintRim(card, radius);
    return card;
}

Image BonusFlag(const Image& result) {
    Image flag = result.Crop(20, 280, 40, 40);
    Image layer(40, 40);
    const Ramp pole = MakeRamp(Hex(0xC8C8D8));
    const Ramp cloth = MakeRamp(Hex(0x44C05A));
    layer.Fill(7, 4, 2, 33, pole[3]);
    layer.Fill(8, 4, 1, 33, pole[1]);
    layer.Ellipse(8, 4, 2.5, 2.5, P::Gold);
    // A waving pennant with a star: the stage was left without a bomb.
    for (int x = 9; x < 34; ++x) {
        const double wave = 2.0 * std::sin((x - 9) / 25.0 * 6.28318);
        const int top = int(6 + wave), bottom = int(24 + wave - (x - 9) * 0.25);
        for (int y = top; y < bottom; ++y) layer.Set(x, y, cloth[size_t(y - top < 3 ? 3 : wave > 0.8 ? 1 : 2)]);
    }
    const int sy = 11;
    const char* star[] = {"...#...", "..###..", "#######", ".#####.", "..###..", ".##.##.", "#.....#"};
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 7; ++i)
            if (star[j][i] == '#') layer.Set(16 + i, sy + j, P::Gold);
    layer.Outline(P::Ink);
    flag.Draw(layer, 0, 0);
    return flag;
}

}  // namespace kibbo::art
