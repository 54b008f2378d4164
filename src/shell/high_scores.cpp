#include "shell/high_scores.h"

#include <memory>

#include "effects/effect_frame.h"
#include "effects/reveal_effects.h"
#include "graphics/bitmap_x.h"
#include "graphics/fills.h"
#include "graphics/fonts.h"
#include "platform/form.h"
#include "rules/game_window.h"
#include "runtime/clock_waits.h"
#include "shell/shell_state.h"

namespace kibbo {

namespace {

constexpr int32_t RowLeft = 170;
constexpr int32_t RowTop = 119;
constexpr int32_t RowPitch = 35;
constexpr int32_t RowWidth = 350;
constexpr int32_t RowHeight = 34;
// Inside a row: the rank, two cells padded with spaces; the score, eight cells padded with zeros.
constexpr int32_t RankX = 50;
constexpr int32_t ScoreX = 130;
constexpr int32_t FiguresY = 1;
constexpr int32_t DigitGlyphs = 14;
constexpr int32_t EndWaitMs = 10000;

void DrawRowFigures(TBitmapX& dest, const TBitmapX& font, int32_t x, int32_t y, int32_t rank, int32_t score) {
    DrawFontNumber(dest, font, x + RankX, y + FiguresY, 2, rank + 1, false, false, DrawMode::Copy, false, 0, 0,
                   DigitGlyphs);
    DrawFontNumber(dest, font, x + ScoreX, y + FiguresY, 8, score, true, false, DrawMode::Copy, false, 0, 0,
                   DigitGlyphs);
}

// The digit strip fills its cells with the colour of the panel's wells, so that a figure there
// overwrites the one before; on the coloured rows those cells would stand out as dark boxes. The
// rows draw from a copy in which that colour (the corner of the blank glyph) is the key colour.
std::unique_ptr<TBitmapX> KeyedDigits(const TBitmapX& font) {
    std::unique_ptr<TBitmapX> keyed = font.CopyOut(font.BoundsRect());
    if (!keyed) return keyed;
    const int32_t glyphWidth = keyed->Width() / DigitGlyphs;
    const int32_t blankGlyph = 12;
    if (glyphWidth < 1) return keyed;
    const uint8_t* cell = keyed->PixelPtr(blankGlyph * glyphWidth, 0);
    const uint8_t well[3] = {cell[0], cell[1], cell[2]};
    for (int32_t y = 0; y < keyed->Height(); ++y) {
        for (int32_t x = 0; x < keyed->Width(); ++x) {
            uint8_t* p = keyed->PixelPtr(x, y);
            if (p[0] == well[0] && p[1] == well[1] && p[2] == well[2]) {
                p[0] = 0xFF;  // blue, green, red: magenta
                p[1] = 0x00;
                p[2] = 0xFF;
            }
        }
    }
    return keyed;
}

}  // namespace

TRect HighScoreRowRect(int32_t rank) { return Bounds(RowLeft, RowTop + RowPitch * rank, RowWidth, RowHeight); }

TColor HighScoreRowColor(int32_t rank) { return RGBColor(uint8_t(40 + 16 * rank), 40, uint8_t(230 - 10 * rank)); }

void ShowHighScores(IGameWindow& window, std::span<const int32_t> highScores, bool& skipHighScores) {
    TBitmapX& back = window.Back();
    platform::Form& form = window.Window();
    const TQAF* archive = Archive.get();

    window.SetWaitCursor(GameCursor::Busy, true);
    FillColor(back, back.BoundsRect(), RGBColor(30, 0, 0), &form);
    DrawEntryWithEffect(back, 110, 10, archive, "hiscore", RevealKind::Add, 1, 0, nullptr);
    DrawEntryWithEffect(back, 0, 180, archive, "hsdeco", RevealKind::Add, 1, 0, &form);
    Pause(100, true);

    {
        const TBitmapX strip(archive, "Numeric3");
        const std::unique_ptr<TBitmapX> keyed = KeyedDigits(strip);
        const TBitmapX& font = keyed ? *keyed : strip;
        const bool effectOn = window.EffectOn();
        for (int32_t rank = 0; rank < HighScoreRows; ++rank) {
            const TRect row = HighScoreRowRect(rank);
            const TColor colour = HighScoreRowColor(rank);
            const int32_t score = size_t(rank) < highScores.size() ? highScores[size_t(rank)] : 0;
            TRect textRect;
            if (effectOn) {
                const std::unique_ptr<TBitmapX> tile = back.CopyOut(row);
                if (!tile) continue;
                FillBalloon(*tile, tile->BoundsRect(), 0, colour, nullptr, textRect);
                DrawRowFigures(*tile, font, 0, 0, rank, score);
                back.DrawSurface(row.Left, row.Top, *tile, DrawMode::Copy, nullptr);
                // The row unrolls downwards: the whole tile squeezed into a growing height.
                for (int32_t h = 1; h <= RowHeight; ++h) {
                    effects::FrameDeadline frame(5);
                    form.Canvas().StretchDraw(Bounds(row.Left, row.Top, RowWidth, h), *tile, tile->BoundsRect());
                    frame.Wait(true);
                }
            } else {
                effects::FrameDeadline frame(50 - 3 * rank);
                FillBalloon(back, row, 0, colour, nullptr, textRect);
                DrawRowFigures(back, font, row.Left, row.Top, rank, score);
                form.Repaint();
                frame.Wait(true);
            }
        }
    }

    window.SetGameMode(GameModeKind::TitleIdle);
    window.SetWaitCursor(GameCursor::Click, true);
    WaitForInput(EndWaitMs);
    window.SetWaitCursor(GameCursor::Click, false);
    skipHighScores = !skipHighScores;
}

}  // namespace kibbo
