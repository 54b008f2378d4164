/*
 * Keeps the program's resources in memory as byte blocks filed under a type and a name. Both keys
 * are upper-cased when stored and when looked up, so "Icon" and "ICON" reach the same entry.
 * Registering a pair again replaces its bytes, and a lookup hands back a copy.
 */
#include <algorithm>
#include <cctype>
#include <map>
#include <utility>

#include "platform/module_resources.h"

namespace kibbo::platform {
namespace {

std::string Upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return out;
}

class ProgramResources final : public Module {
public:
    std::optional<std::vector<uint8_t>> FindResource(std::string_view type, std::string_view name) const override {
        auto it = StoredEntries.find({Upper(type), Upper(name)});
        if (it == StoredEntries.end()) return std::nullopt;
        return it->second;
    }
    void Add(std::string_view type, std::string_view name, std::span<const uint8_t> data) {
        StoredEntries[{Upper(type), Upper(name)}] = std::vector<uint8_t>(data.begin(), data.end());
    }

private:
    std::map<std::pair<std::string, std::string>, std::vector<uint8_t>> StoredEntries;
};

ProgramResources& Resources() {
    // Built on the first call, so a registration that runs during static initialization finds a
    // constructed map whatever the order of the source files.
    static ProgramResources resources;
    return resources;
}

}  // namespace

const Module& ProgramModule() { return Resources(); }

void RegisterProgramResource(std::string_view type, std::string_view name, std::span<const uint8_t> data) {
    Resources().Add(type, name, data);
}

}  // namespace kibbo::platform
