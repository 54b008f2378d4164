#include "board/stage_solver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cstdlib>
#include <memory>
#include <queue>

#include "board/moves.h"

namespace kibbo {

namespace {

// Sections: the layout of a packed state; packing; the store of states met; the shortest
// search; the best-first search; the entry point.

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
        case CellCode::KeyBlock: return true;
        default: return IsBomb(code);
    }
}

// Solid for good: beyond the board, or a code that never changes and that nothing enters.
bool SolidForGood(const BoardState& s, int32_t x, int32_t y) {
    if (!InBoard(x, y)) return true;
    if (x == s.ExitX && y == s.ExitY) return false;
    return !CanChange(s.At(x, y));
}

// A bomb that can never be pushed again: a solid piece for good beside it across both axes
// (the player cannot stand there to push, nor can the bomb go there).
bool StuckForGood(const BoardState& s, int32_t x, int32_t y) {
    return (SolidForGood(s, x - 1, y) || SolidForGood(s, x + 1, y)) &&
           (SolidForGood(s, x, y - 1) || SolidForGood(s, x, y + 1));
}

constexpr uint8_t NoIndex = 0xFF;
constexpr int32_t PlayerBits = 9;  // a cell index below 280

// The codes a cell can hold besides bombs, from its code at the start: the rules only ever turn
// a piece into floor or an exit, and the exit cell may also become an exit block (a key taken
// with no closed exit left) or show a disguised exit.
std::vector<uint8_t> CodesOfCell(uint8_t startCode, bool exitCell) {
    std::vector<uint8_t> codes{IsBomb(startCode) ? CellCode::Floor : startCode};
    if (exitCell) codes.push_back(CellCode::ExitBlock);
    for (size_t k = 0; k < codes.size(); ++k) {
        auto add = [&](uint8_t code) {
            if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
        };
        switch (codes[k]) {
            case CellCode::Hole:
            case CellCode::BreakableWallA:
            case CellCode::BreakableWallB:
            case CellCode::Key: add(CellCode::Floor); break;
            case CellCode::Block:
                add(CellCode::Floor);
                if (exitCell) add(CellCode::ExitBlock);
                break;
            case CellCode::ExitBlock:
                add(CellCode::OpenExit);
                add(CellCode::ClosedExit);
                break;
            case CellCode::KeyBlock: add(CellCode::Key); break;
            case CellCode::ClosedExit:
                if (exitCell) add(CellCode::OpenExit);
                break;
            default: break;
        }
    }
    return codes;
}

// Where each part of a packed state lives. In the compact form a cell's field holds the index of
// its code among the codes it can hold, and bombs are lists of cell positions (1 + the index in
// Cells; 0 for a bomb that is gone). The wide form, for boards the compact form cannot describe,
// keeps every changeable cell's code in 8 bits.
struct Layout {
    bool Wide = false;
    std::vector<uint16_t> Cells;    // board indices of the cells that can change
    std::vector<uint8_t> CellBits;  // bits of each cell's field
    std::vector<uint8_t> Codes;     // Codes[CodeStart[c] + v]: the code of value v of cell c
    std::vector<uint32_t> CodeStart;
    std::vector<std::array<uint8_t, 256>> IndexOf;  // code -> value, NoIndex when the cell cannot hold it
    std::vector<uint8_t> FloorValue;                // the value of floor, NoIndex when no bomb can stand there
    std::array<int32_t, 256> KindOf{};              // bomb code -> kind, -1 for other codes
    std::vector<uint8_t> KindCode;
    std::vector<int32_t> KindSlots;
    std::vector<int32_t> KindFirstSlot;
    int32_t Slots = 0;
    int32_t SlotBits = 0;
    int32_t TotalBits = 0;
    int32_t ExitCell = -1;  // board index, -1 beyond the board
    // Every cell that is or may become an open exit: the exit cell and the open exits and exit
    // blocks of the start. A clear is at least the walk to the nearest.
    std::vector<int32_t> ExitCells;
};

