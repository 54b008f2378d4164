#pragma once
// TQAF: the reader of the content archive. Only the entry table is kept in memory; every data read
// reopens the file, so the archive may be large and is never held open.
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

class TQAF {
public:
    explicit TQAF(const std::string& path);  // Open; IsOpen false when the file is missing

    bool IsOpen() const { return isOpen_; }
    const std::string& ArchivePath() const { return archivePath_; }
    int32_t EntryCount() const { return int32_t(entries_.size()); }
    const std::vector<TQAFEntry>& Entries() const { return entries_; }

    // index -2 when not open, -1 when not found.
    bool FindEntry(std::string_view name, int32_t& index) const;
    bool HasEntry(std::string_view name) const;
    // The entry's index, or -1 leaving the out values unchanged.
    int32_t EntryInfo(std::string_view name, std::string& typeTag, int32_t& offset, int32_t& length) const;
    // True when exactly buffer.size() bytes were read at the absolute offset.
    bool ReadRange(std::span<uint8_t> buffer, int64_t offset) const;
    // Reads buffer.size() bytes at the entry's offset; true when found, even if fewer arrived.
    bool ReadEntry(std::string_view name, std::span<uint8_t> buffer) const;
    void ReadEntryByIndex(int32_t index, std::span<uint8_t> buffer) const;
    // The entry's whole data; nullopt when not found.
    std::optional<std::vector<uint8_t>> LoadEntry(std::string_view name) const;

private:
    bool isOpen_ = false;
    std::string archivePath_;
    std::vector<TQAFEntry> entries_;
};

}  // namespace kibbo
