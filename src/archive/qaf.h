#pragma once
// TQAF: the reader of the content archive. Only the entry table is kept in memory; every data read
// reopens the file, so the archive may be large and is never held open.
//
// Layout, little-endian: a 64-byte header whose bytes 48-51 hold the entry count, then the table
// of 32-byte records (16 name bytes ending in a zero, a 4-byte type tag, data offset, data length,
// 4 unused bytes), then the data anywhere in the file at absolute offsets.
//
// A damaged file never makes the reader read or allocate beyond what the file holds: only the
// whole records the file actually contains are kept (a negative count keeps none), and an entry
// whose data lie partly or wholly outside the file reads as short.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kibbo {

struct TQAFEntry {
    char Name[16] = {};
    char TypeTag[4] = {};
    int32_t Offset = 0;
    int32_t Length = 0;
    int32_t Reserved = 0;
};

constexpr int32_t QAFHeaderSize = 64;
constexpr int32_t QAFEntryCountAt = 48;
constexpr int32_t QAFRecordSize = 32;

class TQAF {
public:
    // Open. IsOpen false when the file is missing (OpenError empty) or cannot be read as an
    // archive (OpenError says why).
    explicit TQAF(const std::string& path);

    bool IsOpen() const { return StoredIsOpen; }
    const std::string& OpenError() const { return StoredOpenError; }
    const std::string& ArchivePath() const { return StoredArchivePath; }
    // The records kept: those the header counts that the file actually holds.
    int32_t EntryCount() const { return int32_t(StoredEntries.size()); }
    // The count as the header states it.
    int32_t StatedEntryCount() const { return StoredStatedEntryCount; }
    const std::array<uint8_t, QAFHeaderSize>& Header() const { return StoredHeader; }
    const std::vector<TQAFEntry>& Entries() const { return StoredEntries; }

    // index -2 when not open, -1 when not found.
    bool FindEntry(std::string_view name, int32_t& index) const;
    bool HasEntry(std::string_view name) const;
    // The entry's index, or -1 leaving the out values unchanged.
    int32_t EntryInfo(std::string_view name, std::string& typeTag, int32_t& offset, int32_t& length) const;
    // True when exactly buffer.size() bytes were read at the absolute offset.
    bool ReadRange(std::span<uint8_t> buffer, int64_t offset) const;
    // Reads buffer.size() bytes at the entry's offset; true when found, even if fewer arrived
    // (the rest of the buffer is left as it was). The count is the caller's, not the entry's.
    bool ReadEntry(std::string_view name, std::span<uint8_t> buffer) const;
    void ReadEntryByIndex(int32_t index, std::span<uint8_t> buffer) const;
    // The entry's data; nullopt when not found. Its size is the entry's length, cut to the bytes
    // the file holds from the entry's offset (empty for a negative offset or length).
    std::optional<std::vector<uint8_t>> LoadEntry(std::string_view name) const;

    // The platform's upper-case conversion for the program's character set: ASCII letters, with
    // the second byte of a double-byte character left alone.
    static std::string UpperName(std::string_view name);

private:
    bool StoredIsOpen = false;
    std::string StoredOpenError;
    std::string StoredArchivePath;
    int32_t StoredStatedEntryCount = 0;
    std::array<uint8_t, QAFHeaderSize> StoredHeader{};
    std::vector<TQAFEntry> StoredEntries;
};

}  // namespace kibbo