Layout MakeLayout(const BoardState& start, bool wide) {
    Layout layout;
    layout.Wide = wide;
    layout.KindOf.fill(-1);
    const int32_t exitCell = InBoard(start.ExitX, start.ExitY) ? CellIndex(start.ExitX, start.ExitY) : -1;
    layout.ExitCell = exitCell;
    for (int32_t i = 0; i < BoardCells; ++i)
        if (CanChange(start.Board[size_t(i)]) || i == exitCell) layout.Cells.push_back(uint16_t(i));
    const size_t n = layout.Cells.size();
    layout.CellBits.resize(n);
    layout.CodeStart.resize(n);
    layout.IndexOf.resize(n);
    layout.FloorValue.assign(n, NoIndex);
    int32_t bits = PlayerBits + 1;
    for (size_t c = 0; c < n; ++c) {
        layout.IndexOf[c].fill(NoIndex);
        layout.CodeStart[c] = uint32_t(layout.Codes.size());
        if (wide) {
            layout.CellBits[c] = 8;
            for (int32_t v = 0; v < 256; ++v) {
                layout.Codes.push_back(uint8_t(v));
                layout.IndexOf[c][size_t(v)] = uint8_t(v);
            }
            layout.FloorValue[c] = CellCode::Floor;
        } else {
            const uint8_t code = start.Board[layout.Cells[c]];
            const std::vector<uint8_t> codes = CodesOfCell(code, int32_t(layout.Cells[c]) == exitCell);
            for (size_t v = 0; v < codes.size(); ++v) {
                layout.Codes.push_back(codes[v]);
                layout.IndexOf[c][codes[v]] = uint8_t(v);
            }
            layout.CellBits[c] = uint8_t(std::bit_width(codes.size() - 1));
            layout.FloorValue[c] = layout.IndexOf[c][CellCode::Floor];
            if (IsBomb(code)) {
                if (layout.KindOf[code] < 0) {
                    layout.KindOf[code] = int32_t(layout.KindCode.size());
                    layout.KindCode.push_back(code);
                    layout.KindSlots.push_back(0);
                }
                ++layout.KindSlots[size_t(layout.KindOf[code])];
            }
        }
        bits += layout.CellBits[c];
    }
    if (!wide) {
        for (int32_t slots : layout.KindSlots) {
            layout.KindFirstSlot.push_back(layout.Slots);
            layout.Slots += slots;
        }
        layout.SlotBits = int32_t(std::bit_width(n));
        bits += layout.Slots * layout.SlotBits;
    }
    layout.TotalBits = bits;
    for (int32_t i = 0; i < BoardCells; ++i) {
        const uint8_t code = start.Board[size_t(i)];
        if (i == exitCell || code == CellCode::OpenExit || code == CellCode::ExitBlock) layout.ExitCells.push_back(i);
    }

    return layout;
}

template <size_t W>
using PackedState = std::array<uint64_t, W>;

template <size_t W>
class BitWriter {
public:
    explicit BitWriter(PackedState<W>& out) : Out(out) { Out.fill(0); }
    void Put(uint32_t value, int32_t bits) {
        if (bits == 0) return;
        const size_t word = size_t(StoredAt >> 6);
        const int32_t shift = StoredAt & 63;
        Out[word] |= uint64_t(value) << shift;
        if (shift + bits > 64) Out[word + 1] |= uint64_t(value) >> (64 - shift);
        StoredAt += bits;
    }

private:
    PackedState<W>& Out;
    int32_t StoredAt = 0;
};

template <size_t W>
class BitReader {
public:
    explicit BitReader(const PackedState<W>& in) : In(in) {}
    uint32_t Get(int32_t bits) {
        if (bits == 0) return 0;
        const size_t word = size_t(StoredAt >> 6);
        const int32_t shift = StoredAt & 63;
        uint64_t value = In[word] >> shift;
        if (shift + bits > 64) value |= In[word + 1] << (64 - shift);
        StoredAt += bits;
        return uint32_t(value & ((uint64_t(1) << bits) - 1));
    }

private:
    const PackedState<W>& In;
    int32_t StoredAt = 0;
};

// Dead ends (see ClearImpossible in the header).

using CellSet = std::bitset<size_t(BoardCells)>;

constexpr bool Breakable(uint8_t code) {
    return code == CellCode::Block || code == CellCode::ExitBlock || code == CellCode::KeyBlock ||
           code == CellCode::BreakableWallA || code == CellCode::BreakableWallB;
}

// Every cell a bomb could ever be pushed to from (x, y), with nothing else in the way: the
// player must be able to stand behind it one day, and the cell ahead must be able to become
// floor (exits never do; the exit cell itself is let through, since on a stage without one it
// may be anything).
CellSet BombReach(const BoardState& s, int32_t x, int32_t y) {
    CellSet reach;
    std::array<int32_t, BoardCells> stack{};
    size_t top = 0;
    reach.set(size_t(CellIndex(x, y)));
    stack[top++] = CellIndex(x, y);
    while (top > 0) {
        const int32_t cell = stack[--top];
        const int32_t cx = cell / BoardHeight, cy = cell % BoardHeight;
        for (const DirectionInfo& d : DirectionTable) {
            const int32_t nx = cx + d.Dx, ny = cy + d.Dy;
            if (SolidForGood(s, cx - d.Dx, cy - d.Dy) || SolidForGood(s, nx, ny)) continue;
            const uint8_t code = s.At(nx, ny);
            const bool exitCell = nx == s.ExitX && ny == s.ExitY;
            if (!exitCell &&
                (code == CellCode::OpenExit || code == CellCode::ClosedExit || code == CellCode::ExitBlock))
                continue;
            const int32_t next = CellIndex(nx, ny);
            if (reach.test(size_t(next))) continue;
            reach.set(size_t(next));
            stack[top++] = next;
        }
    }
    return reach;
}

// The reach of a bomb depends only on the pieces that never change and on the exits, which stay
// exits: it is worked out once for each cell of a stage.
class BombReaches {
public:
    const CellSet& Of(const BoardState& s, int32_t x, int32_t y) {
        const size_t cell = size_t(CellIndex(x, y));
        if (!Known.test(cell)) {
            Reaches[cell] = BombReach(s, x, y);
            Known.set(cell);
        }
        return Reaches[cell];
    }

private:
    std::array<CellSet, BoardCells> Reaches{};
    CellSet Known;
};

// What a dead-end test needs to know of the pieces that move or change, from one pass over the
// cells that can hold them.
struct BoardSummary {
    bool ExplosionPossible = false;
    bool Chain = false;
    bool Key = false;
    std::array<uint16_t, BoardCells> Bombs{};  // board indices of the coloured bombs
    size_t BombCount = 0;
    std::array<int32_t, 256> OfColour{};
};

