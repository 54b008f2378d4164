// HIST.DAT of the game: read and checked once at creation, written after every cleared stage,
// at the title's quit, at the end of the game and by the destructor.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/system.h"
#include "platform/trace.h"
#include "platform/save_file.h"
#include "rules/engine_texts.h"
#include "rules/stage.h"
#include "runtime/files.h"
#include "runtime/runtime.h"

namespace kibbo {

namespace {

constexpr const char* MessageCaption = "Kibbo";
// Save data of more stages than this are not carried over into a smaller content: no content
// has that many, and the whole file is read at once.
constexpr int32_t MaxCarriedStageCount = 9999;

// The bytes the layout covers: everything up to the check value, and the file's last 4 bytes
// as the stored check value, however long the file is.
std::vector<uint8_t> ReadHistoryBytes(const std::string& path, int64_t length, int64_t layoutSize) {
    if (length <= 0) return {};
    if (length <= layoutSize) {
        std::vector<uint8_t> bytes(static_cast<size_t>(length));
        bytes.resize(size_t(ReadFileAt(path, bytes, 0)));
        return bytes;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(layoutSize));
    const std::span<uint8_t> all(bytes);
    const int64_t head = ReadFileAt(path, all.first(size_t(layoutSize - 4)), 0);
    const int64_t tail = ReadFileAt(path, all.last(4), length - 4);
    if (head != layoutSize - 4 || tail != 4) return {};
    return bytes;
}

// Opens the file as the reads will and answers its length, or -1 with the reason it cannot be
// read.
int64_t ReadableLength(const std::string& path, std::string& reason) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return -1;
    }
    struct stat info {};
    int64_t length = -1;
    if (::fstat(fd, &info) != 0) {
        reason = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        reason = S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a plain file";
    } else {
        length = int64_t(info.st_size);
    }
    ::close(fd);
    return length;
}

bool FileThere(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

std::string TStage::HistoryPath() const {
    if (StoredSaveLocation.WriteFolder.empty()) return ProgramDir() + std::string(HistoryFileName);
    return StoredSaveLocation.WritePath(HistoryFileName);
}

void TStage::TellSaveFailure(const std::string& path, int error) {
    // Once a run: the next saves try again, and only the trace hears of them.
    if (SaveFailureTold) return;
    SaveFailureTold = true;
    const std::string text = SaveFailedMessage(std::strerror(error), FileThere(path));
    platform::MessageBox(MessageAboutFile(text, path), MessageCaption);
}

bool TStage::SaveHistory() {
    // A replay with no player (the verifier) may run beside the game: it never writes the
    // player's records, so it cannot undo a save the game made meanwhile.
    if (!SavesAllowed) return false;
    const bool effectOn = StoredWindow ? StoredWindow->EffectOn() : true;
    const std::vector<uint8_t> bytes = SerializeHistory(CollectHistory(effectOn));
    const std::string path = HistoryPath();
    platform::ReplaceResult result;
    result.Error = StoredSaveLocation.Private ? MakePrivateFolder(StoredSaveLocation.WriteFolder) : 0;
    if (result.Error == 0) result = platform::ReplaceFile(path, bytes);
    if (!result.Written) {
        // The old file stays as it was; the game goes on with what it has in memory.
        platform::Trace("save-failed", HistoryFileName, platform::SaveStepName(result.FailedAt));
        TellSaveFailure(path, result.Error);
        return false;
    }
    platform::Trace("save", HistoryFileName);
    return true;
}

bool TStage::CarryHistoryOver(const HistoryData& old, std::span<const uint8_t> oldBytes) {
    const int32_t oldCount = int32_t(old.Stages.size()) - 1;
    HistoryData data = ResizeHistory(old, StageCount);
    TakeHistory(data);
    if (StoredWindow) StoredWindow->SetEffectOn(data.EffectSwitch == 1);
    if (!SavesAllowed) return true;

    // The old file is kept whole before anything is written in its place; if that cannot be
    // done, nothing is saved this run and the old file stays as it is.
    const std::string backup =
        StoredSaveLocation.WritePath(std::string(HistoryFileName) + ".bak-" + std::to_string(oldCount));
    platform::ReplaceResult kept;
    kept.Error = StoredSaveLocation.Private ? MakePrivateFolder(StoredSaveLocation.WriteFolder) : 0;
    if (kept.Error == 0) kept = platform::ReplaceFile(backup, oldBytes);
    if (!kept.Written) {
        platform::Trace("save-failed", FileNameOfPath(backup), platform::SaveStepName(kept.FailedAt));
        TellSaveFailure(backup, kept.Error);
        SavesAllowed = false;
        return true;
    }
    const int32_t shared = std::min(oldCount, StageCount);
    std::fprintf(stderr,
                 "kibbo: %s held %d stages and the content has %d: the records of stages 0 to %d, the high "
                 "scores and the options are kept; the old file is saved as %s\n",
                 HistoryPath().c_str(), oldCount + 1, StageCount + 1, shared, backup.c_str());
    SaveHistory();
    return true;
}

bool TStage::LoadHistory() {
    CreatedAtNs = platform::WallClockNs();
    StoredSaveLocation = ChooseSaveLocation(ProgramDir(), HistoryFileName);
    SavesAllowed = !(platform::Params().size() == 2 && !platform::PlayerPresent());
    if (SavesAllowed)
        platform::RemoveReplacementLeftovers(StoredSaveLocation.WriteFolder, HistoryFileName, CreatedAtNs);

    const std::string path = StoredSaveLocation.ReadPath;
    // A new player: the file is written first and then read back like any other. A folder
    // where it cannot be written still lets the new player play, without saves.
    if (!FileThere(path)) {
        if (!SavesAllowed || !SaveHistory()) return true;
    }
    const std::string& readPath = path;
    std::string reason;
    const int64_t length = ReadableLength(readPath, reason);
    if (length < 0) {
        platform::MessageBox(MessageAboutFile(UnreadableHistoryMessage(reason), readPath), MessageCaption);
        return false;
    }

    // A file of another stage count whose check value is right is the player's, after the
    // content gained or lost stages: its records are carried over, not refused.
    const std::optional<int32_t> otherCount = StageCountOfHistorySize(length);
    if (otherCount && *otherCount != StageCount && *otherCount <= MaxCarriedStageCount) {
        std::vector<uint8_t> whole(static_cast<size_t>(length));
        whole.resize(size_t(ReadFileAt(readPath, whole, 0)));
        const HistoryReadResult other = ParseHistory(whole, DataVersion, *otherCount);
        if (other.Status == HistoryStatus::Accepted) return CarryHistoryOver(other.Data, whole);
    }

    const std::vector<uint8_t> bytes = ReadHistoryBytes(readPath, length, HistoryFileSize(StageCount));
    const HistoryReadResult read = ParseHistory(bytes, DataVersion, StageCount);
    switch (read.Status) {
        case HistoryStatus::VersionMismatch:
            platform::MessageBox(MessageAboutFile(VersionMismatchText(read.FileVersion, DataVersion), readPath),
                                 MessageCaption);
            return false;
        case HistoryStatus::Damaged:
            platform::MessageBox(MessageAboutFile(DamagedHistoryText(), readPath), MessageCaption);
            return false;
        case HistoryStatus::Accepted: break;
    }
    TakeHistory(read.Data);
    if (StoredWindow) StoredWindow->SetEffectOn(read.EffectOn);
    return true;
}

}  // namespace kibbo
