/*
 * Turns map bytes into a playable board in separate steps. ParseStageMap reads header, cells and
 * author text as stored, TranslateMap replaces marker codes and works out start, exit and scroll,
 * and ApplyMap copies the outcome into the state. PreviewCells is a shorter path that needs only
 * the cells. Short data still yields a full board, because whatever lies past its end reads as 0
 * or Empty.
 */
#include "board/stage_map.h"

#include <cstdio>

#include "board/stage_data.h"

namespace kibbo {

namespace {

// A little-endian word at offset; bytes past the data read as 0.
int32_t WordAt(std::span<const uint8_t> data, size_t offset) {
    // subspan requires an offset within the data, so this is tested first.
    return offset < data.size() ? EntryInt32(data.subspan(offset)) : 0;
}

}  // namespace

StageMap ParseStageMap(std::span<const uint8_t> data) {
    StageMap map;
    map.CentringSwitch = WordAt(data, 0);
    map.ExitDisguised = WordAt(data, 12);
    for (size_t i = 0; i < size_t(BoardCells); ++i)
        map.Cells[i] = MapHeaderBytes + i < data.size() ? data[MapHeaderBytes + i] : CellCode::Empty;
    // Returning here also protects the unsigned subtraction below, which would wrap for shorter
    // data. The author stays empty.
    if (data.size() < MapMinimumBytes) {
        map.Short = true;
        return map;
    }
    const int64_t length = WordAt(data, MapAuthorLengthOffset);
    const int64_t available = int64_t(data.size() - MapMinimumBytes);
    int64_t taken = length;
    // A length of 50 with 20 bytes available takes 20, and a length of -1 takes none; both count
    // as clipped.
    if (length < 0 || length > available) {
        map.AuthorClipped = true;
        taken = length < 0 ? 0 : available;
    }
    map.Author.assign(reinterpret_cast<const char*>(data.data() + MapMinimumBytes), size_t(taken));
    return map;
}

LoadedMap TranslateMap(const StageMap& map) {
    LoadedMap loaded;
    loaded.ExitDisguised = map.ExitDisguised;
    loaded.Author = map.Author;
    // Goes column by column from the left, so of several starts or exits the last one visited
    // counts, though each start becomes floor.
    for (int32_t x = 0; x < BoardWidth; ++x) {
        for (int32_t y = 0; y < BoardHeight; ++y) {
            uint8_t code = map.Cells[size_t(CellIndex(x, y))];
            if (code == CellCode::Start) {
                code = CellCode::Floor;
                loaded.HasStart = true;
                loaded.StartX = x;
                loaded.StartY = y;
            } else if (code == CellCode::ClosedExit) {
                loaded.HasExit = true;
                loaded.ExitX = x;
                loaded.ExitY = y;
            } else if (code == CellCode::ExitBlock) {
                // The exit now looks like a plain block, but its position is still recorded, which
                // lets TakeKey reveal it later.
                if (map.ExitDisguised != 0) code = CellCode::Block;
                loaded.HasExit = true;
                loaded.ExitX = x;
                loaded.ExitY = y;
            }
            loaded.Board[size_t(CellIndex(x, y))] = code;
        }
    }
    loaded.ScrollX = map.CentringSwitch == 0 ? CentringScrollX(loaded.Board) : 0;
    return loaded;
}

int32_t CentringScrollX(const BoardLayer& board) {
    int32_t left = 0, right = 0;
    for (int32_t x = InnerLeft; x <= InnerRight; ++x) {
        for (int32_t y = 0; y < BoardHeight; ++y) {
            const bool used = CellAt(board, x, y) != CellCode::Empty;
            // left keeps the first column that borders on an empty cell to its left, while right
            // below is overwritten up to the last such column on the other side.
            if (left == 0 && used && CellAt(board, x - 1, y) == CellCode::Empty) left = x;
            if (used && CellAt(board, x + 1, y) == CellCode::Empty) right = x;
        }
    }
    // An empty board gets no scroll: 18 * 19 is 342. Edges at columns 3 and 12 would give 342 - 18
    // * 15 = 72.
    if (right == 0) left = 19;
    return 342 - 18 * (left + right);
}

// The start also goes into Snapshot and PrevStep, so neither points at the previous stage. Without
// a start or exit in the map, the old coordinates stay.
void ApplyMap(BoardState& state, const LoadedMap& map) {
    state.Board = map.Board;
    if (map.HasStart) {
        state.PlayerX = state.Snapshot.X = state.PrevStep.X = map.StartX;
        state.PlayerY = state.Snapshot.Y = state.PrevStep.Y = map.StartY;
    }
    if (map.HasExit) {
        state.ExitX = map.ExitX;
        state.ExitY = map.ExitY;
    }
}

BoardLayer PreviewCells(std::span<const uint8_t> nextMap) {
    BoardLayer cells{};
    for (size_t i = 0; i < size_t(BoardCells); ++i) {
        uint8_t code = MapHeaderBytes + i < nextMap.size() ? nextMap[MapHeaderBytes + i] : CellCode::Empty;
        if (code == CellCode::Start) code = CellCode::Floor;
        // Done whatever the header says, so the preview never shows where an exit block is.
        if (code == CellCode::ExitBlock) code = CellCode::Block;
        cells[i] = code;
    }
    return cells;
}

std::string MapEntryName(int32_t stageNo) {
    char name[24];
    // Pads to three digits without cutting longer numbers: 7 gives Map007 and 1000 gives Map1000.
    std::snprintf(name, sizeof name, "Map%3.3d", int(stageNo));
    return name;
}

std::string OldStageFileMessage(std::string_view fileName) {
    return std::string(fileName) + "は、Version４以前のファイルです。\r一度LOAD→SAVEしてから、もう一度試してください。";
}

// The error text ends the English sentence and the full stop is added here, so it should be passed
// without one.
std::string TextStageFileMessage(std::string_view fileName, std::string_view error) {
    return "ステージファイル " + std::string(fileName) +
           " は正しいステージの形式ではありません。\r"
           "The stage file " +
           std::string(fileName) + " is not a stage: " + std::string(error) + ".";
}

std::string UnreadableStageFileMessage(std::string_view fileName) {
    return "ステージファイル " + std::string(fileName) +
           " を読み込めません。\r"
           "The stage file " +
           std::string(fileName) + " could not be read.";
}

}  // namespace kibbo
