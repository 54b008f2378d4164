// The reader of resource-only modules: the file is read whole, its headers checked, and the
// resource tree (type, then name, then language) walked on every lookup. Both image kinds
// (32-bit and 64-bit optional headers) are read; nothing of the code is looked at. Every
// offset and size is checked against the file: a damaged file loads as nothing, or answers
// that a resource is missing.
#include <algorithm>
#include <fstream>

#include "base/byte_order.h"
#include "platform/module_resources.h"

namespace kibbo::platform {
namespace {

// Far above any song module; keeps a wrong path from reading a huge file into memory.
constexpr uint64_t MaxModuleBytes = 64u << 20;
// Directory levels of a resource tree: type, name, language.
constexpr int TreeLevels = 3;
constexpr uint32_t DirectoryHeaderBytes = 16;
constexpr uint32_t DirectoryEntryBytes = 8;
constexpr uint32_t DataEntryBytes = 16;
constexpr uint32_t SectionHeaderBytes = 40;
constexpr uint32_t ResourceDirectoryIndex = 2;
constexpr uint32_t HighBit = 0x80000000u;

struct Section {
    uint32_t VirtualAddress = 0;
    uint32_t VirtualSize = 0;
    uint32_t RawSize = 0;
    uint32_t RawOffset = 0;
};

// A checked view of the file's bytes: every read says whether it fit.
class Bytes {
public:
    explicit Bytes(std::span<const uint8_t> data) : StoredData(data) {}
    size_t Size() const { return StoredData.size(); }
    bool Has(uint64_t offset, uint64_t count) const {
        return offset <= StoredData.size() && count <= StoredData.size() - offset;
    }
    bool U16(uint64_t offset, uint16_t& out) const {
        if (!Has(offset, 2)) return false;
        out = LoadLe16(StoredData, size_t(offset));
        return true;
    }
    bool U32(uint64_t offset, uint32_t& out) const {
        if (!Has(offset, 4)) return false;
        out = LoadLe32(StoredData, size_t(offset));
        return true;
    }
    std::span<const uint8_t> Slice(uint64_t offset, uint64_t count) const {
        return StoredData.subspan(size_t(offset), size_t(count));
    }

private:
    std::span<const uint8_t> StoredData;
};

// A resource key as the lookup was asked for it: an integer id ("#N") or a name in UTF-16
// code units.
struct Key {
    bool IsId = false;
    uint16_t Id = 0;
    std::u16string Name;
};

char16_t FoldAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c; }

// UTF-8 to UTF-16; false on a malformed sequence (such a name matches nothing).
bool ToUtf16(std::string_view text, std::u16string& out) {
    out.clear();
    for (size_t i = 0; i < text.size();) {
        const uint8_t lead = uint8_t(text[i]);
        uint32_t code = 0;
        size_t extra = 0;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            code = lead & 0x1F;
            extra = 1;
        } else if ((lead & 0xF0) == 0xE0) {
            code = lead & 0x0F;
            extra = 2;
        } else if ((lead & 0xF8) == 0xF0) {
            code = lead & 0x07;
            extra = 3;
        } else {
            return false;
        }
        if (i + extra >= text.size() && extra > 0) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const uint8_t next = uint8_t(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        i += extra + 1;
        if (code > 0x10FFFF) return false;
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(char16_t(0xD800 + (code >> 10)));
            out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(char16_t(code));
        }
    }
    return true;
}

// "#123" is the integer id 123, as the platform's lookup reads it; anything else is a name.
bool MakeKey(std::string_view text, Key& key) {
    if (text.size() > 1 && text[0] == '#') {
        uint32_t id = 0;
        for (size_t i = 1; i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            id = id * 10 + uint32_t(text[i] - '0');
            if (id > 0xFFFF) return false;
        }
        key.IsId = true;
        key.Id = uint16_t(id);
        return true;
    }
    if (text.empty()) return false;
    key.IsId = false;
    if (!ToUtf16(text, key.Name)) return false;
    for (char16_t& c : key.Name) c = FoldAscii(c);
    return true;
}

class PeModule final : public Module {
public:
    explicit PeModule(std::vector<uint8_t> data) : StoredData(std::move(data)) {}

    // Reads the headers and the section table; false when the file is not a module.
    bool Open();

