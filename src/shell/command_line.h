#pragma once
// The command line of both programs: the options every program answers (--help, --version)
// and the game's own arguments (none, a stage file, or a stage file and a recording).
#include <string>
#include <string_view>
#include <vector>

namespace kibbo {

// The exit statuses of both programs.
namespace ExitStatus {
constexpr int Success = 0;
constexpr int Failure = 1;         // no window, no content, refused save data, a replay not cleared
constexpr int BadCommandLine = 2;  // an unknown option, a missing value, too many arguments
constexpr int AlreadyRunning = 3;  // another game of this user holds this display
}  // namespace ExitStatus

// The window title, also what --version prints.
constexpr std::string_view ProgramTitle = "Kibbo Engine Version 6.1.1";

// The game's own arguments: at most a stage file and a recording. Answers "" or the error.
std::string CheckGameParams(const std::vector<std::string>& params);

struct GameCommandLine {
    enum class Action { Run, Help, Version, Error };
    Action What = Action::Run;
    std::vector<std::string> Params;  // for Run
    std::string Error;                // for Error
};

// The command line of the game (without the program name). Every argument before `--` that
// starts with '-' is an option, so a stage file named "-x" comes after `--`.
GameCommandLine ParseGameCommandLine(const std::vector<std::string>& args);
const char* GameUsage();

}  // namespace kibbo