BoardSummary Summarise(const BoardState& s, std::span<const uint16_t> cells) {
    BoardSummary summary;
    summary.Key = s.HasKey;
    std::array<bool, 256> movable{};
    for (const uint16_t cell : cells) {
        const uint8_t code = s.Board[cell];
        summary.Chain |= code == CellCode::ChainBomb;
        summary.Key |= code == CellCode::Key || code == CellCode::KeyBlock;
        if (!IsColouredBomb(code)) continue;
        summary.Bombs[summary.BombCount++] = cell;
        ++summary.OfColour[code];
        if (!movable[code] && !StuckForGood(s, cell / BoardHeight, cell % BoardHeight)) movable[code] = true;
        summary.ExplosionPossible |= summary.OfColour[code] >= 2 && movable[code];
    }
    return summary;
}

// Every cell of the board, for the tests that are given only a board.
const std::array<uint16_t, BoardCells>& AllCells() {
    static const std::array<uint16_t, BoardCells> cells = [] {
        std::array<uint16_t, BoardCells> all{};
        for (size_t i = 0; i < all.size(); ++i) all[i] = uint16_t(i);
        return all;
    }();
    return cells;
}

// What explosions could still destroy: with a chain bomb anywhere, every breakable piece (a
// chain reaches far); else a block, exit block or key block that two bombs of one colour could
// one day enclose on one axis.
class Destroyable {
public:
    Destroyable(const BoardState& s, const BoardSummary& summary, BombReaches& reaches)
        : StoredState(s), Summary(summary), Reaches(reaches) {}

    bool At(int32_t x, int32_t y) {
        const uint8_t code = StoredState.At(x, y);
        if (!Summary.ExplosionPossible || !Breakable(code)) return false;
        if (Summary.Chain) return true;
        if (code == CellCode::BreakableWallA || code == CellCode::BreakableWallB) return false;
        if (!ReachesKnown) FindReaches();
        for (const auto& [colour, reaches] : ByColour) {
            for (const DirectionInfo& axis : {DirectionTable[0], DirectionTable[2]}) {
                const int32_t ax = x - axis.Dx, ay = y - axis.Dy, bx = x + axis.Dx, by = y + axis.Dy;
                if (!InBoard(ax, ay) || !InBoard(bx, by)) continue;
                const size_t a = size_t(CellIndex(ax, ay)), b = size_t(CellIndex(bx, by));
                for (size_t i = 0; i < reaches.size(); ++i)
                    for (size_t j = 0; j < reaches.size(); ++j)
                        if (i != j && reaches[i]->test(a) && reaches[j]->test(b)) return true;
            }
        }
        return false;
    }

private:
    void FindReaches() {
        ReachesKnown = true;
        for (size_t k = 0; k < Summary.BombCount; ++k) {
            const uint16_t cell = Summary.Bombs[k];
            const uint8_t code = StoredState.Board[cell];
            if (Summary.OfColour[code] < 2) continue;
            auto it = std::find_if(ByColour.begin(), ByColour.end(), [&](const auto& e) { return e.first == code; });
            if (it == ByColour.end()) it = ByColour.insert(ByColour.end(), {code, {}});
            it->second.push_back(&Reaches.Of(StoredState, cell / BoardHeight, cell % BoardHeight));
        }
    }

    const BoardState& StoredState;
    const BoardSummary& Summary;
    BombReaches& Reaches;
    bool ReachesKnown = false;
    std::vector<std::pair<uint8_t, std::vector<const CellSet*>>> ByColour;
};

// cells: every cell that can hold a bomb, a key, a key block or a chain bomb.
bool ClearImpossibleWith(const BoardState& state, BombReaches& reaches, std::span<const uint16_t> cells) {
    if (!InBoard(state.PlayerX, state.PlayerY)) return true;
    const BoardSummary summary = Summarise(state, cells);
    Destroyable destroyable(state, summary, reaches);
    const int32_t exitCell = InBoard(state.ExitX, state.ExitY) ? CellIndex(state.ExitX, state.ExitY) : -1;
    const bool keyFound = summary.Key;
    CellSet seen;
    std::array<int32_t, BoardCells> stack{};
    size_t top = 0;
    stack[top++] = CellIndex(state.PlayerX, state.PlayerY);
    seen.set(size_t(stack[0]));
    bool exitReached = false;
    while (top > 0) {
        const int32_t cell = stack[--top];
        const uint8_t code = state.Board[size_t(cell)];
        if (code == CellCode::OpenExit) return false;
        exitReached |= cell == exitCell;
        // A closed exit cell, or an exit block or hidden exit that can be broken, opens with a key.
        if (exitReached && keyFound) return false;
        const int32_t x = cell / BoardHeight, y = cell % BoardHeight;
        for (const DirectionInfo& d : DirectionTable) {
            if (!InBoard(x + d.Dx, y + d.Dy)) continue;
            const int32_t next = CellIndex(x + d.Dx, y + d.Dy);
            if (seen.test(size_t(next))) continue;
            const uint8_t nextCode = state.Board[size_t(next)];
            const bool passable = nextCode == CellCode::Floor || nextCode == CellCode::Hole ||
                                  nextCode == CellCode::OpenExit || nextCode == CellCode::ClosedExit ||
                                  nextCode == CellCode::Key || IsBomb(nextCode) || destroyable.At(x + d.Dx, y + d.Dy);
            if (!passable) continue;
            seen.set(size_t(next));
            stack[top++] = next;
        }
    }
    return true;
}

