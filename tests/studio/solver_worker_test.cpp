// The live solver on its worker thread: the answer always belongs to the last stage submitted.
#include <gtest/gtest.h>

#include "board/stage_replay.h"
#include "studio/solver_worker.h"
#include "studio/stage_document.h"

namespace kibbo::studio {
namespace {

// Three stages go in back to back and WaitIdle then blocks until the worker has finished, so the
// answer read afterwards must carry revision 3, not one left over from revision 1 or 2.
TEST(SolverWorker, TheAnswerIsForTheLastStageSubmitted) {
    SolverWorker worker;
    EXPECT_EQ(worker.Current().State, SolverPanelState::Idle);
    StageFile open = TemplateStage();  // an open room: a long search
    SetCell(open.Cells, 9, 6, CellCode::FirstBomb);
    StageFile walledIn = TemplateStage();
    // Walls along y = 3 and x = 3 shut the start at (2, 2) into a pocket of two by two cells, so
    // the search runs out without a solution.
    for (int32_t x = 1; x <= 3; ++x) SetCell(walledIn.Cells, x, 3, uint8_t(1));
    for (int32_t y = 1; y <= 3; ++y) SetCell(walledIn.Cells, 3, y, uint8_t(1));
    StageFile noStart = TemplateStage();
    SetCell(noStart.Cells, 2, 2, CellCode::Floor);

    worker.Submit(open, 1);
    worker.Submit(noStart, 2);
    worker.Submit(walledIn, 3);
    EXPECT_EQ(worker.Current().State, SolverPanelState::Searching);
    worker.WaitIdle();
    SolverAnswer answer = worker.Current();
    EXPECT_EQ(answer.Revision, 3u);
    EXPECT_EQ(answer.State, SolverPanelState::NoSolution);

    worker.Submit(noStart, 4);
    worker.WaitIdle();
    EXPECT_EQ(worker.Current().State, SolverPanelState::NoStart);

    worker.Submit(TemplateStage(), 5);
    worker.WaitIdle();
    answer = worker.Current();
    ASSERT_EQ(answer.State, SolverPanelState::Solved);
    BoardState start;
    ASSERT_TRUE(StageStartState(TemplateStage(), start));
    // Replaying the codes from the start state proves the path itself; the step count alone would
    // not.
    EXPECT_TRUE(ReplayCodes(start, answer.Result.Codes).Ok());
    EXPECT_EQ(answer.Result.Steps, 24);
}

}  // namespace
}  // namespace kibbo::studio
