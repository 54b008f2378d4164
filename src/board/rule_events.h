#pragma once
// What the rules tell whoever animates them. Every rule function that a move runs reports through
// a MoveObserver at the exact points where the game draws, waits or calls the window, with the
// state as it stands at that moment; the rules go on with whatever the state holds when the hook
// returns. A solver or a test passes no observer. The results returned at the end sum up the
// same events for callers that do not animate.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "board/board_state.h"

namespace kibbo {

// The bookkeeping of one step.
struct StepRecord {
    Direction Dir = Direction::Right;
    int32_t FromX = 0, FromY = 0;
    int32_t ToX = 0, ToY = 0;
    int32_t StepsAfter = 0;
    int32_t TotalBefore = 0, TotalAfter = 0;
    int32_t StageBefore = 0, StageAfter = 0;
    int32_t LogPosition = 0;  // MoveIndex before the step
    bool Logged = false;      // the code went into MoveLog (MoveIndex was below 2000)
};

// Taking a key.
struct KeyResult {
    bool OpeningPlayed = false;   // a closed exit was on the board: the opening ran at the exit cell
    bool ExitOpened = false;      // the exit cell held 6 and now holds 3
    bool ExitSetToBlock = false;  // no closed exit: the exit cell was set to 25
    int32_t ExitX = 0, ExitY = 0;
};

// One destroyed cell of an explosion.
struct BlastCell {
    int32_t X = 0, Y = 0;
    int32_t Wave = 0;           // its mark; it starts on frame Wave
    uint8_t CodeBefore = 0;     // as it was when the explosion began
    uint8_t CodeExploding = 0;  // 25 for a disguised exit revealed as it starts, else CodeBefore
    int32_t AnimRow = 0;        // AnimTable row of its frames
    uint8_t NewCode = 0;        // taken on the tenth frame of its animation
    int32_t Points = 0;         // 100 * Wave
    bool RevealedExit = false;
    // The scores right after its points were added (the panel is redrawn per cell).
    int32_t TotalAfter = 0, StageAfter = 0;
};

// Per-cell animation state during an explosion: -1 not exploding, 0..8 the frame of its row
// drawn this frame (the pop-up sits 8 - counter pixels low), 9 done and drawn normally.
struct BlastCounters {
    Layer<int32_t> Counter;
    Layer<int32_t> Row;
};

struct ExplosionFrameInfo {
    int32_t Number = 0;                  // 1-based over the whole explosion
    bool WaveFrame = false;              // frames 1..LastWave start cells; the rest only finish them
    std::span<const BlastCell> Started;  // cells that started on this frame, in scan order
    const BlastCounters* Counters = nullptr;
    const BlastLayer* Marks = nullptr;
};

struct ExplosionResult {
    BlastLayer Marks{};            // ring cells may hold marks; they never explode
    int32_t LastWave = 0;          // s: wave frames 1..s
    int32_t MarkTotal = 0;         // sum of the inner marks; the bonus figure is MarkTotal * 100
    int32_t Points = 0;            // points added to both scores
    int32_t FrameCount = 0;        // wave frames and finishing frames together
    std::vector<BlastCell> Cells;  // in the order they started
    // The bonus figure is shown (with the Effect option on) only above 10 marks.
    bool ShowsBonus() const { return MarkTotal > 10; }
    int32_t BonusFigure() const { return MarkTotal * 100; }
};

struct ClearResult {
    int32_t BombsLeft = 0;
    bool AllBombsCleared = false;
    int32_t Bonus = 0;  // 1000 when no bomb is left
    int32_t TotalAfter = 0, StageAfter = 0;
};

enum class MoveOutcome {
    Turned,  // blocked: only the facing changed
    Walked,  // floor or closed exit
    TookKey,
    Pushed,          // a bomb onto floor (maybe an explosion)
    PushedIntoHole,  // a bomb fell into a hole
    ClearedStage,    // walked into the open exit; the stage clear has run
};

struct MoveResult {
    MoveOutcome Outcome = MoveOutcome::Turned;
    Direction Dir = Direction::Right;
    PlayerFacing FacingBefore = PlayerFacing::Down;
    int32_t FromX = 0, FromY = 0;
    int32_t ToX = 0, ToY = 0;
    // T, the cell next to the player, and B, the one beyond, as they were at the start.
    int32_t TargetX = 0, TargetY = 0;
    int32_t BeyondX = 0, BeyondY = 0;
    uint8_t TargetCode = 0;
    uint8_t BeyondCode = 0;
    std::optional<StepRecord> Step;
    std::optional<KeyResult> Key;
    std::optional<ExplosionResult> Explosion;
    std::optional<ClearResult> Clear;
};

// Hooks in the order a move meets them. Each receives the state as it is at that point.
class MoveObserver {
public:
    virtual ~MoveObserver() = default;

    // Start of every attempt: the game goes busy and stops the waiting animation.
    virtual void MoveStarting(const BoardState&, Direction) {}
    // The rules changed UndoEnabled or BackOneEnabled.
    virtual void MenuItemsChanged(const BoardState&) {}
    // Before walking into the open exit: the popup menu goes off.
    virtual void EnteringExit(const BoardState&) {}
    // The walk animation; the player still stands on its old cell. BackOne is enabled after it.
    virtual void Walking(const BoardState&, Direction) {}
    // The push animation; the cell the bomb leaves already holds floor, its new cell not yet.
    virtual void Pushing(const BoardState&, Direction, uint8_t code) {}
    // After the bookkeeping of a step (panel, idle counter, recording of a test play).
    virtual void Stepped(const BoardState&, const StepRecord&) {}
    // The key was taken: sound and panel icon.
    virtual void KeyTaken(const BoardState&) {}
    // A closed exit is on the board: the opening animation at the exit cell and its pause.
    virtual void ExitOpening(const BoardState&, int32_t exitX, int32_t exitY) {}
    // A bomb sinks into the hole (hx, hy); the hole still holds 2.
    virtual void Dropping(const BoardState&, int32_t holeX, int32_t holeY, uint8_t code) {}
    // Around the match test after a push: popup off, then back on and the game waiting again.
    virtual void MatchCheckStarting(const BoardState&) {}
    virtual void MatchCheckEnded(const BoardState&) {}
    // The explosion: wait cursor and sound (the plan holds Marks, LastWave and MarkTotal; its
    // Cells fill as the frames run); one call per frame after its changes; the bonus figure and
    // the cursor at the end.
    virtual void ExplosionStarting(const BoardState&, const ExplosionResult& plan) {}
    virtual void ExplosionFrame(const BoardState&, const ExplosionFrameInfo&) {}
    virtual void ExplosionEnded(const BoardState&, const ExplosionResult&) {}
    // The stage clear: its animation (and the visited cells of a test play) before the bombs are
    // counted, then the bonus roll-in and the wait for input.
    virtual void StageClearStarting(const BoardState&) {}
    virtual void StageClearCounted(const BoardState&, const ClearResult&) {}
    // End of an attempt that did not clear the stage: redraw, short pause, waiting for input.
    virtual void MoveEnded(const BoardState&, const MoveResult&) {}
};

}  // namespace kibbo
