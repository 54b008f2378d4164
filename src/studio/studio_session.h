#pragma once
// What the studio keeps for the whole run, across its window's openings: the stage being edited,
// the live solver, the recent files, the designer's tool and piece, and what a closed window asks
// the program to do next (a test play runs the game itself in between).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "studio/recent_files.h"
#include "studio/solver_worker.h"
#include "studio/stage_checks.h"
#include "studio/stage_document.h"
#include "studio/step_player.h"

namespace kibbo::studio {

enum class Tool { Paint, Rectangle, Fill, Pick };

// What the board shows: the stage being edited, the solver's solution or a recording played.
enum class BoardMode { Edit, Solution, Replay };

// What the program does when the studio's window has closed.
enum class StudioRequest { Quit, TestPlay };

struct StudioSession {
    explicit StudioSession(std::string recentList) : Recent(std::move(recentList)) {}

    std::string ProgramDir;  // ends with '/'
    std::string ContentDir;  // where Pack adds the stage; "" for none
    StageDocument Document;
    SolverWorker Solver;
    RecentFiles Recent;
    std::vector<StageCheck> Checks;
    uint64_t CheckedRevision = UINT64_MAX;
    uint64_t SolvedRevision = UINT64_MAX;

    Tool CurrentTool = Tool::Paint;
    uint8_t Piece = 1;  // the palette's choice
    CellRef Cursor{1, 1};
    std::optional<CellRef> Marked;  // the cell of the check clicked last
    std::optional<CellRef> RectangleCorner;

    BoardMode Mode = BoardMode::Edit;
    StepPlayer Player;
    int32_t Speed = 1;
    std::string ReplayVerdict;  // how the recording played, and where it went wrong
    std::optional<CellRef> ReplayFault;

    std::string Status;  // the last thing the studio did, in a line
    StudioRequest Request = StudioRequest::Quit;
};

}  // namespace kibbo::studio
