// What happens on the board beyond walking and pushing: the key and the exit opening, a bomb
// sinking into a hole, the explosion frames with their pop-up scores and the bonus figure, and
// the stage clear with the player going down the exit. The rules have already decided every
// change (rules/stage_clear.h, rules/explosions.h); this is how the game shows them.
#include <algorithm>

#include "archive/qaf.h"
#include "effects/reveal_effects.h"
#include "graphics/canvas_helpers.h"
#include "graphics/fills.h"
#include "graphics/fonts.h"
#include "graphics/kernels.h"
#include "platform/application.h"
#include "platform/form.h"
#include "rules/anim_table.h"
#include "rules/stage.h"
#include "rules/stage_animator.h"
#include "board/stage_clear.h"
#include "runtime/clock_waits.h"
#include "runtime/wave_sounds.h"

namespace kibbo {

namespace {

constexpr int32_t Cell = Layout::CellSize;
constexpr int32_t Picture = Layout::PictureHeight;
constexpr int32_t NumberGlyphs = 14;

// The rectangle shown by the one-cell animations: the cell's picture and the one above it.
TRect CellColumnRect(int32_t px, int32_t py) { return Bounds(px, py - Picture, Cell, 2 * Picture); }

bool ShowsItself(PlayModeKind mode) { return mode == PlayModeKind::Demonstration || mode == PlayModeKind::TestReplay; }

}  // namespace

// --- The key ---

void TStage::AnimateKeyTaken() {
    if (StoredArchive) PlayArchiveWave(*StoredArchive, "GETKEY", false, false, true);
    DrawKeyIcon();
}

// The closed exit opens in five ever quicker frames drawn over it, then a short pause.
void TStage::AnimateExitOpening(int32_t exitX, int32_t exitY) {
    if (!HasWindow()) return;
    const int32_t px = PictureX(exitX), py = PictureY(exitY);
    for (int32_t i = 0; i <= 4; ++i) {
        const int32_t slot = StartTimer(StoredWindow->EffectOn() ? 60 - 10 * i : 1);
        DrawCellBottom(exitX, exitY - 1);
        DrawAnimFrame(exitX, exitY, i, Anim::ExitOpeningRow);
        DrawCellTop(exitX, exitY + 1);
        ShowRect(CellColumnRect(px, py));
        WaitTimer(slot, false);
    }
    Pause(60, true);
}

// --- Holes ---

void TStage::DropBlock(int32_t holeX, int32_t holeY, uint8_t code) {
    if (StoredArchive) PlayArchiveWave(*StoredArchive, "DROP", false, false, true);
    if (!HasWindow()) return;
    const bool effect = StoredWindow->EffectOn();
    const int32_t px = PictureX(holeX), py = PictureY(holeY);
    const TRect shown = CellColumnRect(px, py);
    // The row below the hole first: after a push upward the player stands there now.
    DrawCell(holeX, holeY + 1, true);
    DrawCellTop(holeX, holeY + 2);

    // The block sinks: its lower edge stays at py + 46 while it slides down and is cut from below.
    const TRect block = MovingBlockRect(code);
    for (int32_t k = 0; k <= 7; ++k) {
        const int32_t slot = StartTimer(effect ? 40 : 1);
        DrawCellBottom(holeX, holeY - 1);
        DrawCell(holeX, holeY, false);
        if (IsBomb(code)) {
            BlitKeyed(Back(), px, py + 2 * k, Bounds(block.Left, block.Top, Cell, 46 - 2 * k), Sheet(Sheets.AParts));
        }
        DrawCellTop(holeX, holeY + 1);
        ShowRect(shown);
        WaitTimer(slot, false);
    }
    // The hole fills: eight half blends of the floor's lower 36 rows bring it almost to full strength.
    for (int32_t k = 0; k < 8; ++k) {
        const int32_t slot = StartTimer(effect ? 100 : 1);
        DrawRectWithEffect(Back(), px, py + Layout::BandHeight, Bounds(4 * Cell, Layout::BandHeight, Cell, Cell),
                           Sheet(Sheets.BPARTS), RevealKind::Half, 1, 0, nullptr);
        DrawCellTop(holeX, holeY + 1);
        ShowRect(shown);
        WaitTimer(slot, false);
    }
}

// --- Explosions ---

// One frame: every inner cell, column by column, either shows the frame of its row that its
// counter names (with its score rising into place while the effects are on) or is drawn as it
// now stands. Each cell that starts on this frame also brings the panel up to its points.
void TStage::AnimateExplosionFrame(const ExplosionFrameInfo& frame) {
    if (!HasWindow() || !frame.Counters || !frame.Marks) return;
    const bool effect = StoredWindow->EffectOn();
    const int32_t slot = StartTimer(effect ? 50 : 1);
    const TBitmapX& popupFont = Sheet(Sheets.Numeric4);
    auto popup = [&](int32_t x, int32_t y, int32_t offset) {
        if (!effect) return;
        const int32_t figure = 100 * LayerAt(*frame.Marks, x, y);
        // Drawn twice in the half blend: it ends at three quarters strength.
        for (int32_t k = 0; k < 2; ++k)
            DrawFontNumber(Back(), popupFont, PictureX(x), PictureY(y) + offset, 5, figure, false, false, 4, false, 0,
                           0, NumberGlyphs);
    };
    size_t started = 0;
    for (int32_t x = InnerLeft; x <= InnerRight; ++x) {
        for (int32_t y = InnerTop; y <= InnerBottom; ++y) {
            const int32_t counter = LayerAt(frame.Counters->Counter, x, y);
            const int32_t row = LayerAt(frame.Counters->Row, x, y);
            if (counter == 0) {
                DrawAnimFrame(x, y, 0, row);
                popup(x, y, 8);
                // The cells that started are listed in this same scan order.
                if (started < frame.Started.size()) {
                    const BlastCell& cell = frame.Started[started++];
                    DrawFontNumber(Back(), Sheet(Sheets.Numeric3), 2, 448, 8, std::clamp(cell.TotalAfter, 0, 99999999),
                                   true, false, 0, false, 0, 0, NumberGlyphs);
                    DrawStageScoreField(cell.StageAfter, 184, 448);
                    ShowRect(TRect{0, 448, 640, 480});
                }
            } else if (counter >= 1 && counter <= 8) {
                DrawAnimFrame(x, y, counter, row);
                popup(x, y, 8 - counter);
            } else {
                DrawCell(x, y, true);
            }
        }
    }
    WaitTimer(slot, false);
    ShowRect(TRect{InnerLeft * Cell + ScrollX - 40, InnerTop * Cell - Picture, InnerRight * Cell + ScrollX - 4,
                   InnerBottom * Cell + Layout::BandHeight});
    if (!frame.WaveFrame) platform::Application::Instance().ProcessMessages();
}

// The bonus figure of a large explosion: display only, its points are already counted.
void TStage::AnimateExplosionEnd(const ExplosionResult& result) {
    if (!HasWindow() || !result.ShowsBonus() || !StoredWindow->EffectOn()) return;
    platform::Form& form = StoredWindow->Window();
    const int32_t slot = StartTimer(1000);
    const TRect area = Bounds(240, 180, 160, 30);
    const auto kept = Back().CopyOut(area);
    HalveBrightness(Back(), area, false);
    const int32_t n = RollNumber(320, 180, result.BonusFigure());
    // A click or key only cuts the wipe short; the board under the figure comes back either way,
    // since the redraw after the move leaves empty cells alone and the figure would stay there.
    const bool cut = WaitTimerOrClick(slot, true);
    if (!kept) return;
    if (!cut) {
        // Wiped from left to right, slice by slice.
        for (int32_t k = 0; k <= n; ++k) {
            const int32_t step = StartTimer(25);
            TRect slice = Bounds(20 * k - 10 * n + 80, 0, 20, 40);
            slice.Bottom = std::min(slice.Bottom, kept->Height());
            if (auto part = kept->CopyOut(slice)) {
                DrawOnCanvas(form.Canvas(), 20 * k - 10 * n + 320, 180, *part);
                form.PresentIfChanged();
            }
            WaitTimer(step, true);
        }
    }
    BlitCopy(Back(), area.Left, area.Top, kept->BoundsRect(), *kept);
    ShowRect(area);
}

// --- The stage clear ---

void TStage::StageClear() { kibbo::StageClear(State, Animator.get()); }

// The player goes down the exit; in a recorded test play the cells it walked on light up
// until a click.
void TStage::AnimateStageClear() {
    IdleTicks = 0;
    if (!HasWindow()) return;
    IGameWindow& window = *StoredWindow;
    window.SetWaitCursor(GameCursor::Busy, true);
    DrawScores(true);
    if (StoredArchive) PlayArchiveWave(*StoredArchive, "clear", false, false, true);
    const bool effect = window.EffectOn();
    const int32_t x = State.PlayerX, y = State.PlayerY;
    const int32_t px = PictureX(x), py = PictureY(y);
    auto frame = [&](int32_t index) {
        DrawCellBottom(x, y - 1);
        DrawCell(x, y, false);
        DrawActorFrame(AnimFrameAt(index), px, py);
        DrawCellTop(x, y + 1);
        ShowRect(CellColumnRect(px, py));
    };
    for (int32_t i = 0; i < 11; ++i) {
        const int32_t slot = StartTimer(effect ? 90 : 15);
        frame(Anim::ClearFirst + i);
        WaitTimer(slot, false);
    }
    Pause(500, true);
    for (int32_t i = 0; i < 6; ++i) {
        const int32_t slot = StartTimer(effect ? 100 : 15);
        frame(Anim::ClearSecond + i);
        WaitTimer(slot, true);
    }
    if (PlayMode == PlayModeKind::TestRecord) {
        for (int32_t cx = InnerLeft; cx <= InnerRight; ++cx)
            for (int32_t cy = InnerTop; cy <= InnerBottom; ++cy)
                if (LayerAt(VisitedLayer, cx, cy) != 0)
                    AddBrightness(Back(), Bounds(cx * Cell + ScrollX - 36, cy * Cell - 20, 28, 28), 80, false);
        window.Window().Repaint();
        window.SetWaitCursor(GameCursor::Click, true);
        WaitForClick(false);
    }
}

void TStage::AnimateClearBonus(const ClearResult& clear) {
    if (!HasWindow()) return;
    if (clear.AllBombsCleared) {
        ScaleBrightness(Back(), Bounds(280, 180, 80, 30), 40, false);
        RollNumber(320, 180, NoBombBonus);
        DrawScores(true);
    }
    if (!ShowsItself(PlayMode)) WaitForInput(500);
}

// --- Their hooks ---

void StageAnimator::KeyTaken(const BoardState&) { StoredStage.AnimateKeyTaken(); }

void StageAnimator::ExitOpening(const BoardState&, int32_t exitX, int32_t exitY) {
    StoredStage.AnimateExitOpening(exitX, exitY);
}

void StageAnimator::Dropping(const BoardState&, int32_t holeX, int32_t holeY, uint8_t code) {
    StoredStage.DropBlock(holeX, holeY, code);
}

void StageAnimator::ExplosionStarting(const BoardState&, const ExplosionResult&) {
    if (!ShowsItself(StoredStage.PlayMode)) StoredStage.StoredWindow->SetWaitCursor(GameCursor::Busy, true);
    if (StoredStage.StoredArchive) PlayArchiveWave(*StoredStage.StoredArchive, "BOMB", false, false, true);
}

void StageAnimator::ExplosionFrame(const BoardState&, const ExplosionFrameInfo& frame) {
    StoredStage.AnimateExplosionFrame(frame);
}

void StageAnimator::ExplosionEnded(const BoardState&, const ExplosionResult& result) {
    StoredStage.BlastMarks = result.Marks;
    StoredStage.AnimateExplosionEnd(result);
    if (!ShowsItself(StoredStage.PlayMode)) {
        StoredStage.StoredWindow->SetPopupEnabled(true);
        StoredStage.StoredWindow->SetWaitCursor(GameCursor::Busy, false);
    }
}

void StageAnimator::StageClearStarting(const BoardState&) { StoredStage.AnimateStageClear(); }

void StageAnimator::StageClearCounted(const BoardState&, const ClearResult& clear) {
    StoredStage.AnimateClearBonus(clear);
}

}  // namespace kibbo
