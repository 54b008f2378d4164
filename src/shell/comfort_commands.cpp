// The comforts around the game's own input: the commands of bound keys and gamepad buttons,
// desktop fullscreen, the controls help and the input buffer of play.
#include <deque>
#include <optional>

#include "platform/application.h"
#include "platform/desktop_fullscreen.h"
#include "platform/keys.h"
#include "platform/modal_overlay.h"
#include "platform/screenshots.h"
#include "platform/settings.h"
#include "platform/trace.h"
#include "runtime/display.h"
#include "runtime/flags.h"
#include "runtime/input.h"
#include "runtime/runtime_state.h"
#include "shell/controls_help.h"
#include "shell/game_form.h"

namespace kibbo {
namespace {

using platform::Action;
using platform::FullscreenKind;

// A recorded 640x480 mode the original switch could use.
bool Has640x480Mode() {
    for (int32_t i = 1; i < Runtime().DisplayInfo.Count; ++i) {
        const TDisplayRecord& r = Runtime().DisplayInfo.Modes[size_t(i)];
        if (r.Width == 640 && r.Height == 480) return true;
    }
    return false;
}

bool ModeSwitchPossible() { return !Runtime().Flags.IsOn(Flag::SwitchUnavailable) && Has640x480Mode(); }

bool DesktopChosen() {
    switch (platform::CurrentSettings().Fullscreen) {
        case FullscreenKind::Desktop: return true;
        case FullscreenKind::Auto: return !ModeSwitchPossible();
        default: return false;
    }
}

// The direction keys in TapPressed order.
constexpr int Directions[] = {Vk::Left, Vk::Right, Vk::Up, Vk::Down};
std::optional<size_t> DirectionIndex(int key) {
    for (size_t i = 0; i < 4; ++i) {
        if (Directions[i] == key) return i;
    }
    return std::nullopt;
}

int32_t DirectionFlag(int key) {
    switch (key) {
        case Vk::Left: return Flag::KeyLeft;
        case Vk::Right: return Flag::KeyRight;
        case Vk::Up: return Flag::KeyUp;
        default: return Flag::KeyDown;
    }
}

}  // namespace

// --- Commands ---

void TGame::FormCommand(Action action) {
    // A command of the system menu, exactly as if its item had been chosen there: only while
    // the menu may be opened and the item is enabled.
    auto menuItem = [this](const char* name) {
        platform::MenuItem* item = SysMenu.Find(name);
        if (SysMenu.AutoPopup && item && item->Selectable() && item->OnClick) item->OnClick();
    };
    // A key or button that is a command is still a key: it ends a demonstration, as any key
    // does. The picture, the display and the help then do what they do.
    const bool endedDemonstration = EndDemonstrationByKey();
    switch (action) {
        case Action::Undo:
        case Action::StepBack:
        case Action::Title:
            if (endedDemonstration) return;
            break;
        default: break;
    }
    switch (action) {
        case Action::Undo: menuItem("UnDo"); return;
        case Action::StepBack: menuItem("BackOne"); return;
        case Action::Title: menuItem("GoTitle"); return;
        case Action::Fullscreen:
            SwitchDisplay();
            FormResize();
            return;
        case Action::Screenshot: platform::SaveScreenshot(Form.Framebuffer()); return;
        case Action::Help: ShowControlsHelp(); return;
        default: return;
    }
}

// --- Desktop fullscreen ---

bool TGame::SwitchDesktopFullscreen() {
    if (platform::InDesktopFullscreen()) {
        platform::SetDesktopFullscreen(false);
        return true;
    }
    const FullscreenKind kind = platform::CurrentSettings().Fullscreen;
    if (kind == FullscreenKind::Off) return true;
    if (!DesktopChosen()) return false;
    platform::SetDesktopFullscreen(true);
    return true;
}

bool TGame::DisplaySwitchOffered() const {
    if (DesktopChosen()) return true;
    return platform::CurrentSettings().Fullscreen != FullscreenKind::Off &&
           !Runtime().Flags.IsOn(Flag::SwitchUnavailable);
}

// --- The controls help ---

void TGame::ShowControlsHelp() {
    // Not twice, and not over the open popup menu, which reads the input itself.
    if (HelpOpen || platform::Application::Instance().ModalInput) return;
    HelpOpen = true;
    const raster::Bitmap picture =
        DrawControlsHelp(Form.Framebuffer(), platform::InputTranslator::Instance().Bindings());
    platform::Trace("help", "open");
    platform::ShowUntilAnyInput(Form, picture);
    platform::Trace("help", "close");
    HelpOpen = false;
}

// --- The input buffer ---
//
// A move's animation reads no input: what the player pressed meanwhile is delivered after it,
// all at once, before the next play pass polls the held keys. A tap (pressed and released)
// among it would never be seen held, so taps are watched from a move's start to the next pass
// and kept in order for the passes after it.

void TGame::NoteTap(int key, bool down) {
    if (!platform::CurrentSettings().InputBuffer) return;
    const auto index = DirectionIndex(key);
    if (!index) return;
    if (!WatchingTaps) {
        // Pressed while the player could move: the poll sees it, its release is no tap.
        if (!down) TapPressed[*index] = false;
        return;
    }
    if (down) {
        TapPressed[*index] = true;
    } else if (TapPressed[*index]) {
        TapPressed[*index] = false;
        if (KeptTaps.size() < KeptTapLimit) KeptTaps.push_back(key);
    }
}

void TGame::TakeBufferedTap() {
    WatchingTaps = false;
    if (KeptTaps.empty() || Runtime().Flags.IsOn(Flag::LeftButton)) {
        // A key held now is moved by the poll: its release later is no tap.
        for (size_t i = 0; i < 4; ++i) {
            if (Runtime().Flags.IsOn(DirectionFlag(Directions[i]))) TapPressed[i] = false;
        }
        return;
    }
    // The oldest tap first; a key still held moves after the taps that came before it.
    for (const int key : Directions) Runtime().Flags.SetOff(DirectionFlag(key));
    Runtime().Flags.SetOn(DirectionFlag(KeptTaps.front()));
    KeptTaps.pop_front();
}

void TGame::RunPlayerMove(void (TStage::*move)()) {
    WatchingTaps = true;
    (Stage.get()->*move)();
}

}  // namespace kibbo
