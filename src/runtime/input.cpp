#include "runtime/input.h"

#include "platform/application.h"
#include "platform/keys.h"
#include "platform/system.h"
#include "runtime/flags.h"

namespace kibbo {

TPoint MousePos;
TShiftState MouseShift = 0;

namespace {

struct KeyFlag {
    int Key;
    int32_t FlagNo;
};

constexpr KeyFlag GameKeys[] = {
    {Vk::Left, Flag::KeyLeft},    {Vk::Right, Flag::KeyRight}, {Vk::Up, Flag::KeyUp},
    {Vk::Down, Flag::KeyDown},    {Vk::Space, Flag::KeySpace}, {Vk::Return, Flag::KeyEnter},
    {Vk::Escape, Flag::KeyEscape}, {Vk::Z, Flag::KeyZ},        {Vk::X, Flag::KeyX},
    {Vk::C, Flag::KeyC},
};

bool Held(int key) { return platform::GetKeyState(key) < 0; }

}  // namespace

void ReadKeys() {
    bool any = false;
    for (const KeyFlag& k : GameKeys) {
        Flags.Put(k.FlagNo, Held(k.Key));
        any = any || Flags.IsOn(k.FlagNo);
    }
    Flags.Put(Flag::AnyGameKey, any);
    if (Held(Vk::Return) || Held(Vk::Z)) Flags.Put(Flag::ClickLatch, true);
}

bool PollConfirm(bool alsoCancel) {
    platform::Application::Instance().ProcessMessages();
    ReadKeys();
    if (Flags.IsOn(Flag::KeyEnter) || Flags.IsOn(Flag::LeftButton)) return true;
    return alsoCancel && (Flags.IsOn(Flag::KeyEscape) || Flags.IsOn(Flag::RightButton));
}

bool ArmSkip() {
    if (Flags.IsOn(Flag::SkipLatch)) return false;
    Flags.SetOn(Flag::SkipLatch);
    return true;
}

bool SkipArmed() { return Flags.IsOn(Flag::SkipLatch); }

bool DisarmSkip() {
    if (!Flags.IsOn(Flag::SkipLatch)) return false;
    Flags.SetOff(Flag::SkipLatch);
    return true;
}

}  // namespace kibbo
