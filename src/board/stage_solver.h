#pragma once
// Solutions of a stage, found with the rules' own moves.
//
// The shortest search is breadth first over board states, so the first depth at which the exit
// is entered is the fewest steps; among the solutions of that length the one with the highest
// stage score wins. The score is not part of a state: at a given state and depth a higher score
// can only lead to an equal or higher final score (a step costs at most 3 and never takes it
// below 0), so each state keeps the best score with which it was reached at its first depth.
//
// Before it, a best-first search with a sixteenth of the state limit looks for some solution;
// when it finds one, the shortest search leaves out every state whose depth and walk to the
// nearest exit cell exceed that solution's length. No state of a shortest solution, and no state
// met before one, is ever left out, so the answer is the same, moves included. A best-first
// search that runs out of states has shown that there is no solution.
//
// A state is packed into a few 64-bit words: the player's cell, the key, the code of every cell
// that can change (holes, blocks, cracked walls, keys, exits: one or two bits each) and the
// positions of the bombs, one list a kind, in board order (bombs of one colour are alike, so two
// boards that differ only by which twin stands where are one state). Stages with up to 8 bombs
// in an open room fit in 16 bytes. States from which the rules make a clear impossible (every
// way out needs an explosion and no colour has two bombs of which one can still move) are not
// stored.
//
// The search can run on a worker thread: SolveControl lets another thread cancel it and watch
// how far it is.
#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "board/board_state.h"

namespace kibbo {

enum class SolveOrder {
    Shortest,  // fewest steps, then the highest score
    Any,       // best first toward the exit: some solution, quickly, usually not the shortest
};

// Shared with the thread that started a search. The search reads Cancel and writes the figures
// every few thousand states.
struct SolveControl {
    std::atomic<bool> Cancel{false};
    std::atomic<int64_t> StatesSearched{0};
    std::atomic<int64_t> StatesStored{0};
    std::atomic<int32_t> Depth{0};
};

struct SolveOptions {
    // Stop when this many states are stored (at most 2'000'000'000).
    int64_t MaxStates = 8'000'000;
    SolveOrder Order = SolveOrder::Shortest;
    SolveControl* Control = nullptr;  // not owned; may be null
};

enum class SolveStatus {
    Solved,
    NoSolution,    // every reachable state was searched
    LimitReached,  // MaxStates were stored before a solution was found
    Cancelled,     // SolveControl::Cancel was set
};

struct SolveResult {
    SolveStatus Status = SolveStatus::NoSolution;
    bool Shortest = true;        // false for a solution of SolveOrder::Any
    std::vector<uint8_t> Codes;  // direction codes of the solution
    int32_t Steps = 0;
    int32_t StageScore = 0;      // at the clear, the no-bomb bonus included
    int64_t StatesSearched = 0;  // states whose four moves were tried
    int64_t StatesStored = 0;    // distinct states met
    int32_t DepthReached = 0;
    int32_t StateBytes = 0;   // bytes of one packed state
    int64_t MemoryBytes = 0;  // what the stored states, their table and their moves took at the end
};

// From a stage's start state (StageStartState). Safe to run on any thread: it shares nothing
// but options.Control.
SolveResult SolveStage(const BoardState& start, const SolveOptions& options = {});

// Dead positions the rules make certain. Every explosion starts with a pushed coloured bomb
// meeting one of its colour, so none can come when no colour has two bombs of which one can still
// be pushed (a bomb with a piece beside it across both axes that never changes never moves
// again).
bool ExplosionPossible(const BoardState& state);
// No clear can follow: the player cannot reach an open exit, nor the exit cell with a key left,
// over cells that are or may become walkable. Bombs may be pushed aside and holes filled; a
// block, exit block or key block goes only if two bombs of one colour could one day stand on
// both sides of it on one axis (each bomb's reach ignoring everything that may move), a cracked
// wall only by a chain; with a chain bomb on the board every breakable piece may go.
bool ClearImpossible(const BoardState& state);

// What a solution does on the way, for difficulty tables.
struct SolutionFigures {
    int32_t Steps = 0;
    int32_t Pushes = 0;      // bombs pushed, into a hole or not
    int32_t Drops = 0;       // bombs pushed into a hole
    int32_t Explosions = 0;  // pushes that set off a match
    int32_t Keys = 0;
};
SolutionFigures CountSolution(BoardState start, std::span<const uint8_t> codes);

}  // namespace kibbo
