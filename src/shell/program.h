#pragma once
// The program entry shared by both backends: start-up, the message loop, shutdown.
#include <string>
#include <vector>

namespace kibbo {

// Runs the game with the installed backend. params: the game's own command line (none, a
// stage file, or a stage file and a recording). programDir ends with '/'. Answers the exit status.
int RunProgram(const std::vector<std::string>& params, const std::string& programDir);

// The folder of the running executable, with a trailing '/'.
std::string ExecutableDir();

}  // namespace kibbo
