#pragma once
// The board: geometry, cell codes, direction codes and play modes, and the 20x14 layers with
// look-ups that treat everything beyond the board as empty.
//
// Every layer is stored column by column: cell (x, y) is element x*14 + y.
#include <array>
#include <cstddef>
#include <cstdint>

namespace kibbo {

constexpr int32_t BoardWidth = 20;   // x = 0..19
constexpr int32_t BoardHeight = 14;  // y = 0..13
constexpr int32_t BoardCells = BoardWidth * BoardHeight;
// The inner (playable) area; the outer ring is loaded from the map and only ever looked at.
constexpr int32_t InnerLeft = 1;
constexpr int32_t InnerRight = 18;
constexpr int32_t InnerTop = 1;
constexpr int32_t InnerBottom = 12;

// Cell codes. Codes not named here are solid pieces nothing enters, pushes or destroys.
namespace CellCode {
constexpr uint8_t Empty = 0;           // never drawn, never entered
constexpr uint8_t Hole = 2;            // a pushed bomb falls in and it becomes floor
constexpr uint8_t OpenExit = 3;        // entering it clears the stage
constexpr uint8_t Floor = 4;           // the only code a bomb can be pushed onto
constexpr uint8_t Start = 5;           // map only: stored as floor, places the player
constexpr uint8_t ClosedExit = 6;      // walked on like floor; opens when the key is taken
constexpr uint8_t Key = 7;             // taken on entering; leaves floor
constexpr uint8_t BreakableWallA = 9;  // two looks of breakable wall: only a chain destroys them
constexpr uint8_t BreakableWallB = 10;
constexpr uint8_t Block = 24;      // breakable block
constexpr uint8_t ExitBlock = 25;  // leaves the exit, open or closed by the key
constexpr uint8_t KeyBlock = 26;   // leaves a key
constexpr uint8_t FirstBomb = 28;  // five coloured bombs, 28..32
constexpr uint8_t LastBomb = 32;
constexpr uint8_t ChainBomb = 36;  // never matches; passes an explosion on
}  // namespace CellCode

constexpr bool IsColouredBomb(uint8_t code) { return code >= CellCode::FirstBomb && code <= CellCode::LastBomb; }
constexpr bool IsBomb(uint8_t code) { return IsColouredBomb(code) || code == CellCode::ChainBomb; }

// Direction codes as the move log, the move records, recordings and the demonstration store them.
enum class Direction : uint8_t { Right = 0, Left = 1, Up = 2, Down = 3 };

// The player's facing; its number selects the standing picture.
enum class PlayerFacing : int32_t { Down = 0, Up = 1, Right = 2, Left = 3 };

// Play modes (stored as a byte).
enum class PlayModeKind : uint8_t { Normal = 0, Demonstration = 1, TestRecord = 2, TestReplay = 3 };

// Stage numbers with a meaning of their own.
constexpr int32_t TestPlayStageNo = 9999;
constexpr int32_t DemonstrationStageNo = 10000;

struct DirectionInfo {
    int32_t Dx;
    int32_t Dy;
    PlayerFacing Facing;
    int32_t WalkFrames;  // first of six AnimTable entries
    int32_t PushFrames;
};

constexpr DirectionInfo DirectionTable[4] = {
    {+1, 0, PlayerFacing::Right, 24, 68},
    {-1, 0, PlayerFacing::Left, 35, 79},
    {0, -1, PlayerFacing::Up, 13, 57},
    {0, +1, PlayerFacing::Down, 2, 46},
};

constexpr const DirectionInfo& InfoOf(Direction d) { return DirectionTable[uint8_t(d) & 3]; }

// A direction code from a stored byte; false for anything but 0..3.
constexpr bool DirectionFromCode(int32_t code, Direction& out) {
    if (code < 0 || code > 3) return false;
    out = Direction(code);
    return true;
}

constexpr bool InBoard(int32_t x, int32_t y) { return x >= 0 && x < BoardWidth && y >= 0 && y < BoardHeight; }
constexpr bool IsInner(int32_t x, int32_t y) {
    return x >= InnerLeft && x <= InnerRight && y >= InnerTop && y <= InnerBottom;
}
constexpr int32_t CellIndex(int32_t x, int32_t y) { return x * BoardHeight + y; }

// Top-left corner of a cell's 36x48 picture in the window; its own square is the upper 36x36.
constexpr int32_t CellPictureX(int32_t x, int32_t scrollX) { return x * 36 + scrollX - 40; }
constexpr int32_t CellPictureY(int32_t y) { return y * 36 - 36; }

template <typename T>
using Layer = std::array<T, BoardCells>;
using BoardLayer = Layer<uint8_t>;
using BlastLayer = Layer<int32_t>;

// Look-ups beyond the 20x14 board read as empty: a map that lets the player or a bomb reach the
// outer ring must not let the rules read or write past the layers.
template <typename T>
constexpr T LayerAt(const Layer<T>& layer, int32_t x, int32_t y) {
    return InBoard(x, y) ? layer[std::size_t(CellIndex(x, y))] : T{};
}
// Writes beyond the board are dropped.
template <typename T>
constexpr void SetLayerAt(Layer<T>& layer, int32_t x, int32_t y, T value) {
    if (InBoard(x, y)) layer[std::size_t(CellIndex(x, y))] = value;
}

inline uint8_t CellAt(const BoardLayer& board, int32_t x, int32_t y) { return LayerAt(board, x, y); }
inline void SetCell(BoardLayer& board, int32_t x, int32_t y, uint8_t code) { SetLayerAt(board, x, y, code); }

}  // namespace kibbo
