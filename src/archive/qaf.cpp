/*
 * Reads an archive's header and entry table once, then answers lookups by name from the table in
 * memory. The constructor either fills the table and marks the object open as its last step, or
 * returns early and leaves it closed. FindEntry turns a name into a table index, and the methods
 * that read data take the offset from that record and go back to the file by its path. The offsets
 * stay those read at construction, so the file must not be replaced while the object is in use.
 */
#include "archive/qaf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/byte_order.h"
#include "runtime/files.h"

namespace kibbo {

namespace {

// First bytes of Shift JIS double-byte characters. The second byte can have the value of an ASCII
// letter, so UpperName has to know where a pair starts.
bool IsLeadByte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Repeats pread until count bytes have arrived, and returns how many did. End of file or an error
// gives a lower total, while a call interrupted by a signal is tried again.
int64_t ReadFully(int fd, uint8_t* out, int64_t count, int64_t offset) {
    int64_t total = 0;
    while (total < count) {
        const ssize_t got = ::pread(fd, out + total, size_t(count - total), off_t(offset + total));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        total += got;
    }
    return total;
}

// Owns one descriptor and closes it on every way out of the constructor below. Copying is deleted
// because two owners would close the same number twice.
class Fd {
public:
    explicit Fd(int fd) : StoredFd(fd) {}
    ~Fd() {
        if (StoredFd >= 0) ::close(StoredFd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return StoredFd; }

private:
    int StoredFd;
};

// The stored name up to its zero byte; nullopt when all 16 bytes are name bytes, since such a
// name runs into the type tag and can never equal a name the program asks for.
std::optional<std::string_view> StoredName(const TQAFEntry& entry) {
    const void* zero = std::memchr(entry.Name, 0, sizeof entry.Name);
    if (!zero) return std::nullopt;
    return std::string_view(entry.Name, size_t(static_cast<const char*>(zero) - entry.Name));
}

}  // namespace

std::string TQAF::UpperName(std::string_view name) {
    std::string out(name);
    for (size_t i = 0; i < out.size(); ++i) {
        const uint8_t c = uint8_t(out[i]);
        if (IsLeadByte(c)) {
            // Steps over the second byte: 83 61 stays as it is, though 61 alone is 'a' and would
            // become 'A'. A lead byte at the very end just ends the loop.
            ++i;
        } else if (c >= 'a' && c <= 'z') {
            out[i] = char(c - 'a' + 'A');
        }
    }
    return out;
}

TQAF::TQAF(const std::string& path) : StoredArchivePath(path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // A path that runs through something other than a folder (ENOTDIR) counts as a missing
        // file too, and leaves the error text empty.
        if (errno != ENOENT && errno != ENOTDIR) StoredOpenError = std::strerror(errno);
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        StoredOpenError = "it is a folder, not a file";
        return;
    }
    // O_NONBLOCK keeps a named pipe from stalling the open; the type check turns it away.
    Fd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) {
        StoredOpenError = std::strerror(errno);
        return;
    }
    // Checked again on the descriptor, since the path may name something else by now. This also
    // refills st, so the size below is that of the opened file.
    if (::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        StoredOpenError = "it is not a regular file";
        return;
    }
    const int64_t size = int64_t(st.st_size);
    if (ReadFully(file.Get(), StoredHeader.data(), QAFHeaderSize, 0) != QAFHeaderSize) {
        StoredOpenError = "it is shorter than the 64-byte archive header";
        return;
    }
    StoredStatedEntryCount = int32_t(LoadLe32(StoredHeader, QAFEntryCountAt));

