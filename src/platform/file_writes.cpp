/*
 * Lets an optional hook refuse a write before the system call is made, and builds a complete
 * positioned write out of partial ones.
 */
#include "platform/file_writes.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace kibbo::platform {

namespace {

WriteHook& Hook() {
    static WriteHook hook;
    return hook;
}

bool HookAllows(int fd, const void* data, size_t size) {
    if (!Hook()) return true;
    if (Hook()(fd, std::span<const uint8_t>(static_cast<const uint8_t*>(data), size))) return true;
    // WriteAllAt looks at errno after a failure: ENOSPC is not EINTR, so a refused write is not
    // retried.
    errno = ENOSPC;
    return false;
}

}  // namespace

void SetWriteHook(WriteHook hook) { Hook() = std::move(hook); }

ssize_t WriteSome(int fd, const void* data, size_t size) {
    if (!HookAllows(fd, data, size)) return -1;
    return ::write(fd, data, size);
}

ssize_t WriteSomeAt(int fd, const void* data, size_t size, off_t offset) {
    if (!HookAllows(fd, data, size)) return -1;
    return ::pwrite(fd, data, size, offset);
}

bool WriteAllAt(int fd, std::span<const uint8_t> bytes, off_t offset) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = WriteSomeAt(fd, bytes.data() + done, bytes.size() - done, offset + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as a failure too, or the loop could spin without progress.
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace kibbo::platform
