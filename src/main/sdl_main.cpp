// kibbo: the game on a real window.
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/backends/sdl/sdl_backend.h"
#include "shell/program.h"

int main(int argc, char** argv) {
    kibbo::platform::InstallBackend(kibbo::platform::sdl::CreateSdlBackend());
    std::vector<std::string> params(argv + 1, argv + argc);
    return kibbo::RunProgram(params, kibbo::ExecutableDir());
}
