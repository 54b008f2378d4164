/*
 * Finds a clear in the fewest steps by trying the four directions from each stored position, level
 * by level. Positions sit in one growing vector: the current level is an index range, and the next
 * level is appended behind it. A hash map leads from a position's key to its index, and parent
 * links lead back from the clear to the start to give the direction codes.
 */
#include "board/reference_solver.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "board/moves.h"

namespace kibbo::testing {

namespace {

// Apart from the exit, only cells whose starting code is listed here enter the key. Boards that
// differ in some other cell would count as one position.
constexpr bool CanChange(uint8_t code) {
    switch (code) {
        case CellCode::Hole:
        case CellCode::OpenExit:
        case CellCode::Floor:
        case CellCode::ClosedExit:
        case CellCode::Key:
        case CellCode::BreakableWallA:
        case CellCode::BreakableWallB:
        case CellCode::Block:
        case CellCode::ExitBlock:
        case CellCode::KeyBlock: return true;
        default: return IsBomb(code);
    }
}

}  // namespace

ReferenceSolution ReferenceSolve(const BoardState& start, int64_t maxStates) {
    std::vector<size_t> cells;
    for (size_t i = 0; i < size_t(BoardCells); ++i)
        if (CanChange(start.Board[i])) cells.push_back(i);
    // The exit's cell joins the key whatever it starts as, since taking a key can rewrite it.
    if (InBoard(start.ExitX, start.ExitY)) {
        const size_t exitIndex = size_t(CellIndex(start.ExitX, start.ExitY));
        if (std::find(cells.begin(), cells.end(), exitIndex) == cells.end()) cells.push_back(exitIndex);
    }
    using Key = std::string;
    // The score stays out of the key, so two routes to the same position meet in one node.
    auto encode = [&](const BoardState& s) {
        Key key;
        for (size_t c : cells) key.push_back(char(s.Board[c]));
        key.push_back(char(s.PlayerX));
        key.push_back(char(s.PlayerY));
        key.push_back(s.HasKey ? 1 : 0);
        return key;
    };
    struct Node {
        BoardLayer Board;
        int32_t PlayerX, PlayerY;
        bool HasKey;
        int32_t Score;
        int64_t Parent;
        uint8_t Via;
    };
    auto nodeOf = [](const BoardState& s, int64_t parent, uint8_t via) {
        return Node{s.Board, s.PlayerX, s.PlayerY, s.HasKey, s.StageScore, parent, via};
    };
    std::vector<Node> nodes{nodeOf(start, -1, 0)};
    std::unordered_map<Key, size_t> seen{{encode(start), 0}};
    BoardState next = start;

    ReferenceSolution solution;
    int64_t bestParent = -1;
    uint8_t bestVia = 0;
    size_t levelStart = 0, levelEnd = 1;
    while (levelStart < levelEnd && !solution.Solved && !solution.LimitReached) {
        for (size_t i = levelStart; i < levelEnd; ++i) {
            for (uint8_t d = 0; d < 4; ++d) {
                // Nodes are read by index for each direction, because push_back below can move the
                // vector's storage.
                next.Board = nodes[i].Board;
                next.PlayerX = nodes[i].PlayerX;
                next.PlayerY = nodes[i].PlayerY;
                next.HasKey = nodes[i].HasKey;
                next.StageScore = next.TotalScore = nodes[i].Score;
                next.MoveIndex = 1;
                const MoveResult moved = Move(next, Direction(d));
                if (moved.Outcome == MoveOutcome::Turned) continue;
                if (moved.Outcome == MoveOutcome::ClearedStage) {
                    // The rest of the level is still tried after a clear, as another route of
                    // equal length may score more.
                    if (!solution.Solved || next.StageScore > solution.StageScore) {
                        solution.Solved = true;
                        solution.StageScore = next.StageScore;
                        bestParent = int64_t(i);
                        bestVia = d;
                    }
                    continue;
                }
                if (solution.Solved || solution.LimitReached) continue;
                const auto [at, added] = seen.emplace(encode(next), nodes.size());
                if (added) {
                    nodes.push_back(nodeOf(next, int64_t(i), d));
                    if (int64_t(nodes.size()) >= maxStates) solution.LimitReached = true;
                } else if (at->second >= levelEnd && next.StageScore > nodes[at->second].Score) {
                    // Only a node of the level being built may change: it has the same step count
                    // and no children yet. With levelEnd 5, a better score replaces node 7, but
                    // node 3 stays because it was reached in fewer steps.
                    nodes[at->second] = nodeOf(next, int64_t(i), d);
                }
            }
        }
        levelStart = levelEnd;
        levelEnd = nodes.size();
    }
    if (!solution.Solved) return solution;
    // The level that holds the clear was tried to its end, so reaching the limit there takes
    // nothing from the answer.
    solution.LimitReached = false;
    solution.Codes.push_back(bestVia);
    // Node 0 is the start and has no direction of its own; a clear straight from it gives one
    // code.
    for (int64_t at = bestParent; at > 0; at = nodes[size_t(at)].Parent)
        solution.Codes.push_back(nodes[size_t(at)].Via);
    std::reverse(solution.Codes.begin(), solution.Codes.end());
    solution.Steps = int32_t(solution.Codes.size());
    return solution;
}

}  // namespace kibbo::testing
