#pragma once
// The animations of a TStage, hooked into the plain rules: every rule function a move runs
// reports through this observer, which draws, waits and calls the window.
#include <cstdint>

#include "board/rule_events.h"

namespace kibbo {

class TStage;

class StageAnimator final : public MoveObserver {
public:
    explicit StageAnimator(TStage& stage) : StoredStage(stage) {}

    void MoveStarting(const BoardState&, Direction) override;
    void MenuItemsChanged(const BoardState&) override;
    void EnteringExit(const BoardState&) override;
    void Walking(const BoardState&, Direction direction) override;
    void Pushing(const BoardState&, Direction direction, uint8_t code) override;
    void Stepped(const BoardState&, const StepRecord& step) override;
    void KeyTaken(const BoardState&) override;
    void ExitOpening(const BoardState&, int32_t exitX, int32_t exitY) override;
    void Dropping(const BoardState&, int32_t holeX, int32_t holeY, uint8_t code) override;
    void MatchCheckStarting(const BoardState&) override;
    void MatchCheckEnded(const BoardState&) override;
    void ExplosionStarting(const BoardState&, const ExplosionResult& plan) override;
    void ExplosionFrame(const BoardState&, const ExplosionFrameInfo& frame) override;
    void ExplosionEnded(const BoardState&, const ExplosionResult& result) override;
    void StageClearStarting(const BoardState&) override;
    void StageClearCounted(const BoardState&, const ClearResult& clear) override;
    void MoveEnded(const BoardState&, const MoveResult&) override;

private:
    TStage& StoredStage;
};

}  // namespace kibbo
