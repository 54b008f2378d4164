/*
 * Plays a list of step codes on a board and keeps the board after each step. StoredPosition
 * indexes both the board shown and the next code, so Load must succeed before Board is called.
 */
#include "studio/step_player.h"

#include "board/moves.h"

namespace kibbo::studio {

bool StepPlayer::Load(const StageFile& stage, std::vector<uint8_t> codes) {
    Clear();
    BoardState start;
    if (!StageStartState(stage, start)) return false;
    Codes = std::move(codes);
    Boards.push_back(start);
    return true;
}

void StepPlayer::Clear() {
    Codes.clear();
    Boards.clear();
    StoredPosition = 0;
    StoredCleared = -1;
    StoredStuck = -1;
    Playing = false;
}

bool StepPlayer::Forward() {
    if (!Loaded() || StoredPosition >= Length() || Cleared()) return false;
    // After Back, boards already played are reused: with three steps played and position 1, Boards
    // holds 4 entries, so Forward just moves to 2.
    if (size_t(StoredPosition + 1) < Boards.size()) {
        ++StoredPosition;
        return true;
    }
    BoardState next = Board();
    Direction direction;
    if (!DirectionFromCode(Codes[size_t(StoredPosition)], direction)) {
        StoredStuck = StoredPosition;
        return false;
    }
    const MoveResult result = Move(next, direction);
    // The board is not stored, so the position stays at the stuck step.
    if (result.Outcome == MoveOutcome::Turned) {
        StoredStuck = StoredPosition;
        return false;
    }
    Boards.push_back(next);
    ++StoredPosition;
    if (result.Outcome == MoveOutcome::ClearedStage) StoredCleared = StoredPosition;
    return true;
}

bool StepPlayer::Back() {
    if (StoredPosition == 0) return false;
    --StoredPosition;
    return true;
}

}  // namespace kibbo::studio
