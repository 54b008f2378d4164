#pragma once
// kibbo-studio's run: the studio's window until it is closed, with the game's own test play in
// between whenever the designer asks for one (the window closes, the game plays the stage in a
// window of its own size through the same code as `kibbo STAGE`, and the studio comes back with
// the recording it made).
#include <string>
#include <vector>

namespace kibbo::studio {

struct StudioOptions {
    std::string ProgramDir;          // the folder of KIBBO.QAF (and of HIST.DAT for test plays); ends with '/'
    std::string ContentDir;          // the content folder Pack adds stages to ("" when none was given)
    std::string SheetOut;            // --sheet: write the archive's thumbnails sheet there and end
    std::vector<std::string> Files;  // a stage file, and optionally a recording of it
};

// The studio's own command line after the backend's options: [--dir DIR] [--content DIR]
// [--sheet OUT.png] [STAGE [RECORDING]]. False with a one-line error.
bool ParseStudioArguments(const std::vector<std::string>& args, StudioOptions& options, std::string& error);
const char* StudioUsage();

// Runs with the installed backend; answers the exit status.
int RunStudio(const StudioOptions& options);

}  // namespace kibbo::studio
