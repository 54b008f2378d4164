/*
 * Records the display modes that pass a test switch, then uses those records to put the display
 * into 640x480 and back. DecideDisplaySwitching has to run first, since it fills the records that
 * SwitchTo640x480 searches. The records and the two flags that guard switching live in the shared
 * runtime state.
 */
#include "runtime/display.h"

#include <optional>

#include "platform/system.h"
#include "runtime/flags.h"
#include "runtime/runtime_state.h"

namespace kibbo {

int32_t ScanDisplayModes() {
    Runtime().DisplayInfo = TDisplayInfo{};
    Runtime().DisplayInfo.Modes[0] = {platform::ScreenWidth(), platform::ScreenHeight(),
                                      platform::ScreenBitsPerPixel()};
    int32_t listed = 0;
    for (const platform::DisplayMode& mode : platform::ListDisplayModes()) {
        if (Runtime().DisplayInfo.Count >= DisplayRecordLimit) break;
        AddDisplayMode(mode);
        // Counts modes offered, not modes recorded, so a list whose modes all fail their test
        // still gives a result above 0.
        ++listed;
    }
    return listed;
}

bool AddDisplayMode(const platform::DisplayMode& mode) {
    if (Runtime().DisplayInfo.Count >= DisplayRecordLimit) return false;
    const TDisplayRecord record{mode.Width, mode.Height, mode.BitsPerPixel};
    // Starts at 1 because record 0 is the desktop; the desktop's own mode can therefore be
    // recorded again as a switchable one.
    for (int32_t i = 1; i < Runtime().DisplayInfo.Count; ++i) {
        if (Runtime().DisplayInfo.Modes[size_t(i)] == record) return false;
    }
    if (!platform::TestDisplayMode(mode)) return false;
    Runtime().DisplayInfo.Modes[size_t(Runtime().DisplayInfo.Count)] = record;
    ++Runtime().DisplayInfo.Count;
    return true;
}

namespace {

// Depth classes in the order they are tried; 8 bits or less and 17-23 bits are never used.
struct DepthClass {
    int32_t Low;
    int32_t High;
};
constexpr DepthClass DepthClasses[] = {{24, 24}, {16, 16}, {9, 15}, {32, 32}, {33, 128}};

}  // namespace

bool SwitchTo640x480() {
    if (Runtime().Flags.IsOn(Flag::SwitchUnavailable) || Runtime().Flags.IsOn(Flag::DisplaySwitched)) return false;
    for (const DepthClass& depth : DepthClasses) {
        std::optional<int32_t> bits;
        for (int32_t i = 1; i < Runtime().DisplayInfo.Count && !bits; ++i) {
            const TDisplayRecord& r = Runtime().DisplayInfo.Modes[size_t(i)];
            if (r.Width == 640 && r.Height == 480 && r.BitsPerPixel >= depth.Low && r.BitsPerPixel <= depth.High) {
                bits = r.BitsPerPixel;
            }
        }
        // Only the first recorded match of a class is tried. With 640x480 at 16 and 32 bits, 16
        // goes first, and 32 follows if that switch fails.
        if (bits && platform::SwitchDisplayMode(platform::DisplayMode{640, 480, *bits})) {
            Runtime().Flags.SetOn(Flag::DisplaySwitched);
            return true;
        }
    }
    return false;
}

bool RestoreDisplayMode() {
    if (!Runtime().Flags.IsOn(Flag::DisplaySwitched)) return false;
    // On failure the flag stays on, so a later call can try again.
    if (!platform::RestoreDisplayMode()) return false;
    Runtime().Flags.SetOff(Flag::DisplaySwitched);
    return true;
}

void DecideDisplaySwitching() {
    if (platform::ScreenWidth() <= 640 && platform::ScreenHeight() <= 480) {
        Runtime().Flags.Define(Flag::SwitchUnavailable, true, false);
    }
    // The scan runs even when the small screen has already settled the matter, so the records are
    // filled either way.
    if (ScanDisplayModes() == 0) Runtime().Flags.Define(Flag::SwitchUnavailable, true, false);
}

}  // namespace kibbo
