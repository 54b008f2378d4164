#include "platform/save_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "platform/file_writes.h"
#include "platform/system.h"

namespace kibbo::platform {

namespace {

SaveFaultHook& Hook() {
    static SaveFaultHook hook;
    return hook;
}

SaveFault FaultAt(SaveStep step) { return Hook() ? Hook()(step) : SaveFault::None; }

std::string FolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// Makes the rename itself durable; a folder that cannot be opened only loses that guarantee.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

void SetSaveFaultHook(SaveFaultHook hook) { Hook() = std::move(hook); }

const char* SaveStepName(SaveStep step) {
    switch (step) {
        case SaveStep::Create: return "create";
        case SaveStep::Write: return "write";
        case SaveStep::Flush: return "flush";
        case SaveStep::Close: return "close";
        case SaveStep::Rename: return "rename";
    }
    return "?";
}

int64_t WallClockNs() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

ReplaceResult ReplaceFile(const std::string& path, std::span<const uint8_t> bytes) {
    ReplaceResult result;
    const std::string folder = FolderOf(path);
    std::string temp;
    int fd = -1;
    // A failed step removes what it began; an abandoned one leaves it as a dead process would.
    auto stop = [&](SaveStep step, bool removeTemp, int error) {
        if (fd >= 0) ::close(fd);
        if (removeTemp && !temp.empty()) ::unlink(temp.c_str());
        result.FailedAt = step;
        result.Error = error;
        return result;
    };
    auto fault = [&](SaveStep step) -> std::optional<ReplaceResult> {
        const int error = step == SaveStep::Write ? ENOSPC : EIO;
        switch (FaultAt(step)) {
            case SaveFault::None: return std::nullopt;
            case SaveFault::Fail: return stop(step, true, error);
            case SaveFault::Abandon: return stop(step, false, error);
        }
        return std::nullopt;
    };

    if (auto r = fault(SaveStep::Create)) return *r;
    // A fresh name each time: a link or file planted at a fixed name is never written through,
    // and two writers never share a temporary file.
    fd = CreateTempFile(folder, ReplacementPrefix, temp);
    if (fd < 0) return stop(SaveStep::Create, false, errno);
    ::flock(fd, LOCK_EX | LOCK_NB);

    // An injected write fault stops halfway, as a full disk does.
    const SaveFault writeFault = FaultAt(SaveStep::Write);
    const size_t toWrite = writeFault != SaveFault::None ? bytes.size() / 2 : bytes.size();
    size_t done = 0;
    while (done < toWrite) {
        const ssize_t n = WriteSome(fd, bytes.data() + done, toWrite - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return stop(SaveStep::Write, true, n < 0 ? errno : ENOSPC);
        done += size_t(n);
    }
    if (writeFault != SaveFault::None) return stop(SaveStep::Write, writeFault == SaveFault::Fail, ENOSPC);

    if (auto r = fault(SaveStep::Flush)) return *r;
    if (::fsync(fd) != 0) return stop(SaveStep::Flush, true, errno);

    if (auto r = fault(SaveStep::Close)) return *r;
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return stop(SaveStep::Close, true, errno);

    if (auto r = fault(SaveStep::Rename)) return *r;
    if (std::rename(temp.c_str(), path.c_str()) != 0) return stop(SaveStep::Rename, true, errno);
    SyncFolder(folder);
    result.Written = true;
    return result;
}

int RemoveReplacementLeftovers(const std::string& folder, std::string_view fileName, int64_t olderThanNs) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return 0;
    const std::string oldFixedName = std::string(fileName) + ".new";
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        const bool fixed = !fileName.empty() && name == oldFixedName;
        if (fixed || IsTempFileName(name, ReplacementPrefix)) candidates.emplace_back(name);
    }
    ::closedir(dir);
    int removed = 0;
    for (const std::string& name : candidates) {
        const std::string path = (folder.empty() ? std::string() : folder + "/") + name;
        // Opened without following a link; only a plain file of ours that nobody holds locked
        // and that was last written before this game began is a leftover.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info {};
        const bool ours = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid();
        const int64_t written = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        const bool stale = (!fileName.empty() && name == oldFixedName) || written < olderThanNs;
        if (ours && stale && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat named {};
            // The name still leads to the file looked at.
            if (::lstat(path.c_str(), &named) == 0 && named.st_ino == info.st_ino && named.st_dev == info.st_dev &&
                ::unlink(path.c_str()) == 0) {
                ++removed;
            }
        }
        ::close(fd);
    }
    return removed;
}

}  // namespace kibbo::platform
