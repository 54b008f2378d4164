// The settings file: its reader, the keys and their bad values, the variables over the file,
// and the file written on the first start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/ini_file.h"
#include "platform/keys.h"
#include "platform/settings.h"
#include "platform/xdg_paths.h"

namespace kibbo::platform {
namespace {

TEST(IniFile, KeysValuesCommentsAndTheLinesThatAreNone) {
    const IniContents ini = ParseIni(
        "\xEF\xBB\xBF# a comment\n"
        "; another\n"
        "\n"
        "[kibbo]\n"
        "  Scale =  3  \n"
        "font = \"/fonts/my font.ttf\"\n"
        "empty =\n"
        "no equals sign\n"
        "= no key\n"
        "[broken\n"
        "last=1");
    ASSERT_EQ(ini.Entries.size(), 4u);
    EXPECT_EQ(ini.Entries[0].Key, "scale");
    EXPECT_EQ(ini.Entries[0].Value, "3");
    EXPECT_EQ(ini.Entries[0].Line, 5);
    EXPECT_EQ(ini.Entries[1].Value, "/fonts/my font.ttf");
    EXPECT_EQ(ini.Entries[2].Value, "");
    EXPECT_EQ(ini.Entries[3].Line, 11);
    ASSERT_EQ(ini.Problems.size(), 3u);
    EXPECT_EQ(ini.Problems[0].Line, 8);
    EXPECT_EQ(ini.Problems[1].Line, 9);
    EXPECT_EQ(ini.Problems[2].Line, 10);
}

struct Environment {
    std::map<std::string, std::string> Values;
};
// Lookup is passed as a plain function pointer and can't carry state, so it finds the current
// test's variables through this global. Null means that no variable is set.
Environment* TheEnvironment = nullptr;
// Answers null for an unset variable, as getenv does. The returned pointer belongs to the map and
// is good until that entry is changed or the map is replaced.
const char* Lookup(const char* name) {
    if (!TheEnvironment) return nullptr;
    auto it = TheEnvironment->Values.find(name);
    return it == TheEnvironment->Values.end() ? nullptr : it->second.c_str();
}

TEST(Settings, EveryKeyReadsItsValues) {
    std::vector<std::string> warnings;
    const Settings s = ParseSettings(
        "scale = 2\nfullscreen = desktop\npresent = surface\nmusic_volume = 40\nsound_volume = 0\n"
        "soundfont = /sf/a.sf2\nfont = /f/b.ttf\nlanguage = en\ninput_buffer = off\ntitle_timer = menu-open\n"
        "screenshot_folder = /shots\nkey_preset = wasd\nkey_undo = U, Backspace\nkey_help = none\n"
        "pad_x = undo\npad_y = none\n",
        "kibbo.ini", nullptr, warnings);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_EQ(s.Scale, "2");
    EXPECT_EQ(s.Fullscreen, FullscreenKind::Desktop);
    EXPECT_EQ(s.PresentPath, "surface");
    EXPECT_EQ(s.MusicVolume, 40);
    EXPECT_EQ(s.SoundVolume, 0);
    EXPECT_EQ(s.SoundFont, "/sf/a.sf2");
    EXPECT_EQ(s.Font, "/f/b.ttf");
    EXPECT_EQ(s.TextLanguage, Language::English);
    EXPECT_FALSE(s.InputBuffer);
    EXPECT_FALSE(s.TitleTimeFromInput);
    EXPECT_EQ(s.ScreenshotFolder, "/shots");
    EXPECT_EQ(s.Bindings.ActionOfKey(Vk::W), Action::Up);
    EXPECT_EQ(s.Bindings.ActionOfKey(Vk::Left), Action::Left);  // the preset adds, takes nothing
    // The list must hold exactly these two keys in the order written, with nothing from the
    // defaults or the preset beside them. Letter codes run on from Vk::A, so U is Vk::A + 20.
    EXPECT_EQ(s.Bindings.Keys[size_t(Action::Undo)], (std::vector<int>{Vk::A + ('U' - 'A'), Vk::Back}));
    EXPECT_TRUE(s.Bindings.Keys[size_t(Action::Help)].empty());
    EXPECT_EQ(s.Bindings.PadButtons[size_t(PadButton::X)], Action::Undo);
    // A pad button holds at most one action, so none is an empty optional here, where for a key it
    // is an empty list.
    EXPECT_FALSE(s.Bindings.PadButtons[size_t(PadButton::Y)].has_value());
}

TEST(Settings, ABadValueWarnsOnceNamingItsLineAndKeepsTheDefault) {
    struct Case {
        const char* Line;
        const char* Warned;
    };
    // The values lie outside the accepted range, are unknown words, or sit on lines that are no
    // setting at all. For key_left the whole list is quoted in the warning, and no part of it may
    // replace the default keys.
    for (const Case& c : {Case{"scale = 0", "kibbo.ini:2: bad value '0' for scale"},
                          Case{"fullscreen = maybe", "kibbo.ini:2: bad value 'maybe' for fullscreen"},
                          Case{"music_volume = 101", "kibbo.ini:2: bad value '101' for music_volume"},
                          Case{"sound_volume = -1", "kibbo.ini:2: bad value '-1' for sound_volume"},
                          Case{"language = fr", "kibbo.ini:2: bad value 'fr' for language"},
                          Case{"key_left = Left, Hyper", "kibbo.ini:2: bad value 'Left, Hyper' for key_left"},
                          Case{"pad_a = jump", "kibbo.ini:2: bad value 'jump' for pad_a"},
                          Case{"volume = 3", "kibbo.ini:2: unknown key 'volume'"},
                          Case{"what", "kibbo.ini:2: expected 'key = value'"}}) {
        std::vector<std::string> warnings;
        // The comment line in front puts the bad line second, so the 2 in the warning shows that
        // comments are counted too.
        const Settings s = ParseSettings(std::string("# settings\n") + c.Line + "\n", "kibbo.ini", nullptr, warnings);
        ASSERT_EQ(warnings.size(), 1u) << c.Line;
        // rfind from position 0 can match only at the start, so this checks a prefix and lets the
        // warning go on with further text.
        EXPECT_EQ(warnings[0].rfind(c.Warned, 0), 0u) << warnings[0];
        const Settings defaults;
        EXPECT_EQ(s.Scale, defaults.Scale);
        EXPECT_EQ(s.Fullscreen, defaults.Fullscreen);
        EXPECT_EQ(s.MusicVolume, defaults.MusicVolume);
        EXPECT_EQ(s.SoundVolume, defaults.SoundVolume);
        EXPECT_EQ(s.Bindings.Keys, defaults.Bindings.Keys) << c.Line;
        EXPECT_EQ(s.Bindings.PadButtons, defaults.Bindings.PadButtons) << c.Line;
    }
}

TEST(Settings, VariablesOverrideTheFile) {
    Environment environment;
    // A variable is named after its key, in capitals behind KIBBO_, so music_volume becomes
    // KIBBO_MUSIC_VOLUME. Its 10 must win over the file's 70.
    environment.Values = {
        {"KIBBO_MUSIC_VOLUME", "10"}, {"KIBBO_KEY_LEFT", "J"}, {"KIBBO_SCALE", "x"}, {"KIBBO_LANGUAGE", "klingon"}};
    TheEnvironment = &environment;
    std::vector<std::string> warnings;
    const Settings s = ParseSettings("music_volume = 70\nlanguage = en\n", "kibbo.ini", &Lookup, warnings);
    // environment is a local, so the global must not keep pointing at it after the test.
    TheEnvironment = nullptr;
    EXPECT_EQ(s.MusicVolume, 10);
    EXPECT_EQ(s.Bindings.Keys[size_t(Action::Left)], std::vector<int>{Vk::A + ('J' - 'A')});
    // The scale's variable goes to the window as it stands; the window judges it.
    EXPECT_EQ(s.Scale, "x");
    // A bad variable names itself and leaves the file's value.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("KIBBO_LANGUAGE: bad value 'klingon'", 0), 0u) << warnings[0];
    EXPECT_EQ(s.TextLanguage, Language::English);
}

// Ties the written default text to the defaults in the code: a key renamed or a default changed on
// one side alone shows up here as a warning or a difference.
TEST(Settings, TheDefaultFileReadsBackAsTheDefaults) {
    std::vector<std::string> warnings;
    const Settings s = ParseSettings(DefaultSettingsText(), "kibbo.ini", nullptr, warnings);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    const Settings defaults;
    EXPECT_EQ(s.Bindings.Keys, defaults.Bindings.Keys);
    EXPECT_EQ(s.Bindings.PadButtons, defaults.Bindings.PadButtons);
    EXPECT_EQ(s.Fullscreen, defaults.Fullscreen);
    EXPECT_EQ(s.TextLanguage, Language::Japanese);
    EXPECT_TRUE(s.InputBuffer);
}

TEST(Settings, TheFirstStartWritesTheDefaultsUnderTheConfigFolder) {
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "kibbo-settings-test";
    // A run that broke off may have left its file here, and the check below must see one written
    // now.
    std::filesystem::remove_all(home);
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    const std::string path = SettingsFilePath();
    EXPECT_EQ(path, (home / "kibbo" / "kibbo.ini").string());
    // Nothing in the test creates home or its kibbo folder, so the folders as well as the file
    // must come from the code under test.
    LoadSettings(path, true);
    std::ifstream in(path);
    // The parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, DefaultSettingsText());
    // A relative folder is no folder: the home's own is used.
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
    ::setenv("HOME", home.c_str(), 1);
    EXPECT_EQ(XdgConfigHome(), (home / ".config").string());
    ::unsetenv("XDG_CONFIG_HOME");
    // The current settings and the input translator are shared by the whole test program, so they
    // are reset for the tests that follow.
    SetCurrentSettings(Settings{});
    InputTranslator::Instance().Disable();
    std::filesystem::remove_all(home);
}

TEST(XdgPaths, ThePicturesFolderFromTheVariableTheUsersDirsOrHome) {
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "kibbo-xdg-test";
    std::filesystem::remove_all(home);
    // An ofstream creates a file but no folders, so .config must exist before user-dirs.dirs is
    // written.
    std::filesystem::create_directories(home / ".config");
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_PICTURES_DIR");
    EXPECT_EQ(XdgPicturesDir(), (home / "Pictures").string());
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // next call reads it. $HOME must be expanded and the closing slash dropped. Bilder itself is
    // not created: the answer doesn't depend on the folder being there.
    std::ofstream(home / ".config" / "user-dirs.dirs")
        << "# written by the desktop\nXDG_PICTURES_DIR=\"$HOME/Bilder/\"\n";
    EXPECT_EQ(XdgPicturesDir(), (home / "Bilder").string());
    ::setenv("XDG_PICTURES_DIR", "/srv/pictures", 1);
    // The user-dirs.dirs file is still in place, so this shows the variable winning over it.
    EXPECT_EQ(XdgPicturesDir(), "/srv/pictures");
    ::unsetenv("XDG_PICTURES_DIR");
    std::filesystem::remove_all(home);
}

TEST(Settings, AutoLanguageFollowsTheLocale) {
    Environment environment;
    TheEnvironment = &environment;
    EXPECT_EQ(LanguageFromLocale(&Lookup), Language::Japanese);  // no locale at all
    environment.Values = {{"LANG", "en_GB.UTF-8"}};
    EXPECT_EQ(LanguageFromLocale(&Lookup), Language::English);
    // The two variables name different languages, which shows that LC_ALL is asked before LANG.
    environment.Values = {{"LANG", "en_GB.UTF-8"}, {"LC_ALL", "ja_JP.UTF-8"}};
    EXPECT_EQ(LanguageFromLocale(&Lookup), Language::Japanese);
    TheEnvironment = nullptr;
}

}  // namespace
}  // namespace kibbo::platform
