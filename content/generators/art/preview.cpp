// Looks at the pictures the way the game puts them together, with the engine's own surfaces,
// keyed blits and digit routine (not sources: written only when the topic is asked for by name):
//   preview-board.png   a sample board in the game's drawing order, the player and the panel
//   preview-blasts.png  every animation row frame by frame at a cell under a wall, with pop-ups
//   preview-start.png   the start card with a stage number and the author line
//   preview-result.png  the result screen with its figures, the flag and the waiting player
#include <string>

#include "actors.h"
#include "cards.h"
#include "content/surface_image.h"
#include "glyphs.h"
#include "graphics/fonts.h"
#include "graphics/kernels.h"
#include "palette.h"
#include "panel.h"
#include "pieces.h"
#include "topics.h"

namespace kibbo::art {
namespace {

namespace fs = std::filesystem;

// A sample stage: one character a cell; see Code().
const char* const SampleRows[14] = {
    "....................", ".1111111111111111111", ".1444441444448444441", ".14L4@41>474<1444441",
    ".144#44144*444;44441", ".1444441444444444441", ".111191114444:444441", ".14444414444A4B4C441",
    ".1442444D44444444441", ".144444444E44F44G4H1", ".16444M44444444N4O41", ".1444444P44Q44R44S41",
    ".1111111111111111111", "....................",
};

int Code(char c) {
    static const std::string from = "1423678 9:<>L#*;ABCDEFGHMNOPQRS@";
    static const int to[] = {1,  4,  2,  3,  6,  7,  8,  0,  9,  10, 24, 25, 26, 28, 29, 30,
                             31, 32, 36, 12, 14, 15, 17, 18, 19, 20, 33, 13, 16, 23, 11, 4};
    const size_t at = from.find(c);
    return at == std::string::npos ? 0 : to[at];
}

std::unique_ptr<TBitmapX> Surface(const Image& image) {
    auto surface = std::make_unique<TBitmapX>();
    content::ImageToSurface(image.Keyed(), *surface, false);
    return surface;
}

void Piece(TBitmapX& screen, const TBitmapX& pieces, int code, int32_t px, int32_t py) {
    BlitKeyed(screen, px, py, Bounds((code & 15) * 36, (code >> 4) * 48, 36, 48), pieces);
}
void Frame(TBitmapX& screen, const TBitmapX& actors, int frame, int32_t px, int32_t py) {
    BlitKeyed(screen, px, py, Bounds((frame % 10) * 36, (frame / 10) * 48, 36, 48), actors);
}

void Save(const fs::path& path, const TBitmapX& screen) { SavePng(path.string(), content::SurfaceToImage(screen)); }

struct Sheets {
    std::unique_ptr<TBitmapX> Pieces = Surface(BoardPieceSheet());
    std::unique_ptr<TBitmapX> Actors = Surface(ActorSheet());
    std::unique_ptr<TBitmapX> Panel = Surface(PanelPicture());
    std::unique_ptr<TBitmapX> Big = Surface(BigDigits());
    std::unique_ptr<TBitmapX> Small = Surface(SmallDigits());
    std::unique_ptr<TBitmapX> PanelFigures = Surface(PanelDigits());
    std::unique_ptr<TBitmapX> Pop = Surface(PopDigits());
    std::unique_ptr<TBitmapX> Text = Surface(TextStrip({palette::White, Hex(0xA8C8F0), palette::Navy}));
};

void BoardPreview(const Sheets& s, const fs::path& path) {
    TBitmapX screen(640, 480, 0);
    for (int y = 1; y <= 12; ++y) {
        for (int x = 1; x <= 18; ++x) {
            const int code = Code(SampleRows[y][x]);
            if (code == 0) continue;
            const int32_t px = x * 36 - 40, py = y * 36 - 36;
            Piece(screen, *s.Pieces, code, px, py);
            if (SampleRows[y][x] == '@') Frame(screen, *s.Actors, 115, px, py);
        }
    }
    BlitCopy(screen, 0, 444, Bounds(0, 0, 640, 36), *s.Panel);
    DrawFontNumber(screen, *s.PanelFigures, 2, 448, 8, 12345, true, false, 0, false, 0, 0, 14);
    DrawFontNumber(screen, *s.Small, 184, 448, 7, 1200, true, false, 0, false, 0, 0, 14);
    DrawFontNumber(screen, *s.Small, 184, 464, 7, 0, false, false, 0, true, 0, 0, 14);
    DrawFontNumber(screen, *s.PanelFigures, 290, 448, 4, 37, true, false, 0, false, 0, 0, 14);
    DrawFontNumber(screen, *s.Small, 372, 464, 4, 0, false, false, 0, true, 0, 0, 14);
    DrawFontNumber(screen, *s.PanelFigures, 424, 448, 3, 7, false, false, 1, false, 0, 0, 14);
    Save(path, screen);
}

// The animation rows of the game's table: 14 rows of 10 frames (-1 ends a row early).
const int Rows[14][10] = {
    {95, 96, 97, 98, 99, -1, 0, 0, 0, 0},          {50, 51, 52, 53, 54, 110, 111, 112, 113, 114},
    {55, 56, 57, 58, 59, 35, 36, 37, 38, 39},      {55, 56, 57, 58, 59, 40, 41, 42, 43, 44},
    {60, 61, 62, 63, 64, 45, 46, 47, 48, 49},      {65, 66, 67, 68, 69, 30, 31, 32, 33, 34},
    {70, 71, 72, 73, 74, 30, 31, 32, 33, 34},      {75, 76, 77, 78, 79, 30, 31, 32, 33, 34},
    {80, 81, 82, 83, 84, 30, 31, 32, 33, 34},      {85, 86, 87, 88, 89, 30, 31, 32, 33, 34},
    {90, 91, 92, 93, 94, 110, 111, 112, 113, 114}, {8, 8, 8, 9, -1, 0, 0, 0, 0, 0},
    {120, 121, 122, 123, 124, 30, 31, 32, 33, 34}, {125, 126, 127, 128, 129, 30, 31, 32, 33, 34},
};
// The piece each row starts from and the one it leaves.
const int RowPieces[14][2] = {{6, 3},  {24, 4}, {25, 6}, {25, 3}, {26, 7}, {28, 4}, {29, 4},
                              {30, 4}, {31, 4}, {32, 4}, {36, 4}, {4, 4},  {9, 4},  {10, 4}};

void BlastPreview(const Sheets& s, const fs::path& path) {
    // Each row: the starting piece, frames 0..9, the piece it leaves; a wall above each cell.
    TBitmapX screen(12 * 40 + 8, 14 * 96 + 40, 0x302020);
    for (int r = 0; r < 14; ++r) {
        for (int i = 0; i < 12; ++i) {
            const int32_t px = 8 + i * 40, py = 40 + r * 96;
            // The cell as it stood, then the wall above redrawn over its top as every frame does.
            Piece(screen, *s.Pieces, i == 11 ? 4 : RowPieces[r][0], px, py);
            Piece(screen, *s.Pieces, 1, px, py - 36);
            if (i == 0) {
                if (r == 11) Frame(screen, *s.Actors, 115, px, py);
                continue;
            }
            if (i == 11 && r == 11) continue;
            if (i == 11) {
                Piece(screen, *s.Pieces, RowPieces[r][1], px, py);
                continue;
            }
            const int frame = Rows[r][i - 1];
            if (frame < 0) continue;
            // With the score pop-up on the blasts.
            Frame(screen, *s.Actors, frame, px, py);
            if (r >= 1 && r != 11 && i <= 9) {
                for (int twice = 0; twice < 2; ++twice)
                    DrawFontNumber(screen, *s.Pop, px, py + 9 - i, 5, 200, false, false, 4, false, 0, 0, 14);
            }
        }
    }
    Save(path, screen);
}

void StartPreview(const Sheets& s, const fs::path& path) {
    TBitmapX screen(640, 480, 0);
    const auto card = Surface(StartCard());
    BlitCopy(screen, 230, 170, card->BoundsRect(), *card);
    DrawFontNumber(screen, *s.Big, 286, 220, 3, 12, false, false, 0, false, 0, 0, 14);
    const std::string line = "Stage constructor is the Kibbo team";
    DrawFontText(screen, *s.Text, (640 - 9 * int32_t(line.size())) / 2, 360, line + ".", 0, 0, 0);
    Frame(screen, *s.Actors, 117, 302, 120);
    Save(path, screen);
}

void ResultPreview(const Sheets& s, const fs::path& path) {
    TBitmapX screen(640, 480, 0);
    const Image resultImage = ResultCard();
    const auto result = Surface(resultImage);
    const auto flag = Surface(BonusFlag(resultImage));
    BlitCopy(screen, 160, 35, result->BoundsRect(), *result);
    DrawFontNumber(screen, *s.Big, 330, 80, 3, 7, false, false, 0, false, 0, 0, 14);
    DrawFontNumber(screen, *s.Big, 224, 225, 8, 58, true, false, 0, false, 0, 0, 14);
    DrawFontNumber(screen, *s.Big, 224, 315, 8, 1826, true, false, 0, false, 0, 0, 14);
    BlitCopy(screen, 180, 315, flag->BoundsRect(), *flag);
    DrawFontNumber(screen, *s.Big, 224, 410, 8, 23456, true, false, 0, false, 0, 0, 14);
    Frame(screen, *s.Actors, 8, 440, 120);
    Save(path, screen);
}

}  // namespace

void WritePreviews(const fs::path& dir) {
    const Sheets sheets;
    BoardPreview(sheets, dir / "preview-board.png");
    BlastPreview(sheets, dir / "preview-blasts.png");
    StartPreview(sheets, dir / "preview-start.png");
    ResultPreview(sheets, dir / "preview-result.png");
}

}  // namespace kibbo::art
