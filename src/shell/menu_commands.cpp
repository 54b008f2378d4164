// The commands of the popup menu SysMenu, each a click handler of the window.
#include "platform/application.h"
#include "runtime/display.h"
#include "runtime/flags.h"
#include "shell/game_form.h"

namespace kibbo {

void TGame::ChooseMenuItem(const std::string& name) {
    // The menu opens only while play allows it, and greyed items cannot be chosen.
    if (!SysMenu.AutoPopup || SysMenu.IsOpen()) return;
    platform::MenuItem* item = SysMenu.Find(name);
    if (!item || !item->Selectable()) return;
    if (item->OnClick) item->OnClick();
}

void TGame::BackOneClick() { Stage->BackOneStep(); }

void TGame::UnDoClick() { Stage->Undo(); }

void TGame::ReTryClick() {
    SetWaitCursor(2, true);
    SysMenu.AutoPopup = false;
    AnimCtrl.SetEnabled(false);
    GameMode = GameModeKind::Busy;
    // A recorded test play keeps recording.
    Stage->StartStage(-1, params_.size() == 1 ? PlayModeKind::TestRecord : PlayModeKind::Normal, true);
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
    if (params_.size() != 1) Stage->SaveHistory();
    Form.Close();
}

void TGame::SilenterClick() {
    if (Flags.IsOn(Flag::MusicOff)) {
        Flags.SetOff(Flag::MusicOff);
        PlaySong(3);
        SysMenu["Silenter"].Checked = true;
    } else {
        StopSong();
        Flags.SetOn(Flag::MusicOff);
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

void TGame::EffectClick() { effect_->Checked = !effect_->Checked; }

}  // namespace kibbo
