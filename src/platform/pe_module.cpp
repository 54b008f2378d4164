#include "platform/module_resources.h"

namespace kibbo::platform {

// The reader of resource-only modules comes with the music; until then no module loads and the
// songs are looked for as files.
std::unique_ptr<Module> LoadModule(const std::string&) { return nullptr; }

}  // namespace kibbo::platform
