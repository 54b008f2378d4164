/*
 * Builds an archive in memory and writes it to disk. Add checks entries and collects them; Build
 * hands them to LayOutArchive, which produces a header, a table with one record per entry and then
 * the data back to back; WriteFile saves the result. Entry order is the order of the Add calls.
 * Separately, ScrambleWaveHeader alters the start of a RIFF file in place.
 */
#include "content/archive_writer.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "archive/qaf.h"
#include "content/png_io.h"
#include "base/byte_order.h"
#include "platform/wave_scramble.h"

namespace kibbo::content {
namespace {

// Empty text passes, which is why Add tests for an empty name itself and accepts an empty tag.
bool Printable(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

// Makes names fit for messages before they have passed any check: a line end appears as \x0A.
std::string Shown(std::string_view text) {
    std::string shown;
    for (unsigned char c : text) {
        if (c >= 0x20 && c <= 0x7E) {
            shown += char(c);
        } else {
            static const char digits[] = "0123456789ABCDEF";
            shown += "\\x";
            shown += digits[c >> 4];
            shown += digits[c & 15];
        }
    }
    return shown;
}

}  // namespace

std::string ArchiveName(std::string_view name) { return TQAF::UpperName(name); }

// Nothing is stored unless all checks pass. data is taken by value, so a vector moved in is gone
// even when the entry is refused.
bool ArchiveWriter::Add(std::string_view name, std::string_view tag, std::vector<uint8_t> data, std::string& error) {
    if (name.empty()) {
        error = "an entry needs a name";
        return false;
    }
    if (name.size() > ArchiveMaxNameLength) {
        error = "entry name \"" + Shown(name) + "\" has " + std::to_string(name.size()) + " bytes; at most " +
                std::to_string(ArchiveMaxNameLength) + " fit";
        return false;
    }
    if (!Printable(name)) {
        error = "entry name \"" + Shown(name) + "\" holds a byte that is not printable ASCII";
        return false;
    }
    if (tag.size() > ArchiveMaxTagLength) {
        error = "type tag \"" + Shown(tag) + "\" of entry " + Shown(name) + " is longer than 4 bytes";
        return false;
    }
    if (!Printable(tag)) {
        error = "type tag \"" + Shown(tag) + "\" of entry " + Shown(name) + " holds a byte that is not printable";
        return false;
    }
    // Duplicates are compared in the stored form, so two spellings that ArchiveName maps to one
    // name collide.
    std::string stored = ArchiveName(name);
    for (const ArchiveEntry& entry : StoredEntries) {
        if (entry.Name == stored) {
            error = "entry " + stored + " is added twice";
            return false;
        }
    }
    StoredEntries.push_back({std::move(stored), std::string(tag), std::move(data)});
    return true;
}

bool ArchiveWriter::Build(std::vector<uint8_t>& bytes, std::string& error) const {
    return LayOutArchive(StoredEntries, bytes, error);
}

bool LayOutArchive(std::span<const ArchiveEntry> entries, std::vector<uint8_t>& bytes, std::string& error) {
    // Sums are 64-bit so that the size limit is tested before anything is narrowed to the 32-bit
    // offsets.
    const uint64_t tableEnd = ArchiveHeaderSize + uint64_t(entries.size()) * ArchiveRecordSize;
    uint64_t total = tableEnd;
    for (const ArchiveEntry& entry : entries) total += entry.Data.size();
    if (total > uint64_t(std::numeric_limits<int32_t>::max())) {
        error = "the archive would be " + std::to_string(total) + " bytes, beyond what its offsets address";
        return false;
    }

    // Header bytes other than the count, and the last field of each record, are zero.
    std::vector<uint8_t> out(size_t(tableEnd), 0);
    StoreLe32(out, 48, uint32_t(entries.size()));
    size_t offset = size_t(tableEnd);
    for (size_t i = 0; i < entries.size(); ++i) {
        const ArchiveEntry& entry = entries[i];
        const size_t record = ArchiveHeaderSize + i * ArchiveRecordSize;
        // The buffer starts zeroed, so shorter names are zero padded; a 16-byte name fills its
        // field without a terminator.
        std::memcpy(out.data() + record, entry.Name.data(), std::min<size_t>(entry.Name.size(), 16));
        std::memcpy(out.data() + record + 16, entry.Tag.data(), std::min<size_t>(entry.Tag.size(), 4));
        // Offsets count from the start of the archive. With data of 10 and 5 bytes, the first
        // entry starts at tableEnd and the second at tableEnd + 10.
        StoreLe32(out, record + 20, uint32_t(offset));
        StoreLe32(out, record + 24, uint32_t(entry.Data.size()));
        offset += entry.Data.size();
    }
    out.reserve(size_t(total));
    // Must follow the same order as the records, without padding, or the offsets written above
    // would point elsewhere.
    for (const ArchiveEntry& entry : entries) out.insert(out.end(), entry.Data.begin(), entry.Data.end());
    bytes = std::move(out);
    return true;
}

// The archive is laid out in full first, so a layout error leaves the file at path untouched.
bool ArchiveWriter::WriteFile(const std::string& path, std::string& error) const {
    std::vector<uint8_t> bytes;
    if (!Build(bytes, error)) return false;
    return WriteWholeFile(path, bytes, error);
}

// Returns false and changes nothing when the data is too short or does not begin with RIFF. The
// size test comes first because it bounds the loop below.
bool ScrambleWaveHeader(std::span<uint8_t> bytes) {
    if (bytes.size() < platform::WaveScrambleEnd || std::memcmp(bytes.data(), "RIFF", 4) != 0) return false;
    // Replaces the RIFF tag that was just tested. The XOR below undoes itself when applied again
    // with the same value.
    std::memcpy(bytes.data(), platform::WaveScrambleMarker, 4);
    for (size_t i = platform::WaveScrambleFirst; i < platform::WaveScrambleEnd; ++i)
        bytes[i] ^= platform::WaveScrambleXor;
    return true;
}

}  // namespace kibbo::content
