#pragma once
// An observer that writes down the hooks a move meets, with what an animation would look at.
#include <string>
#include <vector>

#include "board/rule_events.h"

namespace kibbo::test {

class EventLog : public MoveObserver {
public:
    std::vector<std::string> Names;
    // Per explosion frame: the frame's number and whether it started cells.
    std::vector<ExplosionFrameInfo> Frames;
    // A cell to follow through the explosion: its counter and board code after each frame.
    int32_t WatchX = -1, WatchY = -1;
    std::vector<int32_t> WatchCounter;
    std::vector<uint8_t> WatchCode;
    // The board the walk and push animations saw.
    std::vector<BoardLayer> AnimationBoards;

    void MoveStarting(const BoardState&, Direction) override { Names.push_back("start"); }
    void MenuItemsChanged(const BoardState& s) override {
        Names.push_back(std::string("menu undo=") + (s.UndoEnabled ? "1" : "0") +
                        " back=" + (s.BackOneEnabled ? "1" : "0"));
    }
    void EnteringExit(const BoardState&) override { Names.push_back("exit"); }
    void Walking(const BoardState& s, Direction) override {
        Names.push_back("walk");
        AnimationBoards.push_back(s.Board);
    }
    void Pushing(const BoardState& s, Direction, uint8_t code) override {
        Names.push_back("push " + std::to_string(code));
        AnimationBoards.push_back(s.Board);
    }
    void Stepped(const BoardState&, const StepRecord& r) override {
        Names.push_back("step " + std::to_string(r.TotalAfter));
    }
    void KeyTaken(const BoardState&) override { Names.push_back("key"); }
    void ExitOpening(const BoardState& s, int32_t x, int32_t y) override {
        Names.push_back("opening " + std::to_string(x) + "," + std::to_string(y) + " code " +
                        std::to_string(s.At(x, y)));
    }
    void Dropping(const BoardState& s, int32_t x, int32_t y, uint8_t code) override {
        Names.push_back("drop " + std::to_string(code) + " into " + std::to_string(s.At(x, y)));
    }
    void MatchCheckStarting(const BoardState&) override { Names.push_back("match"); }
    void MatchCheckEnded(const BoardState&) override { Names.push_back("match end"); }
    void ExplosionStarting(const BoardState&, const ExplosionResult& plan) override {
        Names.push_back("explosion waves " + std::to_string(plan.LastWave) + " marks " +
                        std::to_string(plan.MarkTotal));
    }
    void ExplosionFrame(const BoardState& s, const ExplosionFrameInfo& f) override {
        Frames.push_back(f);
        Frames.back().Started = {};  // the span only lives during the call
        if (WatchX >= 0) {
            WatchCounter.push_back(LayerAt(f.Counters->Counter, WatchX, WatchY));
            WatchCode.push_back(s.At(WatchX, WatchY));
        }
    }
    void ExplosionEnded(const BoardState&, const ExplosionResult& r) override {
        Names.push_back("explosion end " + std::to_string(r.FrameCount) + " frames");
    }
    void StageClearStarting(const BoardState&) override { Names.push_back("clear"); }
    void StageClearCounted(const BoardState&, const ClearResult& c) override {
        Names.push_back("clear bonus " + std::to_string(c.Bonus));
    }
    void MoveEnded(const BoardState&, const MoveResult&) override { Names.push_back("end"); }
};

}  // namespace kibbo::test
