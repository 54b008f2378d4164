#pragma once
// TGame: the game window. It owns the back buffer into which every frame is composed, feeds the
// input flags from the window's mouse and key events, and drives the game through the idle
// handler and the two messages it posts to itself.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/bitmap_x.h"
#include "platform/application.h"
#include "platform/form.h"
#include "platform/types.h"

namespace kibbo {

// Messages the window posts to itself.
constexpr uint32_t WmTitleLoop = 3024;
constexpr uint32_t WmPlayLoop = 3025;

// Where the flow stands.
namespace Mode {
constexpr int TitleIdle = 0;
constexpr int TitleMenu = 1;
constexpr int Play = 3;
constexpr int Busy = 4;
constexpr int DemoStarting = 5;
}  // namespace Mode

// The game mode: a plain number whose every change is traced, so scripted runs can follow the flow.
class TGameMode {
public:
    TGameMode& operator=(int mode);
    operator int() const { return mode_; }

private:
    int mode_ = Mode::TitleIdle;
};

class TGame {
public:
    explicit TGame(std::vector<std::string> params);  // FormCreate
    ~TGame();                                          // FormDestroy
    TGame(const TGame&) = delete;
    TGame& operator=(const TGame&) = delete;

    // Opens the window; the message loop follows.
    void Show();

    void SetWaitCursor(int cursor, bool show);

    // The window and its components.
    platform::Form Form{640, 480};
    platform::Timer AnimCtrl;
    bool SysMenuAutoPopup = false;  // whether the system menu may be opened now

    bool WindowActive = false;
    bool StaffNext = false;
    bool LogoShown = false;
    std::unique_ptr<TBitmapX> BackBuffer;

    // Flow state.
    TGameMode GameMode;
    bool DemoRunning = false;
    bool SkipHighScores = false;
    int32_t DemoStepBase = 0;
    int32_t DemoPictureCounter = 0;
    // Repeat values of the songs "Menu", "Visual" and "Play", from the archive.
    int32_t SongRepeat[4] = {0, 0, 0, 0};

    const std::vector<std::string>& Params() const { return params_; }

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
    void MyIdleHandler(bool& done);
    void AnimCtrlTimer();

private:
    void SysKeyDown(int key, TShiftState shift);
    void TitleLoop();
    void PlayLoopStarter(intptr_t stage, intptr_t kind);

    std::vector<std::string> params_;
    TPoint dragStart_;
    bool dragArmed_ = false;
};

}  // namespace kibbo
