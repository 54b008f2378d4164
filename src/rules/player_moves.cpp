// The player's moves on the game's board: the rules of rules/moves.h with their walk and push
// animations, the bookkeeping seen on the panel, undo and the step back.
#include "archive/qaf.h"
#include "platform/form.h"
#include "platform/trace.h"
#include "rules/anim_table.h"
#include "board/moves.h"
#include "rules/stage.h"
#include "rules/stage_animator.h"
#include "runtime/clock_waits.h"
#include "runtime/input.h"
#include "runtime/wave_sounds.h"
#include "runtime/runtime_state.h"

namespace kibbo {

namespace {

constexpr int32_t Cell = Layout::CellSize;
constexpr int32_t Picture = Layout::PictureHeight;
constexpr int32_t AnimationFrames = 6;
constexpr int32_t PixelsPerFrame = 6;

// 27 ms a frame, 47 ms for the last: the move ends on a short rest.
int32_t FrameTime(int32_t i) { return i == AnimationFrames ? 47 : 27; }

}  // namespace

// --- The moves ---

void TStage::MoveRight() { MoveIn(Direction::Right); }
void TStage::MoveLeft() { MoveIn(Direction::Left); }
void TStage::MoveUp() { MoveIn(Direction::Up); }
void TStage::MoveDown() { MoveIn(Direction::Down); }

void TStage::MoveIn(Direction direction) {
    const MoveResult result = Move(State, direction, Animator.get());
    // Walking into the open exit ends the attempt with the clear; the result ends the stage.
    if (result.Outcome == MoveOutcome::ClearedStage && HasWindow()) ShowResult(false);
}

int32_t TStage::PointerDirection() const {
    return kibbo::PointerDirection(PictureX(State.PlayerX), PictureY(State.PlayerY), Runtime().MousePos);
}

void TStage::MoveToPointer() {
    Direction direction;
    if (DirectionFromCode(PointerDirection(), direction)) {
        MoveIn(direction);
        return;
    }
    if (!HasWindow()) return;
    StoredWindow->SetGameMode(GameModeKind::Play);
    StoredWindow->StartAnimTimer();
}

void TStage::Undo() {
    if (!State.Snapshot.Valid) return;
    if (HasWindow()) StoredWindow->StopAnimTimer();
    kibbo::Undo(State);
    if (!State.HasKey) EraseKeyIcon();
    DrawSteps();
    DrawScores(false);
    RedrawBoard(true);
    SyncMenuItems();
    TraceScore();
    if (HasWindow()) StoredWindow->StartAnimTimer();
}

void TStage::BackOneStep() {
    if (!State.BackOneEnabled) return;
    if (HasWindow()) StoredWindow->StopAnimTimer();
    kibbo::BackOneStep(State);
    SyncMenuItems();
    DrawSteps();
    DrawScores(false);
    RedrawBoard(true);
    TraceScore();
    if (HasWindow()) StoredWindow->StartAnimTimer();
}

void TStage::SyncMenuItems() {
    if (!HasWindow()) return;
    StoredWindow->SetMenuItemEnabled(GameMenuItem::UnDo, State.UndoEnabled);
    StoredWindow->SetMenuItemEnabled(GameMenuItem::BackOne, State.BackOneEnabled);
}

void TStage::TraceScore() const { platform::Trace("score", State.TotalScore, State.StageScore, State.Steps); }

// --- The walk and push frames ---

void TStage::AnimateWalk(Direction direction) { AnimateMoveFrames(direction, InfoOf(direction).WalkFrames, 0); }

void TStage::AnimatePush(Direction direction, uint8_t code) {
    if (StoredArchive) PlayArchiveWave(*StoredArchive, "Move", false, false, false);
    AnimateMoveFrames(direction, InfoOf(direction).PushFrames, code);
}

// A walk repaints the player's cell and the next one; a push also the cell the block moves
// into, with the block one cell ahead of the player. Each frame: the bottom bands of the cells
// above, the covered cells, the sprites (the higher one first), the top bands of the cells below.
void TStage::AnimateMoveFrames(Direction direction, int32_t firstFrame, uint8_t blockCode) {
    const DirectionInfo& info = InfoOf(direction);
    const int32_t cells = blockCode != 0 ? 3 : 2;
    const int32_t x = State.PlayerX, y = State.PlayerY;
    const int32_t px = PictureX(x), py = PictureY(y);
    // The covered cells run from (x0, y0) in the direction of the move, left to right or top down.
    const int32_t x0 = info.Dx < 0 ? x - (cells - 1) : x;
    const int32_t y0 = info.Dy < 0 ? y - (cells - 1) : y;
    const int32_t stepX = info.Dy == 0 ? 1 : 0, stepY = 1 - stepX;
    const bool blockFirst = info.Dy < 0;  // moving up, the block is higher on the screen
    const TRect shown = info.Dy == 0 ? Bounds(PictureX(x0), py, cells * Cell, Picture)
                                     : Bounds(px, info.Dy < 0 ? py - (cells - 1) * Picture : py, Cell, cells * Picture);
    for (int32_t i = 1; i <= AnimationFrames; ++i) {
        const int32_t slot = StartTimer(FrameTime(i));
        const int32_t frame = AnimFrameAt(firstFrame + i - 1);
        const int32_t sx = px + info.Dx * PixelsPerFrame * i, sy = py + info.Dy * PixelsPerFrame * i;
        if (stepX) {
            for (int32_t k = 0; k < cells; ++k) DrawCellBottom(x0 + k, y - 1);
        } else {
            DrawCellBottom(x, y0 - 1);
        }
        for (int32_t k = 0; k < cells; ++k) DrawCell(x0 + stepX * k, y0 + stepY * k, false);
        if (blockCode != 0 && blockFirst) DrawMovingBlock(blockCode, sx + info.Dx * Cell, sy + info.Dy * Cell);
        DrawActorFrame(frame, sx, sy);
        if (blockCode != 0 && !blockFirst) DrawMovingBlock(blockCode, sx + info.Dx * Cell, sy + info.Dy * Cell);
        if (stepX) {
            for (int32_t k = 0; k < cells; ++k) DrawCellTop(x0 + k, y + 1);
        } else {
            DrawCellTop(x, y0 + cells);
        }
        ShowRect(shown);
        WaitTimer(slot, false);
    }
}

// --- The hooks of a move ---

void StageAnimator::MoveStarting(const BoardState&, Direction) {
    StoredStage.StoredWindow->SetGameMode(GameModeKind::Busy);
    StoredStage.StoredWindow->StopAnimTimer();
}

void StageAnimator::MenuItemsChanged(const BoardState&) { StoredStage.SyncMenuItems(); }

void StageAnimator::EnteringExit(const BoardState&) { StoredStage.StoredWindow->SetPopupEnabled(false); }

void StageAnimator::Walking(const BoardState&, Direction direction) { StoredStage.AnimateWalk(direction); }

void StageAnimator::Pushing(const BoardState&, Direction direction, uint8_t code) {
    StoredStage.AnimatePush(direction, code);
}

void StageAnimator::Stepped(const BoardState& state, const StepRecord& step) {
    StoredStage.DrawSteps();
    StoredStage.DrawScores(false);
    StoredStage.IdleTicks = 0;
    if (StoredStage.PlayMode == PlayModeKind::TestRecord) {
        SetLayerAt(StoredStage.VisitedLayer, state.PlayerX, state.PlayerY, uint8_t(1));
        StoredStage.AppendRecording(uint8_t(step.Dir));
    }
    StoredStage.TraceScore();
}

void StageAnimator::MatchCheckStarting(const BoardState&) { StoredStage.StoredWindow->SetPopupEnabled(false); }

void StageAnimator::MatchCheckEnded(const BoardState&) {
    if (StoredStage.PlayMode != PlayModeKind::Demonstration && StoredStage.PlayMode != PlayModeKind::TestReplay)
        StoredStage.StoredWindow->SetPopupEnabled(true);
    StoredStage.StoredWindow->SetGameMode(GameModeKind::Play);
}

void StageAnimator::MoveEnded(const BoardState&, const MoveResult&) {
    StoredStage.RedrawBoard(true);
    Pause(40, false);
    StoredStage.StoredWindow->SetGameMode(GameModeKind::Play);
    StoredStage.StoredWindow->StartAnimTimer();
}

}  // namespace kibbo
