#pragma once
// Boards for the rules tests, drawn as text. One character a cell:
//   ' ' empty   '#' solid wall (1)   '_' floor   'P' the player on floor   'o' hole
//   'E' open exit   'e' closed exit   'k' key   '9' '0' breakable walls 9 and 10
//   'b' block 24   'X' exit block 25   'K' key block 26
//   'r' 'g' 'y' 'c' 'm' coloured bombs 28..32   '*' chain bomb 36
// Rows are placed with their first character at (x0, y0); every other cell stays empty.
// Exit cells ('E', 'e', 'X') set ExitX/ExitY, the last one in column order winning as in a map.
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/map_text.h"
#include "board/board_state.h"
#include "board/stage_data.h"

namespace kibbo::test {

// On a board the player stands on floor; a map marks the cell as the start instead.
inline uint8_t CodeOfChar(char c) { return c == 'P' ? uint8_t(4) : testing::MapTextCode(c); }

inline BoardState BoardFromText(std::initializer_list<std::string_view> rows, int32_t x0 = 1, int32_t y0 = 1) {
    BoardState s;
    int32_t y = y0;
    for (std::string_view row : rows) {
        for (int32_t i = 0; i < int32_t(row.size()); ++i) {
            const int32_t x = x0 + i;
            if (!InBoard(x, y)) throw std::out_of_range("board text beyond 20x14");
            s.Set(x, y, CodeOfChar(row[size_t(i)]));
            if (row[size_t(i)] == 'P') {
                s.PlayerX = s.PrevStep.X = s.Snapshot.X = x;
                s.PlayerY = s.PrevStep.Y = s.Snapshot.Y = y;
            }
        }
        ++y;
    }
    for (int32_t x = 0; x < BoardWidth; ++x)
        for (int32_t yy = 0; yy < BoardHeight; ++yy) {
            const uint8_t c = s.At(x, yy);
            if (c == 3 || c == 6 || c == 25) {
                s.ExitX = x;
                s.ExitY = yy;
            }
        }
    return s;
}

// An archive stand-in: named entries in memory.
class MemoryStageSource : public IStageSource {
public:
    std::map<std::string, std::vector<uint8_t>, std::less<>> Entries;
    int32_t ExtraEntries = 0;  // entries of other kinds the archive would also hold

    bool HasEntry(std::string_view name) const override { return Entries.find(name) != Entries.end(); }
    std::optional<std::vector<uint8_t>> LoadEntry(std::string_view name) const override {
        auto it = Entries.find(name);
        if (it == Entries.end()) return std::nullopt;
        return it->second;
    }
    int32_t EntryCount() const override { return int32_t(Entries.size()) + ExtraEntries; }
};

using testing::WordBytes;

// A stage map in the stored layout.
inline std::vector<uint8_t> MapBytes(const BoardLayer& cells, int32_t centring = 0, int32_t disguised = 0,
                                     std::string_view author = "") {
    return testing::StoredMapBytes(cells, centring, disguised, author);
}

}  // namespace kibbo::test
