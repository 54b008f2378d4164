// Drawing the board, the player and the bottom panel into the back buffer, the waiting animation
// and the rolling figures. "Show" always means: copy that rectangle of the back buffer to the
// same place of the window, where it is seen at once.
#include <algorithm>
#include <string>

#include "graphics/canvas_helpers.h"
#include "graphics/fills.h"
#include "graphics/fonts.h"
#include "graphics/kernels.h"
#include "platform/form.h"
#include "rules/anim_table.h"
#include "rules/stage.h"
#include "runtime/clock_waits.h"

namespace kibbo {

namespace {

// A picture is taller than its cell (48 pixels against 36), so the lower end of each one shares
// its pixels with the top of the picture one row down. The band painters below exist for this
// overlap.
constexpr int32_t Cell = Layout::CellSize;
constexpr int32_t Band = Layout::BandHeight;
constexpr int32_t Picture = Layout::PictureHeight;
constexpr int32_t NumberGlyphs = 14;

// Stands in for a sheet that is not loaded. It is static because Sheet hands out a reference to
// it.
const TBitmapX& EmptySheet() {
    static const TBitmapX empty;
    return empty;
}

// The low four bits of the code are the column and the high four the row: code 0x23 lies at (3 *
// 36, 2 * 48) = (108, 96).
TRect PieceRect(uint8_t code) { return Bounds((code & 15) * Cell, (code >> 4) * Picture, Cell, Picture); }
TRect ActorRect(int32_t frame) { return Bounds((frame % 10) * Cell, (frame / 10) * Picture, Cell, Picture); }
// For facings 0 to 3 this is the same place as ActorRect(115 + facing): frame 115 lies at (180,
// 528).
TRect StandingRect(PlayerFacing facing) { return Bounds(180 + Cell * int32_t(facing), 528, Cell, Picture); }
// The bands of the player's walk frames 0, 2, 4, 6 that the band painters restore.
TRect PlayerTopBand(PlayerFacing facing) { return Bounds(72 * int32_t(facing), 0, Cell, Band); }
TRect PlayerBottomBand(PlayerFacing facing) { return Bounds(72 * int32_t(facing), Cell, Cell, Band); }

// A panel figure with the digit font: capped at its limit, and never below 0.
void PanelNumber(TBitmapX& target, const TBitmapX& font, int32_t x, int32_t y, int32_t digits, int32_t value,
                 int32_t limit, bool zeroFill, int32_t mode = 0, bool dashes = false) {
    const int32_t shown = std::clamp(value, 0, limit);
    DrawFontNumber(target, font, x, y, digits, shown, zeroFill, false, mode, dashes, 0, 0, NumberGlyphs);
}

}  // namespace

// StoredWindow is used unchecked, so callers test HasWindow() first.
TBitmapX& TStage::Back() const { return StoredWindow->Back(); }

const TBitmapX& TStage::Sheet(const std::unique_ptr<TBitmapX>& sheet) const { return sheet ? *sheet : EmptySheet(); }

void TStage::ShowRect(const TRect& rect) {
    if (!HasWindow()) return;
    platform::Form& form = StoredWindow->Window();
    form.Canvas().CopyRect(rect, Back(), rect);
    form.PresentIfChanged();
}

// With withPlayer false the standing player is left out, so that an animation can put its own
// sprite on the cell. An empty cell returns before the player is considered and leaves the back
// buffer as it was.
void TStage::DrawCell(int32_t x, int32_t y, bool withPlayer) {
    if (!HasWindow()) return;
    const uint8_t code = State.At(x, y);
    if (code == CellCode::Empty) return;
    const int32_t px = PictureX(x), py = PictureY(y);
    // Nothing else ever paints above row 1: the transparent top of its pictures shows black.
    if (y == 1) FillColor(Back(), Bounds(px, 0, Cell, Band), 0);
    BlitKeyed(Back(), px, py, PieceRect(code), Sheet(Sheets.BPARTS));
    if (withPlayer && x == State.PlayerX && y == State.PlayerY) DrawStandingPlayer(Back(), State.Facing, px, py);
}

// Puts back the top band of a picture after a sprite has been drawn over the cell above it. Rows
// below InnerBottom are skipped, so callers may pass y + 1 without a test.
void TStage::DrawCellTop(int32_t x, int32_t y) {
    if (!HasWindow() || y > InnerBottom) return;
    const uint8_t code = State.At(x, y);
    const int32_t px = PictureX(x), py = PictureY(y);
    if (code != CellCode::Empty) {
        TRect top = PieceRect(code);
        top.Bottom = top.Top + Band;
        BlitKeyed(Back(), px, py, top, Sheet(Sheets.BPARTS));
    }
    if (x == State.PlayerX && y == State.PlayerY)
        BlitKeyed(Back(), px, py, PlayerTopBand(State.Facing), Sheet(Sheets.AParts));
}

// Repaints the front face of a cell, which lies behind the top of the picture one row down. It
// must come before DrawCell for that lower cell, whose transparent parts let it show.
void TStage::DrawCellBottom(int32_t x, int32_t y) {
    if (!HasWindow()) return;
    const int32_t px = PictureX(x);
    // A caller passes y - 1, which is 0 when the player stands in row 1. No picture lies there, so
    // the strip is cleared to black instead.
    if (y < 1) {
        FillColor(Back(), Bounds(px, 0, Cell, Band), 0);
        return;
    }
    const uint8_t code = State.At(x, y);
    if (code != CellCode::Empty) {
        // Skipping Cell pixels leaves the last 48 - 36 = 12 rows of the picture, which belong at y
        // * Cell on the screen.
        TRect bottom = PieceRect(code);
        bottom.Top += Cell;
        BlitKeyed(Back(), px, y * Cell, bottom, Sheet(Sheets.BPARTS));
    }
    if (x == State.PlayerX && y == State.PlayerY)
        BlitKeyed(Back(), px, y * Cell, PlayerBottomBand(State.Facing), Sheet(Sheets.AParts));
}

// Frame i of table row r: row 11, frame 3 is element 112 + 110 + 3 = 225, which holds actor frame
// 9.
void TStage::DrawAnimFrame(int32_t x, int32_t y, int32_t i, int32_t r) {
    if (y > InnerBottom) return;
    DrawActorFrame(AnimRowFrame(r, i), PictureX(x), PictureY(y));
}

void TStage::DrawActorFrame(int32_t frame, int32_t px, int32_t py) {
    if (!HasWindow()) return;
    DrawActorFrameInto(Back(), frame, px, py);
}

void TStage::DrawActorFrameInto(TBitmapX& target, int32_t frame, int32_t px, int32_t py) const {
    // The table marks the end of some rows with -1, and AnimFrameAt gives -1 outside the table;
    // both draw nothing.
    if (frame < 0) return;
    BlitKeyed(target, px, py, ActorRect(frame), Sheet(Sheets.AParts));
}

void TStage::DrawStandingPlayer(TBitmapX& target, PlayerFacing facing, int32_t px, int32_t py) const {
    BlitKeyed(target, px, py, StandingRect(facing), Sheet(Sheets.AParts));
}

void TStage::DrawPieceInto(TBitmapX& target, uint8_t code, int32_t px, int32_t py) const {
    if (code == CellCode::Empty) return;
    BlitKeyed(target, px, py, PieceRect(code), Sheet(Sheets.BPARTS));
}

// Bombs lie side by side in code order, so FirstBomb + 2 is at x = 180 + 72 = 252. The chain bomb
// has its own place and must be tested first.
TRect TStage::MovingBlockRect(uint8_t code) {
    if (code == CellCode::ChainBomb) return Bounds(288, 48, Cell, Picture);
    return Bounds(180 + Cell * (int32_t(code) - CellCode::FirstBomb), 480, Cell, Picture);
}

void TStage::DrawMovingBlock(uint8_t code, int32_t px, int32_t py) {
    if (!HasWindow() || !IsBomb(code)) return;
    BlitKeyed(Back(), px, py, MovingBlockRect(code), Sheet(Sheets.AParts));
}

// The preview has to come first: it dims the whole play area, and the board's pieces are then
// painted over it at full brightness.
void TStage::DrawStage() {
    if (PlayMode == PlayModeKind::Normal) DrawPreview();
    RedrawBoard(false);
}

void TStage::RedrawBoard(bool show) {
    if (!HasWindow()) return;
    // Row by row from the top: a lower row covers the front faces of the row above.
    for (int32_t y = InnerTop; y <= InnerBottom; ++y)
        for (int32_t x = InnerLeft; x <= InnerRight; ++x) DrawCell(x, y, true);
    if (show) StoredWindow->Window().Repaint();
}

void TStage::DrawPreview() {
    // The last stage has no next one to preview.
    if (!HasWindow() || StageNo >= StageCount) return;
    // The next stage lies uncentred behind this one; empty cells of this stage let it through.
    for (int32_t y = InnerTop; y <= InnerBottom; ++y) {
        for (int32_t x = InnerLeft; x <= InnerRight; ++x) {
            const uint8_t code = CellAt(State.PreviewLayer, x, y);
            if (code != CellCode::Empty)
                BlitKeyed(Back(), x * Cell - 40, PictureY(y), PieceRect(code), Sheet(Sheets.BPARTS));
        }
    }
    // This works on everything already in the play area, so it runs once after the loop and before
    // any piece of the current stage is drawn.
    ScaleBrightness(Back(), TRect{0, 0, 640, Layout::PlayAreaBottom}, 40, false);
}

// Overwrites the whole panel strip, so the figures must be drawn after it.
void TStage::DrawPanelBackground() {
    if (!HasWindow()) return;
    BlitCopy(Back(), 0, Layout::PlayAreaBottom, TRect{0, 0, 640, 36}, Sheet(Sheets.PlayStage));
}

void TStage::DrawTotal() {
    if (!HasWindow()) return;
    PanelNumber(Back(), Sheet(Sheets.Numeric3), 2, 448, 8, State.TotalScore, 99999999, true);
}

void TStage::DrawStageScoreField(int32_t value, int32_t x, int32_t y) {
    if (!HasWindow()) return;
    PanelNumber(Back(), Sheet(Sheets.Numeric2), x, y, 7, value, 9999999, true);
}

void TStage::DrawSteps() {
    if (!HasWindow()) return;
    PanelNumber(Back(), Sheet(Sheets.Numeric3), 290, 448, 4, State.Steps, 9999, true);
}

void TStage::DrawBestSteps(int32_t value) {
    if (!HasWindow()) return;
    PanelNumber(Back(), Sheet(Sheets.Numeric2), 372, 464, 4, value, 9999, true);
}

void TStage::DrawBestLine() {
    if (!HasWindow()) return;
    const StageRecord* record = RecordOf(StageNo);
    // BestSteps is shown only together with a best score of at least 1; in all other cases both
    // fields are drawn with the dashes flag.
    if (PlayMode == PlayModeKind::Normal && record && record->BestScore >= 1) {
        DrawStageScoreField(record->BestScore, 184, 464);
        DrawBestSteps(record->BestSteps);
        return;
    }
    PanelNumber(Back(), Sheet(Sheets.Numeric2), 184, 464, 7, 0, 0, true, 0, true);
    PanelNumber(Back(), Sheet(Sheets.Numeric2), 372, 464, 4, 0, 0, true, 0, true);
}

void TStage::DrawPanelStageNo() {
    if (!HasWindow()) return;
    PanelNumber(Back(), Sheet(Sheets.Numeric3), 424, 448, 3, StageNo, 999, false, DrawMode::Add, StageNo >= 1000);
}

void TStage::DrawBigStageNo(int32_t x, int32_t y) {
    if (!HasWindow()) return;
    PanelNumber(Back(), Sheet(Sheets.Numeric), x, y, 3, StageNo, 999, false, 0, StageNo >= 1000);
}

void TStage::DrawResultNumber(int32_t x, int32_t y, int32_t value) {
    if (!HasWindow()) return;
    PanelNumber(Back(), Sheet(Sheets.Numeric), x, y, 8, value, 99999999, true);
}

void TStage::DrawScores(bool show) {
    DrawTotal();
    DrawStageScoreField(State.StageScore, 184, 448);
    // Copies the full width of the strip, so panel figures drawn earlier, such as the steps, come
    // into view too.
    if (show) ShowRect(TRect{0, 448, 640, 480});
}

void TStage::DrawKeyIcon() {
    if (!HasWindow()) return;
    Back().DrawAndShow(487, 446, Sheet(Sheets.Key), &StoredWindow->Window());
    StoredWindow->Window().PresentIfChanged();
}

void TStage::EraseKeyIcon() {
    if (!HasWindow()) return;
    // The sheet's panel starts at row 0, so screen row 446 is sheet row 2, while the column stays
    // the same. Only the back buffer changes; the caller must show it.
    BlitCopy(Back(), 486, 446, TRect{486, 2, 519, 34}, Sheet(Sheets.PlayStage));
}

void TStage::IdleTick() {
    IdleTicks += 1;
    if (IdleTicks <= 200) return;
    // After about 22 seconds without a step the player turns to the viewer and waits.
    State.Facing = PlayerFacing::Down;
    // Drawing on even ticks only gives each frame two ticks.
    if (IdleTicks % 2 != 0) return;
    const int32_t x = State.PlayerX, y = State.PlayerY;
    // Painted from back to front: the face of the cell above, the cell without its standing
    // player, the sprite, then the top of the cell below, which covers the sprite's lower end.
    DrawCellBottom(x, y - 1);
    DrawCell(x, y, false);
    // Tick 202 gives 101 % 4 = 1, actor frame 8; tick 206 gives 103 % 4 = 3, actor frame 9.
    DrawAnimFrame(x, y, (IdleTicks / 2) % 4, Anim::WaitingRow);
    DrawCellTop(x, y + 1);
    ShowRect(Bounds(PictureX(x), PictureY(y), Cell, Picture));
}

// Returns the number of digits, also without a window. Digits are 20 pixels wide and centred on
// cx: four digits around 320 run from 280 to 360.
int32_t TStage::RollNumber(int32_t cx, int32_t y, int32_t value) {
    const std::string text = std::to_string(std::clamp(value, 0, 9999999));
    const int32_t n = int32_t(text.size());
    if (!HasWindow()) return n;
    const int32_t left = cx - 10 * n;
    platform::Form& form = StoredWindow->Window();
    bool metDigit = false;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t digit = text[size_t(k)] - '0';
        const TRect cell = Bounds(left + 20 * k, y, 20, 30);
        const auto background = Back().CopyOut(cell);
        TBitmapX work(20, 30, 0);
        metDigit = metDigit || digit > 0;
        // std::to_string writes no leading zeros, so only the value 0 itself rolls without a
        // delay.
        const int32_t delay = metDigit ? 6 : 0;
        // The digit slides down 28 pixels into place in 15 steps.
        for (int32_t s = -14; s <= 0; ++s) {
            const int32_t slot = StartTimer(delay);
            // Each step starts again from the saved background; otherwise the added digit would
            // pile up on its earlier positions.
            BlitCopy(work, 0, 0, background->BoundsRect(), *background);
            BlitAddKeyed(work, 0, 2 * s, Bounds(20 * digit, 0, 20, 30), Sheet(Sheets.Numeric3));
            DrawOnCanvas(form.Canvas(), cell.Left, cell.Top, work);
            form.PresentIfChanged();
            WaitTimer(slot, true);
        }
        // The steps went to the window alone; the finished digit is stored here so that a later
        // copy of the back buffer keeps it.
        BlitCopy(Back(), cell.Left, cell.Top, work.BoundsRect(), work);
    }
    return n;
}

}  // namespace kibbo