    std::optional<std::vector<uint8_t>> FindResource(std::string_view type, std::string_view name) const override;

private:
    // File offset of rva with count bytes after it inside one section's stored data.
    // storedEnd, when asked for, gets the file offset where that section's stored data end.
    bool Map(uint32_t rva, uint32_t count, uint64_t& fileOffset, uint64_t* storedEnd = nullptr) const;
    // The entry of the directory at dirOffset (relative to the tree's root) that matches key
    // (the first entry when key is null); its OffsetToData word.
    bool FindEntry(uint32_t dirOffset, const Key* key, uint32_t& target) const;
    bool NameMatches(uint32_t nameOffset, const Key& key) const;

    std::vector<uint8_t> StoredData;
    std::vector<Section> Sections;
    bool HasResources = false;
    uint64_t RootOffset = 0;  // file offset of the tree's root directory
    uint64_t TreeBytes = 0;   // bytes of the tree's section from the root on
};

bool PeModule::Open() {
    const Bytes file(StoredData);
    uint16_t magic = 0;
    uint32_t peOffset = 0;
    if (!file.U16(0, magic) || magic != 0x5A4D) return false;  // "MZ"
    if (!file.U32(0x3C, peOffset)) return false;
    uint32_t signature = 0;
    if (!file.U32(peOffset, signature) || signature != 0x00004550) return false;  // "PE\0\0"
    const uint64_t coff = uint64_t(peOffset) + 4;
    uint16_t sectionCount = 0;
    uint16_t optionalSize = 0;
    if (!file.U16(coff + 2, sectionCount) || !file.U16(coff + 16, optionalSize)) return false;
    const uint64_t optional = coff + 20;
    uint16_t optionalMagic = 0;
    if (!file.U16(optional, optionalMagic)) return false;
    uint64_t directoryCountAt = 0;
    uint64_t directoriesAt = 0;
    if (optionalMagic == 0x10B) {  // 32-bit image
        directoryCountAt = 92;
        directoriesAt = 96;
    } else if (optionalMagic == 0x20B) {  // 64-bit image
        directoryCountAt = 108;
        directoriesAt = 112;
    } else {
        return false;
    }
    if (optionalSize < directoriesAt || !file.Has(optional, optionalSize)) return false;
    uint32_t directoryCount = 0;
    if (!file.U32(optional + directoryCountAt, directoryCount)) return false;
    // The directories must lie inside the optional header the file declares.
    const uint64_t roomForDirectories = (optionalSize - directoriesAt) / 8;
    if (directoryCount > roomForDirectories) directoryCount = uint32_t(roomForDirectories);

    const uint64_t table = optional + optionalSize;
    if (!file.Has(table, uint64_t(sectionCount) * SectionHeaderBytes)) return false;
    Sections.reserve(sectionCount);
    for (uint32_t i = 0; i < sectionCount; ++i) {
        const uint64_t at = table + uint64_t(i) * SectionHeaderBytes;
        Section s;
        file.U32(at + 8, s.VirtualSize);
        file.U32(at + 12, s.VirtualAddress);
        file.U32(at + 16, s.RawSize);
        file.U32(at + 20, s.RawOffset);
        Sections.push_back(s);
    }

    if (directoryCount <= ResourceDirectoryIndex) return true;  // a module without resources
    uint32_t rootRva = 0;
    uint32_t rootSize = 0;
    const uint64_t entry = optional + directoriesAt + uint64_t(ResourceDirectoryIndex) * 8;
    if (!file.U32(entry, rootRva) || !file.U32(entry + 4, rootSize)) return false;
    if (rootRva == 0 || rootSize == 0) return true;
    // A tree that cannot be found leaves a module whose resources are all missing. Its offsets
    // are bounded by the stored data of the section that holds the root.
    uint64_t storedEnd = 0;
    if (!Map(rootRva, DirectoryHeaderBytes, RootOffset, &storedEnd)) return true;
    TreeBytes = storedEnd - RootOffset;
    HasResources = true;
    return true;
}

bool PeModule::Map(uint32_t rva, uint32_t count, uint64_t& fileOffset, uint64_t* storedEnd) const {
    for (const Section& s : Sections) {
        if (rva < s.VirtualAddress) continue;
        const uint64_t within = uint64_t(rva) - s.VirtualAddress;
        // Only what the file stores is readable; the zero-filled tail of a section holds no
        // resource data.
        if (within + count > s.RawSize) continue;
        const uint64_t at = uint64_t(s.RawOffset) + within;
        if (!Bytes(StoredData).Has(at, count)) continue;
        fileOffset = at;
        if (storedEnd) *storedEnd = std::min<uint64_t>(uint64_t(s.RawOffset) + s.RawSize, StoredData.size());
        return true;
    }
    return false;
}

