#pragma once
// Replacing a file as one step: the new bytes go to a temporary file with a fresh name in the same
// folder, are flushed to the disk, and the temporary file is renamed over the old one. A crash or
// a full disk at any point leaves either the old file or the new one, never a part of either.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace kibbo::platform {

// The steps of a replacement, in order.
enum class SaveStep { Create, Write, Flush, Close, Rename };

// What an injected fault does at a step: nothing, fail as the system would (the temporary file
// is removed and the old file stays), or stop dead as a killed process would (the temporary
// file is left behind half written).
enum class SaveFault { None, Fail, Abandon };

// A seam for tests: asked before every step of every replacement. Empty: no faults. An injected
// failure reports ENOSPC at the write (a full disk) and EIO elsewhere.
using SaveFaultHook = std::function<SaveFault(SaveStep)>;
void SetSaveFaultHook(SaveFaultHook hook);

struct ReplaceResult {
    bool Written = false;
    SaveStep FailedAt = SaveStep::Create;  // meaningful when not written
    int Error = 0;                         // the system's error number then
};

// The prefix of the temporary names (KDxxxx.tmp), shared with the recordings of a test play.
constexpr std::string_view ReplacementPrefix = "KD";

// Writes bytes as the new content of path. The temporary file is opened O_CREAT|O_EXCL|
// O_NOFOLLOW, so nothing planted at any name is ever written through, and it is locked while
// it is written so that a start that cleans up leftovers leaves it alone.
ReplaceResult ReplaceFile(const std::string& path, std::span<const uint8_t> bytes);

// The wall clock in nanoseconds since the epoch, the scale of file times.
int64_t WallClockNs();

// Removes what earlier runs left in folder: the old fixed temporary name (fileName + ".new",
// when fileName is not empty) and our temporary names (KDxxxx.tmp) last written before olderThanNs, plain files of this
// user that no one is writing. Answers how many were removed.
int RemoveReplacementLeftovers(const std::string& folder, std::string_view fileName, int64_t olderThanNs);

const char* SaveStepName(SaveStep step);

}  // namespace kibbo::platform
