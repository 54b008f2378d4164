#include "studio/solver_worker.h"

#include "board/stage_replay.h"

namespace kibbo::studio {

SolverWorker::SolverWorker(int64_t maxStates) : maxStates_(maxStates), thread_([this] { Run(); }) {}

SolverWorker::~SolverWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        pending_.reset();
        control_.Cancel = true;
    }
    wake_.notify_all();
    thread_.join();
}

void SolverWorker::Submit(const StageFile& stage, uint64_t revision) {
    {
        std::lock_guard lock(mutex_);
        pending_ = stage;
        pendingRevision_ = revision;
        answer_.State = SolverPanelState::Searching;
        answer_.Revision = revision;
        answer_.Result = SolveResult{};
        // The cells being searched are not the board's any more.
        if (busy_) control_.Cancel = true;
    }
    wake_.notify_all();
}

SolverAnswer SolverWorker::Current() const {
    std::lock_guard lock(mutex_);
    return answer_;
}

void SolverWorker::WaitIdle() {
    std::unique_lock lock(mutex_);
    answered_.wait(lock, [this] { return !pending_ && !busy_; });
}

void SolverWorker::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || pending_.has_value(); });
        if (stopping_) return;
        const StageFile stage = *pending_;
        const uint64_t revision = pendingRevision_;
        pending_.reset();
        busy_ = true;
        control_.Cancel = false;
        control_.StatesSearched = 0;
        lock.unlock();

        SolverAnswer answer;
        answer.Revision = revision;
        BoardState start;
        if (!StageStartState(stage, start)) {
            answer.State = SolverPanelState::NoStart;
        } else {
            SolveOptions options;
            options.MaxStates = maxStates_;
            options.Control = &control_;
            answer.Result = SolveStage(start, options);
            switch (answer.Result.Status) {
                case SolveStatus::Solved: answer.State = SolverPanelState::Solved; break;
                case SolveStatus::NoSolution: answer.State = SolverPanelState::NoSolution; break;
                case SolveStatus::LimitReached: answer.State = SolverPanelState::GaveUp; break;
                case SolveStatus::Cancelled: answer.State = SolverPanelState::Searching; break;
            }
        }

        lock.lock();
        busy_ = false;
        control_.StatesSearched = 0;
        // An answer for cells that have been edited since is of no use to anyone.
        if (!pending_ && answer_.Revision == revision) answer_ = std::move(answer);
        answered_.notify_all();
    }
}

}  // namespace kibbo::studio
