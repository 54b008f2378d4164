#pragma once
// Replacing a file as one step: the new bytes go to a temporary file in the same folder, are
// flushed to the disk, and the temporary file is renamed over the old one. A crash or a full
// disk at any point leaves either the old file or the new one, never a part of either.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace kibbo::platform {

// The steps of a replacement, in order.
enum class SaveStep { Create, Write, Flush, Close, Rename };

// What an injected fault does at a step: nothing, fail as the system would (the temporary file
// is removed and the old file stays), or stop dead as a killed process would (the temporary
// file is left behind half written).
enum class SaveFault { None, Fail, Abandon };

// A seam for tests: asked before every step of every replacement. Empty: no faults.
using SaveFaultHook = std::function<SaveFault(SaveStep)>;
void SetSaveFaultHook(SaveFaultHook hook);

struct ReplaceResult {
    bool Written = false;
    SaveStep FailedAt = SaveStep::Create;  // meaningful when not written
};

// The temporary file beside `path` that a replacement writes first.
std::string ReplacementTempPath(const std::string& path);

// Writes bytes as the new content of path.
ReplaceResult ReplaceFile(const std::string& path, std::span<const uint8_t> bytes);

const char* SaveStepName(SaveStep step);

}  // namespace kibbo::platform
