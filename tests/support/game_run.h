#pragma once
// Running the whole program (RunProgram) on a headless backend in the test process: a script of
// timed input, a virtual end time, and afterwards the trace, the last frame and the exit status.
// The backend is built with ExitProcessOnEnd false, so the end of the run comes back here as an
// exception and the shutdown the program did not reach is done for it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/display_types.h"
#include "platform/raster/bitmap.h"
#include "base/types.h"

namespace kibbo::testing {

struct GameRunOptions {
    std::string Script;                                   // headless script text
    std::vector<std::string> Params;                      // the game's command line
    std::optional<uint32_t> UntilMs;                      // virtual end of the run
    std::vector<std::pair<uint32_t, std::string>> Shots;  // PNG files at virtual times
    uint32_t Seed = 1;
    // The simulated desktop and the display modes the system lists (empty: the desktop's own).
    platform::DisplayMode Desktop{1920, 1080, 32};
    std::vector<platform::DisplayMode> Modes;
    // A player at the machine: what would wait for one to close the window waits.
    bool PlayerPresent = false;
    // The headless runner's --why.
    bool ExplainReplays = false;
    // False keeps no trace (a long run's would grow without bound): GameRun.Trace stays empty.
    bool KeepTrace = true;
    // Called whenever the virtual clock passes a multiple of WatchEveryMs.
    uint32_t WatchEveryMs = 0;
    std::function<void(uint32_t atMs)> Watch;
    // The text of a settings file the run uses (no KIBBO_* variables); the defaults after it.
    std::string Settings;
};

struct TraceLine {
    uint32_t At = 0;
    std::string Event;
    std::string Args;
};

struct GameRun {
    int Status = 0;
    bool ReachedEnd = false;  // the virtual end time (or nothing left to wait for) ended it
    std::vector<TraceLine> Trace;
    raster::Bitmap LastFrame;
    uint32_t EndMs = 0;
    TPoint WindowPosition;  // the frame's top-left on the screen at the end

    // Arguments of every line of one event, in order.
    std::vector<std::string> Args(std::string_view event) const;
    // The lines of one event.
    std::vector<TraceLine> Lines(std::string_view event) const;
    bool Has(std::string_view event, std::string_view args) const;
    // The first line of the event with these arguments, or nullptr.
    const TraceLine* First(std::string_view event, std::string_view args) const;
    // Everything, one "MS EVENT ARGS" line each (for failure messages).
    std::string Text() const;
};

// Runs the program with programDir (ending with '/') as its folder.
GameRun RunGame(const std::string& programDir, const GameRunOptions& options);

}  // namespace kibbo::testing
