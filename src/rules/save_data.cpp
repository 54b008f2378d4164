// HIST.DAT of the game: read and checked once at creation, written after every cleared stage,
// at the title's quit, at the end of the game and by the destructor.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/system.h"
#include "platform/trace.h"
#include "platform/save_file.h"
#include "rules/stage.h"
#include "runtime/files.h"
#include "runtime/runtime.h"

namespace kibbo {

namespace {

constexpr const char* MessageCaption = "Kibbo";

// The bytes the layout covers: everything up to the check value, and the file's last 4 bytes
// as the stored check value, however long the file is.
std::vector<uint8_t> ReadHistoryBytes(const std::string& path, int64_t layoutSize) {
    const int64_t length = FileLength(path);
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

}  // namespace

std::string TStage::HistoryPath() const { return ProgramDir() + std::string(HistoryFileName); }

bool TStage::SaveHistory() {
    const bool effectOn = window_ ? window_->EffectOn() : true;
    const std::vector<uint8_t> bytes = SerializeHistory(CollectHistory(effectOn));
    const platform::ReplaceResult result = platform::ReplaceFile(HistoryPath(), bytes);
    if (!result.Written) {
        // The old file stays as it was; the game goes on with what it has in memory.
        platform::Trace("save-failed", HistoryFileName, platform::SaveStepName(result.FailedAt));
        return false;
    }
    platform::Trace("save", HistoryFileName);
    return true;
}

bool TStage::LoadHistory() {
    const std::string path = HistoryPath();
    // A new player: the file is written first and then read back like any other. A folder
    // where it cannot be written still lets the new player play, without saves.
    std::error_code error;
    if (!std::filesystem::exists(path, error) && !SaveHistory()) return true;

    const std::vector<uint8_t> bytes = ReadHistoryBytes(path, HistoryFileSize(StageCount));
    const HistoryReadResult read = ParseHistory(bytes, DataVersion, StageCount);
    switch (read.Status) {
        case HistoryStatus::VersionMismatch:
            platform::MessageBox(VersionMismatchMessage(read.FileVersion, DataVersion), MessageCaption);
            return false;
        case HistoryStatus::Damaged:
            platform::MessageBox(DamagedHistoryMessage, MessageCaption);
            return false;
        case HistoryStatus::Accepted:
            break;
    }
    TakeHistory(read.Data);
    if (window_) window_->SetEffectOn(read.EffectOn);
    return true;
}

}  // namespace kibbo
