/*
 * Maps keys, gamepad buttons and the left stick to actions, and turns actions into the events the
 * game understands. Translate takes one native event, looks up its action in the bindings and
 * hands it to Press or Release, which count the inputs holding that action. An action with a key
 * of its own comes out as that key going down or up, the others as a single command. The held
 * state depends on the bindings, so changing them clears it. The rest converts names and key lists
 * to and from text.
 */
#include "platform/input_bindings.h"

#include <algorithm>
#include <cctype>

#include "platform/backend.h"
#include "platform/key_names.h"
#include "platform/keys.h"

namespace kibbo::platform {
namespace {

using Kind = InputEvent::Kind;

// Indexed by Action, like ActionKeys below, so the order must be that of the enum. The names must
// stay lower case, because IndexOf lowers only the name it is given.
constexpr std::string_view ActionNames[ActionCount] = {
    "left", "right",     "up",    "down",       "confirm",    "cancel", "system_menu",
    "undo", "step_back", "title", "fullscreen", "screenshot", "help",
};
// The key the game sees for an action, whatever was really pressed; 0 marks an action sent as a
// command.
constexpr int ActionKeys[ActionCount] = {
    Vk::Left, Vk::Right, Vk::Up, Vk::Down, Vk::Return, Vk::Escape, Vk::Shift, 0, 0, 0, 0, 0, 0,
};
// In PadButton order, since an index found here is cast straight to the enum.
constexpr std::string_view PadButtonNames[PadButtonCount] = {
    "a",
    "b",
    "x",
    "y",
    "back",
    "guide",
    "start",
    "left_stick",
    "right_stick",
    "left_shoulder",
    "right_shoulder",
    "dpad_up",
    "dpad_down",
    "dpad_left",
    "dpad_right",
};
constexpr std::string_view PadAxisNames[PadAxisCount] = {
    "left_x", "left_y", "right_x", "right_y", "left_trigger", "right_trigger",
};
// The stick's directions, in StickHeld order.
constexpr Action StickActions[4] = {Action::Left, Action::Right, Action::Up, Action::Down};

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

template <size_t N>
std::optional<size_t> IndexOf(const std::string_view (&names)[N], std::string_view name) {
    const std::string wanted = Lower(name);
    for (size_t i = 0; i < N; ++i) {
        if (names[i] == wanted) return i;
    }
    return std::nullopt;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

InputEvent KeyEvent(Kind kind, int key, TShiftState shift) {
    InputEvent event;
    event.Type = kind;
    event.Key = key;
    event.Shift = shift;
    return event;
}

bool IsGameKey(int virtualKey) {
    for (int key : ActionKeys) {
        // Without the test for 0, virtual key 0 would match the entries of the command actions.
        if (key != 0 && key == virtualKey) return true;
    }
    return false;
}

}  // namespace

std::string_view ActionName(Action action) { return ActionNames[size_t(action)]; }
std::optional<Action> ActionFromName(std::string_view name) {
    if (const auto i = IndexOf(ActionNames, name)) return Action(*i);
    return std::nullopt;
}
int ActionKey(Action action) { return ActionKeys[size_t(action)]; }

std::string_view PadButtonName(PadButton button) { return PadButtonNames[size_t(button)]; }
std::optional<PadButton> PadButtonFromName(std::string_view name) {
    if (const auto i = IndexOf(PadButtonNames, name)) return PadButton(*i);
    return std::nullopt;
}
std::string_view PadAxisName(PadAxis axis) { return PadAxisNames[size_t(axis)]; }
std::optional<PadAxis> PadAxisFromName(std::string_view name) {
    if (const auto i = IndexOf(PadAxisNames, name)) return PadAxis(*i);
    return std::nullopt;
}

InputBindings InputBindings::Defaults() {
    InputBindings b;
    auto keys = [&](Action action, std::vector<int> list) { b.Keys[size_t(action)] = std::move(list); };
    // Numpad0 + 4 is the number pad's 4, which doubles as its left arrow; 6, 8 and 2 below follow
    // the same layout.
    keys(Action::Left, {Vk::Left, Vk::Numpad0 + 4});
    keys(Action::Right, {Vk::Right, Vk::Numpad0 + 6});
    keys(Action::Up, {Vk::Up, Vk::Numpad0 + 8});
    keys(Action::Down, {Vk::Down, Vk::Numpad0 + 2});
    keys(Action::Confirm, {Vk::Return});
    keys(Action::Cancel, {Vk::Escape});
    keys(Action::SystemMenu, {Vk::Shift});
    keys(Action::Undo, {Vk::Back});
    keys(Action::StepBack, {Vk::B});
    keys(Action::Fullscreen, {Vk::F11});
    keys(Action::Screenshot, {Vk::F12});
    keys(Action::Help, {Vk::F1});
    // X, the guide button and the two stick buttons are given nothing here, and Title gets a
    // button but no key.
    auto button = [&](PadButton pad, Action action) { b.PadButtons[size_t(pad)] = action; };
    button(PadButton::A, Action::Confirm);
    button(PadButton::B, Action::Cancel);
    button(PadButton::Start, Action::SystemMenu);
    button(PadButton::Back, Action::Title);
    button(PadButton::LeftShoulder, Action::Undo);
    button(PadButton::RightShoulder, Action::StepBack);
    button(PadButton::Y, Action::Help);
    button(PadButton::DpadUp, Action::Up);
    button(PadButton::DpadDown, Action::Down);
    button(PadButton::DpadLeft, Action::Left);
    button(PadButton::DpadRight, Action::Right);
    return b;
}

void InputBindings::AddWasd() {
    const std::pair<Action, int> wasd[] = {
        {Action::Up, Vk::W}, {Action::Left, Vk::A}, {Action::Down, Vk::S}, {Action::Right, Vk::D}};
    for (const auto& [action, key] : wasd) {
        auto& list = Keys[size_t(action)];
        // Added beside the existing keys; a second call adds nothing.
        if (std::find(list.begin(), list.end(), key) == list.end()) list.push_back(key);
    }
}

std::optional<Action> InputBindings::ActionOfKey(int virtualKey) const {
    // A key listed under two actions goes to the one with the lower number.
    for (size_t a = 0; a < ActionCount; ++a) {
        for (int key : Keys[a]) {
            if (key == virtualKey) return Action(a);
        }
    }
    return std::nullopt;
}

// keys is replaced only when the whole list parses; on failure it keeps its old value and bad
// names the first unknown key. An empty text and 'none' both succeed and give an empty list.
bool ParseKeyList(std::string_view text, std::vector<int>& keys, std::string& bad) {
    std::vector<int> parsed;
    text = Trim(text);
    if (Lower(text) == "none") text = {};
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string_view name = Trim(text.substr(0, comma));
        text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
        // Doubled or trailing commas are let pass.
        if (name.empty()) continue;
        const int key = KeyFromName(name);
        if (key == 0) {
            bad = std::string(name);
            return false;
        }
        parsed.push_back(key);
    }
    keys = std::move(parsed);
    return true;
}

std::string KeyListText(const std::vector<int>& keys) {
    std::string text;
    for (int key : keys) {
        if (!text.empty()) text += ", ";
        text += KeyName(key);
    }
    // ParseKeyList reads 'none' back as an empty list.
    return text.empty() ? "none" : text;
}

// --- The translator ---

InputTranslator& InputTranslator::Instance() {
    static InputTranslator translator;
    return translator;
}

InputTranslator::InputTranslator() : StoredBindings(InputBindings::Defaults()) {}

void InputTranslator::SetBindings(const InputBindings& bindings) {
    StoredBindings = bindings;
    StoredEnabled = true;
    // Presses counted under the old bindings would not match releases looked up under the new
    // ones. This sends no key-up events.
    ReleaseAll();
}

void InputTranslator::Disable() {
    // From here on Translate passes events through unchanged, apart from dropping the gamepad's.
    StoredEnabled = false;
    StoredBindings = InputBindings::Defaults();
    ReleaseAll();
}

// Repeats are not counted, as a single release has to undo the press. With the left arrow and the
// D-pad's left both down, the count is 2 and each press has sent its own KeyDown.
void InputTranslator::Press(Action action, TShiftState shift, bool repeat, std::vector<InputEvent>& out) {
    if (!repeat) ++Holders[size_t(action)];
    if (const int key = ActionKey(action)) {
        // A held key's repeats reach the game as they always have.
        out.push_back(KeyEvent(Kind::KeyDown, key, shift));
    } else if (!repeat) {
        // Reached on a fresh press only, so holding a key does not run its command again and
        // again.
        InputEvent command;
        command.Type = Kind::Command;
        command.Key = int(action);
        command.Shift = shift;
        out.push_back(command);
    }
}

void InputTranslator::Release(Action action, TShiftState shift, std::vector<InputEvent>& out) {
    int& holders = Holders[size_t(action)];
    // Kept from going below zero, so that a stray release cannot cancel out a later press.
    if (holders > 0) --holders;
    // The action stays held while another of its keys or buttons is down.
    if (holders > 0) return;
    // A command action has no key and so sends nothing on release.
    if (const int key = ActionKey(action)) out.push_back(KeyEvent(Kind::KeyUp, key, shift));
}

void InputTranslator::SetStick(size_t direction, bool held, std::vector<InputEvent>& out) {
    // An axis can report many positions in one direction; without this test each report would
    // raise the count in Holders again.
    if (StickHeld[direction] == held) return;
    StickHeld[direction] = held;
    if (held) {
        Press(StickActions[direction], 0, false, out);
    } else {
        Release(StickActions[direction], 0, out);
    }
}

std::vector<InputEvent> InputTranslator::Translate(const InputEvent& event) {
    std::vector<InputEvent> out;
    if (!StoredEnabled) {
        // Gamepad events mean nothing to a program without bindings.
        if (event.Type != Kind::PadButtonDown && event.Type != Kind::PadButtonUp && event.Type != Kind::PadAxis &&
            event.Type != Kind::PadRemoved) {
            out.push_back(event);
        }
        return out;
    }
    switch (event.Type) {
        case Kind::KeyDown:
        case Kind::KeyUp: {
            const bool down = event.Type == Kind::KeyDown;
            const int key = event.Key;
            // With Alt held a key is the system's (Alt+Enter, Alt+F4), whatever it is bound to.
            const bool system = (event.Shift & Shift::Alt) || key == Vk::Menu;
            // KeysHeld is indexed by key, so numbers outside 0 to 255 are passed on without being
            // looked up.
            if (key < 0 || key >= 256) {
                out.push_back(event);
                break;
            }
            const std::optional<Action> action = system ? std::nullopt : StoredBindings.ActionOfKey(key);
            const bool wasHeld = KeysHeld[size_t(key)];
            // Recorded for unbound keys as well. The old state is read just before, because it
            // tells a repeat from a new press.
            KeysHeld[size_t(key)] = down;
            if (!action.has_value()) {
                // One of the game's own keys that the player took away from its action.
                if (!system && IsGameKey(key)) break;
                out.push_back(event);
                break;
            }
            const Action bound = action.value();
            if (down) {
                Press(bound, event.Shift, wasHeld, out);
            } else if (wasHeld) {
                Release(bound, event.Shift, out);
            }
            break;
        }
        case Kind::PadButtonDown:
        case Kind::PadButtonUp: {
            if (event.Key < 0 || size_t(event.Key) >= PadButtonCount) break;
            const size_t button = size_t(event.Key);
            const bool down = event.Type == Kind::PadButtonDown;
            const bool wasHeld = ButtonsHeld[button];
            ButtonsHeld[button] = down;
            const auto action = StoredBindings.PadButtons[button];
            // A second report of the same state would otherwise upset the count in Holders.
            if (!action || wasHeld == down) break;
            if (down) {
                Press(*action, 0, false, out);
            } else {
                Release(*action, 0, out);
            }
            break;
        }
        case Kind::PadAxis: {
            // Held past the threshold, let go below half of it, so a stick resting near the
            // threshold does not chatter.
            const int threshold = StoredBindings.StickThreshold;
            auto direction = [&](size_t negative, size_t positive) {
                const int value = event.X;
                // Both releases come before the presses, so a stick thrown from left to right lets
                // go of left first. With a threshold of 16000, left begins at -16000, still holds
                // at -9000 and ends at -7999.
                if (value > -threshold / 2) SetStick(negative, false, out);
                if (value < threshold / 2) SetStick(positive, false, out);
                if (value <= -threshold) SetStick(negative, true, out);
                if (value >= threshold) SetStick(positive, true, out);
            };
            // The numbers index StickActions, so a negative Y means up. The right stick and the
            // triggers produce nothing.
            if (event.Key == int(PadAxis::LeftX)) direction(0, 1);
            if (event.Key == int(PadAxis::LeftY)) direction(2, 3);
            break;
        }
        case Kind::PadRemoved:
            // Whatever the gamepad held is released here in place of its own button-up events; an
            // action that a key also holds stays held.
            for (size_t b = 0; b < PadButtonCount; ++b) {
                if (!ButtonsHeld[b]) continue;
                ButtonsHeld[b] = false;
                if (const auto action = StoredBindings.PadButtons[b]) Release(*action, 0, out);
            }
            for (size_t d = 0; d < 4; ++d) SetStick(d, false, out);
            break;
        default: out.push_back(event); break;
    }
    return out;
}

void InputTranslator::ReleaseAll() {
    KeysHeld.reset();
    ButtonsHeld.reset();
    StickHeld.reset();
    Holders.fill(0);
}

}  // namespace kibbo::platform
