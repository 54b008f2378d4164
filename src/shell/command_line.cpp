/*
 * Sorts the program's arguments into an action, an error text or a list of at most two file
 * parameters. The parser walks the arguments once and leaves at the first option that settles the
 * outcome; the parameter count is checked only after the walk.
 */
#include "shell/command_line.h"

namespace kibbo {

// An empty result means the list is accepted; callers test for that.
std::string CheckGameParams(const std::vector<std::string>& params) {
    if (params.size() <= 2) return "";
    return "too many arguments: a stage file and a recording at most";
}

// For "-- -x rec" the parameters are "-x" and "rec". A second "--" is a parameter too, since the
// first ended the options.
GameCommandLine ParseGameCommandLine(const std::vector<std::string>& args) {
    GameCommandLine line;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (arg == "--help" || arg == "-h")) {
            line.What = GameCommandLine::Action::Help;
            return line;
        } else if (!optionsEnded && arg == "--version") {
            line.What = GameCommandLine::Action::Version;
            return line;
        } else if (!optionsEnded && !arg.empty() && arg[0] == '-') {
            // A lone "-" lands here as well, while an empty argument passes as a parameter.
            line.What = GameCommandLine::Action::Error;
            line.Error = "unknown option " + arg + " (a stage file of that name goes after --)";
            return line;
        } else {
            line.Params.push_back(arg);
        }
    }
    // Checked last, so --help after three file names still gives the help.
    if (std::string error = CheckGameParams(line.Params); !error.empty()) {
        line.What = GameCommandLine::Action::Error;
        line.Error = std::move(error);
    }
    return line;
}

const char* GameUsage() {
    return "usage: kibbo [--] [stage-file [recording]]\n"
           "  (no arguments)         the game\n"
           "  stage-file             test-play the stage, recording the steps into a .DID beside it\n"
           "  stage-file recording   replay the recording on the stage\n"
           "  --help                 this text\n"
           "  --version              the version\n"
           "exit status: 0 success, 1 failure, 2 a bad command line, 3 the game is already running\n";
}

}  // namespace kibbo
