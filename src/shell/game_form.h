#pragma once
// TGame: the game window. It owns the back buffer into which every frame is composed, the rules
// object and the popup menu's state, feeds the input flags from the window's mouse and key
// events, and drives the game through the idle handler and the two messages it posts to itself.
//
// The methods live in one file per topic:
//   game_form.cpp      creation, destruction, the window's events, what the rules ask of it
//   game_flow.cpp      the idle handler, the title loop (3024) and the play starter (3025)
//   menu_commands.cpp  the popup menu's commands
//   game_form_screens.cpp  the screens reached from the flow (stage map, scenes, high scores, staff
//                      roll) and the songs
//   comfort_commands.cpp  the commands of bound keys and pad buttons, desktop fullscreen, the
//                      controls help, the input buffer
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/bitmap_x.h"
#include "menu/menu_screen.h"
#include "music/bgm.h"
#include "music/song_table.h"
#include "platform/application.h"
#include "platform/form.h"
#include "platform/input_bindings.h"
#include "platform/popup_menu.h"
#include "base/types.h"
#include "rules/game_window.h"
#include "rules/stage.h"
#include "shell/sys_menu.h"

namespace kibbo {

// Messages the window posts to itself.
constexpr uint32_t WmTitleLoop = 3024;
constexpr uint32_t WmPlayLoop = 3025;

// The game mode: a plain value whose every change is traced ("mode N"), so scripted runs can
// follow the flow.
class TGameMode {
public:
    TGameMode& operator=(GameModeKind mode);
    operator GameModeKind() const { return Mode; }

private:
    GameModeKind Mode = GameModeKind::TitleIdle;
};

class TGame final : public IGameWindow {
public:
    explicit TGame(std::vector<std::string> params);  // FormCreate
    ~TGame() override;                                // FormDestroy
    TGame(const TGame&) = delete;
    TGame& operator=(const TGame&) = delete;

    // Opens the window; the message loop follows. False when no window can be opened.
    bool Show();

    // The window and its components.
    platform::Form Form{640, 480};
    platform::Timer AnimCtrl;
    // Its AutoPopup doubles as the switch that says whether the menu may be opened now.
    platform::PopupMenu SysMenu;

    bool WindowActive = false;
    bool StaffNext = false;
    bool LogoShown = false;
    std::unique_ptr<TBitmapX> BackBuffer;
    std::unique_ptr<TBGM> MusicPlayer;
    TSongTable SongTable;
    std::unique_ptr<TStage> Stage;

    // Flow state.
    TGameMode GameMode;
    bool DemoRunning = false;
    bool SkipHighScores = false;
    int32_t DemoStepBase = 0;
    int32_t DemoStepLength = 0;
    int32_t DemoPictureCounter = 0;
    TDBMenu TitleMenu;
    // The stage the stage-select map opens on.
    int32_t LastMapStage = 0;

    const std::vector<std::string>& Params() const { return StoredParams; }

    // Event handlers, public so that tests can drive them directly.
    void FormResize();
    void FormPaint();
    void FormActivate();
    void FormDeactivate();
    void FormMouseTreat(MouseButton button, TShiftState shift, int32_t x, int32_t y);
    void FormMouseMove(TShiftState shift, int32_t x, int32_t y);
    void FormKey(int key, TShiftState shift);
    void FormClick();
    bool FormMessage(platform::Message& message);
    // A bound key or gamepad button's command: undo, step back, the title, fullscreen, a
    // screenshot, the controls help (comfort_commands.cpp).
    void FormCommand(platform::Action action);
    void MyIdleHandler(bool& done);
    void AnimCtrlTimer();

    // The popup menu's commands (menu_commands.cpp).
    void BackOneClick();
    void UnDoClick();
    void ReTryClick();
    void MapBackClick();
    void GoTitleClick();
    void EndGameClick();
    void SilenterClick();
    void ChangeResoMenuClick();
    void EffectClick();

    // Screens reached from the flow (game_form_screens.cpp).
    int32_t ChooseStage(int32_t x, int32_t y);
    void ShowHighScores();
    void ShowStaffRoll();

