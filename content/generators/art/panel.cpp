// The bottom panel (PlayStage), its digit strips (Numeric, Numeric2, Numeric3, Numeric4) and the
// panel's key icon (Key).
//
// The panel's wells sit where the game writes its figures (window row 444 is panel row 0):
//   total 2..162 (Numeric3, rows 4..34); stage score 184..268 row 4, best score row 20
//   (Numeric2); steps 290..370 (Numeric3); best steps 372..420 row 20 (Numeric2); stage number
//   424..484 (Numeric3, added, so its well is dark); key 487..518 (the Key picture is copied over
//   it opaque and erased from the panel's own rectangle 486..518).
#include "panel.h"

#include "glyphs.h"
#include "palette.h"
#include "pieces.h"

namespace kibbo::art {
namespace {

namespace P = palette;

// A dark recessed well: shadow on its top and left, light on its bottom and right.
void Well(Image& panel, int x, int y, int w, int h) {
    panel.Fill(x, y, w, h, P::DigitWell);
    panel.Fill(x, y, w, 1, Hex(0x06070E));
    panel.Fill(x, y, 1, h, Hex(0x06070E));
    panel.Fill(x, y + h - 1, w, 1, P::NavyLight);
    panel.Fill(x + w - 1, y, 1, h, P::NavyLight);
}

void Icon(Image& panel, int x, int y, std::initializer_list<const char*> rows, Colour fill, Colour light) {
    Image icon(16, 16);
    int j = 0;
    for (const char* row : rows) {
        for (int i = 0; row[i]; ++i) {
            if (row[i] == '#') icon.Set(i, j, fill);
            if (row[i] == '+') icon.Set(i, j, light);
        }
        ++j;
    }
    icon.Outline(P::Ink);
    panel.Draw(icon, x, y);
}

}  // namespace

Image PanelPicture() {
    Image panel(640, 36);
    // The bar: a navy plate lit along its top edge.
    for (int y = 0; y < 36; ++y) panel.Fill(0, y, 640, 1, Mix(P::NavyLight, P::Navy, std::min(1.0, y / 10.0)));
    panel.Fill(0, 0, 640, 1, Hex(0x6A78B0));
    panel.Fill(0, 1, 640, 1, Hex(0x48548A));
    panel.Fill(0, 35, 640, 1, P::NavyDeep);

    Well(panel, 0, 3, 166, 32);
    Well(panel, 182, 3, 88, 16);
    Well(panel, 182, 19, 88, 16);
    Well(panel, 288, 3, 83, 32);
    Well(panel, 371, 19, 51, 16);
    Well(panel, 422, 3, 64, 32);
    Well(panel, 486, 2, 33, 32);

    // Icons for the figures: a coin for the score, a crown for the best, a boot for the steps,
    // a flag for the stage.
    const Ramp gold = MakeRamp(P::Gold);
    Icon(panel, 167, 4, {"..####..", ".#++###.", "#+#####.", "#+##+##.", "#####+#.", ".#####..", "..###..."}, gold[2],
         gold[4]);
    Icon(panel, 167, 21,
         {
             "#..#..#.",
             "##.#.##.",
             "#######.",
             "#+#+#+#.",
             "#######.",
             ".......",
         },
         gold[2], gold[4]);
    const Ramp boot = MakeRamp(P::Boots);
    Icon(panel, 272, 10, {".####...", ".#++#...", ".####...", ".####...", ".######.", "########", "########"}, boot[3],
         boot[4]);
    Icon(panel, 374, 4, {"#..#..#.", "##.#.##.", "#######.", "#+#+#+#.", "#######."}, gold[2], gold[4]);
    Icon(panel, 384, 5, {".###....", ".#+#....", ".###....", ".#####..", "#######."}, boot[3], boot[4]);
    DrawMiniText(panel, 396, 7, "BEST", Hex(0xC8D0F0));

    // The key's socket: its outline waits for the key.
    Image socket(CellWidth, CellHeight);
    DrawKeyItem(socket, 0, 0);
    const Image dim = socket.Silhouette(Hex(0x262C4C));
    panel.DrawPart(dim, 2, 10, 32, 32, 486, 2);

    // The game's name at the right end, with a bomb beside it.
    Image bomb(CellWidth, CellHeight);
    DrawBombBall(bomb, 0, 0, 0);
    panel.DrawPart(bomb, 2, 4, 34, 40, 528, -4);
    const StripStyle title{Hex(0xFFF4C0), Hex(0xFFB040), P::Ink};
    DrawText(panel, 566, 2, "KIBBO", title);
    DrawMiniText(panel, 567, 22, "BOMB PUZZLE", Hex(0x9AA6D8));
    return panel;
}

Image KeyIcon(const Image& panel) {
    // Copied opaque over the panel, so it carries the socket's background.
    Image icon = panel.Crop(487, 2, 32, 32);
    Image key(CellWidth, CellHeight);
    DrawKeyItem(key, 0, 0);
    icon.DrawPart(key, 3, 10, 32, 32, 0, 0);
    return icon;
}

Image BigDigits() {
    return NumberStrip(24, 40, 4, false, {Hex(0xFFF8C8), Hex(0xF07A18), Hex(0x2A140C), 2}, P::DigitWell);
}
Image SmallDigits() { return NumberStrip(12, 14, 1, true, {P::White, Hex(0x8AD0F0), P::Ink}, P::DigitWell); }
// Also added over a darkened screen for the bonus figures, where the well colour barely shows.
Image PanelDigits() {
    return NumberStrip(20, 30, 3, true, {Hex(0xFFF6B0), Hex(0xFF9A20), Hex(0x301808)}, P::DigitWell);
}
Image PopDigits() { return TinyNumberStrip({P::White, Hex(0xFFE08A), P::Ink}); }

}  // namespace kibbo::art
