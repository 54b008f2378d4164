#pragma once
// The writer of resource-only modules (MDAT.DLL): a PE32+ image with no code and one section,
// .rsrc, holding the three-level resource directory (type, name, language) and the data.
// Nothing in the file depends on the time or the machine: the same resources give the same bytes.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kibbo::content {

// The language every resource is filed under unless one is given: U.S. English, what resource
// compilers use by default.
constexpr uint16_t DefaultResourceLanguage = 0x0409;

struct ModuleResource {
    // A type or name is either a string (stored upper-cased, as resource compilers do) or "#N",
    // the integer identifier N (1..65535), e.g. "#2" for a bitmap.
    std::string Type;
    std::string Name;
    uint16_t Language = DefaultResourceLanguage;
    std::vector<uint8_t> Data;
};

// A resource type or name as stored: an integer identifier, or a string of printable ASCII.
struct ResourceKey {
    bool IsId = false;
    uint16_t Id = 0;
    std::string Text;  // upper case
};

// False with a message for an empty text, an identifier outside 1..65535 ("#0", "#70000",
// "#1x"), a text of more than 255 characters, or bytes outside printable ASCII.
bool ParseResourceKey(std::string_view text, ResourceKey& key, std::string& error);

// The module's bytes. False with a message when a type or name is malformed, when two resources
// share type, name and language, or when there are none.
bool BuildResourceModule(std::span<const ModuleResource> resources, std::vector<uint8_t>& bytes, std::string& error);

// The standard PE image checksum of a whole file, with the checksum field at checksumOffset
// counted as zero.
uint32_t PeChecksum(std::span<const uint8_t> image, size_t checksumOffset);

}  // namespace kibbo::content
