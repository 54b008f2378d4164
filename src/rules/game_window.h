#pragma once
// What the rules need of the game window. The window (in the shell) implements it, so nothing
// in the rules includes the shell.
#include <cstdint>

namespace kibbo {

class TBitmapX;
namespace platform {
class Form;
}

// Where the flow stands; the window's idle handler acts only in TitleIdle and Play.
enum class GameModeKind : uint8_t {
    TitleIdle = 0,
    TitleMenu = 1,
    Play = 3,  // waiting for the player's input
    Busy = 4,  // a move, a transition, a command or a screen is running
    DemoStarting = 5,
};

// The menu items whose enabled state the rules switch.
enum class GameMenuItem {
    UnDo,     // "一手戻す(-100)"
    BackOne,  // "一歩だけ戻す"
    MapBack,  // "一つ前の面に戻る"
};

// Cursor numbers the rules pass to SetWaitCursor.
namespace GameCursor {
constexpr int32_t Click = 1;  // waiting for a click
constexpr int32_t Busy = 2;
}  // namespace GameCursor

class IGameWindow {
public:
    virtual ~IGameWindow() = default;

    virtual GameModeKind GetGameMode() const = 0;
    virtual void SetGameMode(GameModeKind mode) = 0;

    // Cursor `cursor` when show is true, else the default arrow; the pointer is nudged so the
    // shape shows at once, then pending messages are handled.
    virtual void SetWaitCursor(int32_t cursor, bool show) = 0;

    // The system menu's automatic popup, which doubles as the switch that says whether the
    // menu may be opened now.
    virtual bool PopupEnabled() const = 0;
    virtual void SetPopupEnabled(bool enabled) = 0;
    virtual void SetMenuItemEnabled(GameMenuItem item, bool enabled) = 0;

    // The "画面効果" option: effects on, full animation delays.
    virtual bool EffectOn() const = 0;
    virtual void SetEffectOn(bool on) = 0;

    // The waiting-animation timer (110 ms ticks while the game waits for input).
    virtual void StartAnimTimer() = 0;
    virtual void StopAnimTimer() = 0;

    // Posts 3025: start play with a stage (-1 to continue, 10000 the demonstration) and a kind
    // (0 plain, 1 test play recording, 2 skip the stage's scenes, 3 test play replaying).
    virtual void PostPlayLoop(int32_t stage, int32_t kind) = 0;
    // The menu's return to the title, and one pass of the idle handler right after it.
    virtual void GoTitle() = 0;
    virtual void RunIdleHandlerOnce() = 0;
    // The menu's end of the game, which closes the program.
    virtual void EndGame() = 0;
    // Ends the program at once, from inside any loop, with the ordinary shutdown (used after
    // the message for a test-play stage file the game cannot use).
    [[noreturn]] virtual void HaltProgram() = 0;

    // The story scenes of a stage: before it with the low four bits, after it with the whole byte.
    virtual void ShowScene(int32_t stage, uint8_t bits, bool after) = 0;
    virtual void PlaySong(int32_t index) = 0;
    virtual void StopSong() = 0;

    // Where the rules draw: the 640x480 back buffer, and the window whose canvas shows it.
    virtual TBitmapX& Back() = 0;
    virtual platform::Form& Window() = 0;
};

}  // namespace kibbo
