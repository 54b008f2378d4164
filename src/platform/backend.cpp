#include "platform/backend.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace kibbo::platform {
namespace {

std::unique_ptr<Backend>& Installed() {
    static std::unique_ptr<Backend> backend;
    return backend;
}

}  // namespace

// Replacing an installed backend is allowed: test programs run one game after another.
void InstallBackend(std::unique_ptr<Backend> backend) { Installed() = std::move(backend); }

Backend& TheBackend() {
    auto& backend = Installed();
    if (!backend) {
        std::fputs("kibbo: no platform backend installed\n", stderr);
        std::abort();
    }
    return *backend;
}

bool HasBackend() { return Installed() != nullptr; }

}  // namespace kibbo::platform
