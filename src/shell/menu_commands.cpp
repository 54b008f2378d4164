// The commands of the popup menu SysMenu, each a click handler of the window.
#include <utility>

#include "platform/application.h"
#include "runtime/display.h"
#include "runtime/flags.h"
#include "shell/game_form.h"
#include "runtime/runtime_state.h"

namespace kibbo {

void TGame::RunMenuCommand(platform::MenuItem& item, std::function<void()> command) {
    // The menu stays available while an ordinary move animates, so a command can be chosen in
    // the middle of one. Run there, a retry or a return to the title would start inside the
    // move's own wait and the move would then finish over the new screen; instead the command
    // waits for the move to end and runs when play next waits for input.
    if (GameMode == GameModeKind::Play) {
        command();
    } else {
        PendingItem = &item;
        PendingCommand = std::move(command);
    }
}

bool TGame::RunPendingCommand() {
    if (!PendingCommand) return false;
    auto command = std::move(PendingCommand);
    PendingCommand = nullptr;
    // The move may have ended the stage meanwhile (then the menu is off), or the item may have
    // been greyed since (undo in a recorded test play): the command is dropped as the menu
    // would refuse it now.
    if (!SysMenu.AutoPopup || !PendingItem->Selectable()) return false;
    command();
    return true;
}

void TGame::BackOneClick() { Stage->BackOneStep(); }

void TGame::UnDoClick() { Stage->Undo(); }

void TGame::ReTryClick() {
    SetWaitCursor(2, true);
    SysMenu.AutoPopup = false;
    AnimCtrl.SetEnabled(false);
    GameMode = GameModeKind::Busy;
    // A recorded test play keeps recording.
    Stage->StartStage(-1, StoredParams.size() == 1 ? PlayModeKind::TestRecord : PlayModeKind::Normal, true);
}

void TGame::MapBackClick() {
    SetWaitCursor(2, true);
    SysMenu.AutoPopup = false;
    AnimCtrl.SetEnabled(false);
    SysMenu["MapBack"].Enabled = false;
    GameMode = GameModeKind::Busy;
    Stage->State.TotalScore = 0;
    Stage->StartStage(Stage->StageNo - 1, PlayModeKind::Normal, true);
}

void TGame::GoTitleClick() {
    SetWaitCursor(2, true);
    SysMenu.AutoPopup = false;
    AnimCtrl.SetEnabled(false);
    Stage->EndPlay();
    GameMode = GameModeKind::TitleIdle;
    if (DemoRunning) {
        // The title song, which the demonstration kept, plays on.
        DemoRunning = false;
    } else {
        StopSong();
    }
}

void TGame::EndGameClick() {
    SysMenu.AutoPopup = false;
    AnimCtrl.SetEnabled(false);
    GameMode = GameModeKind::Busy;
    StopSong();
    if (StoredParams.size() != 1) Stage->SaveHistory();
    Form.Close();
}

void TGame::SilenterClick() {
    if (Runtime().Flags.IsOn(Flag::MusicOff)) {
        Runtime().Flags.SetOff(Flag::MusicOff);
        PlaySong(3);
        SysMenu["Silenter"].Checked = true;
    } else {
        StopSong();
        Runtime().Flags.SetOn(Flag::MusicOff);
        SysMenu["Silenter"].Checked = false;
    }
}

void TGame::ChangeResoMenuClick() {
    SysMenu.AutoPopup = false;
    AnimCtrl.SetEnabled(false);
    SwitchDisplay();
    FormResize();
    SysMenu.AutoPopup = true;
    AnimCtrl.SetEnabled(true);
}

void TGame::EffectClick() { StoredEffect->Checked = !StoredEffect->Checked; }

}  // namespace kibbo
