#pragma once
// The stage map format, shared by the archive entries "Map%3.3d" and DEMOMAP and by the stage
// editor's files. All integers are 32-bit little-endian:
//   0  centring switch (0 = centre the board horizontally)
//   4  not used, 8 not used
//   12 ExitDisguised (non-zero: exit blocks are stored as plain breakable blocks)
//   16 280 cell codes, column by column
//   296 n, the author text length; 300 n bytes of author text (Shift-JIS, no terminator)
//
// Damaged data is read as far as it goes and never beyond: fields and cells the data does not
// reach read as 0 (empty cells nothing can enter), and an author length that is negative or runs
// past the data takes only the bytes that are there.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "board/board.h"
#include "board/board_state.h"

namespace kibbo {

constexpr size_t MapHeaderBytes = 16;
constexpr size_t MapAuthorLengthOffset = MapHeaderBytes + BoardCells;  // 296
constexpr size_t MapMinimumBytes = MapAuthorLengthOffset + 4;          // 300

struct StageMap {
    int32_t CentringSwitch = 0;
    int32_t ExitDisguised = 0;
    BoardLayer Cells{};  // as stored, before translation
    std::string Author;
    bool Short = false;          // the data ended before the author length
    bool AuthorClipped = false;  // the author length was negative or ran past the data
};

StageMap ParseStageMap(std::span<const uint8_t> data);

// A map as the board takes it: start cells stored as floor, disguised exits as blocks.
struct LoadedMap {
    BoardLayer Board{};
    bool HasStart = false;  // the last start cell in file order wins
    int32_t StartX = 0, StartY = 0;
    bool HasExit = false;  // the last 6 or 25 in file order
    int32_t ExitX = 0, ExitY = 0;
    int32_t ExitDisguised = 0;
    int32_t ScrollX = 0;
    std::string Author;
};

LoadedMap TranslateMap(const StageMap& map);

// Horizontal offset that puts the middle of the used columns at window x 320: columns 1..18 give
// 0, columns 3..14 give 36, a board with nothing in columns 1..18 gives 0. Counts every non-zero
// code, in all fourteen rows.
int32_t CentringScrollX(const BoardLayer& board);

// Board, the player (with the snapshot and previous-step positions) and the exit from a map.
// Without a start or an exit cell those positions stay as they were.
void ApplyMap(BoardState& state, const LoadedMap& map);

// The next stage's cells for the dimmed preview: the header is skipped, starts become floor and
// exit blocks plain blocks whatever that map's header says.
BoardLayer PreviewCells(std::span<const uint8_t> nextMap);

// "Map" and the stage number in at least three digits: Map007, Map012, Map1000.
std::string MapEntryName(int32_t stageNo);
constexpr std::string_view DemoMapEntry = "DEMOMAP";

// The message for a test-play stage file shorter than 300 bytes; fileName without its folder.
std::string OldStageFileMessage(std::string_view fileName);
// The message for a test-play stage file that cannot be opened at all.
std::string UnreadableStageFileMessage(std::string_view fileName);
// The message for a test-play stage file in the text form with a fault; error names the line.
std::string TextStageFileMessage(std::string_view fileName, std::string_view error);

}  // namespace kibbo
