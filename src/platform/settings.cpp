/*
 * Turns the settings file and the KIBBO_ environment variables into one Settings value and keeps
 * it for the whole process. A single table of keys drives everything: each entry knows how to read
 * its value and how to write its default, so parsing, the environment overrides and the text of a
 * new file all walk the same list. LoadSettings reads the file, or creates it, applies the file's
 * lines and then the environment, prints the warnings, and stores the result before handing the
 * key bindings and the font to the input and font code. Until then CurrentSettings answers the
 * built-in defaults.
 */
#include "platform/settings.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <system_error>

#include "platform/ini_file.h"
#include "platform/raster/canvas_font.h"
#include "platform/xdg_paths.h"

namespace kibbo::platform {
namespace {

// Gives std::getenv the const result that an EnvironmentLookup is called for here, so that its
// address can be passed as one.
const char* FromEnvironment(const char* name) { return std::getenv(name); }

// The one shared instance, built with the defaults on first use. References to it stay valid for
// the rest of the run and see later changes, because SetCurrentSettings assigns into it.
Settings& Current() {
    static Settings settings;
    return settings;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    // std::tolower is undefined for negative values other than EOF, and a plain char above 0x7F
    // may be negative, hence the cast.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Succeeds only if the whole text is a number within low and high, both included: with 1 to 16,
// "12" passes, while "12px", " 12", "+12" and "17" are refused. value is written on success only.
bool ParseInt(std::string_view text, int low, int high, int& value) {
    int parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

// Letter case does not matter. An unknown word answers false and leaves value as it was.
bool ParseSwitch(std::string_view text, bool& value) {
    const std::string word = Lower(text);
    if (word == "on" || word == "true" || word == "yes" || word == "1") {
        value = true;
        return true;
    }
    if (word == "off" || word == "false" || word == "no" || word == "0") {
        value = false;
        return true;
    }
    return false;
}

// One key of the file: its comment, how its value reads, and how the default is written.
struct Key {
    std::string Name;
    std::string Comment;
    // Reads the value into the settings; on a refusal it answers false and puts into why what
    // would have been accepted, which ends up in the warning. ParseSettings hands it a copy, so a
    // refusing Apply need not undo anything.
    std::function<bool(Settings&, std::string_view, std::string& why)> Apply;
    // Must give text that Apply accepts, since DefaultSettingsText writes it into the file that
    // the next start reads.
    std::function<std::string(const Settings&)> Written;
};

// The order of the entries matters twice: it is the order of the lines in a new settings file and
// the order in which the environment variables are applied.
std::vector<Key> MakeKeys() {
    std::vector<Key> keys;
    keys.push_back({"scale", "The window's size: auto (the largest whole number that fits the desktop) or 1 to 16.",
                    [](Settings& s, std::string_view v, std::string& why) {
                        int scale = 0;
                        // auto is kept as an empty optional, so it also takes back a number set by
                        // an earlier line.
                        if (Lower(v) == "auto") {
                            s.Scale.reset();
                        } else if (ParseInt(v, 1, 16, scale)) {
                            // The number is checked here but kept as the text it was given as,
                            // because the field holds a string that the environment can also fill.
                            s.Scale = std::string(v);
                        } else {
                            why = "auto or a whole number from 1 to 16";
                            return false;
                        }
                        return true;
                    },
                    [](const Settings& s) { return s.Scale.value_or("auto"); }});
    keys.push_back({"fullscreen",
                    "What Alt+Enter, F11 and the title's display choice give: auto (the 640x480 mode switch\n"
                    "where the desktop lists such a mode, else desktop), desktop (a borderless window over the\n"
                    "whole desktop, scaled by a whole number), mode (the 640x480 switch only), off (a window).",
                    [](Settings& s, std::string_view v, std::string& why) {
                        const std::string word = Lower(v);
                        if (word == "auto")
                            s.Fullscreen = FullscreenKind::Auto;
                        else if (word == "off")
                            s.Fullscreen = FullscreenKind::Off;
                        else if (word == "desktop")
                            s.Fullscreen = FullscreenKind::Desktop;
                        else if (word == "mode")
                            s.Fullscreen = FullscreenKind::Mode;
                        else {
                            why = "auto, off, desktop or mode";
                            return false;
                        }
                        return true;
                    },
                    [](const Settings& s) -> std::string {
                        switch (s.Fullscreen) {
                            case FullscreenKind::Off: return "off";
                            case FullscreenKind::Desktop: return "desktop";
                            case FullscreenKind::Mode: return "mode";
                            // Covers Auto, the one kind that Apply can set and the cases above do
                            // not name.
                            default: return "auto";
                        }
                    }});
    keys.push_back({"present",
                    "How the window shows its picture: auto (the faster, timed at start), renderer or surface.",
                    [](Settings& s, std::string_view v, std::string& why) {
                        const std::string word = Lower(v);
                        if (word != "auto" && word != "renderer" && word != "surface") {
                            why = "auto, renderer or surface";
                            return false;
                        }
                        // The lower-case word is stored, not the value as typed, so "Renderer" is
                        // kept as "renderer".
                        s.PresentPath = word;
                        return true;
                    },
                    [](const Settings& s) { return s.PresentPath; }});
    // Builds the reader for either volume from a pointer to its field. The inner lambda captures
    // that pointer by value, since it lives on in the table after this function has returned.
    auto volume = [](int Settings::*field) {
        return [field](Settings& s, std::string_view v, std::string& why) {
            if (!ParseInt(v, 0, 100, s.*field)) {
                why = "a whole number from 0 to 100";
                return false;
            }
            return true;
        };
    };
    keys.push_back({"music_volume", "The songs' loudness, 0 to 100.", volume(&Settings::MusicVolume),
                    [](const Settings& s) { return std::to_string(s.MusicVolume); }});
    keys.push_back({"sound_volume", "The sound effects' loudness, 0 to 100.", volume(&Settings::SoundVolume),
                    [](const Settings& s) { return std::to_string(s.SoundVolume); }});
    // The same pattern for texts. Any value is taken, even an empty one, which puts the field back
    // to empty; whether a file or folder exists there is not checked, so why stays unused.
    auto path = [](std::string Settings::*field) {
        return [field](Settings& s, std::string_view v, std::string&) {
            s.*field = std::string(v);
            return true;
        };
    };
    keys.push_back({"soundfont", "The General MIDI soundfont (.sf2) of the songs; empty for the system's own.",
                    path(&Settings::SoundFont), [](const Settings& s) { return s.SoundFont; }});
    keys.push_back({"font", "The font of the texts the engine draws itself; empty for IPA P Gothic.",
                    path(&Settings::Font), [](const Settings& s) { return s.Font; }});
    keys.push_back({"language", "The engine's own texts (menus, messages): ja, en, or auto (from the locale).",
                    [](Settings& s, std::string_view v, std::string& why) {
                        // auto is settled at once from the process's locale variables; the
                        // settings keep only the resulting language, not the word auto.
                        const std::string word = Lower(v);
                        if (word == "ja")
                            s.TextLanguage = Language::Japanese;
                        else if (word == "en")
                            s.TextLanguage = Language::English;
                        else if (word == "auto")
                            s.TextLanguage = LanguageFromLocale(&FromEnvironment);
                        else {
                            why = "ja, en or auto";
                            return false;
                        }
                        return true;
                    },
                    [](const Settings& s) { return std::string(s.TextLanguage == Language::English ? "en" : "ja"); }});
    keys.push_back({"input_buffer",
                    "on: a tap that comes while the player is still moving is kept and moves next;\n"
                    "off: only keys held when the player can move again count.",
                    [](Settings& s, std::string_view v, std::string& why) {
                        if (!ParseSwitch(v, s.InputBuffer)) {
                            why = "on or off";
                            return false;
                        }
                        return true;
                    },
                    [](const Settings& s) { return std::string(s.InputBuffer ? "on" : "off"); }});
    keys.push_back({"title_timer",
                    "The title menu's 12 seconds count from: last-input (the last key, move or click) or\n"
                    "menu-open (when the menu appeared).",
                    [](Settings& s, std::string_view v, std::string& why) {
                        const std::string word = Lower(v);
                        if (word == "last-input")
                            s.TitleTimeFromInput = true;
                        else if (word == "menu-open")
                            s.TitleTimeFromInput = false;
                        else {
                            why = "last-input or menu-open";
                            return false;
                        }
                        return true;
                    },
                    [](const Settings& s) { return std::string(s.TitleTimeFromInput ? "last-input" : "menu-open"); }});
    keys.push_back({"screenshot_folder", "Where F12 saves pictures; empty for $XDG_PICTURES_DIR/kibbo.",
                    path(&Settings::ScreenshotFolder), [](const Settings& s) { return s.ScreenshotFolder; }});
    keys.push_back({"key_preset", "arrows, or wasd to add W A S D to the moves.",
                    [](Settings& s, std::string_view v, std::string& why) {
                        // wasd adds to the bindings present at that moment, and arrows changes
                        // nothing, so it does not take back an earlier wasd. The preset itself is
                        // not stored, only its effect on the bindings, which is why the written
                        // value is fixed.
                        const std::string word = Lower(v);
                        if (word == "wasd")
                            s.Bindings.AddWasd();
                        else if (word != "arrows") {
                            why = "arrows or wasd";
                            return false;
                        }
                        return true;
                    },
                    [](const Settings&) { return std::string("arrows"); }});
    // One key per action, named "key_" plus the action's name. The loop's number is both the
    // Action value and the index into Bindings.Keys, so the two must keep the same order.
    for (size_t a = 0; a < ActionCount; ++a) {
        const Action action = Action(a);
        std::string comment;
        // Only the first key of the group carries the help. DefaultSettingsText puts a blank line
        // and the comment before a key that has one, so the others follow directly beneath it as
        // one block.
        if (a == 0) {
            comment =
                "Keys of each action, separated by commas; none for no key. Names: Left Right Up Down\n"
                "Space Enter Esc Shift Ctrl Tab Backspace Delete Insert Home End PageUp PageDown,\n"
                "F1-F24, letters, digits, Numpad0-Numpad9. Alt+Enter and Alt+F4 always work.";
        }
        // The lambdas capture the index by value because they are called long after the loop
        // variable is gone.
        keys.push_back({"key_" + std::string(ActionName(action)), comment,
                        [a](Settings& s, std::string_view v, std::string& why) {
                            std::string bad;
                            if (!ParseKeyList(v, s.Bindings.Keys[a], bad)) {
                                // bad is filled by ParseKeyList and quoted, so that the warning
                                // points at the one name in the list that was not understood.
                                why = "a list of key names ('" + bad + "' is none)";
                                return false;
                            }
                            return true;
                        },
                        [a](const Settings& s) { return KeyListText(s.Bindings.Keys[a]); }});
    }
    // The buttons follow the same scheme as the keys, but each holds at most one action: an empty
    // optional stands for none.
    for (size_t b = 0; b < PadButtonCount; ++b) {
        const PadButton button = PadButton(b);
        std::string comment;
        if (b == 0) {
            std::string names;
            // Takes the list of allowed names from the actions themselves, so a new action appears
            // in the help without a change here. The separator is left out before the first name.
            for (size_t n = 0; n < ActionCount; ++n) names += (n ? ", " : "") + std::string(ActionName(Action(n)));
            comment = "The action of each gamepad button, or none: " + names +
                      ".\n"
                      "The left stick moves as the d-pad does.";
        }
        keys.push_back({"pad_" + std::string(PadButtonName(button)), comment,
                        [b](Settings& s, std::string_view v, std::string& why) {
                            // An empty value counts as none, so both "pad_... =" in the file and
                            // an environment variable set to nothing unbind the button.
                            if (Lower(v) == "none" || v.empty()) {
                                s.Bindings.PadButtons[b].reset();
                                return true;
                            }
                            const auto action = ActionFromName(v);
                            if (!action) {
                                why = "an action's name or none";
                                return false;
                            }
                            s.Bindings.PadButtons[b] = action;
                            return true;
                        },
                        [b](const Settings& s) {
                            const auto action = s.Bindings.PadButtons[b];
                            return action ? std::string(ActionName(*action)) : std::string("none");
                        }});
    }
    return keys;
}

// Built once and never changed afterwards, so the pointers that FindKey gives out stay valid.
const std::vector<Key>& Keys() {
    static const std::vector<Key> keys = MakeKeys();
    return keys;
}

// The comparison is exact, upper and lower case included. Answers null for an unknown name, which
// ParseSettings turns into a warning.
const Key* FindKey(std::string_view name) {
    for (const Key& key : Keys()) {
        if (key.Name == name) return &key;
    }
    return nullptr;
}

// found tells a file that cannot be opened from one that is merely empty; both give an empty text.
std::string ReadWhole(const std::string& path, bool& found) {
    std::ifstream in(path, std::ios::binary);
    found = bool(in);
    if (!in) return "";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Written whole or not at all: a new file beside it, then renamed over.
bool WriteDefaults(const std::string& path) {
    // A failure to create the folder is not looked at here: opening the temporary file then fails
    // too and is caught by the check on the stream.
    std::error_code error;
    const std::filesystem::path file(path);
    std::filesystem::create_directories(file.parent_path(), error);
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << DefaultSettingsText();
        // Writes are buffered, so a full disk may show only at the flush; without it the check
        // below could pass too early.
        out.flush();
        if (!out) {
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    // The inner block has ended by now, so the stream is closed and its content handed over before
    // the file gets its final name.
    std::filesystem::rename(temporary, file, error);
    if (error) std::filesystem::remove(temporary, error);
    return !error;
}

}  // namespace

const Settings& CurrentSettings() { return Current(); }
// Replaces the stored value only. The input translator and the canvas font are not told;
// LoadSettings does that itself.
void SetCurrentSettings(const Settings& settings) { Current() = settings; }

// Goes through the key table with a default-constructed Settings, so the file shows the same
// defaults that the program uses without a file.
std::string DefaultSettingsText() {
    const Settings defaults;
    std::string text =
        "# Settings of the Kibbo engine. Lines are 'key = value'; '#' starts a comment.\n"
        "# A variable KIBBO_<KEY> (such as KIBBO_SCALE or KIBBO_KEY_LEFT) overrides a key here.\n"
        "# The music and effects switches of the system menu are kept with the save data.\n";
    for (const Key& key : Keys()) {
        if (!key.Comment.empty()) {
            text += "\n";
            std::string_view comment = key.Comment;
            // Puts "# " before each line of the comment, since an unmarked second line would be
            // read as a setting. For "a\nb" the newline is at 1: "# a" is written, two characters
            // are dropped, and "b" has no newline, so it is taken whole and the loop ends.
            while (!comment.empty()) {
                const size_t newline = comment.find('\n');
                text += "# " + std::string(comment.substr(0, newline)) + "\n";
                comment.remove_prefix(newline == std::string_view::npos ? comment.size() : newline + 1);
            }
        }
        text += key.Name + " = " + key.Written(defaults) + "\n";
    }
    return text;
}

// Starts from the defaults, applies the file's entries in their order, then the environment, so a
// variable wins over the file and a later line over an earlier one with the same key. Nothing here
// stops the parsing: each problem adds a warning and the rest is still read. A null environment
// leaves the variables out.
Settings ParseSettings(std::string_view text, std::string_view fileName, EnvironmentLookup environment,
                       std::vector<std::string>& warnings) {
    Settings settings;
    const std::string file(fileName);
    const IniContents contents = ParseIni(text);
    for (const IniProblem& problem : contents.Problems) {
        warnings.push_back(file + ":" + std::to_string(problem.Line) + ": " + problem.What + "; the line is skipped");
    }
    auto apply = [&](const Key& key, std::string_view value, const std::string& where) {
        // The value is tried on a copy that replaces the settings only when it was accepted. A key
        // list that goes wrong halfway therefore leaves no partial change behind, and the settings
        // keep what they had.
        Settings tried = settings;
        std::string why;
        if (key.Apply(tried, value, why)) {
            settings = std::move(tried);
        } else {
            warnings.push_back(where + ": bad value '" + std::string(value) + "' for " + key.Name + " (" + why +
                               "); the default is used");
        }
    };
    for (const IniEntry& entry : contents.Entries) {
        const std::string where = file + ":" + std::to_string(entry.Line);
        const Key* key = FindKey(entry.Key);
        if (!key) {
            warnings.push_back(where + ": unknown key '" + entry.Key + "'; the line is skipped");
            continue;
        }
        apply(*key, entry.Value, where);
    }
    if (environment) {
        for (const Key& key : Keys()) {
            // The name follows from the key: key_left is looked up as KIBBO_KEY_LEFT.
            const std::string variable = "KIBBO_" + Upper(key.Name);
            const char* value = environment(variable.c_str());
            // Only an unset variable is passed over. One set to nothing is applied like any other
            // value, so an empty KIBBO_SOUNDFONT clears the soundfont named in the file.
            if (!value) continue;
            // The scale's variable is read as the window has always read it.
            if (key.Name == "scale") {
                // Skips the key's own check: a line "scale = 40" is refused with a warning, while
                // KIBBO_SCALE=40 is stored as it stands. Whoever uses Scale must therefore be
                // ready for any text, including an empty one.
                settings.Scale = std::string(value);
                continue;
            }
            apply(key, value, variable);
        }
    }
    return settings;
}

// Empty when there is no configuration folder; LoadSettings takes an empty path as having no file
// and neither reads nor creates one.
std::string SettingsFilePath() {
    const std::string config = XdgConfigHome();
    return config.empty() ? "" : config + "/kibbo/kibbo.ini";
}

// createMissing tells the two uses apart: with it a missing file is written with the defaults,
// without it the absence is reported. Neither case is fatal, and the environment is applied either
// way.
const Settings& LoadSettings(const std::string& path, bool createMissing) {
    std::string text;
    if (!path.empty()) {
        bool found = false;
        text = ReadWhole(path, found);
        // After a successful write the text stays empty and the new file is not read back; this
        // run uses the built-in defaults, which are what the file was written from.
        if (!found && createMissing && !WriteDefaults(path)) {
            std::fprintf(stderr, "kibbo: cannot write the settings file %s\n", path.c_str());
        } else if (!found && !createMissing) {
            // A file asked for by name that is not there is the asker's mistake.
            std::fprintf(stderr, "kibbo: cannot read the settings file %s; the defaults are used\n", path.c_str());
        }
    }
    std::vector<std::string> warnings;
    Settings settings = ParseSettings(text, path, &FromEnvironment, warnings);
    for (const std::string& warning : warnings) std::fprintf(stderr, "kibbo: %s\n", warning.c_str());
    // Stored before the bindings and the font are passed on, so code reached from those calls
    // already sees the new settings.
    SetCurrentSettings(settings);
    InputTranslator::Instance().SetBindings(settings.Bindings);
    // KIBBO_FONT is the canvas font's own variable; a font from the file counts only without it.
    if (!settings.Font.empty()) raster::CanvasFont::Reload(settings.Font);
    // Answers the shared instance, not the local value, which ends with this function.
    return Current();
}

// The first variable that is set and not empty decides, in the order in which POSIX ranks them for
// messages. With LC_ALL empty and LANG=ja_JP.UTF-8 the answer is Japanese; LC_ALL=C gives English
// whatever LANG says. With none set, or without a lookup, it is Japanese.
Language LanguageFromLocale(EnvironmentLookup environment) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = environment ? environment(name) : nullptr;
        if (!value || !*value) continue;
        return std::string_view(value).substr(0, 2) == "ja" ? Language::Japanese : Language::English;
    }
    return Language::Japanese;
}

}  // namespace kibbo::platform