// A walk changes only the player's cell, which is the first field.
template <size_t W>
void SetPlayerCell(PackedState<W>& state, int32_t cell) {
    state[0] = (state[0] & ~uint64_t((1u << PlayerBits) - 1)) | uint64_t(cell);
}

// What an encoded board tells the dead-state test.
struct EncodeNotes {
    bool Fits = true;   // false: the board holds a code its layout did not foresee
    bool Dead = false;  // no clear can follow
};

template <size_t W>
class Packer {
public:
    explicit Packer(const Layout& layout)
        : StoredLayout(layout), Positions(size_t(layout.Slots)), Counts(layout.KindCode.size()) {
        for (size_t c = 0; c < layout.Cells.size(); ++c)
            if (layout.CellBits[c] > 0) Varying.push_back(uint16_t(c));
    }

    EncodeNotes Encode(const BoardState& s, PackedState<W>& out) {
        EncodeNotes notes;
        BitWriter<W> writer(out);
        writer.Put(uint32_t(CellIndex(s.PlayerX, s.PlayerY)), PlayerBits);
        writer.Put(s.HasKey ? 1 : 0, 1);
        std::fill(Counts.begin(), Counts.end(), 0);
        const size_t n = StoredLayout.Cells.size();
        for (size_t c = 0; c < n; ++c) {
            const uint8_t code = s.Board[StoredLayout.Cells[c]];
            uint8_t value;
            if (!StoredLayout.Wide && IsBomb(code)) {
                const int32_t kind = StoredLayout.KindOf[code];
                value = StoredLayout.FloorValue[c];
                if (kind < 0 || value == NoIndex || Counts[size_t(kind)] == StoredLayout.KindSlots[size_t(kind)]) {
                    notes.Fits = false;
                    return notes;
                }
                Positions[size_t(StoredLayout.KindFirstSlot[size_t(kind)] + Counts[size_t(kind)]++)] = uint16_t(c + 1);
            } else {
                value = StoredLayout.IndexOf[c][code];
                if (value == NoIndex) {
                    notes.Fits = false;
                    return notes;
                }
            }
            writer.Put(value, StoredLayout.CellBits[c]);
        }
        if (StoredLayout.Wide) return notes;
        for (size_t k = 0; k < Counts.size(); ++k)
            for (int32_t slot = Counts[k]; slot < StoredLayout.KindSlots[k]; ++slot)
                Positions[size_t(StoredLayout.KindFirstSlot[k] + slot)] = 0;
        for (uint16_t position : Positions) writer.Put(position, StoredLayout.SlotBits);

        notes.Dead = ClearImpossibleWith(s, Reaches, StoredLayout.Cells);
        return notes;
    }

    // Board, player and key from a packed state; the rest of `s` is left as it is.
    // Only the cells whose field has bits, and those where the last decoded board had bombs,
    // are written: every other changeable cell holds its one code already. The first call, and
    // every call in the wide form, writes them all.
    void Decode(const PackedState<W>& in, BoardState& s) {
        BitReader<W> reader(in);
        const uint32_t player = reader.Get(PlayerBits);
        s.PlayerX = int32_t(player) / BoardHeight;
        s.PlayerY = int32_t(player) % BoardHeight;
        s.HasKey = reader.Get(1) != 0;
        if (!DecodedOnce || StoredLayout.Wide) {
            for (size_t c = 0; c < StoredLayout.Cells.size(); ++c)
                s.Board[StoredLayout.Cells[c]] =
                    StoredLayout.Codes[StoredLayout.CodeStart[c] + reader.Get(StoredLayout.CellBits[c])];
            DecodedOnce = true;
        } else {
            for (const uint16_t c : LastBombs)
                s.Board[StoredLayout.Cells[c]] = StoredLayout.Codes[StoredLayout.CodeStart[c]];
            for (const uint16_t c : Varying)
                s.Board[StoredLayout.Cells[c]] =
                    StoredLayout.Codes[StoredLayout.CodeStart[c] + reader.Get(StoredLayout.CellBits[c])];
        }
        LastBombs.clear();
        for (size_t k = 0; k < StoredLayout.KindCode.size(); ++k) {
            for (int32_t slot = 0; slot < StoredLayout.KindSlots[k]; ++slot) {
                const uint32_t position = reader.Get(StoredLayout.SlotBits);
                if (position == 0) continue;
                s.Board[StoredLayout.Cells[position - 1]] = StoredLayout.KindCode[k];
                LastBombs.push_back(uint16_t(position - 1));
            }
        }
    }

private:
    const Layout& StoredLayout;
    std::vector<uint16_t> Positions;
    std::vector<int32_t> Counts;
    std::vector<uint16_t> Varying;    // cells whose field has bits
    std::vector<uint16_t> LastBombs;  // cells of the bombs the last Decode placed
    BombReaches Reaches;
    bool DecodedOnce = false;
};

// A vector in blocks, so that growing never copies what is stored (and never needs twice the
// memory for a moment).
template <typename T>
class BlockVector {
public:
    static constexpr size_t BlockShift = 16;
    static constexpr size_t BlockSize = size_t(1) << BlockShift;

