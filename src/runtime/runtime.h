#pragma once
// Start and end of the runtime services, and the state they own besides the flags, the slots
// and the display information: the program's folder and the sound device counts.
#include <cstdint>
#include <string>

namespace kibbo {

// Output device counts; 0 means no such sound at all. The sound players set them when they
// open their devices.
extern int32_t WaveDeviceCount;
extern int32_t MidiDeviceCount;

// The program's folder with a trailing '/'; every file name is built from it.
const std::string& ProgramDir();

// In this order: the cursors, a fresh set of flags, the program folder (programDir, or the one
// the entry gave the platform when empty), the display-switch decision with the mode scan, and
// the timing service. Also resets the mouse state.
void StartRuntime(const std::string& programDir = {});
// Returns the timer resolution and frees the flags.
void EndRuntime();

}  // namespace kibbo
