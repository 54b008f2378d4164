// kibbo-headless: the same game on a virtual clock, scripted input and a memory window.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/settings.h"
#include "shell/command_line.h"
#include "shell/program.h"

int main(int argc, char** argv) {
    namespace headless = kibbo::platform::headless;
    headless::HeadlessOptions options;
    std::string error;
    if (headless::ParseHeadlessOptions(argc, argv, options, error)) error = kibbo::CheckGameParams(options.GameParams);
    if (!error.empty()) {
        std::fprintf(stderr, "kibbo-headless: %s\n%s", error.c_str(), headless::HeadlessUsage());
        return kibbo::ExitStatus::BadCommandLine;
    }
    if (options.Help) {
        std::fputs(headless::HeadlessUsage(), stdout);
        return kibbo::ExitStatus::Success;
    }
    if (options.Version) {
        std::printf("%.*s\n", int(kibbo::ProgramTitle.size()), kibbo::ProgramTitle.data());
        return kibbo::ExitStatus::Success;
    }
    options.KeepTrace = false;
    // Only a file named on the command line: a scripted run is the same on every machine.
    kibbo::platform::LoadSettings(options.SettingsPath, false);
    auto backend = headless::CreateHeadlessBackend(options);
    if (!backend) return kibbo::ExitStatus::BadCommandLine;
    kibbo::platform::InstallBackend(std::move(backend));
    std::string dir = options.ProgramDir.empty() ? kibbo::ContentDir(kibbo::ExecutableDir()) : options.ProgramDir;
    return kibbo::RunProgram(options.GameParams, dir);
}
