#pragma once
// Steps played on the board without animation: the solver's solution or a recording, one step at
// a time, forward and back, at 1x, 2x, 4x or 8x. Each step is the rules' own move; the board after
// every step is kept, so stepping back is exact.
#include <cstdint>
#include <string>
#include <vector>

#include "board/board_state.h"
#include "board/stage_replay.h"
#include "board/stage_text.h"

namespace kibbo::studio {

class StepPlayer {
public:
    // False (and nothing loaded) when the stage has no start cell.
    bool Load(const StageFile& stage, std::vector<uint8_t> codes);
    void Clear();
    bool Loaded() const { return !Boards.empty(); }

    const BoardState& Board() const { return Boards[size_t(StoredPosition)]; }
    // Steps played so far, and how many there are.
    int32_t Position() const { return StoredPosition; }
    int32_t Length() const { return int32_t(Codes.size()); }
    // The next step, unless the end was reached, the stage was cleared, or the step moves nothing
    // (then the player stands at Stuck()).
    bool Forward();
    bool Back();
    void Rewind() { StoredPosition = 0; }
    bool AtEnd() const { return StoredPosition >= Length() || Cleared() || StoredStuck == StoredPosition; }
    bool Cleared() const { return StoredCleared >= 0 && StoredPosition >= StoredCleared; }
    int32_t Stuck() const { return StoredStuck; }

    // Playback: steps a second are 4 at 1x.
    bool Playing = false;
    int32_t Speed = 1;
    uint32_t StepIntervalMs() const { return 250 / uint32_t(Speed < 1 ? 1 : Speed); }

private:
    std::vector<uint8_t> Codes;
    std::vector<BoardState> Boards;  // Boards[n]: after n steps (only as far as played)
    int32_t StoredPosition = 0;
    int32_t StoredCleared = -1;  // the position at which the stage was cleared
    int32_t StoredStuck = -1;    // the index of the step that moved nothing
};

}  // namespace kibbo::studio
