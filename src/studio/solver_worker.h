#pragma once
// The live solver: after each edit the stage goes to a worker thread that searches it with the
// rules' own solver, while the window stays responsive. A newer stage cancels the search of the
// old one and replaces one that waits, so the panel only ever shows the answer for the cells on
// the board.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "board/stage_solver.h"
#include "board/stage_text.h"

namespace kibbo::studio {

enum class SolverPanelState {
    Idle,  // nothing asked yet
    Searching,
    Solved,
    NoSolution,
    GaveUp,   // the state limit came first
    NoStart,  // the stage has no start cell: nothing to search
};

struct SolverAnswer {
    SolverPanelState State = SolverPanelState::Idle;
    uint64_t Revision = 0;  // the document revision it answers
    SolveResult Result;
};

class SolverWorker {
public:
    explicit SolverWorker(int64_t maxStates = DefaultLiveStates);
    ~SolverWorker();
    SolverWorker(const SolverWorker&) = delete;
    SolverWorker& operator=(const SolverWorker&) = delete;

    // Replaces whatever waits with this stage; the panel says "searching" until it is answered.
    void Submit(const StageFile& stage, uint64_t revision);
    // The latest answer (Searching while the last submitted stage is still being searched).
    SolverAnswer Current() const;
    // States searched so far by the search that runs (0 when none runs).
    int64_t Progress() const { return StoredControl.StatesSearched.load(); }
    // Blocks until the last submitted stage is answered. A run with nobody watching (the
    // headless runner) waits here after each edit, so that what a script sees does not depend on
    // how fast the machine is.
    void WaitIdle();

    // The live search stops where kibbo-solve does; a stage that needs more says so ("gave up at
    // the limit").
    static constexpr int64_t DefaultLiveStates = 8'000'000;

private:
    void Run();

    const int64_t StoredMaxStates;
    mutable std::mutex Mutex;
    std::condition_variable Wake;
    std::condition_variable Answered;
    std::optional<StageFile> Pending;
    uint64_t PendingRevision = 0;
    bool Busy = false;
    bool Stopping = false;
    SolveControl StoredControl;  // of the search that runs
    SolverAnswer Answer;
    std::thread Thread;
};

}  // namespace kibbo::studio
