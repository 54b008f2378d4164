#include "platform/save_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <utility>

namespace kibbo::platform {

namespace {

SaveFaultHook& Hook() {
    static SaveFaultHook hook;
    return hook;
}

SaveFault FaultAt(SaveStep step) { return Hook() ? Hook()(step) : SaveFault::None; }

// Makes the rename itself durable; a folder that cannot be opened only loses that guarantee.
void SyncFolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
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

std::string ReplacementTempPath(const std::string& path) { return path + ".new"; }

ReplaceResult ReplaceFile(const std::string& path, std::span<const uint8_t> bytes) {
    ReplaceResult result;
    const std::string temp = ReplacementTempPath(path);
    int fd = -1;
    // A failed step removes what it began; an abandoned one leaves it as a dead process would.
    auto stop = [&](SaveStep step, bool removeTemp) {
        if (fd >= 0) ::close(fd);
        if (removeTemp) ::unlink(temp.c_str());
        result.FailedAt = step;
        return result;
    };
    auto fault = [&](SaveStep step) -> std::optional<ReplaceResult> {
        switch (FaultAt(step)) {
            case SaveFault::None: return std::nullopt;
            case SaveFault::Fail: return stop(step, true);
            case SaveFault::Abandon: return stop(step, false);
        }
        return std::nullopt;
    };

    if (auto r = fault(SaveStep::Create)) return *r;
    // The single-instance lock keeps a second game from writing the same temporary file.
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return stop(SaveStep::Create, false);

    // An injected write fault stops halfway, as a full disk does.
    const SaveFault writeFault = FaultAt(SaveStep::Write);
    const size_t toWrite = writeFault != SaveFault::None ? bytes.size() / 2 : bytes.size();
    size_t done = 0;
    while (done < toWrite) {
        const ssize_t n = ::write(fd, bytes.data() + done, toWrite - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return stop(SaveStep::Write, true);
        done += size_t(n);
    }
    if (writeFault != SaveFault::None) return stop(SaveStep::Write, writeFault == SaveFault::Fail);

    if (auto r = fault(SaveStep::Flush)) return *r;
    if (::fsync(fd) != 0) return stop(SaveStep::Flush, true);

    if (auto r = fault(SaveStep::Close)) return *r;
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return stop(SaveStep::Close, true);

    if (auto r = fault(SaveStep::Rename)) return *r;
    if (std::rename(temp.c_str(), path.c_str()) != 0) return stop(SaveStep::Rename, true);
    SyncFolderOf(path);
    result.Written = true;
    return result;
}

}  // namespace kibbo::platform
