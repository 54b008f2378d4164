/*
 * Turns each problem line reported for a stage into a check, attaching the first board cell its
 * text names, found by trying each '(' in turn.
 */
#include "studio/stage_checks.h"

#include "board/stage_replay.h"

namespace kibbo::studio {

namespace {

// A run of digits at text[i]; false when there is none or it is absurdly long.
bool ReadNumber(const std::string& text, size_t& i, int32_t& value) {
    // At most six digits are taken, so value stays below 1,000,000; in a longer run the next digit
    // then fails the caller's test for ',' or ')'.
    const size_t start = i;
    value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 6) value = value * 10 + (text[i++] - '0');
    return i > start;
}

}  // namespace

std::optional<CellRef> CellNamedIn(const std::string& text) {
    for (size_t open = text.find('('); open != std::string::npos; open = text.find('(', open + 1)) {
        size_t i = open + 1;
        int32_t x = 0, y = 0;
        if (!ReadNumber(text, i, x) || i >= text.size() || text[i] != ',') continue;
        ++i;
        while (i < text.size() && text[i] == ' ') ++i;
        if (!ReadNumber(text, i, y) || i >= text.size() || text[i] != ')') continue;
        // A pair off the board is passed over, and the search goes on at the next '('.
        if (InBoard(x, y)) return CellRef{x, y};
    }
    return std::nullopt;
}

std::vector<StageCheck> CheckStage(const StageFile& stage) {
    std::vector<StageCheck> checks;
    for (const std::string& problem : StageProblems(stage)) checks.push_back({problem, CellNamedIn(problem)});
    return checks;
}

}  // namespace kibbo::studio
