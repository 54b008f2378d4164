#pragma once
// Stage maps written by hand, for the rules tests and the whole-game content alike: the cell code
// of each board-text character and the stored layout of a map (four words, the 20x14 cells
// column by column, the author's name after its length). Kept apart from the game's own reader
// and writer so a fault there does not hide in the fixture.
//   ' ' empty   '#' wall (1)   '_' floor   'P' start (5)   'o' hole   'E' open exit   'e' closed exit
//   'k' key   '9' '0' breakable walls   'b' block 24   'X' exit block 25   'K' key block 26
//   'r' 'g' 'y' 'c' 'm' bombs 28..32   '*' chain bomb 36
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kibbo::testing {

constexpr int32_t MapColumns = 20;
constexpr int32_t MapRows = 14;
using MapCells = std::array<uint8_t, MapColumns * MapRows>;  // cell (x, y) at x * 14 + y

inline uint8_t MapTextCode(char c) {
    switch (c) {
        case ' ': return 0;
        case '#': return 1;
        case '_': return 4;
        case 'P': return 5;
        case 'o': return 2;
        case 'E': return 3;
        case 'e': return 6;
        case 'k': return 7;
        case '9': return 9;
        case '0': return 10;
        case 'b': return 24;
        case 'X': return 25;
        case 'K': return 26;
        case 'r': return 28;
        case 'g': return 29;
        case 'y': return 30;
        case 'c': return 31;
        case 'm': return 32;
        case '*': return 36;
        default: throw std::invalid_argument(std::string("unknown map character ") + c);
    }
}

inline void PutWord(std::vector<uint8_t>& out, int32_t value) {
    for (int k = 0; k < 4; ++k) out.push_back(uint8_t(uint32_t(value) >> (8 * k)));
}

inline std::vector<uint8_t> WordBytes(int32_t value) {
    std::vector<uint8_t> out;
    PutWord(out, value);
    return out;
}

inline std::vector<uint8_t> StoredMapBytes(const MapCells& cells, int32_t centring, int32_t disguised,
                                           std::string_view author) {
    std::vector<uint8_t> out;
    PutWord(out, centring);
    PutWord(out, 0);
    PutWord(out, 0);
    PutWord(out, disguised);
    out.insert(out.end(), cells.begin(), cells.end());
    PutWord(out, int32_t(author.size()));
    out.insert(out.end(), author.begin(), author.end());
    return out;
}

}  // namespace kibbo::testing
