#include "content/pe_writer.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

#include "base/byte_order.h"

namespace kibbo::content {
namespace {

// Header layout of the image: the DOS header and its stub, the PE signature at 0x80, the file
// header, the PE32+ optional header, one section header; the headers fill one file-alignment
// unit and the resource section follows at the first section-alignment unit.
constexpr uint32_t PeOffset = 0x80;
constexpr uint32_t FileHeaderOffset = PeOffset + 4;
constexpr uint32_t OptionalHeaderOffset = FileHeaderOffset + 20;
constexpr uint32_t OptionalHeaderSize = 240;
constexpr uint32_t SectionHeaderOffset = OptionalHeaderOffset + OptionalHeaderSize;
constexpr uint32_t ChecksumOffset = OptionalHeaderOffset + 64;
constexpr uint32_t FileAlignment = 0x200;
constexpr uint32_t SectionAlignment = 0x1000;
constexpr uint32_t HeadersSize = FileAlignment;
constexpr uint32_t ResourceRva = SectionAlignment;
constexpr uint32_t DataDirectoryCount = 16;
constexpr uint32_t ResourceDirectoryIndex = 2;

constexpr uint32_t DirectorySize = 16;
constexpr uint32_t DirectoryEntrySize = 8;
constexpr uint32_t DataEntrySize = 16;
constexpr uint32_t HighBit = 0x80000000u;

static_assert(SectionHeaderOffset + 40 <= HeadersSize);

// A DOS program that says what the file is and ends: push cs; pop ds; mov dx, 0Eh; mov ah, 9;
// int 21h; mov ax, 4C01h; int 21h; then the '$'-terminated message at offset 0Eh.
constexpr uint8_t DosStubCode[] = {0x0E, 0x1F, 0xBA, 0x0E, 0x00, 0xB4, 0x09, 0xCD, 0x21, 0xB8, 0x01, 0x4C, 0xCD, 0x21};
constexpr char DosStubMessage[] = "Resource module; not a DOS program.\r\n$";
static_assert(0x40 + sizeof DosStubCode + sizeof DosStubMessage - 1 <= PeOffset);

void Put64(std::vector<uint8_t>& b, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

uint32_t AlignUp(uint32_t value, uint32_t alignment) { return (value + alignment - 1) / alignment * alignment; }

// Directory order: named entries first, sorted by their upper-case text, then identifiers ascending.
struct KeyOrder {
    bool operator()(const ResourceKey& a, const ResourceKey& b) const {
        if (a.IsId != b.IsId) return !a.IsId;
        if (a.IsId) return a.Id < b.Id;
        return a.Text < b.Text;
    }
};

using LanguageMap = std::map<uint16_t, const ModuleResource*>;
using NameMap = std::map<ResourceKey, LanguageMap, KeyOrder>;
using TypeMap = std::map<ResourceKey, NameMap, KeyOrder>;

std::string Shown(const ModuleResource& r) { return r.Type + "/" + r.Name; }

// The resource section, laid out for the RVA it will be loaded at: every directory, then the data
// entries, then the name strings, then the data, each resource's data aligned to 8 bytes.
std::vector<uint8_t> BuildResourceSection(const TypeMap& types) {
    uint32_t directories = DirectorySize + DirectoryEntrySize * uint32_t(types.size());
    uint32_t dataEntries = 0;
    std::map<std::string, uint32_t> strings;  // text -> offset, filled below
    for (const auto& [typeKey, names] : types) {
        if (!typeKey.IsId) strings[typeKey.Text] = 0;
        directories += DirectorySize + DirectoryEntrySize * uint32_t(names.size());
        for (const auto& [nameKey, languages] : names) {
            if (!nameKey.IsId) strings[nameKey.Text] = 0;
            directories += DirectorySize + DirectoryEntrySize * uint32_t(languages.size());
            dataEntries += uint32_t(languages.size());
        }
    }
    uint32_t cursor = directories + dataEntries * DataEntrySize;
    for (auto& [text, offset] : strings) {
        offset = cursor;
        cursor += 2 + 2 * uint32_t(text.size());
    }
    uint32_t dataStart = AlignUp(cursor, 8);
    uint32_t total = dataStart;
    for (const auto& [typeKey, names] : types)
        for (const auto& [nameKey, languages] : names)
            for (const auto& [language, resource] : languages)
                total = AlignUp(total + uint32_t(resource->Data.size()), 8);

    std::vector<uint8_t> section(total, 0);
    for (const auto& [text, offset] : strings) {
        StoreLe16(section, offset, uint16_t(text.size()));
        for (size_t i = 0; i < text.size(); ++i) StoreLe16(section, offset + 2 + 2 * i, uint8_t(text[i]));
    }

    auto writeDirectory = [&](uint32_t at, auto const& children) {
        uint16_t named = 0, ids = 0;
        for (const auto& child : children) (child.first.IsId ? ids : named)++;
        StoreLe16(section, at + 12, named);
        StoreLe16(section, at + 14, ids);
    };
    auto entryName = [&](const ResourceKey& key) {
        return key.IsId ? uint32_t(key.Id) : (HighBit | strings.at(key.Text));
    };

    // Breadth first: the root, then every type's directory, then every name's directory.
    uint32_t next = DirectorySize + DirectoryEntrySize * uint32_t(types.size());
    writeDirectory(0, types);
    std::vector<std::pair<uint32_t, const NameMap*>> typeDirs;
    uint32_t slot = DirectorySize;
    for (const auto& [typeKey, names] : types) {
        StoreLe32(section, slot, entryName(typeKey));
        StoreLe32(section, slot + 4, HighBit | next);
        typeDirs.push_back({next, &names});
        next += DirectorySize + DirectoryEntrySize * uint32_t(names.size());
        slot += DirectoryEntrySize;
    }
    std::vector<std::pair<uint32_t, const LanguageMap*>> nameDirs;
    for (const auto& [at, names] : typeDirs) {
        writeDirectory(at, *names);
        slot = at + DirectorySize;
        for (const auto& [nameKey, languages] : *names) {
            StoreLe32(section, slot, entryName(nameKey));
            StoreLe32(section, slot + 4, HighBit | next);
            nameDirs.push_back({next, &languages});
            next += DirectorySize + DirectoryEntrySize * uint32_t(languages.size());
            slot += DirectoryEntrySize;
        }
    }
    uint32_t dataEntry = next;
    uint32_t data = dataStart;
    for (const auto& [at, languages] : nameDirs) {
        StoreLe16(section, at + 14, uint16_t(languages->size()));
        slot = at + DirectorySize;
        for (const auto& [language, resource] : *languages) {
            StoreLe32(section, slot, language);
            StoreLe32(section, slot + 4, dataEntry);
            StoreLe32(section, dataEntry, ResourceRva + data);
            StoreLe32(section, dataEntry + 4, uint32_t(resource->Data.size()));
            std::copy(resource->Data.begin(), resource->Data.end(), section.begin() + data);
            data = AlignUp(data + uint32_t(resource->Data.size()), 8);
            dataEntry += DataEntrySize;
            slot += DirectoryEntrySize;
        }
    }
    return section;
}

}  // namespace

bool ParseResourceKey(std::string_view text, ResourceKey& key, std::string& error) {
    if (text.empty()) {
        error = "empty resource type or name";
        return false;
    }
    if (text[0] == '#') {
        const std::string_view digits = text.substr(1);
        uint32_t value = 0;
        bool ok = !digits.empty() && digits.size() <= 5;
        for (char c : digits) {
            if (c < '0' || c > '9') ok = false;
            value = value * 10 + uint32_t(c - '0');
        }
        if (!ok || value == 0 || value > 0xFFFF) {
            error = "resource identifier " + std::string(text) + " is not #1 to #65535";
            return false;
        }
        key = {true, uint16_t(value), {}};
        return true;
    }
    if (text.size() > 255) {
        error = "resource type or name longer than 255 characters";
        return false;
    }
    ResourceKey parsed{false, 0, {}};
    for (char c : text) {
        if (c < 0x20 || c > 0x7E) {
            error = "resource type or name with a byte outside printable ASCII";
            return false;
        }
        parsed.Text += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    key = std::move(parsed);
    return true;
}

uint32_t PeChecksum(std::span<const uint8_t> image, size_t checksumOffset) {
    uint64_t sum = 0;
    for (size_t i = 0; i < image.size(); i += 2) {
        if (i >= checksumOffset && i < checksumOffset + 4) continue;
        uint32_t word = image[i];
        if (i + 1 < image.size()) word |= uint32_t(image[i + 1]) << 8;
        sum += word;
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    return uint32_t(sum) + uint32_t(image.size());
}

bool BuildResourceModule(std::span<const ModuleResource> resources, std::vector<uint8_t>& bytes, std::string& error) {
    if (resources.empty()) {
        error = "a resource module needs at least one resource";
        return false;
    }
    TypeMap types;
    uint64_t dataTotal = 0;
    for (const ModuleResource& resource : resources) {
        ResourceKey type, name;
        if (!ParseResourceKey(resource.Type, type, error) || !ParseResourceKey(resource.Name, name, error)) {
            error = Shown(resource) + ": " + error;
            return false;
        }
        auto& languages = types[type][name];
        if (!languages.emplace(resource.Language, &resource).second) {
            error = Shown(resource) + ": listed twice for one language";
            return false;
        }
        dataTotal += resource.Data.size() + 8;
    }
    // Keep every offset well inside 32 bits.
    if (dataTotal > 0x40000000u) {
        error = "the resources are too large for a module";
        return false;
    }

    const std::vector<uint8_t> section = BuildResourceSection(types);
    const uint32_t sectionSize = uint32_t(section.size());
    const uint32_t rawSize = AlignUp(sectionSize, FileAlignment);
    std::vector<uint8_t> image(HeadersSize + rawSize, 0);

    // DOS header: just enough for a DOS loader to run the stub; e_lfanew points at the PE header.
    image[0] = 'M';
    image[1] = 'Z';
    StoreLe16(image, 0x02, 0x90);    // bytes on the last page
    StoreLe16(image, 0x04, 3);       // pages
    StoreLe16(image, 0x08, 4);       // header paragraphs
    StoreLe16(image, 0x0C, 0xFFFF);  // maximum extra paragraphs
    StoreLe16(image, 0x10, 0xB8);    // initial stack pointer
    StoreLe16(image, 0x18, 0x40);    // relocation table offset
    StoreLe32(image, 0x3C, PeOffset);
    std::memcpy(&image[0x40], DosStubCode, sizeof DosStubCode);
    std::memcpy(&image[0x40 + sizeof DosStubCode], DosStubMessage, sizeof DosStubMessage - 1);

    std::memcpy(&image[PeOffset], "PE\0\0", 4);
    // File header: x86-64, one section, no time stamp, no symbols; an executable DLL image.
    StoreLe16(image, FileHeaderOffset + 0, 0x8664);
    StoreLe16(image, FileHeaderOffset + 2, 1);
    StoreLe16(image, FileHeaderOffset + 16, uint16_t(OptionalHeaderSize));
    StoreLe16(image, FileHeaderOffset + 18, 0x2000 | 0x0020 | 0x0002);  // DLL, large addresses, executable

    const size_t o = OptionalHeaderOffset;
    StoreLe16(image, o + 0, 0x20B);         // PE32+
    image[o + 2] = 1;                       // linker version 1.0
    StoreLe32(image, o + 8, rawSize);       // initialized data
    StoreLe32(image, o + 20, ResourceRva);  // base of code: no code, the first section
    Put64(image, o + 24, 0x180000000ull);
    StoreLe32(image, o + 32, SectionAlignment);
    StoreLe32(image, o + 36, FileAlignment);
    StoreLe16(image, o + 40, 6);  // operating system 6.0
    StoreLe16(image, o + 48, 6);  // subsystem 6.0
    StoreLe32(image, o + 56, ResourceRva + AlignUp(sectionSize, SectionAlignment));
    StoreLe32(image, o + 60, HeadersSize);
    StoreLe16(image, o + 68, 2);  // GUI subsystem
    // No code and no fixups, so the image may load anywhere: high-entropy and dynamic base, NX.
    StoreLe16(image, o + 70, 0x0020 | 0x0040 | 0x0100);
    Put64(image, o + 72, 0x100000);
    Put64(image, o + 80, 0x1000);
    Put64(image, o + 88, 0x100000);
    Put64(image, o + 96, 0x1000);
    StoreLe32(image, o + 108, DataDirectoryCount);
    StoreLe32(image, o + 112 + 8 * ResourceDirectoryIndex, ResourceRva);
    StoreLe32(image, o + 112 + 8 * ResourceDirectoryIndex + 4, sectionSize);

    const size_t s = SectionHeaderOffset;
    std::memcpy(&image[s], ".rsrc", 5);
    StoreLe32(image, s + 8, sectionSize);
    StoreLe32(image, s + 12, ResourceRva);
    StoreLe32(image, s + 16, rawSize);
    StoreLe32(image, s + 20, HeadersSize);
    StoreLe32(image, s + 36, 0x40000000u | 0x00000040u);  // readable initialized data

    std::copy(section.begin(), section.end(), image.begin() + HeadersSize);
    StoreLe32(image, ChecksumOffset, PeChecksum(image, ChecksumOffset));
    bytes = std::move(image);
    return true;
}

}  // namespace kibbo::content
