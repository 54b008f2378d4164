#pragma once
// Stage files for designers: the editor's binary stage file (the stage map layout) read strictly
// and written back byte for byte, and a readable text form of the same data.
//
// The text form, one stage a file (UTF-8):
//   ; a comment line (blank lines are skipped too)
//   author: Kibbo team        the author text (\\ and \xNN escapes for bytes that have no text)
//   centre: yes               header word 0: yes = 0 (centre the board), no = 1, or a number
//   disguised-exit: no        header word 3: no = 0, yes = 1, or a number
//   scene: 0x01               the stage's byte of the scene table (text only; default 0)
//   unused: 0 0               header words 1 and 2 (written only when not both 0)
//   char: Q 200               an extra cell character for a code the legend lacks
//   map                       then exactly 14 rows of exactly 20 cell characters, y = 0..13
// The legend of cell characters is StageLegend().
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"

namespace kibbo {

struct StageFile {
    // 0 centring switch, 1 and 2 not used by the game, 3 ExitDisguised.
    std::array<int32_t, 4> Words{};
    BoardLayer Cells{};  // as stored, start cells and exit blocks untranslated
    std::string Author;  // the stored bytes (Shift-JIS)
    // The stage's byte of VISUALMAP; only the text form carries it.
    std::optional<uint8_t> Scene;
};

struct LegendEntry {
    char Char;
    uint8_t Code;
    const char* Piece;
};

// Every cell code the rules name, and the solid walls and decorations of our pieces.
std::span<const LegendEntry> StageLegend();
// The legend's character of a code, or 0 when the legend has none.
char LegendChar(uint8_t code);
// A piece for people: its character and name ("'#' stone wall"), or "code 200" for a code the
// legend lacks.
std::string PieceName(uint8_t code);
// Text for a message on a terminal: tabs, line ends and backslashes as \t \r \n \\, any
// other byte outside printable ASCII as \xNN.
std::string EscapeForMessage(std::string_view text);

// The binary stage file: refused when shorter than 300 bytes or when the author length is
// negative or runs past the data. Bytes after the author text are not part of a stage; they are
// ignored and counted in trailingBytes.
bool ParseStageBinary(std::span<const uint8_t> data, StageFile& stage, std::string& error,
                      size_t* trailingBytes = nullptr);
std::vector<uint8_t> StageBinary(const StageFile& stage);

// The text form. Errors name the line: "line 7: ...".
bool ParseStageText(std::string_view text, StageFile& stage, std::string& error);
// Codes the legend lacks get extra characters declared in the header; fails only when a map holds
// more such codes than there are printable characters left.
bool FormatStageText(const StageFile& stage, std::string& text, std::string& error);

// Either form, told apart by content: text has no control bytes but line ends and tabs, while
// the cells of a binary stage file always hold some (empty, floor and walls are codes below 32).
bool LooksLikeStageText(std::span<const uint8_t> data);
bool ParseStageAny(std::span<const uint8_t> data, StageFile& stage, std::string& error);

// Shift-JIS (code page 932) and UTF-8. False when the text does not convert.
bool ShiftJisToUtf8(std::string_view sjis, std::string& utf8);
bool Utf8ToShiftJis(std::string_view utf8, std::string& sjis);

}  // namespace kibbo