    // Keep only the whole records the file holds: a negative or absurd count must not make us
    // allocate or read more than is there.
    const int64_t held = std::max<int64_t>(0, size - QAFHeaderSize) / QAFRecordSize;
    // A 200-byte file holds (200 - 64) / 32 = 4 whole records, so a stated count of 10 keeps 4 and
    // a stated -1 keeps 0.
    const int64_t count = std::clamp<int64_t>(StoredStatedEntryCount, 0, held);
    std::vector<uint8_t> table(size_t(count * QAFRecordSize));
    const int64_t got = ReadFully(file.Get(), table.data(), int64_t(table.size()), QAFHeaderSize);
    // If the read came up short, a record that arrived only in part is dropped.
    StoredEntries.resize(size_t(got / QAFRecordSize));
    for (size_t i = 0; i < StoredEntries.size(); ++i) {
        const std::span<const uint8_t> record = std::span(table).subspan(i * QAFRecordSize, QAFRecordSize);
        TQAFEntry& entry = StoredEntries[i];
        std::memcpy(entry.Name, record.data(), sizeof entry.Name);
        std::memcpy(entry.TypeTag, record.data() + 16, sizeof entry.TypeTag);
        entry.Offset = int32_t(LoadLe32(record, 20));
        entry.Length = int32_t(LoadLe32(record, 24));
        entry.Reserved = int32_t(LoadLe32(record, 28));
    }
    StoredIsOpen = true;
}

// Searches from the front, so the first of several equal names wins. Only the wanted name is
// converted to upper case: a record stored with single-byte lower-case letters is never matched.
bool TQAF::FindEntry(std::string_view name, int32_t& index) const {
    if (!StoredIsOpen) {
        index = -2;
        return false;
    }
    // Compared as zero-terminated strings: a zero inside the name ends it.
    if (const size_t zero = name.find('\0'); zero != std::string_view::npos) name = name.substr(0, zero);
    const std::string wanted = UpperName(name);
    for (size_t i = 0; i < StoredEntries.size(); ++i) {
        const std::optional<std::string_view> stored = StoredName(StoredEntries[i]);
        if (stored && *stored == wanted) {
            index = int32_t(i);
            return true;
        }
    }
    index = -1;
    return false;
}

bool TQAF::HasEntry(std::string_view name) const {
    int32_t index = 0;
    return StoredIsOpen && FindEntry(name, index);
}

int32_t TQAF::EntryInfo(std::string_view name, std::string& typeTag, int32_t& offset, int32_t& length) const {
    int32_t index = 0;
    if (!FindEntry(name, index)) return -1;
    const TQAFEntry& entry = StoredEntries[size_t(index)];
    const void* zero = std::memchr(entry.TypeTag, 0, sizeof entry.TypeTag);
    // A tag may fill all four bytes with no zero after it, so its length is capped at the field
    // size.
    const size_t tagLength = zero ? size_t(static_cast<const char*>(zero) - entry.TypeTag) : sizeof entry.TypeTag;
    typeTag.assign(entry.TypeTag, tagLength);
    offset = entry.Offset;
    length = entry.Length;
    return index;
}

bool TQAF::ReadRange(std::span<uint8_t> buffer, int64_t offset) const {
    if (!StoredIsOpen) return false;
    return ReadFileAt(StoredArchivePath, buffer, offset) == int64_t(buffer.size());
}

bool TQAF::ReadEntry(std::string_view name, std::span<uint8_t> buffer) const {
    int32_t index = 0;
    if (!FindEntry(name, index)) return false;
    ReadRange(buffer, StoredEntries[size_t(index)].Offset);
    return true;
}

void TQAF::ReadEntryByIndex(int32_t index, std::span<uint8_t> buffer) const {
    if (!StoredIsOpen || index < 0 || index >= EntryCount()) return;
    ReadRange(buffer, StoredEntries[size_t(index)].Offset);
}

std::optional<std::vector<uint8_t>> TQAF::LoadEntry(std::string_view name) const {
    int32_t index = 0;
    if (!FindEntry(name, index)) return std::nullopt;
    const TQAFEntry& entry = StoredEntries[size_t(index)];
    std::vector<uint8_t> data;
    // The entry was found, so the result is an empty vector and not nullopt.
    if (entry.Offset < 0 || entry.Length <= 0) return data;
    // The stated length is only believed as far as the file reaches, so a damaged record never
    // asks for a huge block.
    const int64_t held = std::max<int64_t>(0, FileLength(StoredArchivePath) - entry.Offset);
    // An entry of length 100 at offset 950 in a 1000-byte file gets 50 bytes.
    data.resize(size_t(std::min<int64_t>(entry.Length, held)));
    // Cut again to the count actually read, in case the file gave less than its length promised.
    data.resize(size_t(ReadFileAt(StoredArchivePath, data, entry.Offset)));
    return data;
}

}  // namespace kibbo
