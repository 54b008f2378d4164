// A look at the pictures together: a board composed the way the game draws it (rows top to
// bottom, a lower row over the front faces of the row above), with the player, the panel and a
// few frames of the actor sheet, written as one 640x480 PNG.
#include <string>

#include "palette.h"
#include "pieces.h"
#include "topics.h"

namespace kibbo::art {
namespace {

// A sample stage: one character a cell; see Code().
const char* const SampleRows[14] = {
    "....................",
    ".1111111111111111111",
    ".1444441444448444441",
    ".14L4@41>474<1444441",
    ".144#44144*444;44441",
    ".1444441444444444441",
    ".111191114444:444441",
    ".14444414444A4B4C441",
    ".1442444D44444444441",
    ".144444444E44F44G4H1",
    ".16444M44444444N4O41",
    ".1444444P44Q44R44S41",
    ".1111111111111111111",
    "....................",
};

int Code(char c) {
    switch (c) {
        case '1': return 1;
        case '4': return 4;
        case '2': return 2;
        case '3': return 3;
        case '6': return 6;
        case '7': return 7;
        case '8': return 8;
        case '9': return 9;
        case ':': return 10;
        case '<': return 24;
        case '>': return 25;
        case 'L': return 26;
        case '#': return 28;
        case '*': return 29;
        case ';': return 30;
        case 'A': return 31;
        case 'B': return 32;
        case 'C': return 36;
        case 'D': return 12;
        case 'E': return 14;
        case 'F': return 15;
        case 'G': return 17;
        case 'H': return 18;
        case 'M': return 19;
        case 'N': return 20;
        case 'O': return 33;
        case 'P': return 13;
        case 'Q': return 16;
        case 'R': return 23;
        case 'S': return 11;
        case '@': return 4;
        default: return 0;
    }
}

}  // namespace

Image ComposePreview(const Image& pieces, const Image& actors, const Image& panel) {
    Image screen(640, 480, Hex(0x000000));
    int playerX = 0, playerY = 0;
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 20; ++x)
            if (SampleRows[y][x] == '@') playerX = x, playerY = y;
    for (int y = 1; y <= 12; ++y) {
        for (int x = 1; x <= 18; ++x) {
            const int code = Code(SampleRows[y][x]);
            if (code == 0) continue;
            const int px = x * 36 - 40, py = y * 36 - 36;
            if (y == 1) screen.Fill(px, 0, 36, 12, Hex(0x000000));
            screen.DrawPart(pieces, (code & 15) * 36, (code >> 4) * 48, 36, 48, px, py);
            if (x == playerX && y == playerY) screen.DrawPart(actors, 180, 528, 36, 48, px, py);
        }
    }
    screen.DrawPart(panel, 0, 0, 640, 36, 0, 444);
    return screen;
}

}  // namespace kibbo::art
