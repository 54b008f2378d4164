#pragma once
// The player's settings: one file, $XDG_CONFIG_HOME/kibbo/kibbo.ini, written with the defaults
// and their comments on the first start; a KIBBO_* variable overrides its key. A bad value is
// warned about once, naming its line, and the default is used.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input_bindings.h"

namespace kibbo::platform {

enum class FullscreenKind : uint8_t {
    Auto,     // the 640x480 mode switch where the desktop lists such a mode, else Desktop
    Off,      // always a window
    Desktop,  // a borderless window over the whole desktop, scaled by a whole number
    Mode,     // the 640x480 mode switch only
};

enum class Language : uint8_t { Japanese, English };

struct Settings {
    std::optional<std::string> Scale;  // the window scale as written; nullopt: automatic
    FullscreenKind Fullscreen = FullscreenKind::Auto;
    std::string PresentPath = "auto";  // how the real window shows its picture
    int MusicVolume = 100;             // percent
    int SoundVolume = 100;
    std::string SoundFont;  // "" for the default
    std::string Font;
    Language TextLanguage = Language::Japanese;
    InputBindings Bindings = InputBindings::Defaults();
    bool InputBuffer = true;  // taps during a move are kept for the next one
    // The title menu's time limit counts from the last input (false: from when it opened).
    bool TitleTimeFromInput = true;
    std::string ScreenshotFolder;  // "" for $XDG_PICTURES_DIR/kibbo
};

// The settings the program runs with: the defaults until Load* is called.
const Settings& CurrentSettings();
void SetCurrentSettings(const Settings& settings);

// The file with the defaults and a comment above every key.
std::string DefaultSettingsText();

// Reads settings text over the defaults; every problem is one line "FILE:LINE: ..." in
// warnings. `environment` answers a variable's value (nullptr when unset) and overrides.
using EnvironmentLookup = const char* (*)(const char* name);
Settings ParseSettings(std::string_view text, std::string_view fileName, EnvironmentLookup environment,
                       std::vector<std::string>& warnings);

// The settings file's path; "" when there is no home folder.
std::string SettingsFilePath();

// Reads `path` (writing the defaults there first when it does not exist and `createMissing`),
// applies the environment, prints the warnings on stderr and makes the result current: the
// key bindings, the canvas font. path "" reads no file.
const Settings& LoadSettings(const std::string& path, bool createMissing);

// The engine's own text in the language of the settings.
inline std::string_view Localized(std::string_view japanese, std::string_view english) {
    return CurrentSettings().TextLanguage == Language::English ? english : japanese;
}
inline bool EnglishTexts() { return CurrentSettings().TextLanguage == Language::English; }

// The language `auto` would pick from the locale variables (LC_ALL, LC_MESSAGES, LANG).
Language LanguageFromLocale(EnvironmentLookup environment);

}  // namespace kibbo::platform
