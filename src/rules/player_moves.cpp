// The player's moves on the game's board: the rules of rules/moves.h with their walk and push
// animations, the bookkeeping seen on the panel, undo and the step back.
#include "archive/qaf.h"
#include "platform/form.h"
#include "platform/trace.h"
#include "rules/anim_table.h"
#include "rules/moves.h"
#include "rules/stage.h"
#include "rules/stage_animator.h"
#include "runtime/clock_waits.h"
#include "runtime/input.h"
#include "runtime/wave_sounds.h"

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
    const MoveResult result = Move(State, direction, animator_.get());
    // Walking into the open exit ends the attempt with the clear; the result ends the stage.
    if (result.Outcome == MoveOutcome::ClearedStage && HasWindow()) ShowResult(false);
}

int32_t TStage::PointerDirection() const {
    return kibbo::PointerDirection(PictureX(State.PlayerX), PictureY(State.PlayerY), MousePos);
}

void TStage::MoveToPointer() {
    Direction direction;
    if (DirectionFromCode(PointerDirection(), direction)) {
        MoveIn(direction);
        return;
    }
    if (!HasWindow()) return;
    window_->SetGameMode(GameModeKind::Play);
    window_->StartAnimTimer();
}

void TStage::Undo() {
    if (!State.Snapshot.Valid) return;
    if (HasWindow()) window_->StopAnimTimer();
    kibbo::Undo(State);
    if (!State.HasKey) EraseKeyIcon();
    DrawSteps();
    DrawScores(false);
    RedrawBoard(true);
    SyncMenuItems();
    TraceScore();
    if (HasWindow()) window_->StartAnimTimer();
}

void TStage::BackOneStep() {
    if (!State.BackOneEnabled) return;
    if (HasWindow()) window_->StopAnimTimer();
    kibbo::BackOneStep(State);
    SyncMenuItems();
    DrawSteps();
    DrawScores(false);
    RedrawBoard(true);
    TraceScore();
    if (HasWindow()) window_->StartAnimTimer();
}

void TStage::SyncMenuItems() {
    if (!HasWindow()) return;
    window_->SetMenuItemEnabled(GameMenuItem::UnDo, State.UndoEnabled);
    window_->SetMenuItemEnabled(GameMenuItem::BackOne, State.BackOneEnabled);
}

void TStage::TraceScore() const { platform::Trace("score", State.TotalScore, State.StageScore, State.Steps); }

// --- The walk and push frames ---

void TStage::AnimateWalk(Direction direction) {
    const int32_t x = State.PlayerX, y = State.PlayerY;
    const int32_t px = PictureX(x), py = PictureY(y);
    const int32_t first = InfoOf(direction).WalkFrames;
    for (int32_t i = 1; i <= AnimationFrames; ++i) {
        const int32_t slot = StartTimer(FrameTime(i));
        const int32_t frame = AnimFrameAt(first + i - 1);
        const int32_t d = PixelsPerFrame * i;
        TRect shown;
        switch (direction) {
            case Direction::Right:
            case Direction::Left: {
                const int32_t x0 = direction == Direction::Right ? x : x - 1;
                DrawCellBottom(x0, y - 1), DrawCellBottom(x0 + 1, y - 1);
                DrawCell(x0, y, false), DrawCell(x0 + 1, y, false);
                DrawActorFrame(frame, direction == Direction::Right ? px + d : px - d, py);
                DrawCellTop(x0, y + 1), DrawCellTop(x0 + 1, y + 1);
                shown = Bounds(PictureX(x0), py, 2 * Cell, Picture);
                break;
            }
            case Direction::Up:
                DrawCellBottom(x, y - 2);
                DrawCell(x, y - 1, false), DrawCell(x, y, false);
                DrawActorFrame(frame, px, py - d);
                DrawCellTop(x, y + 1);
                shown = Bounds(px, py - Picture, Cell, 2 * Picture);
                break;
            case Direction::Down:
                DrawCellBottom(x, y - 1);
                DrawCell(x, y, false), DrawCell(x, y + 1, false);
                DrawActorFrame(frame, px, py + d);
                DrawCellTop(x, y + 2);
                shown = Bounds(px, py, Cell, 2 * Picture);
                break;
        }
        ShowRect(shown);
        WaitTimer(slot, false);
    }
}

