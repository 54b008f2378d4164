#pragma once
// The stage set of an archive at a glance: a sheet of thumbnails, five a row, each with the
// stage's number and the solver's figures (steps, pushes, explosions, states searched, time), so
// that the order of the stages can be read as a difficulty table.
#include <cstdint>
#include <string>
#include <vector>

#include "archive/qaf.h"
#include "board/stage_solver.h"
#include "studio/board_painter.h"

namespace kibbo::studio {

struct StageFigures {
    int32_t Stage = 0;
    SolveStatus Status = SolveStatus::NoSolution;
    int32_t Steps = 0;
    int32_t StageScore = 0;
    int32_t Pushes = 0;  // pushes onto floor and into holes
    int32_t Explosions = 0;
    int64_t States = 0;  // states searched
    double Seconds = 0;
};

// The figures of every stage 0..STAGENUM of the archive (a missing map is left out).
std::vector<StageFigures> MeasureStages(const TQAF& archive, int64_t maxStates);

// Writes the sheet as a PNG in place of the old file; false with the reason.
bool WriteStageSheet(const TQAF& archive, BoardPainter& painter, const std::string& out, std::string& error,
                     int64_t maxStates = 8'000'000);

}  // namespace kibbo::studio
