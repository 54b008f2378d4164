#include "board/stage_solver.h"

#include <algorithm>
#include <cstring>

#include "board/moves.h"

namespace kibbo {

namespace {

// Codes a move, a drop, an explosion or a key can change. Every other cell keeps its code for
// the whole stage.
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
    case CellCode::KeyBlock:
        return true;
    default:
        return IsBomb(code);
    }
}

uint64_t HashBytes(const uint8_t* p, size_t n) {
    // FNV-1a over the bytes, then a final mix so the low bits spread well.
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

// The states met so far: their keys side by side, and an open-addressing table of indices
// (32-bit: the search is capped well below two thousand million states).
class StateStore {
public:
    explicit StateStore(size_t keySize) : keySize_(keySize) { Rehash(1u << 16); }

    size_t Size() const { return hashes_.size(); }
    const uint8_t* Key(size_t index) const { return keys_.data() + index * keySize_; }

    // The index of an equal key, or the new index after adding it (added = true).
    size_t FindOrAdd(const uint8_t* key, bool& added) {
        const uint64_t h = HashBytes(key, keySize_);
        size_t slot = size_t(h) & mask_;
        for (;;) {
            const int32_t at = slots_[slot];
            if (at < 0) break;
            if (hashes_[size_t(at)] == h && std::memcmp(Key(size_t(at)), key, keySize_) == 0) {
                added = false;
                return size_t(at);
            }
            slot = (slot + 1) & mask_;
        }
        const size_t index = hashes_.size();
        hashes_.push_back(h);
        keys_.insert(keys_.end(), key, key + keySize_);
        slots_[slot] = int32_t(index);
        added = true;
        if (hashes_.size() * 2 > slots_.size()) Rehash(slots_.size() * 2);
        return index;
    }

private:
    void Rehash(size_t capacity) {
        slots_.assign(capacity, -1);
        mask_ = capacity - 1;
        for (size_t i = 0; i < hashes_.size(); ++i) {
            size_t slot = size_t(hashes_[i]) & mask_;
            while (slots_[slot] >= 0) slot = (slot + 1) & mask_;
            slots_[slot] = int32_t(i);
        }
    }

    size_t keySize_;
    std::vector<uint8_t> keys_;
    std::vector<uint64_t> hashes_;
    std::vector<int32_t> slots_;
    size_t mask_ = 0;
};

}  // namespace

SolveResult SolveStage(const BoardState& start, const SolveOptions& options) {
    SolveResult result;
    const int64_t maxStates = std::clamp<int64_t>(options.MaxStates, 1, 2'000'000'000);

    std::vector<size_t> cells;
    for (size_t i = 0; i < size_t(BoardCells); ++i)
        if (CanChange(start.Board[i])) cells.push_back(i);
    // Taking a key may cover the exit cell with an exit block, whatever it held.
    if (InBoard(start.ExitX, start.ExitY)) {
        const size_t exitIndex = size_t(CellIndex(start.ExitX, start.ExitY));
        if (std::find(cells.begin(), cells.end(), exitIndex) == cells.end()) cells.push_back(exitIndex);
    }
    const size_t keySize = cells.size() + 3;

    StateStore store(keySize);
    std::vector<int32_t> parent;
    std::vector<uint8_t> via;
    std::vector<int32_t> score;

    std::vector<uint8_t> key(keySize);
    auto encode = [&](const BoardState& s) {
        for (size_t k = 0; k < cells.size(); ++k) key[k] = s.Board[cells[k]];
        key[cells.size()] = uint8_t(s.PlayerX);
        key[cells.size() + 1] = uint8_t(s.PlayerY);
        key[cells.size() + 2] = s.HasKey ? 1 : 0;
    };

    BoardState work = start;
    auto load = [&](size_t index, int32_t depth) {
        const uint8_t* k = store.Key(index);
        for (size_t c = 0; c < cells.size(); ++c) work.Board[cells[c]] = k[c];
        work.PlayerX = k[cells.size()];
        work.PlayerY = k[cells.size() + 1];
        work.HasKey = k[cells.size() + 2] != 0;
        work.StageScore = work.TotalScore = score[index];
        work.Steps = depth;
        work.MoveIndex = 1;
    };

    encode(start);
    bool added = false;
    store.FindOrAdd(key.data(), added);
    parent.push_back(-1);
    via.push_back(0);
    score.push_back(start.StageScore);

    bool found = false;
    int64_t bestParent = -1;
    uint8_t bestVia = 0;
    int32_t bestScore = 0;
    bool limit = false;

    size_t levelStart = 0, levelEnd = 1;
    int32_t depth = 0;
    while (levelStart < levelEnd) {
        result.DepthReached = depth;
        for (size_t i = levelStart; i < levelEnd; ++i) {
            ++result.StatesSearched;
            for (uint8_t d = 0; d < 4; ++d) {
                load(i, depth);
                const MoveResult moved = Move(work, Direction(d));
                if (moved.Outcome == MoveOutcome::Turned) continue;
                if (moved.Outcome == MoveOutcome::ClearedStage) {
                    if (!found || work.StageScore > bestScore) {
                        found = true;
                        bestParent = int64_t(i);
                        bestVia = d;
                        bestScore = work.StageScore;
                    }
                    continue;
                }
                // Once a clear is known at this depth no deeper state is needed.
                if (found || limit) continue;
                encode(work);
                const size_t at = store.FindOrAdd(key.data(), added);
                if (added) {
                    parent.push_back(int32_t(i));
                    via.push_back(d);
                    score.push_back(work.StageScore);
                    if (int64_t(store.Size()) >= maxStates) limit = true;
                } else if (at >= levelEnd && work.StageScore > score[at]) {
                    // Met again at the same depth with a better score.
                    parent[at] = int32_t(i);
                    via[at] = d;
                    score[at] = work.StageScore;
                }
            }
        }
        if (found || limit) break;
        levelStart = levelEnd;
        levelEnd = store.Size();
        ++depth;
    }

    result.StatesStored = int64_t(store.Size());
    if (!found) {
        result.Status = limit ? SolveStatus::LimitReached : SolveStatus::NoSolution;
        return result;
    }
    result.Status = SolveStatus::Solved;
    result.Codes.push_back(bestVia);
    for (int64_t at = bestParent; at > 0; at = parent[size_t(at)]) result.Codes.push_back(via[size_t(at)]);
    std::reverse(result.Codes.begin(), result.Codes.end());
    result.Steps = int32_t(result.Codes.size());
    result.StageScore = bestScore;
    return result;
}

}  // namespace kibbo
