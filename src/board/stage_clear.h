#pragma once
// Keys and the stage clear as plain rules.
#include <cstdint>

#include "board/board_state.h"
#include "board/rule_events.h"

namespace kibbo {

constexpr int32_t NoBombBonus = 1000;

// Taking a key (HasKey is already set by the move): with no closed exit in the inner area the
// exit cell becomes an exit block (this reveals a disguised exit, and covers an exit that is
// already open); otherwise the opening plays at the exit cell. The move itself then opens a
// closed exit cell and clears the key cell.
KeyResult TakeKey(BoardState& state, MoveObserver* observer = nullptr);

// Bombs (coloured or chain) left in the inner area.
int32_t CountBombs(const BoardState& state);

// The stage clear: AllBombsCleared and, when no bomb is left, 1000 points to both scores.
ClearResult StageClear(BoardState& state, MoveObserver* observer = nullptr);

}  // namespace kibbo
