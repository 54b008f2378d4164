// The input translator: bound keys become the game's keys or commands, keys taken away are
// dropped, an action held by two keys is let go with the last, the gamepad's buttons and stick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/input_bindings.h"
#include "platform/keys.h"

namespace kibbo::platform {
namespace {

using Kind = InputEvent::Kind;

InputEvent Key(Kind kind, int key, TShiftState shift = 0) {
    InputEvent e;
    e.Type = kind;
    e.Key = key;
    e.Shift = shift;
    return e;
}
InputEvent Pad(Kind kind, PadButton button) { return Key(kind, int(button)); }
InputEvent Axis(PadAxis axis, int value) {
    InputEvent e = Key(Kind::PadAxis, int(axis));
    e.X = value;
    return e;
}

std::string Describe(const std::vector<InputEvent>& events) {
    std::string out;
    for (const InputEvent& e : events) {
        if (!out.empty()) out += " ";
        switch (e.Type) {
            case Kind::KeyDown: out += "down:" + std::to_string(e.Key); break;
            case Kind::KeyUp: out += "up:" + std::to_string(e.Key); break;
            case Kind::Command: out += "command:" + std::string(ActionName(Action(e.Key))); break;
            default: out += "other"; break;
        }
    }
    return out;
}

class Translator : public ::testing::Test {
protected:
    void SetUp() override { Use(InputBindings::Defaults()); }
    void TearDown() override { InputTranslator::Instance().Disable(); }
    void Use(const InputBindings& bindings) { InputTranslator::Instance().SetBindings(bindings); }
    std::string Feed(const InputEvent& event) { return Describe(InputTranslator::Instance().Translate(event)); }
};

TEST_F(Translator, DefaultKeysReachTheGameAsItsOwnKeysAndCommands) {
    EXPECT_EQ(Feed(Key(Kind::KeyDown, Vk::Numpad0 + 4)), "down:37");
    EXPECT_EQ(Feed(Key(Kind::KeyUp, Vk::Numpad0 + 4)), "up:37");
    EXPECT_EQ(Feed(Key(Kind::KeyDown, Vk::Return)), "down:13");
    EXPECT_EQ(Feed(Key(Kind::KeyDown, Vk::F1)), "command:help");
    // A held key's repeats: the game's keys repeat as always, commands do not.
    EXPECT_EQ(Feed(Key(Kind::KeyDown, Vk::F1)), "");
    EXPECT_EQ(Feed(Key(Kind::KeyUp, Vk::F1)), "");
    EXPECT_EQ(Feed(Key(Kind::KeyDown, Vk::Return)), "down:13");
    // Keys bound to nothing pass as they are; so does everything with Alt.
    EXPECT_EQ(Feed(Key(Kind::KeyDown, Vk::Z)), "down:90");
    EXPECT_EQ(Feed(Key(Kind::KeyDown, Vk::F4, Shift::Alt)), "down:115");
}

TEST_F(Translator, AKeyTakenAwayIsDroppedAndTwoKeysHoldOneAction) {
    InputBindings bindings = InputBindings::Defaults();
    bindings.Keys[size_t(Action::Left)] = {Vk::A, Vk::Numpad0 + 4};
    Use(bindings);
    EXPECT_EQ(Feed(Key(Kind::KeyDown, Vk::Left)), "");
    EXPECT_EQ(Feed(Key(Kind::KeyDown, Vk::A)), "down:37");
    EXPECT_EQ(Feed(Key(Kind::KeyDown, Vk::Numpad0 + 4)), "down:37");
    EXPECT_EQ(Feed(Key(Kind::KeyUp, Vk::A)), "");  // the keypad's 4 still holds it
    EXPECT_EQ(Feed(Key(Kind::KeyUp, Vk::Numpad0 + 4)), "up:37");
    // Alt+Enter is the system's even when Enter is bound elsewhere.
    bindings.Keys[size_t(Action::Confirm)] = {Vk::Space};
    Use(bindings);
    EXPECT_EQ(Feed(Key(Kind::KeyDown, Vk::Return)), "");
    EXPECT_EQ(Feed(Key(Kind::KeyDown, Vk::Return, Shift::Alt)), "down:13");
    EXPECT_EQ(Feed(Key(Kind::KeyDown, Vk::Space)), "down:13");
}

TEST_F(Translator, PadButtonsAndTheStick) {
    EXPECT_EQ(Feed(Pad(Kind::PadButtonDown, PadButton::A)), "down:13");
    EXPECT_EQ(Feed(Pad(Kind::PadButtonUp, PadButton::A)), "up:13");
    EXPECT_EQ(Feed(Pad(Kind::PadButtonDown, PadButton::Start)), "down:16");
    EXPECT_EQ(Feed(Pad(Kind::PadButtonDown, PadButton::LeftShoulder)), "command:undo");
    EXPECT_EQ(Feed(Pad(Kind::PadButtonDown, PadButton::Back)), "command:title");
    EXPECT_EQ(Feed(Pad(Kind::PadButtonDown, PadButton::Guide)), "");
    // The stick: held past the threshold, let go below half of it, straight across.
    EXPECT_EQ(Feed(Axis(PadAxis::LeftX, 10000)), "");
    EXPECT_EQ(Feed(Axis(PadAxis::LeftX, -20000)), "down:37");
    EXPECT_EQ(Feed(Axis(PadAxis::LeftX, -9000)), "");
    EXPECT_EQ(Feed(Axis(PadAxis::LeftX, 20000)), "up:37 down:39");
    EXPECT_EQ(Feed(Axis(PadAxis::LeftY, 32767)), "down:40");
    // The d-pad and the stick hold the same action: let go with the last of them.
    EXPECT_EQ(Feed(Pad(Kind::PadButtonDown, PadButton::DpadDown)), "down:40");
    EXPECT_EQ(Feed(Axis(PadAxis::LeftY, 0)), "");
    EXPECT_EQ(Feed(Pad(Kind::PadButtonUp, PadButton::DpadDown)), "up:40");
    // A pad pulled out lets go of what it held.
    EXPECT_EQ(Feed(Pad(Kind::PadButtonDown, PadButton::DpadUp)), "down:38");
    InputEvent removed;
    removed.Type = Kind::PadRemoved;
    EXPECT_EQ(Feed(removed), "up:16 up:38 up:39");
}

TEST_F(Translator, WithoutBindingsEveryKeyPassesAsItIs) {
    // Programs other than the game (the stage studio types with Backspace and letters).
    InputTranslator::Instance().Disable();
    EXPECT_EQ(Feed(Key(Kind::KeyDown, Vk::Back)), "down:8");
    EXPECT_EQ(Feed(Key(Kind::KeyDown, Vk::B)), "down:66");
    EXPECT_EQ(Feed(Key(Kind::KeyDown, Vk::Numpad0 + 4)), "down:100");
    EXPECT_EQ(Feed(Pad(Kind::PadButtonDown, PadButton::A)), "");
}

TEST(KeyLists, ReadAndWritten) {
    std::vector<int> keys;
    std::string bad;
    ASSERT_TRUE(ParseKeyList(" Left ,numpad4, w ", keys, bad));
    EXPECT_EQ(keys, (std::vector<int>{Vk::Left, Vk::Numpad0 + 4, Vk::W}));
    EXPECT_EQ(KeyListText(keys), "Left, Numpad4, W");
    ASSERT_TRUE(ParseKeyList("none", keys, bad));
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(KeyListText(keys), "none");
    EXPECT_FALSE(ParseKeyList("Left, Hyper", keys, bad));
    EXPECT_EQ(bad, "Hyper");
}

}  // namespace
}  // namespace kibbo::platform
