// The stage-select frame (STAGER), 192x204: a title bar, the window where the stage's thumbnail
// goes (180x120 at (6, 32)), the field of the stage number (60x30 at (6, 156), filled black by
// the game before each number) and the six buttons at the map menu's item rectangles.
#include "palette.h"
#include "screens.h"
#include "screens_kit.h"

namespace kibbo::art {
namespace {

namespace P = palette;
using namespace screens;

struct Button {
    int Left, Top, Right, Bottom;
    int Symbol;
};

// Previous, next, five back, five on, choose, cancel.
enum Symbol { Previous, Next, FiveBack, FiveOn, Choose, Cancel };
constexpr Button Buttons[] = {
    {71, 155, 97, 183, Previous}, {129, 155, 155, 183, Next},   {71, 184, 103, 200, FiveBack},
    {122, 184, 154, 200, FiveOn}, {100, 155, 126, 183, Choose}, {162, 170, 188, 198, Cancel},
};

void DrawSymbol(Image& image, const Button& b) {
    const int cx = (b.Left + b.Right) / 2, cy = (b.Top + b.Bottom) / 2;
    const Colour ink = P::Outline;
    const Colour light = P::Cream;
    const std::map<char, Colour> colours{{'#', ink}, {'+', light}, {'r', P::BombColours[0]}, {'g', P::BombColours[2]}};
    switch (b.Symbol) {
        case Previous:
            Stamp(image, cx - 4, cy - 6,
                  {"......#", ".....##", "....###", "...####", "..#####", ".######", "..#####", "...####", "....###",
                   ".....##", "......#"},
                  colours);
            break;
        case Next:
            Stamp(image, cx - 3, cy - 6,
                  {"#......", "##.....", "###....", "####...", "#####..", "######.", "#####..", "####...", "###....",
                   "##.....", "#......"},
                  colours);
            break;
        case FiveBack:
            Stamp(image, cx - 4, cy - 4,
                  {"...#...#", "..##..##", ".###.###", "########", ".###.###", "..##..##", "...#...#"}, colours);
            break;
        case FiveOn:
            Stamp(image, cx - 4, cy - 4,
                  {"#...#...", "##..##..", "###.###.", "########", "###.###.", "##..##..", "#...#..."}, colours);
            break;
        case Choose:
            // A green bomb-like button: the choice is made.
            image.Ellipse(cx, cy, 7, 7, ink);
            image.Ellipse(cx, cy, 6, 6, P::BombColours[2]);
            image.Ellipse(cx - 1.5, cy - 1.5, 2.5, 2.5, Mix(P::BombColours[2], P::White, 0.6));
            break;
        default:
            Stamp(image, cx - 5, cy - 5,
                  {"##.....##.", "#+#...#+#.", ".#+#.#+#..", "..#+#+#...", "...#+#....", "..#+#+#...", ".#+#.#+#..",
                   "#+#...#+#.", "##.....##."},
                  colours);
            break;
    }
}

}  // namespace

void WriteStageMapFrame(const std::filesystem::path& dir) {
    TextSetter setter;
    const int w = 192, h = 204;
    Image frame(w, h);
    const Ramp body = MakeRamp(Hex(0x6A4A36));
    // A wooden board, bevelled, with a grain of lighter and darker streaks.
    frame.Fill(0, 0, w, h, body[2]);
    frame.ForRect(2, 2, w - 4, h - 4, [&](int x, int y) {
        const double n = Noise(x / 7, y, 12);
        if (n < 0.12)
            frame.Set(x, y, body[1]);
        else if (n > 0.92)
            frame.Set(x, y, body[3]);
    });
    frame.Fill(1, 1, w - 2, 1, body[4]);
    frame.Fill(1, 1, 1, h - 2, body[4]);
    frame.Fill(1, h - 2, w - 2, 1, body[0]);
    frame.Fill(w - 2, 1, 1, h - 2, body[0]);
    frame.Frame(0, 0, w, h, P::Outline);

    // The title bar.
    Plate(frame, 4, 4, w - 8, 25, P::NavyLight, P::Outline);
    TextStyle title;
    title.Size = 14;
    title.Ink = P::Cream;
    title.Shadow = P::NavyDeep;
    TextStyle english = title;
    english.Size = 12;
    english.Ink = P::Amber;
    const int jw = setter.Width("面をえらぶ", title), ew = setter.Width("Select stage", english);
    const int left = (w - jw - 8 - ew) / 2;
    setter.Draw(frame, left, 9, "面をえらぶ", title);
    setter.Draw(frame, left + jw + 8, 11, "Select stage", english);

    // The thumbnail's window and the number's field, sunk into the board.
    Well(frame, 5, 31, 182, 122, P::Ink, body[2]);
    frame.Fill(6, 32, 180, 120, P::NavyDeep);
    Well(frame, 5, 155, 62, 32, P::Ink, body[2]);
    frame.Fill(6, 156, 60, 30, Hex(0x000000));
    TextStyle small;
    small.Size = 10;
    small.Ink = P::Cream;
    setter.DrawCentred(frame, 36, 189, "No.", small);

    // The buttons: amber plates that the menu's light-blue frame stands out on.
    for (const Button& b : Buttons) {
        const Colour face = b.Symbol == Cancel ? Hex(0xC0503A) : b.Symbol == Choose ? Hex(0xE8C060) : Hex(0xE0A048);
        Plate(frame, b.Left, b.Top, b.Right - b.Left, b.Bottom - b.Top, face, P::Outline);
        DrawSymbol(frame, b);
    }
    // Between the two five-step buttons, a little "5".
    setter.DrawCentred(frame, 112, 186, "5", small);

    Save(dir / "pictures" / "stager.png", frame);
}

}  // namespace kibbo::art
