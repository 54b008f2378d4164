#pragma once
// A shortest solution of a stage, found with the rules' own moves: breadth-first over board
// states, so the first depth at which the exit is entered is the fewest steps; among the
// solutions of that length the one with the highest stage score wins.
//
// A state is the part of the board that can change (every cell that is not solid and not empty,
// plus the exit cell), the player's cell and whether the key is held. The score is not part of
// it: at a given state and depth a higher score can only lead to an equal or higher final score
// (a step costs at most 3 and never takes it below 0), so each state keeps the best score with
// which it was reached at its first depth.
#include <cstdint>
#include <vector>

#include "board/board_state.h"

namespace kibbo {

struct SolveOptions {
    // Stop when this many states are stored (at most 2'000'000'000).
    int64_t MaxStates = 8'000'000;
};

enum class SolveStatus {
    Solved,
    NoSolution,    // every reachable state was searched
    LimitReached,  // MaxStates were stored before a solution was found
};

struct SolveResult {
    SolveStatus Status = SolveStatus::NoSolution;
    std::vector<uint8_t> Codes;  // direction codes of the solution
    int32_t Steps = 0;
    int32_t StageScore = 0;      // at the clear, the no-bomb bonus included
    int64_t StatesSearched = 0;  // states whose four moves were tried
    int64_t StatesStored = 0;    // distinct states met
    int32_t DepthReached = 0;
};

// From a stage's start state (StageStartState).
SolveResult SolveStage(const BoardState& start, const SolveOptions& options = {});

}  // namespace kibbo