    // --- IGameWindow ---
    GameModeKind GetGameMode() const override { return GameMode; }
    void SetGameMode(GameModeKind mode) override { GameMode = mode; }
    void SetWaitCursor(int32_t cursor, bool show) override;
    bool PopupEnabled() const override { return SysMenu.AutoPopup; }
    void SetPopupEnabled(bool enabled) override { SysMenu.AutoPopup = enabled; }
    void SetMenuItemEnabled(GameMenuItem item, bool enabled) override;
    bool EffectOn() const override { return StoredEffect->Checked; }
    void SetEffectOn(bool on) override { StoredEffect->Checked = on; }
    void StartAnimTimer() override { AnimCtrl.SetEnabled(true); }
    void StopAnimTimer() override { AnimCtrl.SetEnabled(false); }
    void PostPlayLoop(int32_t stage, int32_t kind) override;
    void GoTitle() override { GoTitleClick(); }
    void RunIdleHandlerOnce() override;
    void EndGame() override;
    [[noreturn]] void HaltProgram() override;
    void ShowScene(int32_t stage, uint8_t bits, bool after) override;
    void PlaySong(int32_t index) override;
    void StopSong() override;
    TBitmapX& Back() override { return *BackBuffer; }
    platform::Form& Window() override { return Form; }

private:
    void BuildSysMenu();
    void SysKeyDown(int key, TShiftState shift);
    // FormDestroy's work, once, whichever way the program ends (also out of the constructor).
    void ShutDown();
    bool StoredShutDown = false;
    // The key handler's end of a running demonstration; false when none runs.
    bool EndDemonstrationByKey();
    // game_flow.cpp
    void TitleLoop();
    void PlayLoopStarter(intptr_t stage, intptr_t kind);
    void ShowOpeningLogo();
    void ShowTitleScreen();
    void PlayPass();
    void ReplayStep();
    void DemoStep();
    void RunMove(int32_t code);
    // The title's "Ver.N Mstgs." line.
    std::string VersionText() const;
    // The display-switch answer of the title menu, Alt+Enter and F11.
    void SwitchDisplay();
    // comfort_commands.cpp: desktop fullscreen where it is chosen or no 640x480 mode is
    // there to switch to; false when the 640x480 switch is the one to use.
    bool SwitchDesktopFullscreen();
    bool DisplaySwitchOffered() const;
    void ShowControlsHelp();
    // The input buffer: directions tapped while a move runs, moved in order after it.
    void NoteTap(int key, bool down);
    void TakeBufferedTap();
    void RunPlayerMove(void (TStage::*move)());
    // A chosen menu command: at once while play waits for input, else (a move still animates
    // under the menu) when the play loop next waits for input.
    void RunMenuCommand(platform::MenuItem& item, std::function<void()> command);
    // The command chosen during a move, now that play waits for input; false when none ran.
    bool RunPendingCommand();
    // A replayed recording that can go no further: its verdict, and no player to close the
    // window ends the program.
    void ReplayRanOut();
    // With --why: the trace line that says where the replayed recording goes wrong.
    void TraceReplayDivergence() const;

    std::vector<std::string> StoredParams;
    std::function<void()> PendingCommand;
    platform::MenuItem* PendingItem = nullptr;
    // The last line of a replayed test play's trace: "cleared STEPS SCORE" or "not-cleared ...".
    std::string ReplayVerdict;
    std::string ReplayVerdictArgs;
    platform::MenuItem* StoredEffect = nullptr;  // the "画面効果" item
    TPoint DragStart;
    bool DragArmed = false;
    // From a move's start to the next play pass: taps seen then are kept.
    bool WatchingTaps = false;
    std::array<bool, 4> TapPressed{};  // left, right, up, down pressed while watching
    static constexpr size_t KeptTapLimit = 16;
    std::deque<int> KeptTaps;  // direction keys tapped, oldest first
    bool HelpOpen = false;
};

}  // namespace kibbo
