#pragma once
// Bombs and explosions: the match test after a push, the chain through chain bombs, and the
// explosion run frame by frame with its scores and the codes destroyed cells leave.
#include <cstdint>
#include <optional>

#include "board/board_state.h"
#include "board/rule_events.h"

namespace kibbo {

// Pieces a pair of bombs destroys when they enclose exactly one of them.
constexpr bool InEnclosingSet(uint8_t code) {
    return code == CellCode::Block || code == CellCode::ExitBlock || code == CellCode::KeyBlock || IsBomb(code);
}
// Pieces a chain bomb sets off: the enclosing set and the two breakable walls.
constexpr bool InChainSet(uint8_t code) {
    return code == CellCode::BreakableWallA || code == CellCode::BreakableWallB || InEnclosingSet(code);
}

// What a destroyed cell becomes, and the AnimTable row it plays.
uint8_t BlastNewCode(uint8_t code, bool hasKey);
int32_t BlastAnimRow(uint8_t code, bool hasKey);

// The matches of the coloured bomb at (x, y): marks are cleared, then wave 1 for the bombs and
// 2 for an enclosed piece. True when anything was marked.
bool FindMatches(const BoardState& state, int32_t x, int32_t y, BlastLayer& marks);

// Spreads the explosion through chain bombs of the inner area: wave w + 1 for every unmarked
// chain-set neighbour of a chain bomb of wave w, from w = 2 on. Answers s, one more than the
// last wave scanned.
int32_t SpreadChain(const BoardState& state, BlastLayer& marks);

// The match test after a coloured bomb arrived at (x, y); runs the explosion on a hit.
std::optional<ExplosionResult> CheckMatch(BoardState& state, int32_t x, int32_t y, MoveObserver* observer = nullptr);

// The explosion of the marked cells: chain, wave frames, finishing frames. Only inner cells
// explode, score and change.
ExplosionResult Explode(BoardState& state, const BlastLayer& marks, MoveObserver* observer = nullptr);

}  // namespace kibbo
