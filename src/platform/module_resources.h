#pragma once
// Module resources: data found by type and name, case-insensitively (resource compilers store
// names upper-cased). The program's own resources are served through the same interface as a
// resource-only module loaded from a file. Integer resource types are written "#N" ("#2" bitmap).
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kibbo::platform {

class Module {
public:
    virtual ~Module() = default;
    // A copy of the resource's bytes; nullopt when the module has none of that type and name.
    virtual std::optional<std::vector<uint8_t>> FindResource(std::string_view type, std::string_view name) const = 0;
};

// The program's own resources (built into the program by a generated source file).
const Module& ProgramModule();
void RegisterProgramResource(std::string_view type, std::string_view name, std::span<const uint8_t> data);

// A resource-only module file; nullptr when it cannot be read as one.
std::unique_ptr<Module> LoadModule(const std::string& path);
// The same from the file's bytes.
std::unique_ptr<Module> LoadModuleFromBytes(std::vector<uint8_t> bytes);

}  // namespace kibbo::platform
