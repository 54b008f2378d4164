#include "runtime/runtime.h"

#include "platform/system.h"
#include "runtime/clock_waits.h"
#include "runtime/cursors.h"
#include "runtime/display.h"
#include "runtime/flags.h"
#include "runtime/input.h"

namespace kibbo {

int32_t WaveDeviceCount = 0;
int32_t MidiDeviceCount = 0;

const std::string& ProgramDir() { return platform::ProgramDir(); }

void StartRuntime(const std::string& programDir) {
    LoadCursors();
    Flags = TFlag(FlagCount);
    MousePos = {};
    MouseShift = 0;
    std::string dir = programDir.empty() ? platform::ProgramDir() : programDir;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    platform::SetProgramDir(dir);
    DecideDisplaySwitching();
    // The device counts are the sound players' to set; they stay as they are here.
    StartTiming();
}

void EndRuntime() {
    EndTiming();
    // Nothing outlives the runtime that could read them; a clean set keeps a later start honest.
    Flags = TFlag(FlagCount);
}

}  // namespace kibbo
