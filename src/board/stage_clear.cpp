/*
 * Settles what a taken key does to the exit and what a cleared stage is worth. TakeKey either
 * turns the exit cell into an exit block or announces the opening, which Move then completes;
 * StageClear counts the bombs left and may add a bonus to both scores.
 */
#include "board/stage_clear.h"

namespace kibbo {

KeyResult TakeKey(BoardState& state, MoveObserver* observer) {
    KeyResult key;
    key.ExitX = state.ExitX;
    key.ExitY = state.ExitY;
    if (observer) observer->KeyTaken(state);
    bool closedExit = false;
    for (int32_t x = InnerLeft; x <= InnerRight && !closedExit; ++x)
        for (int32_t y = InnerTop; y <= InnerBottom && !closedExit; ++y)
            closedExit = state.At(x, y) == CellCode::ClosedExit;
    if (!closedExit) {
        // This is how a disguised exit shows itself; it also covers an exit that is already open
        // when a second key is taken.
        state.Set(state.ExitX, state.ExitY, CellCode::ExitBlock);
        key.ExitSetToBlock = true;
        return key;
    }
    // The exit cell stays closed here, because an undo during this hook can take the key away
    // again; Move looks at HasKey afterwards.
    if (observer) observer->ExitOpening(state, state.ExitX, state.ExitY);
    key.OpeningPlayed = true;
    return key;
}

int32_t CountBombs(const BoardState& state) {
    int32_t count = 0;
    for (int32_t x = InnerLeft; x <= InnerRight; ++x)
        for (int32_t y = InnerTop; y <= InnerBottom; ++y)
            if (IsBomb(state.At(x, y))) ++count;
    return count;
}

ClearResult StageClear(BoardState& state, MoveObserver* observer) {
    if (observer) observer->StageClearStarting(state);
    ClearResult clear;
    clear.BombsLeft = CountBombs(state);
    clear.AllBombsCleared = clear.BombsLeft == 0;
    state.AllBombsCleared = clear.AllBombsCleared;
    // One bomb left, coloured or chain, forfeits the whole bonus; there is no partial one.
    if (clear.AllBombsCleared) {
        clear.Bonus = NoBombBonus;
        state.TotalScore += NoBombBonus;
        state.StageScore += NoBombBonus;
    }
    clear.TotalAfter = state.TotalScore;
    clear.StageAfter = state.StageScore;
    if (observer) observer->StageClearCounted(state, clear);
    return clear;
}

}  // namespace kibbo