    size_t Size() const { return StoredSize; }
    size_t AllocatedBytes() const { return Blocks.size() * BlockSize * sizeof(T); }
    T& operator[](size_t i) { return Blocks[i >> BlockShift][i & (BlockSize - 1)]; }
    const T& operator[](size_t i) const { return Blocks[i >> BlockShift][i & (BlockSize - 1)]; }
    void PushBack(const T& value) {
        if ((StoredSize & (BlockSize - 1)) == 0) Blocks.push_back(std::make_unique<T[]>(BlockSize));
        (*this)[StoredSize++] = value;
    }

private:
    std::vector<std::unique_ptr<T[]>> Blocks;
    size_t StoredSize = 0;
};

template <size_t W>
uint64_t HashState(const PackedState<W>& state) {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (uint64_t word : state) {
        h ^= word;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    h *= 0x94D049BB133111EBull;
    h ^= h >> 29;
    return h;
}

// The states met so far, each with the move that first reached it and its best score, and an
// open-addressing table of their indices (32-bit: the search is capped well below that).
template <size_t W>
class StateStore {
public:
    StateStore() { Rehash(size_t(1) << 16); }

    size_t Size() const { return States.Size(); }
    const PackedState<W>& State(size_t index) const { return States[index]; }
    int64_t AllocatedBytes() const {
        return int64_t(States.AllocatedBytes() + Parents.AllocatedBytes() + StoredVia.AllocatedBytes() +
                       Scores.AllocatedBytes() + StoredSlots.capacity() * sizeof(uint32_t) + Tags.capacity());
    }

    int32_t& Parent(size_t index) { return Parents[index]; }
    uint8_t& Via(size_t index) { return StoredVia[index]; }
    int32_t& Score(size_t index) { return Scores[index]; }

    // The hash of a state, with its slot asked into the cache: a search looks up the four moves
    // of a state together, so their table misses overlap.
    uint64_t Prefetch(const PackedState<W>& state) const {
        const uint64_t hash = HashState(state);
        __builtin_prefetch(&StoredSlots[size_t(hash) & Mask]);
        __builtin_prefetch(&Tags[size_t(hash) & Mask]);
        return hash;
    }

    // The index of an equal state, or the new index after adding it (added = true).
    size_t FindOrAdd(const PackedState<W>& state, int32_t parent, uint8_t via, int32_t score, bool& added) {
        return FindOrAdd(state, HashState(state), parent, via, score, added);
    }
    size_t FindOrAdd(const PackedState<W>& state, uint64_t hash, int32_t parent, uint8_t via, int32_t score,
                     bool& added) {
        const uint8_t tag = TagOf(hash);
        size_t slot = size_t(hash) & Mask;
        for (;;) {
            const uint32_t at = StoredSlots[slot];
            if (at == EmptySlot) break;
            if (Tags[slot] == tag && Equal(States[at], state)) {
                added = false;
                return at;
            }
            slot = (slot + 1) & Mask;
        }
        const size_t index = States.Size();
        States.PushBack(state);
        Parents.PushBack(parent);
        StoredVia.PushBack(via);
        Scores.PushBack(score);
        StoredSlots[slot] = uint32_t(index);
        Tags[slot] = tag;
        added = true;
        if (States.Size() * 4 > StoredSlots.size() * 3) Rehash(StoredSlots.size() * 2);
        return index;
    }

private:
    static constexpr uint32_t EmptySlot = 0xFFFFFFFFu;

    // A few bits of the hash beside each slot spare most probes a look at a stored state far away
    // in memory.
    static uint8_t TagOf(uint64_t hash) { return uint8_t(hash >> 56); }
    static bool Equal(const PackedState<W>& a, const PackedState<W>& b) {
        for (size_t k = 0; k < W; ++k)
            if (a[k] != b[k]) return false;
        return true;
    }

    void Rehash(size_t capacity) {
        StoredSlots.assign(capacity, EmptySlot);
        StoredSlots.shrink_to_fit();
        Tags.assign(capacity, 0);
        Tags.shrink_to_fit();
        Mask = capacity - 1;
        for (size_t i = 0; i < States.Size(); ++i) {
            const uint64_t hash = HashState(States[i]);
            size_t slot = size_t(hash) & Mask;
            while (StoredSlots[slot] != EmptySlot) slot = (slot + 1) & Mask;
            StoredSlots[slot] = uint32_t(i);
            Tags[slot] = TagOf(hash);
        }
    }

    BlockVector<PackedState<W>> States;
    BlockVector<int32_t> Parents;
    BlockVector<uint8_t> StoredVia;
    BlockVector<int32_t> Scores;
    std::vector<uint32_t> StoredSlots;
    std::vector<uint8_t> Tags;
    size_t Mask = 0;
};

// The board of a stored state in a working copy, ready for one move attempt.
struct WorkState {
    BoardState Base;
    BoardState Work;

    // Only a move that changed the board (a push, a key) needs the board copied back.
    void Reset(int32_t depth, int32_t score, bool boardChanged) {
        if (boardChanged) Work.Board = Base.Board;
        Work.PlayerX = Base.PlayerX;
        Work.PlayerY = Base.PlayerY;
        Work.HasKey = Base.HasKey;
        Work.Facing = Base.Facing;
        Work.StageScore = Work.TotalScore = score;
        Work.Steps = depth;
        Work.MoveIndex = 1;
    }
};

constexpr int64_t ReportEvery = 4096;

void Report(SolveControl* control, const SolveResult& result, int64_t stored) {
    if (!control) return;
    control->StatesSearched.store(result.StatesSearched, std::memory_order_relaxed);
    control->StatesStored.store(stored, std::memory_order_relaxed);
    control->Depth.store(result.DepthReached, std::memory_order_relaxed);
}

bool Cancelled(const SolveControl* control) { return control && control->Cancel.load(std::memory_order_relaxed); }

// Every ReportEvery states: the figures reported, and a cancel taken, with what the search holds.
template <size_t W>
bool ReportOrCancel(SolveControl* control, const StateStore<W>& store, SolveResult& result) {
    if (result.StatesSearched % ReportEvery != 0) return false;
    Report(control, result, int64_t(store.Size()));
    if (!Cancelled(control)) return false;
    result.Status = SolveStatus::Cancelled;
    result.StatesStored = int64_t(store.Size());
    result.MemoryBytes = store.AllocatedBytes();
    return true;
}

template <size_t W>
void TracePath(StateStore<W>& store, int64_t lastParent, uint8_t lastVia, SolveResult& result) {
    result.Codes.push_back(lastVia);
    for (int64_t at = lastParent; at > 0; at = store.Parent(size_t(at))) result.Codes.push_back(store.Via(size_t(at)));
    std::reverse(result.Codes.begin(), result.Codes.end());
    result.Steps = int32_t(result.Codes.size());
}

// How one search runs. StepBound, when not negative, leaves out every state from which no clear
// within that many steps can come (its depth and the walk to the nearest exit cell exceed it):
// with a bound no shorter than the shortest solution, no state of a shortest solution nor any
// state met before it in the search is left out, so the search finds the very same answer.
struct SearchPlan {
    SolveOrder Order = SolveOrder::Shortest;
    int32_t StepBound = -1;
    int64_t AnyWeight = 4;  // best first: how much the estimate counts against the depth
};

int32_t WalkToExit(const Layout& layout, int32_t x, int32_t y) {
    int32_t best = 1 << 20;
    for (const int32_t cell : layout.ExitCells)
        best = std::min(best, std::abs(cell / BoardHeight - x) + std::abs(cell % BoardHeight - y));
    return best;
}

// A move's state waiting for its look-up.
template <size_t W>
struct Candidate {
    PackedState<W> Key;
    uint64_t Hash = 0;
    int32_t Score = 0;
    uint8_t Via = 0;
};

// Answers false when a board met on the way does not fit the layout; the caller starts again
// with the wide one.
template <size_t W>
bool SearchShortest(const BoardState& start, const Layout& layout, const SolveOptions& options, int64_t maxStates,
                    const SearchPlan& plan, SolveResult& result) {
    Packer<W> packer(layout);
    StateStore<W> store;
    WorkState work{start, start};
    PackedState<W> key;
    std::array<Candidate<W>, 4> candidates;

    const EncodeNotes first = packer.Encode(start, key);
    if (!first.Fits) return false;
    bool added = false;
    store.FindOrAdd(key, -1, 0, start.StageScore, added);
    if (first.Dead) {
        result.StatesStored = 1;
        result.Status = SolveStatus::NoSolution;
        return true;
    }

    bool found = false, limit = false;
    int64_t bestParent = -1;
    uint8_t bestVia = 0;
    int32_t bestScore = 0;
    size_t levelStart = 0, levelEnd = 1;
    int32_t depth = 0;
    while (levelStart < levelEnd) {
        result.DepthReached = depth;
        for (size_t i = levelStart; i < levelEnd; ++i) {
            if (ReportOrCancel(options.Control, store, result)) return true;
            ++result.StatesSearched;
            const PackedState<W> here = store.State(i);
            packer.Decode(here, work.Base);
            const int32_t score = store.Score(i);
            bool boardChanged = true;
            size_t count = 0;
            for (uint8_t d = 0; d < 4; ++d) {
                work.Reset(depth, score, boardChanged);
                const MoveResult moved = Move(work.Work, Direction(d));
                boardChanged = moved.Outcome != MoveOutcome::Turned && moved.Outcome != MoveOutcome::Walked;
                if (moved.Outcome == MoveOutcome::Turned) continue;
                if (moved.Outcome == MoveOutcome::ClearedStage) {
                    if (!found || work.Work.StageScore > bestScore) {
                        found = true;
                        bestParent = int64_t(i);
                        bestVia = d;
                        bestScore = work.Work.StageScore;
                    }
                    continue;
                }
                // Once a clear is known at this depth no deeper state is needed.
                if (found || limit) continue;
                if (plan.StepBound >= 0 &&
                    depth + 1 + WalkToExit(layout, work.Work.PlayerX, work.Work.PlayerY) > plan.StepBound)
                    continue;
                Candidate<W>& next = candidates[count];
                if (moved.Outcome == MoveOutcome::Walked) {
                    next.Key = here;
                    SetPlayerCell(next.Key, CellIndex(work.Work.PlayerX, work.Work.PlayerY));
                } else {
                    const EncodeNotes notes = packer.Encode(work.Work, next.Key);
                    if (!notes.Fits) return false;
                    if (notes.Dead) continue;
                }
                next.Via = d;
                next.Score = work.Work.StageScore;
                next.Hash = store.Prefetch(next.Key);
                ++count;
            }
            // In the order of the moves, as if each were looked up at once.
            for (size_t c = 0; c < count && !limit; ++c) {
                const Candidate<W>& next = candidates[c];
                const size_t at = store.FindOrAdd(next.Key, next.Hash, int32_t(i), next.Via, next.Score, added);
                if (added) {
                    if (int64_t(store.Size()) >= maxStates) limit = true;
                } else if (at >= levelEnd && next.Score > store.Score(at)) {
                    // Met again at the same depth with a better score.
                    store.Parent(at) = int32_t(i);
                    store.Via(at) = next.Via;
                    store.Score(at) = next.Score;
                }
            }
        }
        if (found || limit) break;
        levelStart = levelEnd;
        levelEnd = store.Size();
        ++depth;
    }

    result.StatesStored = int64_t(store.Size());
    result.MemoryBytes = store.AllocatedBytes();
    Report(options.Control, result, result.StatesStored);
    if (!found) {
        result.Status = limit ? SolveStatus::LimitReached : SolveStatus::NoSolution;
        return true;
    }
    result.Status = SolveStatus::Solved;
    TracePath(store, bestParent, bestVia, result);
    result.StageScore = bestScore;
    return true;
}

// How far a board looks from a clear, for the best-first order: the pieces still in the way,
// how far apart the bombs of each colour stand, and the walk to the exit.
int32_t DistanceToClear(const BoardState& s, const Layout& layout) {
    int32_t pieces = 0;
    int32_t exitDistance = 1 << 20;
    std::array<int32_t, 256> lastOfColour;
    lastOfColour.fill(-1);
    int32_t pairs = 0;
    for (const uint16_t cell : layout.Cells) {
        const uint8_t code = s.Board[cell];
        const int32_t x = cell / BoardHeight, y = cell % BoardHeight;
        switch (code) {
            case CellCode::Block:
            case CellCode::ExitBlock:
            case CellCode::KeyBlock:
            case CellCode::BreakableWallA:
            case CellCode::BreakableWallB:
            case CellCode::Key: ++pieces; break;
            case CellCode::OpenExit:
                exitDistance = std::min(exitDistance, std::abs(x - s.PlayerX) + std::abs(y - s.PlayerY));
                break;
            default:
                if (IsColouredBomb(code)) {
                    const int32_t last = lastOfColour[code];
                    if (last >= 0) pairs += std::abs(last / BoardHeight - x) + std::abs(last % BoardHeight - y);
                    lastOfColour[code] = cell;
                }
                break;
        }
    }
    if (exitDistance == (1 << 20)) {
        exitDistance = 40;
        if (layout.ExitCell >= 0)
            exitDistance += std::abs(layout.ExitCell / BoardHeight - s.PlayerX) +
                            std::abs(layout.ExitCell % BoardHeight - s.PlayerY);
        return exitDistance + 30 * pieces + 2 * pairs;
    }
    return exitDistance;
}

template <size_t W>
bool SearchAny(const BoardState& start, const Layout& layout, const SolveOptions& options, int64_t maxStates,
               const SearchPlan& plan, SolveResult& result) {
    Packer<W> packer(layout);
    StateStore<W> store;
    WorkState work{start, start};
    PackedState<W> key;

    const EncodeNotes first = packer.Encode(start, key);
    if (!first.Fits) return false;
    bool added = false;
    store.FindOrAdd(key, -1, 0, start.StageScore, added);
    if (first.Dead) {
        result.StatesStored = 1;
        result.Status = SolveStatus::NoSolution;
        return true;
    }

    // Lowest estimate first; among equals the state met first. Depth counts a little, so that
    // of two equally promising boards the nearer one is tried first.
    struct Entry {
        int64_t Priority;
        uint32_t Index;
        int32_t Depth;
        bool operator<(const Entry& other) const {
            return Priority != other.Priority ? Priority > other.Priority : Index > other.Index;
        }
    };
    std::priority_queue<Entry> open;
    open.push({int64_t(DistanceToClear(start, layout)) * plan.AnyWeight, 0, 0});
    bool limit = false;
    while (!open.empty()) {
        const Entry entry = open.top();
        open.pop();
        if (ReportOrCancel(options.Control, store, result)) return true;
        ++result.StatesSearched;
        result.DepthReached = std::max(result.DepthReached, entry.Depth);
        const PackedState<W> here = store.State(entry.Index);
        packer.Decode(here, work.Base);
        const int32_t score = store.Score(entry.Index);
        bool boardChanged = true;
        for (uint8_t d = 0; d < 4; ++d) {
            work.Reset(entry.Depth, score, boardChanged);
            const MoveResult moved = Move(work.Work, Direction(d));
            boardChanged = moved.Outcome != MoveOutcome::Turned && moved.Outcome != MoveOutcome::Walked;
            if (moved.Outcome == MoveOutcome::Turned) continue;
            if (moved.Outcome == MoveOutcome::ClearedStage) {
                result.Status = SolveStatus::Solved;
                result.StatesStored = int64_t(store.Size());
                result.MemoryBytes = store.AllocatedBytes();
                TracePath(store, int64_t(entry.Index), d, result);
                result.StageScore = work.Work.StageScore;
                Report(options.Control, result, result.StatesStored);
                return true;
            }
            if (limit) continue;
            if (moved.Outcome == MoveOutcome::Walked) {
                key = here;
                SetPlayerCell(key, CellIndex(work.Work.PlayerX, work.Work.PlayerY));
            } else {
                const EncodeNotes notes = packer.Encode(work.Work, key);
                if (!notes.Fits) return false;
                if (notes.Dead) continue;
            }
            const size_t at = store.FindOrAdd(key, int32_t(entry.Index), d, work.Work.StageScore, added);
            if (!added) continue;
            if (int64_t(store.Size()) >= maxStates) limit = true;
            open.push({int64_t(DistanceToClear(work.Work, layout)) * plan.AnyWeight + entry.Depth + 1, uint32_t(at),
                       entry.Depth + 1});
        }
        if (limit) break;
    }
    result.StatesStored = int64_t(store.Size());
    result.MemoryBytes = store.AllocatedBytes();
    Report(options.Control, result, result.StatesStored);
    result.Status = limit ? SolveStatus::LimitReached : SolveStatus::NoSolution;
    return true;
}

template <size_t W>
bool Search(const BoardState& start, const Layout& layout, const SolveOptions& options, int64_t maxStates,
            const SearchPlan& plan, SolveResult& result) {
    result.StateBytes = int32_t(sizeof(PackedState<W>));
    return plan.Order == SolveOrder::Any ? SearchAny<W>(start, layout, options, maxStates, plan, result)
                                         : SearchShortest<W>(start, layout, options, maxStates, plan, result);
}

bool SearchWithLayout(const BoardState& start, const Layout& layout, const SolveOptions& options, int64_t maxStates,
                      const SearchPlan& plan, SolveResult& result) {
    const int32_t words = (layout.TotalBits + 63) / 64;
    if (words <= 1) return Search<1>(start, layout, options, maxStates, plan, result);
    if (words <= 2) return Search<2>(start, layout, options, maxStates, plan, result);
    if (words <= 3) return Search<3>(start, layout, options, maxStates, plan, result);
    if (words <= 4) return Search<4>(start, layout, options, maxStates, plan, result);
    if (words <= 6) return Search<6>(start, layout, options, maxStates, plan, result);
    if (words <= 8) return Search<8>(start, layout, options, maxStates, plan, result);
    if (words <= 12) return Search<12>(start, layout, options, maxStates, plan, result);
    if (words <= 16) return Search<16>(start, layout, options, maxStates, plan, result);
    if (words <= 24) return Search<24>(start, layout, options, maxStates, plan, result);
    if (words <= 36) return Search<36>(start, layout, options, maxStates, plan, result);
    return false;
}

}  // namespace

