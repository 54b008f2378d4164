#include "studio/step_player.h"

#include "board/moves.h"

namespace kibbo::studio {

bool StepPlayer::Load(const StageFile& stage, std::vector<uint8_t> codes) {
    Clear();
    BoardState start;
    if (!StageStartState(stage, start)) return false;
    codes_ = std::move(codes);
    boards_.push_back(start);
    return true;
}

void StepPlayer::Clear() {
    codes_.clear();
    boards_.clear();
    position_ = 0;
    cleared_ = -1;
    stuck_ = -1;
    Playing = false;
}

bool StepPlayer::Forward() {
    if (!Loaded() || position_ >= Length() || Cleared()) return false;
    if (size_t(position_ + 1) < boards_.size()) {
        ++position_;
        return true;
    }
    BoardState next = Board();
    Direction direction;
    if (!DirectionFromCode(codes_[size_t(position_)], direction)) {
        stuck_ = position_;
        return false;
    }
    const MoveResult result = Move(next, direction);
    if (result.Outcome == MoveOutcome::Turned) {
        stuck_ = position_;
        return false;
    }
    boards_.push_back(next);
    ++position_;
    if (result.Outcome == MoveOutcome::ClearedStage) cleared_ = position_;
    return true;
}

bool StepPlayer::Back() {
    if (position_ == 0) return false;
    --position_;
    return true;
}

}  // namespace kibbo::studio
