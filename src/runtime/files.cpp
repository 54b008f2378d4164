/*
 * Reads pieces of regular files and answers questions about their kind and size. ReadFileAt and
 * FileLength go through a short-lived ReadOnlyFile, which owns the descriptor and closes it on
 * leaving scope; no file stays open between calls.
 */
#include "runtime/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kibbo {

namespace {

// Opens a regular file for reading. O_NONBLOCK keeps a named pipe from stalling the open; the
// type check then turns such things away.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path) {
        StoredFd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (StoredFd < 0) return;
        struct stat st {};
        // Asks the open descriptor rather than the path, so the answer concerns the very file that
        // will be read.
        if (::fstat(StoredFd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(StoredFd);
            StoredFd = -1;
            return;
        }
        StoredSize = int64_t(st.st_size);
    }
    ~ReadOnlyFile() {
        if (StoredFd >= 0) ::close(StoredFd);
    }
    // A copy would close the same descriptor twice.
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool Ok() const { return StoredFd >= 0; }
    int64_t Size() const { return StoredSize; }

    int64_t ReadAt(std::span<uint8_t> buffer, int64_t offset) const {
        int64_t total = 0;
        // pread may deliver less than asked, so it is repeated until the buffer is full, the file
        // ends or an error occurs. With 100 bytes, offset 90 and a buffer of 64, it gets 10, then
        // 0, and answers 10.
        while (total < int64_t(buffer.size())) {
            const ssize_t got =
                ::pread(StoredFd, buffer.data() + total, buffer.size() - size_t(total), off_t(offset + total));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            total += got;
        }
        return total;
    }

private:
    int StoredFd = -1;
    int64_t StoredSize = 0;
};

}  // namespace

int64_t ReadFileAt(const std::string& path, std::span<uint8_t> buffer, int64_t offset) {
    if (offset < 0) return 0;
    ReadOnlyFile file(path);
    if (!file.Ok() || offset >= file.Size()) return 0;
    return file.ReadAt(buffer, offset);
}

// Does not open the file, so one without read permission still counts here, while FileLength gives
// -1 for it.
bool IsPlainFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int64_t FileLength(const std::string& path) {
    ReadOnlyFile file(path);
    return file.Ok() ? file.Size() : -1;
}

}  // namespace kibbo