bool PeModule::NameMatches(uint32_t nameOffset, const Key& key) const {
    const Bytes file(StoredData);
    if (uint64_t(nameOffset) + 2 > TreeBytes) return false;
    uint16_t length = 0;
    if (!file.U16(RootOffset + nameOffset, length)) return false;
    if (length != key.Name.size()) return false;
    if (uint64_t(nameOffset) + 2 + uint64_t(length) * 2 > TreeBytes) return false;
    for (uint16_t i = 0; i < length; ++i) {
        uint16_t unit = 0;
        file.U16(RootOffset + nameOffset + 2 + uint64_t(i) * 2, unit);
        if (FoldAscii(char16_t(unit)) != key.Name[i]) return false;
    }
    return true;
}

bool PeModule::FindEntry(uint32_t dirOffset, const Key* key, uint32_t& target) const {
    const Bytes file(StoredData);
    if (uint64_t(dirOffset) + DirectoryHeaderBytes > TreeBytes) return false;
    const uint64_t dir = RootOffset + dirOffset;
    uint16_t named = 0;
    uint16_t ids = 0;
    file.U16(dir + 12, named);
    file.U16(dir + 14, ids);
    const uint64_t count = uint64_t(named) + ids;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t at = uint64_t(dirOffset) + DirectoryHeaderBytes + i * DirectoryEntryBytes;
        if (at + DirectoryEntryBytes > TreeBytes) return false;
        uint32_t nameWord = 0;
        uint32_t dataWord = 0;
        file.U32(RootOffset + at, nameWord);
        file.U32(RootOffset + at + 4, dataWord);
        bool match = key == nullptr;
        if (!match) {
            const bool isName = (nameWord & HighBit) != 0;
            if (key->IsId) {
                match = !isName && (nameWord & 0xFFFF) == key->Id && (nameWord >> 16) == 0;
            } else {
                match = isName && NameMatches(nameWord & ~HighBit, *key);
            }
        }
        if (match) {
            target = dataWord;
            return true;
        }
    }
    return false;
}

std::optional<std::vector<uint8_t>> PeModule::FindResource(std::string_view type, std::string_view name) const {
    if (!HasResources) return std::nullopt;
    Key typeKey;
    Key nameKey;
    if (!MakeKey(type, typeKey) || !MakeKey(name, nameKey)) return std::nullopt;
    const Key* keys[TreeLevels] = {&typeKey, &nameKey, nullptr};  // any language: the first one
    uint32_t offset = 0;
    for (int level = 0; level < TreeLevels; ++level) {
        uint32_t target = 0;
        if (!FindEntry(offset, keys[level], target)) return std::nullopt;
        const bool isDirectory = (target & HighBit) != 0;
        // Above the language level every entry leads to a directory; at it, to the data.
        if (isDirectory != (level < TreeLevels - 1)) return std::nullopt;
        offset = target & ~HighBit;
    }
    const Bytes file(StoredData);
    if (uint64_t(offset) + DataEntryBytes > TreeBytes) return std::nullopt;
    uint32_t dataRva = 0;
    uint32_t dataSize = 0;
    file.U32(RootOffset + offset, dataRva);
    file.U32(RootOffset + offset + 4, dataSize);
    uint64_t at = 0;
    if (!Map(dataRva, dataSize, at)) return std::nullopt;
    const auto bytes = file.Slice(at, dataSize);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace

std::unique_ptr<Module> LoadModule(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    if (length <= 0 || uint64_t(length) > MaxModuleBytes) return nullptr;
    in.seekg(0, std::ios::beg);
    std::vector<uint8_t> data(static_cast<size_t>(length));
    if (!in.read(reinterpret_cast<char*>(data.data()), length)) return nullptr;
    return LoadModuleFromBytes(std::move(data));
}

std::unique_ptr<Module> LoadModuleFromBytes(std::vector<uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > MaxModuleBytes) return nullptr;
    auto module = std::make_unique<PeModule>(std::move(bytes));
    if (!module->Open()) return nullptr;
    return module;
}

}  // namespace kibbo::platform
