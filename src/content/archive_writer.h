#pragma once
// The writer of content archives (KIBBO.QAF): a 64-byte header whose bytes 48-51 hold the entry
// count, a table of 32-byte records, then the entries' data in the order they were added.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kibbo::content {

constexpr size_t ArchiveHeaderSize = 64;
constexpr size_t ArchiveRecordSize = 32;
constexpr size_t ArchiveMaxNameLength = 15;
constexpr size_t ArchiveMaxTagLength = 4;

struct ArchiveEntry {
    std::string Name;  // as stored: upper case
    std::string Tag;
    std::vector<uint8_t> Data;
};

class ArchiveWriter {
public:
    // Adds an entry. The name is upper-cased (ASCII letters, as the reader's lookup does) and must
    // be 1 to 15 printable ASCII bytes and new to the archive: a later duplicate could never be
    // found. The tag is 0 to 4 printable bytes, kept as given (tags are compared exactly).
    bool Add(std::string_view name, std::string_view tag, std::vector<uint8_t> data, std::string& error);

    const std::vector<ArchiveEntry>& Entries() const { return StoredEntries; }

    // The archive's bytes; false when it would not fit the 32-bit offsets.
    bool Build(std::vector<uint8_t>& bytes, std::string& error) const;
    bool WriteFile(const std::string& path, std::string& error) const;

private:
    std::vector<ArchiveEntry> StoredEntries;
};

// Lays entries out as they stand, without the writer's checks: names are copied up to 16 bytes
// (a 16-byte name then has no terminating zero) and tags up to 4. Readers' tests use it for
// archives the writer refuses to make (lower-case or duplicate names). False when the archive
// would not fit the 32-bit offsets.
bool LayOutArchive(std::span<const ArchiveEntry> entries, std::vector<uint8_t>& bytes, std::string& error);

// The name as the archive stores it: upper-cased as the reader looks names up.
std::string ArchiveName(std::string_view name);

// Stores a wave with its header scrambled: "RIFF" becomes the program's marker and bytes 4-15
// are combined with the fixed byte. False (bytes unchanged) unless bytes start with "RIFF" and
// hold at least the 16 header bytes.
bool ScrambleWaveHeader(std::span<uint8_t> bytes);

}  // namespace kibbo::content
