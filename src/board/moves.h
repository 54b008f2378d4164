#pragma once
// Player moves as plain rules: one move attempt, the bookkeeping of a step, the undo snapshot,
// undo, taking one step back, and the direction toward the mouse pointer.
#include <cstdint>

#include "base/types.h"
#include "board/board_state.h"
#include "board/rule_events.h"

namespace kibbo {

// One move attempt in a direction: walk onto floor or a closed exit, take a key, push a bomb onto
// floor (with its match test) or into a hole, or walk into the open exit (the stage clear runs
// and the attempt ends there, without MoveEnded). Anything else only turns the player.
MoveResult Move(BoardState& state, Direction direction, MoveObserver* observer = nullptr);

// The bookkeeping of one step: previous-step state, position, the 3-point cost (never below 0),
// the move log (only while MoveIndex is below 2000; MoveIndex grows regardless).
StepRecord Step(BoardState& state, Direction direction);

// Copies the inner area of Board into PreviewLayer and saves key, scores and steps.
void TakeSnapshot(BoardState& state);
// The inner area back into Board; the snapshot becomes invalid.
void RestoreSnapshot(BoardState& state);

// Undo of the last push, 100 points off both scores (never below 0). Does nothing and answers
// false when the snapshot is not valid. Disables both menu items. The caller erases the key
// icon when HasKey is false afterwards.
bool Undo(BoardState& state);

// Takes back the last plain step (free). Only a walk enables it, so it never restores cells;
// answers false and does nothing while BackOne is disabled.
bool BackOneStep(BoardState& state);

// Direction code toward the pointer from the player's picture at (pictureX, pictureY): -1 inside
// the 36x48 picture; horizontal only when strictly farther horizontally than vertically.
int32_t PointerDirection(int32_t pictureX, int32_t pictureY, TPoint pointer);

// ResetCounters: before a new game, a chosen stage and the hidden stage skip.
void ResetCounters(BoardState& state);

// The state part of a stage start, after the map is loaded: counters of the stage, no key, the
// player facing down, both menu items off. The caller draws the board (with the preview still in
// PreviewLayer) and then takes the start snapshot with TakeSnapshot.
void BeginStage(BoardState& state);

}  // namespace kibbo
