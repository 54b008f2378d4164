// kibbo: the game on a real window.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/backends/sdl/sdl_backend.h"
#include "platform/settings.h"
#include "shell/command_line.h"
#include "shell/program.h"

int main(int argc, char** argv) {
    using Action = kibbo::GameCommandLine::Action;
    // The program's own name at argv[0] is left out, so the parser sees just the player's
    // arguments.
    const kibbo::GameCommandLine line = kibbo::ParseGameCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.What) {
        case Action::Help: std::fputs(kibbo::GameUsage(), stdout); return kibbo::ExitStatus::Success;
        case Action::Version:
            // The precision argument bounds the print to the title's length, so the title needs no
            // terminating zero.
            std::printf("%.*s\n", int(kibbo::ProgramTitle.size()), kibbo::ProgramTitle.data());
            return kibbo::ExitStatus::Success;
        case Action::Error:
            std::fprintf(stderr, "kibbo: %s\n%s", line.Error.c_str(), kibbo::GameUsage());
            return kibbo::ExitStatus::BadCommandLine;
        case Action::Run: break;
    }
    // Before the window: the settings choose its scale, its fullscreen and its sound.
    kibbo::platform::LoadSettings(kibbo::platform::SettingsFilePath(), true);
    // Just the Run case reaches this point: help, version and a bad command line have returned
    // without reading settings or opening a window. The backend has to be in place before
    // RunProgram starts.
    kibbo::platform::InstallBackend(kibbo::platform::sdl::CreateSdlBackend());
    return kibbo::RunProgram(line.Params, kibbo::ContentDir(kibbo::ExecutableDir()));
}
