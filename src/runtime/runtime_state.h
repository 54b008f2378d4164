#pragma once
// Everything the runtime keeps across the screens of one run: the flags, the clock's slots, the
// mouse, the display records, the sound device counts and the wave being played. StartRuntime
// builds a fresh one and EndRuntime destroys it, so a second run in the same process starts
// from nothing the first left behind.
#include <array>
#include <cstdint>
#include <vector>

#include "base/types.h"
#include "runtime/clock_waits.h"
#include "runtime/display.h"
#include "runtime/flags.h"

namespace kibbo {

struct TimerSlotState {
    TTimerSlot Record;
    // The deadline could not be represented: every wait on the slot ends at once.
    bool EndsAtOnce = false;
};

struct RuntimeState {
    TFlag Flags{FlagCount};
    // The finest period of the clock in ms, or -1 when unknown (then waits under 30 ms are not
    // attempted). The platform clock counts whole milliseconds: 1 after StartTiming.
    int32_t TimerPeriod = 1;
    std::array<TimerSlotState, TimerSlotCount> Slots{};
    // Last pointer position in client coordinates, and the buttons and modifiers held at the
    // last mouse event (Shift::Left, Shift::Right, ...).
    TPoint MousePos;
    TShiftState MouseShift = 0;
    TDisplayInfo DisplayInfo;
    // Output device counts; 0 means no such sound at all. The sound players set them when they
    // open their devices.
    int32_t WaveDeviceCount = 0;
    int32_t MidiDeviceCount = 0;
    // The wave being played from memory; none at start and after every StopWave.
    std::vector<uint8_t> PlayingWave;
    bool PlayingWaveHeld = false;
};

// The state of the current run. Before the first StartRuntime (a unit tested on its own) a
// default state stands in.
RuntimeState& Runtime();

}  // namespace kibbo
