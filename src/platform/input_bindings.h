#pragma once
// What the player's keys and gamepad buttons do. Every key and button is bound to an action;
// the moves, Enter, Esc and the system menu reach the game as the keys it has always read
// (so every menu, scene and screen works with any binding), the rest as commands.
//
// The translator sits in front of the application's routing, independent of any backend, so
// every backend shares the same bindings. Keys bound to nothing pass through unchanged, except
// the game's own keys that the player took away from their action: those are dropped.
#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/types.h"

namespace kibbo::platform {

struct InputEvent;

enum class Action : uint8_t {
    Left,
    Right,
    Up,
    Down,
    Confirm,     // Enter
    Cancel,      // Esc
    SystemMenu,  // Shift: the system menu at the player
    Undo,
    StepBack,
    Title,  // back to the title, through the system menu's own command
    Fullscreen,
    Screenshot,
    Help,
};
constexpr size_t ActionCount = size_t(Action::Help) + 1;

// The name in the settings file ("left", "confirm", "step_back", ...).
std::string_view ActionName(Action action);
std::optional<Action> ActionFromName(std::string_view name);
// The game key an action stands for (Vk::Left, Vk::Return, ...), or 0 for a command.
int ActionKey(Action action);

// The buttons and axes of a gamepad, in the layout the backends report.
enum class PadButton : uint8_t {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
};
constexpr size_t PadButtonCount = size_t(PadButton::DpadRight) + 1;
enum class PadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
constexpr size_t PadAxisCount = size_t(PadAxis::RightTrigger) + 1;

// Script and settings names: "a", "back", "start", "left_shoulder", "dpad_up", ...; "left_x", ...
std::string_view PadButtonName(PadButton button);
std::optional<PadButton> PadButtonFromName(std::string_view name);
std::string_view PadAxisName(PadAxis axis);
std::optional<PadAxis> PadAxisFromName(std::string_view name);

struct InputBindings {
    // Keys of each action; several keys per action, one action per key (the first wins).
    std::array<std::vector<int>, ActionCount> Keys;
    // The action of each pad button, none for an unbound one.
    std::array<std::optional<Action>, PadButtonCount> PadButtons;
    // The left stick moves as the d-pad does; past this much of its travel (of 32767) it counts.
    int StickThreshold = 16000;

    // The arrows, the keypad's arrows, Enter, Esc, Shift, Backspace (undo), B (step back), F11,
    // F12, F1; on the pad the usual layout.
    static InputBindings Defaults();
    // Adds W A S D to the moves.
    void AddWasd();
    std::optional<Action> ActionOfKey(int virtualKey) const;
};

// "Left, Numpad4, W" into keys; false with the unknown name in `bad`. "none" or "" is no key.
bool ParseKeyList(std::string_view text, std::vector<int>& keys, std::string& bad);
std::string KeyListText(const std::vector<int>& keys);

// Native input in, game input out. Holds which keys and buttons are down, so that an action
// held by two of them is let go when the last one is, and a held key's repeats are no commands.
class InputTranslator {
public:
    static InputTranslator& Instance();

    // Until bindings are set, input passes unchanged: programs other than the game (the stage
    // studio types text with Backspace and letters) keep their keys. Disable goes back to that.
    void SetBindings(const InputBindings& bindings);
    void Disable();
    bool Enabled() const { return StoredEnabled; }
    const InputBindings& Bindings() const { return StoredBindings; }

    // The events this one becomes (none when it is dropped), in order.
    std::vector<InputEvent> Translate(const InputEvent& event);
    // Everything let go: the window lost the keyboard, whose held keys the platform forgets.
    void ReleaseAll();

private:
    InputTranslator();
    void Press(Action action, TShiftState shift, bool repeat, std::vector<InputEvent>& out);
    void Release(Action action, TShiftState shift, std::vector<InputEvent>& out);
    void SetStick(size_t direction, bool held, std::vector<InputEvent>& out);

    bool StoredEnabled = false;
    InputBindings StoredBindings;
    std::bitset<256> KeysHeld;
    std::bitset<PadButtonCount> ButtonsHeld;
    // Left, right, up, down of the stick.
    std::bitset<4> StickHeld;
    // How many keys, buttons and stick directions hold each action.
    std::array<int, ActionCount> Holders{};
};

}  // namespace kibbo::platform