void TStage::AnimatePush(Direction direction, uint8_t code) {
    if (archive_) PlayArchiveWave(*archive_, "Move", false, false, false);
    const int32_t x = State.PlayerX, y = State.PlayerY;
    const int32_t px = PictureX(x), py = PictureY(y);
    const int32_t first = InfoOf(direction).PushFrames;
    for (int32_t i = 1; i <= AnimationFrames; ++i) {
        const int32_t slot = StartTimer(FrameTime(i));
        const int32_t frame = AnimFrameAt(first + i - 1);
        const int32_t d = PixelsPerFrame * i;
        TRect shown;
        switch (direction) {
            case Direction::Right:
            case Direction::Left: {
                const int32_t x0 = direction == Direction::Right ? x : x - 2;
                for (int32_t k = 0; k < 3; ++k) DrawCellBottom(x0 + k, y - 1);
                for (int32_t k = 0; k < 3; ++k) DrawCell(x0 + k, y, false);
                const int32_t playerX = direction == Direction::Right ? px + d : px - d;
                DrawActorFrame(frame, playerX, py);
                DrawMovingBlock(code, direction == Direction::Right ? playerX + Cell : playerX - Cell, py);
                for (int32_t k = 0; k < 3; ++k) DrawCellTop(x0 + k, y + 1);
                shown = Bounds(PictureX(x0), py, 3 * Cell, Picture);
                break;
            }
            case Direction::Up:
                DrawCellBottom(x, y - 3);
                DrawCell(x, y - 2, false), DrawCell(x, y - 1, false), DrawCell(x, y, false);
                // The block is higher on the screen than the player, so it is drawn first.
                DrawMovingBlock(code, px, py - d - Cell);
                DrawActorFrame(frame, px, py - d);
                DrawCellTop(x, y + 1);
                shown = Bounds(px, py - 2 * Picture, Cell, 3 * Picture);
                break;
            case Direction::Down:
                DrawCellBottom(x, y - 1);
                DrawCell(x, y, false), DrawCell(x, y + 1, false), DrawCell(x, y + 2, false);
                DrawActorFrame(frame, px, py + d);
                DrawMovingBlock(code, px, py + d + Cell);
                DrawCellTop(x, y + 3);
                shown = Bounds(px, py, Cell, 3 * Picture);
                break;
        }
        ShowRect(shown);
        WaitTimer(slot, false);
    }
}

// --- The hooks of a move ---

void StageAnimator::MoveStarting(const BoardState&, Direction) {
    stage_.window_->SetGameMode(GameModeKind::Busy);
    stage_.window_->StopAnimTimer();
}

void StageAnimator::MenuItemsChanged(const BoardState&) { stage_.SyncMenuItems(); }

void StageAnimator::EnteringExit(const BoardState&) { stage_.window_->SetPopupEnabled(false); }

void StageAnimator::Walking(const BoardState&, Direction direction) { stage_.AnimateWalk(direction); }

void StageAnimator::Pushing(const BoardState&, Direction direction, uint8_t code) {
    stage_.AnimatePush(direction, code);
}

void StageAnimator::Stepped(const BoardState& state, const StepRecord& step) {
    stage_.DrawSteps();
    stage_.DrawScores(false);
    stage_.IdleTicks = 0;
    if (stage_.PlayMode == PlayModeKind::TestRecord) {
        SetLayerAt(stage_.VisitedLayer, state.PlayerX, state.PlayerY, uint8_t(1));
        stage_.AppendRecording(uint8_t(step.Dir));
    }
    stage_.TraceScore();
}

void StageAnimator::MatchCheckStarting(const BoardState&) { stage_.window_->SetPopupEnabled(false); }

void StageAnimator::MatchCheckEnded(const BoardState&) {
    if (stage_.PlayMode != PlayModeKind::Demonstration && stage_.PlayMode != PlayModeKind::TestReplay)
        stage_.window_->SetPopupEnabled(true);
    stage_.window_->SetGameMode(GameModeKind::Play);
}

void StageAnimator::MoveEnded(const BoardState&, const MoveResult&) {
    stage_.RedrawBoard(true);
    Pause(40, false);
    stage_.window_->SetGameMode(GameModeKind::Play);
    stage_.window_->StartAnimTimer();
}

}  // namespace kibbo
