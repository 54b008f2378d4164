#include "shell/game_form.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "archive/qaf.h"
#include "platform/keys.h"
#include "platform/module_resources.h"
#include "platform/settings.h"
#include "platform/system.h"
#include "platform/trace.h"
#include "platform/window_icon.h"
#include "runtime/clock_waits.h"
#include "runtime/cursors.h"
#include "runtime/display.h"
#include "runtime/flags.h"
#include "runtime/input.h"
#include "runtime/wave_sounds.h"
#include "shell/shell_state.h"
#include "runtime/runtime_state.h"

namespace kibbo {

namespace {
constexpr int HourglassCursor = -11;
// The title menu's item that switches the display mode (it answers 5).
constexpr size_t DisplaySwitchItem = 3;
// The icon's picture is stored as a cursor picture is.
constexpr std::string_view IconResourceType = "KICON";
}  // namespace

TGameMode& TGameMode::operator=(GameModeKind mode) {
    if (mode != Mode) platform::Trace("mode", int(mode));
    Mode = mode;
    return *this;
}

TGame::TGame(std::vector<std::string> params) : StoredParams(std::move(params)) {
    auto& application = platform::Application::Instance();
    application.SetMainForm(&Form);
    Form.OnPaint = [this] { FormPaint(); };
    Form.OnResize = [this] { FormResize(); };
    Form.OnClick = [this] { FormClick(); };
    Form.OnKeyDown = [this](int key, TShiftState shift) {
        NoteTap(key, true);
        if (shift & Shift::Alt) SysKeyDown(key, shift);
        FormKey(key, shift);
    };
    Form.OnKeyUp = [this](int key, TShiftState shift) {
        NoteTap(key, false);
        FormKey(key, shift);
    };
    Form.OnCommand = [this](int action) { FormCommand(platform::Action(action)); };
    Form.OnMouseDown = [this](MouseButton b, TShiftState s, int32_t x, int32_t y) { FormMouseTreat(b, s, x, y); };
    Form.OnMouseUp = [this](MouseButton b, TShiftState s, int32_t x, int32_t y) { FormMouseTreat(b, s, x, y); };
    Form.OnMouseMove = [this](TShiftState s, int32_t x, int32_t y) { FormMouseMove(s, x, y); };
    Form.OnMessage = [this](platform::Message& message) { return FormMessage(message); };
    BuildSysMenu();
    application.OnActivate = [this] { FormActivate(); };
    application.OnDeactivate = [this] { FormDeactivate(); };
    AnimCtrl.SetInterval(110);
    AnimCtrl.SetEnabled(false);
    AnimCtrl.OnTimer = [this] { AnimCtrlTimer(); };

    // Alt+F4 or a close during the second of creation leaves by an exception, which skips the
    // destructor: the shutdown runs here instead, in the one order every way out follows (the
    // song fades and stops, then the rules write the save data).
    try {
        // 1. The hourglass for the one second that creation is given.
        Form.SetCursor(HourglassCursor);
        const int32_t startSlot = StartTimer(1000);
        // 2. The cursors again, under the same numbers.
        LoadCursors();
        // 3. The songs' repeat values.
        for (int32_t i = 1; i < TSongTable::Count; ++i) {
            uint8_t bytes[4] = {};
            if (Archive && Archive->ReadEntry(RepeatValueEntries[size_t(i)], bytes))
                SongTable.SetRepeatValue(i, TSongTable::RepeatValueFrom(bytes));
        }
        // 4. The music player and the title song.
        MusicPlayer = std::make_unique<TBGM>(10);
        PlaySong(1);
        // 5. The rules object reads HIST.DAT; a rejected file ends the program at the title loop.
        Stage = std::make_unique<TStage>(*this, Archive.get());
        if (!Stage->HistoryLoaded) application.Terminate();
        // 6. The back buffer, black.
        BackBuffer = std::make_unique<TBitmapX>(640, 480, 0);
        StaffNext = false;
        // 7. The title menu. Switching the display needs a mode to switch to, or desktop
        // fullscreen; quitting is always possible, so it is the display item that this governs.
        TitleMenu = TitleMenuRecord();
        TitleMenu.MenuArchive = Archive.get();
        TitleMenu.ItemEnabled[DisplaySwitchItem] = DisplaySwitchOffered();
        TitleMenu.TimeoutFromLastInput = platform::CurrentSettings().TitleTimeFromInput;
        // 8. Where the demonstration's steps lie in the archive file.
        if (Archive) {
            std::string tag;
            int32_t offset = 0;
            int32_t length = 0;
            if (Archive->EntryInfo("DEMOSTEP", tag, offset, length) >= 0) {
                DemoStepBase = offset;
                DemoStepLength = length;
            }
        }
        // 9. The rest of the second, pumping.
        WaitTimer(startSlot, true);
        // 11.
        Form.SetCursor(0);
        FormResize();
        // 12. From here on the idle handler drives the game.
        application.OnIdle = [this](bool& done) { MyIdleHandler(done); };
    } catch (...) {
        ShutDown();
        throw;
    }
}

TGame::~TGame() { ShutDown(); }

void TGame::ShutDown() {
    if (StoredShutDown) return;
    StoredShutDown = true;
    auto& application = platform::Application::Instance();
    application.OnIdle = nullptr;
    application.OnActivate = nullptr;
    application.OnDeactivate = nullptr;
    Form.Popup = nullptr;
    PendingCommand = nullptr;
    AnimCtrl.SetEnabled(false);
    ReleaseWave();
    if (Runtime().Flags.IsOn(Flag::DisplaySwitched)) RestoreDisplayMode();
    if (MusicPlayer) MusicPlayer->Stop(1000);
    MusicPlayer.reset();
    // The rules write the save data here, while the window they ask about is still whole.
    Stage.reset();
    BackBuffer.reset();
    if (application.MainForm() == &Form) application.SetMainForm(nullptr);
    // Last, so that a verifier finds the verdict of a replay just before the exit line.
    if (!ReplayVerdict.empty()) {
        platform::Trace(ReplayVerdict, ReplayVerdictArgs);
        if (platform::ExplainReplays()) TraceReplayDivergence();
    }
}

void TGame::BuildSysMenu() {
    for (const TSysMenuItem& row : SysMenuItems) {
        const bool english = platform::EnglishTexts();
        platform::MenuItem& item =
            SysMenu.Add(std::string(row.Name), std::string(english ? row.EnglishCaption : row.Caption));
        item.OtherCaption = std::string(english ? row.Caption : row.EnglishCaption);
        item.Enabled = row.Enabled;
        item.Checked = row.Checked;
        std::function<void()> command;
        switch (row.Command) {
            case SysMenuCommand::None: break;
            case SysMenuCommand::BackOne: command = [this] { BackOneClick(); }; break;
            case SysMenuCommand::UnDo: command = [this] { UnDoClick(); }; break;
            case SysMenuCommand::ReTry: command = [this] { ReTryClick(); }; break;
            case SysMenuCommand::MapBack: command = [this] { MapBackClick(); }; break;
            case SysMenuCommand::GoTitle: command = [this] { GoTitleClick(); }; break;
            case SysMenuCommand::EndGame: command = [this] { EndGameClick(); }; break;
            case SysMenuCommand::Silenter: command = [this] { SilenterClick(); }; break;
            case SysMenuCommand::ChangeResoMenu: command = [this] { ChangeResoMenuClick(); }; break;
            case SysMenuCommand::Effect: command = [this] { EffectClick(); }; break;
        }
        if (command) item.OnClick = [this, &item, command] { RunMenuCommand(item, command); };
    }
    StoredEffect = SysMenu.Find("Effect");
    SysMenu.AutoPopup = false;
    SysMenu.Owner = &Form;
    Form.Popup = &SysMenu;
}

bool TGame::Show() {
    // The window carries the game's icon from the program's own resources.
    if (auto data = platform::ProgramModule().FindResource(IconResourceType, "ICON")) {
        if (auto icon = DecodeCursorResource(*data)) platform::SetWindowIcon(*icon);
    }
    return Form.Show(platform::Application::Instance().Title);
}

void TGame::SetWaitCursor(int32_t cursor, bool show) {
    Form.SetCursor(show ? cursor : 0);
    if (WindowActive && !(Runtime().MousePos.X == 0 && Runtime().MousePos.Y == 0)) {
        // The same client point seen through the one-pixel frame, so the new shape shows at once.
        platform::SetCursorPos(Runtime().MousePos.X + Form.Left() + 1, Runtime().MousePos.Y + Form.Top() + 1);
    }
    Form.Invalidate();
    platform::Application::Instance().ProcessMessages();
}

void TGame::SetMenuItemEnabled(GameMenuItem item, bool enabled) {
    switch (item) {
        case GameMenuItem::UnDo: SysMenu["UnDo"].Enabled = enabled; break;
        case GameMenuItem::BackOne: SysMenu["BackOne"].Enabled = enabled; break;
        case GameMenuItem::MapBack: SysMenu["MapBack"].Enabled = enabled; break;
    }
}

void TGame::PostPlayLoop(int32_t stage, int32_t kind) {
    platform::Application::Instance().PostMessage(WmPlayLoop, stage, kind);
}

void TGame::RunIdleHandlerOnce() {
    bool done = true;
    MyIdleHandler(done);
}

void TGame::HaltProgram() { throw ProgramHalt{1}; }

void TGame::FormResize() {
    // The client size is fixed; the frame lies one pixel outside the centred client area.
    const int32_t left = (platform::ScreenWidth() - Form.ClientWidth()) / 2 - 1;
    const int32_t top = (platform::ScreenHeight() - Form.ClientHeight()) / 2 - 1;
    Form.SetPosition(left, top);
}

void TGame::FormPaint() {
    auto& target = Form.Framebuffer();
    if (!BackBuffer || BackBuffer->Empty()) return;
    if (BackBuffer->Width() == target.Width() && BackBuffer->Height() == target.Height()) {
        std::memcpy(target.Pixels().data(), BackBuffer->Pixels().data(), target.Pixels().size());
    } else {
        Form.Canvas().Draw(0, 0, *BackBuffer);
    }
}

void TGame::FormActivate() { WindowActive = true; }

void TGame::FormDeactivate() { WindowActive = false; }

void TGame::FormMouseTreat(MouseButton, TShiftState shift, int32_t x, int32_t y) {
    if (shift & Shift::Left) {
        DragStart = {x, y};
        DragArmed = true;
        Runtime().Flags.SetOn(Flag::LeftButton);
        Runtime().Flags.SetOn(Flag::ClickLatch);
    } else {
        Runtime().Flags.SetOff(Flag::LeftButton);
    }
    if (shift & Shift::Right) {
        Runtime().Flags.SetOn(Flag::RightButton);
    } else {
        Runtime().Flags.SetOff(Flag::RightButton);
    }
    Runtime().MouseShift = shift;
    Runtime().MousePos = {x, y};
}

void TGame::FormMouseMove(TShiftState shift, int32_t x, int32_t y) {
    // Dragging the borderless window around a desktop larger than it; the press that began the
    // drag does not count as a click.
    if (DragArmed && (shift & Shift::Left) && platform::ScreenWidth() > 640 && platform::ScreenHeight() > 480 &&
        (std::abs(x - DragStart.X) > 20 || std::abs(y - DragStart.Y) > 20)) {
        Runtime().Flags.SetOff(Flag::LeftButton);
        Runtime().Flags.SetOff(Flag::ClickLatch);
        DragArmed = false;
        Form.BeginWindowDrag();
        return;
    }
    Runtime().MouseShift = shift;
    Runtime().MousePos = {x, y};
    // Mouse movement stirs the shared random sequence.
    platform::RandomInt(0x7FFFFFFF);
}

void TGame::FormKey(int key, TShiftState shift) {
    // Ctrl+Delete while the menu may be opened clears the stage at once; no menu lists it.
    if (SysMenu.AutoPopup && (shift & Shift::Ctrl) && key == Vk::Delete) {
        SysMenu.AutoPopup = false;
        ReadKeys();
        Stage->ResetCounters();
        Stage->StageClear();
        Stage->ShowResult(true);
        return;
    }
    if (EndDemonstrationByKey()) return;
    // Shift opens the menu at the client point (1,1) while it may be opened.
    if (key == Vk::Shift && SysMenu.AutoPopup) SysMenu.Popup(Form.ClientToScreen({1, 1}));
    if (GameMode != GameModeKind::Play) ReadKeys();
}

bool TGame::EndDemonstrationByKey() {
    // Any key ends a demonstration.
    if (!(DemoRunning && GameMode == GameModeKind::Play)) return false;
    GameMode = GameModeKind::Busy;
    GoTitleClick();
    DemoRunning = false;
    return true;
}

void TGame::FormClick() {
    // A click ends a demonstration (a replayed test play is not ended by clicks).
    if (WindowActive && GameMode == GameModeKind::Play && StoredParams.size() != 2 && DemoRunning) {
        GameMode = GameModeKind::Busy;
        Runtime().Flags.SetOff(Flag::LeftButton);
        GoTitleClick();
        DemoRunning = false;
    }
}

void TGame::SysKeyDown(int key, TShiftState) {
    if (key == Vk::F4) throw ProgramHalt{0};
    if (key == Vk::Return) SwitchDisplay();
}

void TGame::SwitchDisplay() {
    if (Runtime().Flags.IsOn(Flag::DisplaySwitched)) {
        RestoreDisplayMode();
    } else if (!SwitchDesktopFullscreen()) {
        SwitchTo640x480();
    }
}

bool TGame::FormMessage(platform::Message& message) {
    switch (message.Msg) {
        case platform::Wm::EraseBackground: message.Result = 0; return true;
        case platform::Wm::QueryEndSession: message.Result = 1; return true;
        case platform::Wm::DisplayChange: FormResize(); return true;
        case WmTitleLoop: TitleLoop(); return true;
        case WmPlayLoop: PlayLoopStarter(message.First, message.Second); return true;
        default: return false;
    }
}

void TGame::AnimCtrlTimer() {
    if (GameMode == GameModeKind::Play && Stage) Stage->IdleTick();
}

}  // namespace kibbo
