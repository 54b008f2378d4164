/*
 * Turns polled key states into runtime flags, which the confirm poll then reads back together with
 * the mouse button flags. The skip functions share one further flag that ReadKeys leaves alone, so
 * polling the keys does not disarm a skip.
 */
#include "runtime/input.h"

#include "platform/application.h"
#include "platform/keys.h"
#include "platform/system.h"
#include "runtime/flags.h"
#include "runtime/runtime_state.h"

namespace kibbo {

namespace {

struct KeyFlag {
    int Key;
    int32_t FlagNo;
};

constexpr KeyFlag GameKeys[] = {
    {Vk::Left, Flag::KeyLeft},   {Vk::Right, Flag::KeyRight},  {Vk::Up, Flag::KeyUp},         {Vk::Down, Flag::KeyDown},
    {Vk::Space, Flag::KeySpace}, {Vk::Return, Flag::KeyEnter}, {Vk::Escape, Flag::KeyEscape}, {Vk::Z, Flag::KeyZ},
    {Vk::X, Flag::KeyX},         {Vk::C, Flag::KeyC},
};

// Only the sign counts: a state of 1 is not held, a negative one is.
bool Held(int key) { return platform::GetKeyState(key) < 0; }

}  // namespace

void ReadKeys() {
    bool any = false;
    for (const KeyFlag& k : GameKeys) {
        // Stored in a statement of its own, so a key already found down does not keep later flags
        // from being refreshed.
        Runtime().Flags.Put(k.FlagNo, Held(k.Key));
        any = any || Runtime().Flags.IsOn(k.FlagNo);
    }
    Runtime().Flags.Put(Flag::AnyGameKey, any);
    if (Held(Vk::Return) || Held(Vk::Z)) Runtime().Flags.Put(Flag::ClickLatch, true);
}

bool PollConfirm(bool alsoCancel) {
    // Pending input is handled before the flags are tested; sampling first would answer from older
    // state.
    platform::Application::Instance().ProcessMessages();
    ReadKeys();
    if (Runtime().Flags.IsOn(Flag::KeyEnter) || Runtime().Flags.IsOn(Flag::LeftButton)) return true;
    return alsoCancel && (Runtime().Flags.IsOn(Flag::KeyEscape) || Runtime().Flags.IsOn(Flag::RightButton));
}

bool ArmSkip() {
    if (Runtime().Flags.IsOn(Flag::SkipLatch)) return false;
    Runtime().Flags.SetOn(Flag::SkipLatch);
    return true;
}

bool SkipArmed() { return Runtime().Flags.IsOn(Flag::SkipLatch); }

bool DisarmSkip() {
    if (!Runtime().Flags.IsOn(Flag::SkipLatch)) return false;
    Runtime().Flags.SetOff(Flag::SkipLatch);
    return true;
}

}  // namespace kibbo
