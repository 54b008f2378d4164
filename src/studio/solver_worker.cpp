/*
 * Runs one thread that takes the newest submitted stage, searches it with the lock released and
 * posts the result only if nothing newer has come in. Mutex guards Pending, Busy, Stopping and
 * Answer; StoredControl is shared with the running search, to cancel it and to read its progress.
 * Wake tells the thread of work or shutdown, and Answered tells WaitIdle that a search has ended.
 */
#include "studio/solver_worker.h"

#include "board/stage_replay.h"

namespace kibbo::studio {

// Thread is the last member declared, so everything Run uses is constructed before it starts.
SolverWorker::SolverWorker(int64_t maxStates) : StoredMaxStates(maxStates), Thread([this] { Run(); }) {}

SolverWorker::~SolverWorker() {
    {
        std::lock_guard lock(Mutex);
        Stopping = true;
        Pending.reset();
        // Asks a running search to stop early, since the join below waits for it to return.
        StoredControl.Cancel = true;
    }
    Wake.notify_all();
    Thread.join();
}

void SolverWorker::Submit(const StageFile& stage, uint64_t revision) {
    {
        std::lock_guard lock(Mutex);
        Pending = stage;
        PendingRevision = revision;
        Answer.State = SolverPanelState::Searching;
        Answer.Revision = revision;
        Answer.Result = SolveResult{};
        // The cells being searched are not the board's any more.
        if (Busy) StoredControl.Cancel = true;
    }
    Wake.notify_all();
}

SolverAnswer SolverWorker::Current() const {
    std::lock_guard lock(Mutex);
    return Answer;
}

void SolverWorker::WaitIdle() {
    std::unique_lock lock(Mutex);
    // Pending is emptied when a search starts, so Busy has to be checked as well.
    Answered.wait(lock, [this] { return !Pending && !Busy; });
}

void SolverWorker::Run() {
    std::unique_lock lock(Mutex);
    for (;;) {
        Wake.wait(lock, [this] { return Stopping || Pending.has_value(); });
        if (Stopping) return;
        const StageFile stage = *Pending;
        const uint64_t revision = PendingRevision;
        Pending.reset();
        Busy = true;
        // Cleared under the same lock that sets Busy, so a Submit that cancels this search comes
        // later and its request is not wiped out here.
        StoredControl.Cancel = false;
        StoredControl.StatesSearched = 0;
        lock.unlock();

        SolverAnswer answer;
        answer.Revision = revision;
        BoardState start;
        if (!StageStartState(stage, start)) {
            answer.State = SolverPanelState::NoStart;
        } else {
            SolveOptions options;
            options.MaxStates = StoredMaxStates;
            options.Control = &StoredControl;
            answer.Result = SolveStage(start, options);
            switch (answer.Result.Status) {
                case SolveStatus::Solved: answer.State = SolverPanelState::Solved; break;
                case SolveStatus::NoSolution: answer.State = SolverPanelState::NoSolution; break;
                case SolveStatus::LimitReached: answer.State = SolverPanelState::GaveUp; break;
                // After a newer Submit this answer is dropped below: Pending is filled again, as
                // only this thread takes stages out to search them.
                case SolveStatus::Cancelled: answer.State = SolverPanelState::Searching; break;
            }
        }

        lock.lock();
        Busy = false;
        StoredControl.StatesSearched = 0;
        // An answer for cells that have been edited since is of no use to anyone.
        if (!Pending && Answer.Revision == revision) Answer = std::move(answer);
        Answered.notify_all();
    }
}

}  // namespace kibbo::studio
