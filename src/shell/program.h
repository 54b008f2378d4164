#pragma once
// The program entry shared by both backends: start-up, the message loop, shutdown.
#include <string>
#include <vector>

namespace kibbo {

// Runs the game with the installed backend. params: the game's own command line (none, a
// stage file, or a stage file and a recording). programDir ends with '/'. Answers the exit status.
int RunProgram(const std::vector<std::string>& params, const std::string& programDir);

// The same run without the program's end (the "exit" trace line and the backend told): the stage
// studio plays its test plays through it, in the same process, and carries on afterwards.
int RunGame(const std::vector<std::string>& params, const std::string& programDir);

// The folder of the running executable, with a trailing '/'.
std::string ExecutableDir();
// The program folder for a program in executableDir: that folder when KIBBO.QAF lies there, else
// the installed data folder found from it when the archive lies there, else executableDir.
std::string ContentDir(const std::string& executableDir);

}  // namespace kibbo
