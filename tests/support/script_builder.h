#pragma once
// Headless scripts built from names instead of hand-written strings: click targets come from the
// game's own menu records and the board's geometry, so a change of a menu's rectangle breaks one
// place. Each call appends one or more "TIME EVENT ARGS" lines; At() sets an absolute time,
// After() a time relative to the previous line, and an event without either follows at +0.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/types.h"

namespace kibbo::testing {

// The title menu's items, in the order of its record.
enum class TitleItem { NewGame = 0, Continue = 1, SelectStage = 2, Display = 3, EndGame = 4 };
// The centre of a title menu item where the title shows the menu.
TPoint TitleItemCentre(TitleItem item);

// Points the scripts use: a point over the board (a right click there opens the system menu)
// and the middle of the window (a click there answers a screen that waits for the player).
constexpr TPoint OverTheBoard{600, 420};
constexpr TPoint MiddleOfTheWindow{320, 240};

// When the title menu of a game started with no command line takes input: after the opening
// logo and the title's reveal, with room to spare.
constexpr uint32_t TitleMenuReady = 6000;

class ScriptBuilder {
public:
    ScriptBuilder& At(uint32_t ms);
    ScriptBuilder& After(uint32_t ms);

    ScriptBuilder& Tap(std::string_view key);
    ScriptBuilder& KeyDown(std::string_view key);
    ScriptBuilder& KeyUp(std::string_view key);
    // A key with a modifier held round it: modifier down, +20 the tap, +100 modifier up.
    ScriptBuilder& Chord(std::string_view modifier, std::string_view key);
    ScriptBuilder& Move(TPoint at);
    ScriptBuilder& Press(std::string_view button, TPoint at);
    ScriptBuilder& Release(std::string_view button, TPoint at);
    // A left press released 30 ms later, in one line.
    ScriptBuilder& Click(TPoint at);
    // A left press and its release holdMs later, as the title menu wants to see a choice.
    ScriptBuilder& PressAndRelease(TPoint at, uint32_t holdMs = 100);
    ScriptBuilder& ChooseTitle(TitleItem item);
    // The system menu opened by a right click over the board (press, +50 release), then, +100
    // later, the item of that name chosen.
    ScriptBuilder& OpenSystemMenu(TPoint over = OverTheBoard);
    ScriptBuilder& ChooseMenuItem(std::string_view name);
    ScriptBuilder& SystemMenu(std::string_view item);
    ScriptBuilder& Shot(std::string_view file);
    ScriptBuilder& Quit();
    // Lines written by hand, for what the builder has no name for.
    ScriptBuilder& Raw(std::string_view lines);

    const std::string& Text() const { return StoredText; }
    operator std::string() const { return StoredText; }

private:
    void Line(std::string_view event);
    std::string Time = "+0";
    std::string StoredText;
};

// A title menu item chosen when the title menu first takes input.
std::string ChooseAtTheTitle(TitleItem item);
// A click in the middle of the window at TIME ("18000" or "+2500"), which answers a screen that
// waits for the player (the result screen, the total, the demonstration).
std::string ClickToGoOn(std::string_view time);

// The trace's arguments of a posted message.
std::string PostArgs(uint32_t message, int64_t first, int64_t second);

}  // namespace kibbo::testing
