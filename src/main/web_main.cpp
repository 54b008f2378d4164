// kibbo in a web page: the game on the web backend. The page puts the content into the program
// folder /kibbo/ before it starts main, with the game's own command line (none, or a stage file
// in either form and maybe a recording the player dropped on the page or named in its address).
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/backends/web/web_backend.h"
#include "shell/program.h"

int main(int argc, char** argv) {
    kibbo::platform::InstallBackend(kibbo::platform::web::CreateWebBackend());
    std::vector<std::string> params(argv + 1, argv + argc);
    return kibbo::RunProgram(params, "/kibbo/");
}
