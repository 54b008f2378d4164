#pragma once
// The plain reference for the solver: breadth first over whole boards (every changeable cell a
// byte), with no packing and no pruning. Slow and large, and obviously right; the tests compare
// the packed search with it.
#include <cstdint>
#include <vector>

#include "board/board_state.h"

namespace kibbo::testing {

struct ReferenceSolution {
    bool Solved = false;
    bool LimitReached = false;
    std::vector<uint8_t> Codes;
    int32_t Steps = 0;
    int32_t StageScore = 0;
};

ReferenceSolution ReferenceSolve(const BoardState& start, int64_t maxStates = 8'000'000);

}  // namespace kibbo::testing
