// kibbo-studio: the stage studio, on the real window or (with --headless first) on the headless
// runner's virtual clock with scripted input.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/backends/sdl/sdl_backend.h"
#include "platform/trace.h"
#include "shell/program.h"
#include "studio/studio_program.h"

int main(int argc, char** argv) {
    namespace headless = kibbo::platform::headless;
    kibbo::studio::StudioOptions options;
    std::vector<std::string> args;
    std::string error;
    // The switch counts only as the first argument; in a later place it goes to
    // ParseStudioArguments with the rest.
    if (argc > 1 && std::string(argv[1]) == "--headless") {
        // An argument vector without the switch, with argv[0] kept in front: "studio --headless a
        // b" becomes {studio, a, b}.
        std::vector<char*> rest{argv[0]};
        for (int i = 2; i < argc; ++i) rest.push_back(argv[i]);
        headless::HeadlessOptions backendOptions;
        if (!headless::ParseHeadlessOptions(int(rest.size()), rest.data(), backendOptions, error)) {
            std::fprintf(stderr, "kibbo-studio: %s\n%s", error.c_str(), kibbo::studio::StudioUsage());
            return 2;
        }
        auto backend = headless::CreateHeadlessBackend(backendOptions);
        // Ends with the same status as a bad command line, but prints nothing here.
        if (!backend) return 2;
        kibbo::platform::InstallBackend(std::move(backend));
        options.ProgramDir = backendOptions.ProgramDir;
        args = backendOptions.GameParams;
    } else {
        kibbo::platform::InstallBackend(kibbo::platform::sdl::CreateSdlBackend());
        args.assign(argv + 1, argv + argc);
    }
    // Both branches meet here with a backend installed and args holding what is left for the
    // studio itself.
    if (!kibbo::studio::ParseStudioArguments(args, options, error)) {
        std::fprintf(stderr, "kibbo-studio: %s\n%s", error.c_str(), kibbo::studio::StudioUsage());
        return 2;
    }
    // The headless options may have named a folder already; the executable's own is the fallback.
    if (options.ProgramDir.empty()) options.ProgramDir = kibbo::ExecutableDir();
    const int status = kibbo::studio::RunStudio(options);
    // The trace line and the backend's notice both come before the return, while the backend is
    // still installed.
    kibbo::platform::Trace("exit", status);
    kibbo::platform::TheBackend().Exiting(status);
    return status;
}
