#pragma once
// Start and end of the runtime services. What they keep for the run is in runtime_state.h.
#include <cstdint>
#include <string>

namespace kibbo {

// The program's folder with a trailing '/'; every file name is built from it.
const std::string& ProgramDir();

// In this order: the cursors, a fresh runtime state, the program folder (programDir, or the one
// the entry gave the platform when empty), the display-switch decision with the mode scan, and
// the timing service. Also resets the mouse state.
void StartRuntime(const std::string& programDir = {});
// Returns the timer resolution and destroys the runtime state.
void EndRuntime();

}  // namespace kibbo
