/*
 * Finds what a pushed bomb sets off and plays the explosion out on the board. CheckMatch lets
 * FindMatches mark the first cells with wave numbers, and Explode has SpreadChain add the later
 * waves before any frame runs. A cell's wave decides both when it starts and what it scores. Cells
 * take their new codes only after their last picture, so the chain is worked out on the board as
 * it stood before the blast.
 */
#include "board/explosions.h"

#include <vector>

namespace kibbo {

namespace {

struct Offset {
    int32_t Dx, Dy;
};
// Every scan of neighbours looks down, up, right, left, in this order.
constexpr Offset NeighbourOrder[4] = {{0, +1}, {0, -1}, {+1, 0}, {-1, 0}};

constexpr int32_t PointsPerWave = 100;
constexpr int32_t LastAnimFrame = 8;

// There is no bounds check here, so callers pass inner cells; Mark serves neighbours that may lie
// beyond the board.
int32_t& MarkAt(BlastLayer& marks, int32_t x, int32_t y) { return marks[size_t(CellIndex(x, y))]; }

void Mark(BlastLayer& marks, int32_t x, int32_t y, int32_t wave) { SetLayerAt(marks, x, y, wave); }

}  // namespace

uint8_t BlastNewCode(uint8_t code, bool hasKey) {
    switch (code) {
        case CellCode::BreakableWallA:
        case CellCode::BreakableWallB:
        case CellCode::Block:
        case CellCode::ChainBomb: return CellCode::Floor;
        case CellCode::ExitBlock: return hasKey ? CellCode::OpenExit : CellCode::ClosedExit;
        case CellCode::KeyBlock: return CellCode::Key;
        default: return IsColouredBomb(code) ? CellCode::Floor : code;
    }
}

int32_t BlastAnimRow(uint8_t code, bool hasKey) {
    switch (code) {
        case CellCode::BreakableWallA: return 12;
        case CellCode::BreakableWallB: return 13;
        case CellCode::Block: return 1;
        case CellCode::ExitBlock: return hasKey ? 3 : 2;
        case CellCode::KeyBlock: return 4;
        case CellCode::ChainBomb: return 10;
        // Bombs 28..32 play rows 5..9.
        default: return IsColouredBomb(code) ? code - 23 : 1;
    }
}

bool FindMatches(const BoardState& state, int32_t x, int32_t y, BlastLayer& marks) {
    marks.fill(0);
    const uint8_t c = state.At(x, y);
    if (!IsColouredBomb(c)) return false;
    bool hit = false;
    // k also picks the limit in farInside below, so its cases must follow the order of
    // NeighbourOrder.
    for (int32_t k = 0; k < 4; ++k) {
        const Offset d = NeighbourOrder[k];
        const int32_t nx = x + d.Dx, ny = y + d.Dy;
        const int32_t fx = nx + d.Dx, fy = ny + d.Dy;
        const uint8_t n = state.At(nx, ny);
        if (n == c) {
            Mark(marks, x, y, 1);
            Mark(marks, nx, ny, 1);
            hit = true;
            // Only the touching bomb is marked: with three equal bombs in line, checked from one
            // end, the third stays unmarked.
            continue;
        }
        // The beyond cell may lie on the outer ring but no farther: a bomb in row 12 cannot enclose
        // downward, one in row 11 can with its partner in row 13.
        const bool farInside = (k == 0 && y < InnerBottom) || (k == 1 && y > InnerTop) || (k == 2 && x < InnerRight) ||
                               (k == 3 && x > InnerLeft);
        if (farInside && state.At(fx, fy) == c && InEnclosingSet(n)) {
            Mark(marks, x, y, 1);
            Mark(marks, nx, ny, 2);
            Mark(marks, fx, fy, 1);
            hit = true;
        }
    }
    return hit;
}

int32_t SpreadChain(const BoardState& state, BlastLayer& marks) {
    // FindMatches gives wave 1 to coloured bombs only, so the first chain bomb it can mark has
    // wave 2.
    int32_t w = 2;
    for (;;) {
        int32_t counted = 0;
        for (int32_t x = InnerLeft; x <= InnerRight; ++x) {
            for (int32_t y = InnerTop; y <= InnerBottom; ++y) {
                if (state.At(x, y) != CellCode::ChainBomb || MarkAt(marks, x, y) != w) continue;
                for (const Offset d : NeighbourOrder) {
                    const int32_t nx = x + d.Dx, ny = y + d.Dy;
                    // A marked cell keeps its earlier wave, so a pass that counts anything uses up
                    // unmarked cells and the loop must end. Marks may land on the outer ring, but
                    // those cells are neither scanned here nor exploded.
                    if (InChainSet(state.At(nx, ny)) && LayerAt(marks, nx, ny) == 0) {
                        Mark(marks, nx, ny, w + 1);
                        ++counted;
                    }
                }
            }
        }
        ++w;
        // The pass that marks nothing still raises w: without a chain the answer is 3, and one
        // link from a wave 2 chain bomb makes it 4.
        if (counted == 0) return w;
    }
}

ExplosionResult Explode(BoardState& state, const BlastLayer& marks, MoveObserver* observer) {
    ExplosionResult result;
    result.Marks = marks;
    result.LastWave = SpreadChain(state, result.Marks);
    // This sums wave numbers, not cells: two inner bombs enclosing a block give 1 + 2 + 1 = 4.
    for (int32_t x = InnerLeft; x <= InnerRight; ++x)
        for (int32_t y = InnerTop; y <= InnerBottom; ++y) result.MarkTotal += MarkAt(result.Marks, x, y);
    if (observer) observer->ExplosionStarting(state, result);

    BlastCounters counters;
    // -1 means not exploding, 0..8 is the frame shown, 9 is finished.
    counters.Counter.fill(-1);
    counters.Row.fill(0);
    std::vector<BlastCell> started;

    // One frame: cells of wave `wave` start (wave 0 starts none); every other exploding cell shows
    // its next frame, and one that showed frame 8 takes its new code. Answers the cells that were
    // on frames 0..7 before this frame.
    auto runFrame = [&](int32_t wave) {
        int32_t active = 0;
        started.clear();
        for (int32_t x = InnerLeft; x <= InnerRight; ++x) {
            for (int32_t y = InnerTop; y <= InnerBottom; ++y) {
                const size_t i = size_t(CellIndex(x, y));
                // Unmarked cells hold 0, so without the wave > 0 test the finishing frames would
                // start them all.
                if (wave > 0 && result.Marks[i] == wave) {
                    BlastCell cell;
                    cell.X = x;
                    cell.Y = y;
                    cell.Wave = wave;
                    cell.CodeBefore = state.Board[i];
                    cell.Points = PointsPerWave * wave;
                    state.TotalScore += cell.Points;
                    state.StageScore += cell.Points;
                    result.Points += cell.Points;
                    // A disguised exit shows as an exit block from the moment it is hit.
                    if (!state.HasKey && x == state.ExitX && y == state.ExitY && state.Board[i] == CellCode::Block) {
                        // The change comes before the row and the new code are looked up, so the
                        // cell leaves a closed exit instead of floor; CodeBefore still holds
                        // Block.
                        state.Board[i] = CellCode::ExitBlock;
                        cell.RevealedExit = true;
                    }
                    cell.CodeExploding = state.Board[i];
                    cell.AnimRow = BlastAnimRow(state.Board[i], state.HasKey);
                    cell.NewCode = BlastNewCode(state.Board[i], state.HasKey);
                    cell.TotalAfter = state.TotalScore;
                    cell.StageAfter = state.StageScore;
                    counters.Counter[i] = 0;
                    counters.Row[i] = cell.AnimRow;
                    started.push_back(cell);
                    result.Cells.push_back(cell);
                    // A cell started now stays on frame 0 until the next call and is not counted
                    // as active.
                    continue;
                }
                const int32_t d = counters.Counter[i];
                if (d >= 0 && d < LastAnimFrame) {
                    counters.Counter[i] = d + 1;
                    ++active;
                } else if (d == LastAnimFrame) {
                    counters.Counter[i] = LastAnimFrame + 1;
                    state.Board[i] = BlastNewCode(state.Board[i], state.HasKey);
                }
            }
        }
        ++result.FrameCount;
        if (observer) {
            ExplosionFrameInfo frame;
            frame.Number = result.FrameCount;
            frame.WaveFrame = wave > 0;
            frame.Started = started;
            frame.Counters = &counters;
            frame.Marks = &result.Marks;
            observer->ExplosionFrame(state, frame);
        }
        return active;
    };

    for (int32_t j = 1; j <= result.LastWave; ++j) runFrame(j);
    // The frame that gives the last cells their new codes answers 0 and ends the loop. Cells of
    // wave 1 start in frame 1, show picture 8 in frame 9 and change in frame 10.
    while (runFrame(0) > 0) {
    }

    if (observer) observer->ExplosionEnded(state, result);
    return result;
}

std::optional<ExplosionResult> CheckMatch(BoardState& state, int32_t x, int32_t y, MoveObserver* observer) {
    if (observer) observer->MatchCheckStarting(state);
    BlastLayer marks;
    std::optional<ExplosionResult> result;
    if (FindMatches(state, x, y, marks)) result = Explode(state, marks, observer);
    // This runs with or without a hit, so it pairs with MatchCheckStarting; after a hit the board
    // already holds the new codes.
    if (observer) observer->MatchCheckEnded(state);
    return result;
}

}  // namespace kibbo
