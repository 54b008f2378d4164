#pragma once
// The display information gathered at start, the switch of the whole display to 640x480 and
// its restore. Flags 9 (switched) and 10 (switching unavailable) live in runtime/flags.h.
#include <array>
#include <cstdint>

#include "platform/display_types.h"

namespace kibbo {

struct TDisplayRecord {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BitsPerPixel = 0;
    friend bool operator==(const TDisplayRecord&, const TDisplayRecord&) = default;
};

constexpr int32_t DisplayRecordLimit = 200;

// Record 0: the desktop at start. Records 1..Count-1: the distinct modes the system lists that
// pass a test switch, in the system's order.
struct TDisplayInfo {
    std::array<TDisplayRecord, DisplayRecordLimit> Modes{};
    int32_t Count = 1;
};

// Fills record 0 from the screen, then offers every listed mode to AddDisplayMode until the
// list ends or the records are full. Answers how many modes the system listed.
int32_t ScanDisplayModes();
// False for a duplicate of a recorded mode, for a mode whose test switch fails, and when the
// records are full; otherwise records it.
bool AddDisplayMode(const platform::DisplayMode& mode);
// Switches to a recorded 640x480 mode, trying the depth classes 24, 16, 9-15, 32, 33-128 in
// that order; sets flag 9. False when unavailable, already switched, or every switch failed.
bool SwitchTo640x480();
// Back to the desktop's own mode when the program switched it; clears flag 9 on success.
bool RestoreDisplayMode();
// The start-up decision: a screen of at most 640x480, or a system that lists no modes, makes
// switching unavailable (flag 10 on and read-only). Runs ScanDisplayModes.
void DecideDisplaySwitching();

}  // namespace kibbo
