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

}  // namespace

TRect HighScoreRowRect(int32_t rank) { return Bounds(RowLeft, RowTop + RowPitch * rank, RowWidth, RowHeight); }

TColor HighScoreRowColor(int32_t rank) {
    return RGBColor(uint8_t(40 + 16 * rank), 40, uint8_t(230 - 10 * rank));
}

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
        const TBitmapX font(archive, "Numeric3");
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
