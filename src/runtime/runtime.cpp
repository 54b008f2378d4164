#include "runtime/runtime.h"

#include <memory>

#include "platform/system.h"
#include "runtime/clock_waits.h"
#include "runtime/cursors.h"
#include "runtime/display.h"
#include "runtime/flags.h"
#include "runtime/input.h"
#include "runtime/runtime_state.h"

namespace kibbo {

namespace {
std::unique_ptr<RuntimeState> Current;
}  // namespace

RuntimeState& Runtime() {
    if (!Current) Current = std::make_unique<RuntimeState>();
    return *Current;
}

const std::string& ProgramDir() { return platform::ProgramDir(); }

void StartRuntime(const std::string& programDir) {
    LoadCursors();
    // A fresh state: nothing of an earlier run in this process carries over but the device
    // counts, which the sound players set (a player may open its device before the runtime).
    auto fresh = std::make_unique<RuntimeState>();
    fresh->WaveDeviceCount = Runtime().WaveDeviceCount;
    fresh->MidiDeviceCount = Runtime().MidiDeviceCount;
    Current = std::move(fresh);
    std::string dir = programDir.empty() ? platform::ProgramDir() : programDir;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    platform::SetProgramDir(dir);
    DecideDisplaySwitching();
    StartTiming();
}

void EndRuntime() {
    EndTiming();
    // Nothing outlives the runtime that could read it; a later start builds its own.
    Current.reset();
}

}  // namespace kibbo
