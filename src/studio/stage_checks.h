#pragma once
// The live checks: what `kibbo-map check` reports for the stage, as a list the studio shows, each
// with the cell it is about when it names one (a click on the line marks that cell).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/stage_text.h"

namespace kibbo::studio {

struct CellRef {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const CellRef&, const CellRef&) = default;
};

struct StageCheck {
    std::string Text;
    std::optional<CellRef> Cell;
};

std::vector<StageCheck> CheckStage(const StageFile& stage);

// The first "(x, y)" cell of the board a report line names, if any.
std::optional<CellRef> CellNamedIn(const std::string& text);

}  // namespace kibbo::studio