SolveResult SolveStage(const BoardState& start, const SolveOptions& options) {
    const int64_t maxStates = std::clamp<int64_t>(options.MaxStates, 1, 2'000'000'000);
    for (const bool wide : {false, true}) {
        const Layout layout = MakeLayout(start, wide);
        SolveResult result;
        if (options.Order == SolveOrder::Any) {
            result.Shortest = false;
            if (SearchWithLayout(start, layout, options, maxStates, SearchPlan{SolveOrder::Any}, result)) return result;
            continue;
        }
        // Some solution first, found cheaply best first, bounds the shortest search: it then
        // leaves out what cannot lead to a clear that short. A best-first search that runs out of
        // states has shown that there is no solution; one that meets its small limit bounds
        // nothing.
        SolveResult bound;
        const SearchPlan boundPlan{SolveOrder::Any, -1, 1};
        if (!SearchWithLayout(start, layout, options, std::max<int64_t>(1, maxStates / 16), boundPlan, bound)) continue;
        bound.Shortest = true;
        if (bound.Status == SolveStatus::Cancelled || bound.Status == SolveStatus::NoSolution) {
            bound.Codes.clear();
            return bound;
        }
        const SearchPlan plan{SolveOrder::Shortest, bound.Status == SolveStatus::Solved ? bound.Steps : -1};
        if (!SearchWithLayout(start, layout, options, maxStates, plan, result)) continue;
        result.StatesSearched += bound.StatesSearched;
        result.Shortest = true;
        Report(options.Control, result, result.StatesStored);
        return result;
    }
    // The wide form holds any code of any changeable cell, so it always fits.
    SolveResult result;
    result.Status = SolveStatus::NoSolution;
    return result;
}

bool ExplosionPossible(const BoardState& state) { return Summarise(state, AllCells()).ExplosionPossible; }

bool ClearImpossible(const BoardState& state) {
    BombReaches reaches;
    return ClearImpossibleWith(state, reaches, AllCells());
}

SolutionFigures CountSolution(BoardState start, std::span<const uint8_t> codes) {
    SolutionFigures figures;
    for (const uint8_t code : codes) {
        if (code > 3) break;
        const MoveResult moved = Move(start, Direction(code));
        if (moved.Outcome == MoveOutcome::Turned) break;
        ++figures.Steps;
        if (moved.Outcome == MoveOutcome::Pushed || moved.Outcome == MoveOutcome::PushedIntoHole) ++figures.Pushes;
        if (moved.Outcome == MoveOutcome::PushedIntoHole) ++figures.Drops;
        if (moved.Explosion) ++figures.Explosions;
        if (moved.Outcome == MoveOutcome::TookKey) ++figures.Keys;
        if (moved.Outcome == MoveOutcome::ClearedStage) break;
    }
    return figures;
}

}  // namespace kibbo
