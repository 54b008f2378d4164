/*
 * Runs one move attempt from the turn of the player to the final hook, and takes moves back in two
 * ways. Step saves PrevStep and then changes position, scores and log; BackOneStep returns to
 * PrevStep. Before a push, Move calls TakeSnapshot, which keeps the cells in PreviewLayer, and
 * Undo copies them back. Hooks run in the middle of a move and may change the state, so the order
 * of saving, hook and change matters throughout.
 */
#include "board/moves.h"

#include <cstdlib>

#include "board/explosions.h"
#include "board/stage_clear.h"

namespace kibbo {

namespace {

constexpr int32_t StepCost = 3;
constexpr int32_t UndoCost = 100;

// A cost that never takes a score below 0.
int32_t LessFloored(int32_t value, int32_t cost) { return value > cost - 1 ? value - cost : 0; }

// Stays silent when nothing changes, so a caller can pass the current value of one flag to leave
// it alone without causing a needless report.
void SetMenuItems(BoardState& state, MoveObserver* observer, bool undo, bool backOne) {
    if (state.UndoEnabled == undo && state.BackOneEnabled == backOne) return;
    state.UndoEnabled = undo;
    state.BackOneEnabled = backOne;
    if (observer) observer->MenuItemsChanged(state);
}

// Play changes only the inner area, so only it is kept for undo.
void CopyInnerArea(const BoardLayer& from, BoardLayer& to) {
    for (int32_t x = InnerLeft; x <= InnerRight; ++x)
        for (int32_t y = InnerTop; y <= InnerBottom; ++y) to[size_t(CellIndex(x, y))] = from[size_t(CellIndex(x, y))];
}

// The record is complete before the hook runs, so whatever the hook does to the state does not
// show in it.
StepRecord BookStep(BoardState& state, Direction direction, MoveObserver* observer) {
    StepRecord step = Step(state, direction);
    if (observer) observer->Stepped(state, step);
    return step;
}

// Only plays the walk and enables BackOne; the player has not moved yet. The caller must follow it
// with BookStep, which fills the PrevStep that BackOneStep goes back to.
void Walk(BoardState& state, Direction direction, MoveObserver* observer) {
    if (observer) observer->Walking(state, direction);
    SetMenuItems(state, observer, state.UndoEnabled, true);
}

}  // namespace

StepRecord Step(BoardState& state, Direction direction) {
    const DirectionInfo& info = InfoOf(direction);
    StepRecord step;
    step.Dir = direction;
    step.FromX = state.PlayerX;
    step.FromY = state.PlayerY;
    step.TotalBefore = state.TotalScore;
    step.StageBefore = state.StageScore;
    step.LogPosition = state.MoveIndex;

    // Has to be filled before the position and scores change below. PrevStep.Facing is missing
    // here because Move stores it before it turns the player.
    state.PrevStep.X = state.PlayerX;
    state.PrevStep.Y = state.PlayerY;
    state.PrevStep.Steps = state.Steps;
    state.PrevStep.StageScore = state.StageScore;
    state.PrevStep.TotalScore = state.TotalScore;

    state.PlayerX += info.Dx;
    state.PlayerY += info.Dy;
    state.Steps += 1;
    // Each score stops at 0 on its own: a total of 500 becomes 497 while a stage score of 2
    // becomes 0.
    state.TotalScore = LessFloored(state.TotalScore, StepCost);
    state.StageScore = LessFloored(state.StageScore, StepCost);

    // Slot 0 is never written, since a stage starts with MoveIndex 1. Past the end of the log the
    // step still counts and only its code is dropped.
    if (state.MoveIndex >= 1 && state.MoveIndex < MoveLogSize) {
        state.MoveLog[size_t(state.MoveIndex)] = uint8_t(direction);
        step.Logged = true;
    }
    state.MoveIndex += 1;

    step.ToX = state.PlayerX;
    step.ToY = state.PlayerY;
    step.StepsAfter = state.Steps;
    step.TotalAfter = state.TotalScore;
    step.StageAfter = state.StageScore;
    return step;
}

// The outcome starts as Turned and stays so unless one of the cases below sets another, which is
// how a blocked attempt is reported.
MoveResult Move(BoardState& state, Direction direction, MoveObserver* observer) {
    const DirectionInfo& info = InfoOf(direction);
    MoveResult result;
    result.Dir = direction;
    result.FacingBefore = state.Facing;
    result.FromX = state.PlayerX;
    result.FromY = state.PlayerY;

    if (observer) observer->MoveStarting(state, direction);
    state.PrevStep.Facing = state.Facing;
    state.Facing = info.Facing;
    // Undo is offered after any attempt, even a mere turn; whether there is something to undo is
    // decided by Snapshot.Valid.
    SetMenuItems(state, observer, true, state.BackOneEnabled);

    // T and B are fixed here; the hooks may wait with messages pumping, and the rules go on with
    // the cells they chose.
    const int32_t tx = state.PlayerX + info.Dx, ty = state.PlayerY + info.Dy;
    const int32_t bx = tx + info.Dx, by = ty + info.Dy;
    const uint8_t target = state.At(tx, ty);
    const uint8_t beyond = state.At(bx, by);
    result.TargetX = tx;
    result.TargetY = ty;
    result.BeyondX = bx;
    result.BeyondY = by;
    result.TargetCode = target;
    result.BeyondCode = beyond;

    switch (target) {
        case CellCode::OpenExit:
            if (observer) observer->EnteringExit(state);
            Walk(state, direction, observer);
            result.Step = BookStep(state, direction, observer);
            // The step is paid for before the bonus is added. With a score of 2 and no bomb left
            // this gives 0 and then 1000; the other order would give 999.
            result.Clear = StageClear(state, observer);
            result.Outcome = MoveOutcome::ClearedStage;
            result.ToX = state.PlayerX;
            result.ToY = state.PlayerY;
            return result;

        case CellCode::Floor:
        case CellCode::ClosedExit:
            Walk(state, direction, observer);
            result.Step = BookStep(state, direction, observer);
            result.Outcome = MoveOutcome::Walked;
            break;

        case CellCode::Key: {
            Walk(state, direction, observer);
            // Walk has just enabled BackOne, but taking a key changes cells and HasKey, which
            // BackOneStep does not restore, so it goes off again.
            SetMenuItems(state, observer, state.UndoEnabled, false);
            // Set before any further hook runs: an undo inside one of them resets it from the
            // snapshot, and the test after TakeKey relies on that.
            state.HasKey = true;
            result.Step = BookStep(state, direction, observer);
            KeyResult key = TakeKey(state, observer);
            // HasKey is checked again because an undo during the opening's pause gives the key back;
            // opening the exit then would let the stage be cleared without it.
            if (state.HasKey && state.At(state.ExitX, state.ExitY) == CellCode::ClosedExit) {
                state.Set(state.ExitX, state.ExitY, CellCode::OpenExit);
                key.ExitOpened = true;
            }
            // The key cell is where the player now stands: an undo chosen during the opening's pause
            // has put the player back on floor and the key back on the board, and both stay so.
            state.Set(state.PlayerX, state.PlayerY, CellCode::Floor);
            result.Key = key;
            result.Outcome = MoveOutcome::TookKey;
            break;
        }

        default:
            if (!IsBomb(target)) break;                                        // anything else only turns the player
            if (beyond != CellCode::Floor && beyond != CellCode::Hole) break;  // blocked
            // Must come before the bomb is lifted, so that the saved cells still hold it at its
            // old place.
            TakeSnapshot(state);
            state.Set(tx, ty, CellCode::Floor);
            SetMenuItems(state, observer, state.UndoEnabled, false);
            if (observer) observer->Pushing(state, direction, target);
            // Placed only after the push animation. For a hole nothing is placed, and the hole
            // stays on the board until the bomb has sunk.
            if (beyond == CellCode::Floor) state.Set(bx, by, target);
            // TakeSnapshot leaves these three to its caller. They are saved before BookStep so
            // that Undo returns to the cell the push started from. A push at MoveIndex 7 logs slot
            // 7 and moves on to 8; after Undo the index is 7 and the next step overwrites that
            // slot.
            state.Snapshot.X = state.PlayerX;
            state.Snapshot.Y = state.PlayerY;
            state.Snapshot.MoveIndex = state.MoveIndex;
            result.Step = BookStep(state, direction, observer);
            if (beyond == CellCode::Floor) {
                result.Outcome = MoveOutcome::Pushed;
                // A chain bomb pushed onto floor never matches.
                if (IsColouredBomb(target)) result.Explosion = CheckMatch(state, bx, by, observer);
            } else {
                // The bomb is gone: no points and no match test.
                if (observer) observer->Dropping(state, bx, by, target);
                // A hole takes one bomb and is floor from then on, so it can be walked over and
                // pushed across.
                state.Set(bx, by, CellCode::Floor);
                result.Outcome = MoveOutcome::PushedIntoHole;
            }
            break;
    }

    result.ToX = state.PlayerX;
    result.ToY = state.PlayerY;
    if (observer) observer->MoveEnded(state, result);
    return result;
}

// PreviewLayer serves two purposes: after loading it can hold the next stage's cells, and the
// first snapshot overwrites its inner area. The preview must therefore be drawn before this is
// called.
void TakeSnapshot(BoardState& state) {
    CopyInnerArea(state.Board, state.PreviewLayer);
    state.Snapshot.Valid = true;
    state.Snapshot.HasKey = state.HasKey;
    state.Snapshot.StageScore = state.StageScore;
    state.Snapshot.TotalScore = state.TotalScore;
    state.Snapshot.Steps = state.Steps;
}

// Does not test Valid itself; Undo does. Clearing it limits undo to one level until the next
// snapshot.
void RestoreSnapshot(BoardState& state) {
    CopyInnerArea(state.PreviewLayer, state.Board);
    state.Snapshot.Valid = false;
    state.HasKey = state.Snapshot.HasKey;
    state.StageScore = state.Snapshot.StageScore;
    state.TotalScore = state.Snapshot.TotalScore;
    state.Steps = state.Snapshot.Steps;
}

// Before the first push this goes back to the start snapshot, whose position comes from ApplyMap
// and whose MoveIndex comes from BeginStage.
bool Undo(BoardState& state) {
    if (!state.Snapshot.Valid) return false;
    RestoreSnapshot(state);
    state.PlayerX = state.PrevStep.X = state.Snapshot.X;
    state.PlayerY = state.PrevStep.Y = state.Snapshot.Y;
    state.MoveIndex = state.Snapshot.MoveIndex;
    // The cost comes off the restored scores, so points won by the push are lost as well: 500
    // before the push becomes 400, whatever an explosion added.
    state.TotalScore = LessFloored(state.TotalScore, UndoCost);
    state.StageScore = LessFloored(state.StageScore, UndoCost);
    state.UndoEnabled = false;
    state.BackOneEnabled = false;
    return true;
}

// Cells and HasKey need no restoring because key taking and pushes switch BackOne off. The flag is
// cleared first, so one step at most can be taken back.
bool BackOneStep(BoardState& state) {
    if (!state.BackOneEnabled) return false;
    state.BackOneEnabled = false;
    state.PlayerX = state.PrevStep.X;
    state.PlayerY = state.PrevStep.Y;
    state.Facing = state.PrevStep.Facing;
    // Matches the unconditional increment in Step, also when the step was too late to be logged.
    // The old code stays in the log until the next step overwrites it.
    state.MoveIndex -= 1;
    state.Steps = state.PrevStep.Steps;
    state.StageScore = state.PrevStep.StageScore;
    state.TotalScore = state.PrevStep.TotalScore;
    return true;
}

int32_t PointerDirection(int32_t pictureX, int32_t pictureY, TPoint pointer) {
    if (pointer.X >= pictureX && pointer.X < pictureX + 36 && pointer.Y >= pictureY && pointer.Y < pictureY + 48)
        return -1;
    // Measured from the middle of the picture. For a picture at (100, 100) the middle is (118,
    // 124): a pointer at (150, 130) gives 32 and 6, so Right, while (148, 154) gives 30 and 30,
    // and the tie goes to Down.
    const int32_t dx = pointer.X - (pictureX + 18);
    const int32_t dy = pointer.Y - (pictureY + 24);
    if (std::abs(dx) > std::abs(dy)) return dx >= 0 ? int32_t(Direction::Right) : int32_t(Direction::Left);
    return dy >= 0 ? int32_t(Direction::Down) : int32_t(Direction::Up);
}

// Leaves Steps, HasKey and the menu flags alone; BeginStage resets those.
void ResetCounters(BoardState& state) {
    state.TotalScore = 0;
    state.StageScore = 0;
    state.MoveIndex = 1;
    state.Snapshot.MoveIndex = 1;
}

// TotalScore is kept, so it carries over from stage to stage. Snapshot.Valid is not touched
// either; the start snapshot taken afterwards sets it.
void BeginStage(BoardState& state) {
    state.StageScore = 0;
    state.Steps = 0;
    state.MoveIndex = 1;
    state.Snapshot.MoveIndex = 1;
    state.HasKey = false;
    state.Snapshot.HasKey = false;
    state.Facing = PlayerFacing::Down;
    state.PrevStep.Facing = PlayerFacing::Down;
    state.UndoEnabled = false;
    state.BackOneEnabled = false;
}

}  // namespace kibbo
