#pragma once
// BoardState: everything a move, an explosion, an undo or a stage clear reads or changes, as one
// copyable value. TStage keeps one for the stage in play; a test or a solver can copy it freely
// and run the rules on the copies without any window.
#include <array>
#include <cstdint>

#include "board/board.h"

namespace kibbo {

// MoveLog positions 1..1999 hold direction codes; position 0 is never used.
constexpr int32_t MoveLogSize = 2000;

// The state before the latest step, for taking one step back.
struct PrevStepState {
    int32_t X = 0;
    int32_t Y = 0;
    PlayerFacing Facing = PlayerFacing::Down;  // the facing before the latest move attempt
    int32_t Steps = 0;
    int32_t StageScore = 0;
    int32_t TotalScore = 0;
};

// The undo state of the last push. The board cells themselves are kept in PreviewLayer.
struct SnapshotState {
    bool Valid = false;
    bool HasKey = false;
    int32_t StageScore = 0;
    int32_t TotalScore = 0;
    int32_t Steps = 0;
    // Recorded separately, just before the push's step.
    int32_t MoveIndex = 1;
    int32_t X = 0;
    int32_t Y = 0;
};

struct BoardState {
    BoardLayer Board{};
    // Right after loading: the next stage's cells (drawn dimmed at the stage start). From the first
    // snapshot on, its inner area holds the undo copy of the board.
    BoardLayer PreviewLayer{};

    int32_t PlayerX = 0;
    int32_t PlayerY = 0;
    PlayerFacing Facing = PlayerFacing::Down;
    int32_t ExitX = 0;
    int32_t ExitY = 0;
    bool HasKey = false;
    bool AllBombsCleared = false;

    int32_t Steps = 0;
    int32_t StageScore = 0;
    int32_t TotalScore = 0;

    // 1-based position of the next log entry; it keeps growing past the log's end.
    int32_t MoveIndex = 1;
    std::array<uint8_t, MoveLogSize> MoveLog{};

    PrevStepState PrevStep;
    SnapshotState Snapshot;

    // The two menu items as the rules leave them: UnDo ("一手戻す(-100)") and BackOne
    // ("一歩だけ戻す"). BackOneStep is only sound right after a walk, which this tracks.
    bool UndoEnabled = false;
    bool BackOneEnabled = false;

    uint8_t At(int32_t x, int32_t y) const { return CellAt(Board, x, y); }
    void Set(int32_t x, int32_t y, uint8_t code) { SetCell(Board, x, y, code); }
};

}  // namespace kibbo
