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
    bool Loaded() const { return !boards_.empty(); }

    const BoardState& Board() const { return boards_[size_t(position_)]; }
    // Steps played so far, and how many there are.
    int32_t Position() const { return position_; }
    int32_t Length() const { return int32_t(codes_.size()); }
    // The next step, unless the end was reached, the stage was cleared, or the step moves nothing
    // (then the player stands at Stuck()).
    bool Forward();
    bool Back();
    void Rewind() { position_ = 0; }
    bool AtEnd() const { return position_ >= Length() || Cleared() || stuck_ == position_; }
    bool Cleared() const { return cleared_ >= 0 && position_ >= cleared_; }
    int32_t Stuck() const { return stuck_; }

    // Playback: steps a second are 4 at 1x.
    bool Playing = false;
    int32_t Speed = 1;
    uint32_t StepIntervalMs() const { return 250 / uint32_t(Speed < 1 ? 1 : Speed); }

private:
    std::vector<uint8_t> codes_;
    std::vector<BoardState> boards_;  // boards_[n]: after n steps (only as far as played)
    int32_t position_ = 0;
    int32_t cleared_ = -1;  // the position at which the stage was cleared
    int32_t stuck_ = -1;    // the index of the step that moved nothing
};

}  // namespace kibbo::studio
