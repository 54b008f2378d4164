#pragma once
// Names of keys as players write them in the settings file and scripts: Left Right Up Down
// Space Enter Esc Shift Ctrl Alt Tab Backspace Delete Insert Home End PageUp PageDown, F1-F24,
// letters, digits, . / -, and the keypad as Numpad0-Numpad9 (or KP0-KP9). Any case.
#include <string>
#include <string_view>

namespace kibbo::platform {

// The virtual key (platform/keys.h) of a name; 0 for an unknown one.
int KeyFromName(std::string_view name);
// The name a key is written with; "" for a key without one.
std::string KeyName(int virtualKey);

}  // namespace kibbo::platform
