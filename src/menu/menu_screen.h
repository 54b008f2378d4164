#pragma once
// Menu screens: a handful of buttons drawn in a screen's own picture turned into a menu. The
// player picks an item with the mouse or the arrow keys; the choice is animated and its code
// returned. TDBMenu describes a whole menu: an optional picture drawn under the items, up to 24
// item rectangles with their states and result codes, colours, a time limit and how the choice
// is shown.
#include <array>
#include <cstdint>
#include <string>

#include "base/types.h"

namespace kibbo {

class TBitmapX;
class TQAF;
namespace platform {
class Form;
class Module;
}  // namespace platform

constexpr int32_t MenuItemLimit = 24;

// Answers of RunMenuScreen besides an item's code.
constexpr int32_t MenuCancelled = -1;
constexpr int32_t MenuTimedOut = -2;

// Notices the runner gives the window; nothing in the game acts on them.
namespace MenuNotice {
constexpr uint32_t Tick = 3524;     // posted each tick of a time limit without a bar: elapsed ms, Timeout
constexpr uint32_t Started = 3525;  // sent at the start of a menu with a time limit and no bar: -1, -1
constexpr uint32_t Ended = 3526;    // posted at the end of such a menu: Timeout, Timeout
constexpr uint32_t Result = 3530;   // posted when the menu ends unless NoNotify: 0 chosen / 1 not, 1
}  // namespace MenuNotice

// Where the menu picture comes from.
namespace MenuPicture {
constexpr uint8_t File = 0;      // PictureName is a file name
constexpr uint8_t Resource = 1;  // a resource PictureName of type ResourceType in the module Owner
constexpr uint8_t Archive = 2;   // the entry PictureName of MenuArchive
}  // namespace MenuPicture

struct TDBMenu {
    uint8_t PictureSource = MenuPicture::Archive;  // any other value than the three: no picture
    const platform::Module* Owner = nullptr;       // the module of a resource picture
    std::string PictureName;                       // empty: no picture of its own
    const TQAF* MenuArchive = nullptr;             // the game window stores the open archive here
    std::string ResourceType;                      // for a resource picture; "#N" for numeric types
    int32_t LastItem = -1;                         // items 0..LastItem (at most 23); below 0 none
    std::array<bool, MenuItemLimit> ItemEnabled{};
    std::array<bool, MenuItemLimit> ItemGreyed{};  // a disabled item is darkened when set
    std::array<TRect, MenuItemLimit> ItemRects{};  // relative to the menu origin
    std::array<int32_t, MenuItemLimit> ItemCodes{};
    std::array<bool, MenuItemLimit> ItemFlash{};  // the item is animated when chosen
    bool CancelAllowed = false;                   // Esc (keyboard mode) or the right button (mouse mode) cancels
    bool Highlight = false;                       // the item under the mouse is framed; arrows move the frame
    TColor FrameColor = 0;
    int32_t FlashCount = 0;
    int32_t ChooseDelay = 0;    // ms added to the 200 ms pause after the choice animation
    bool RedrawChosen = false;  // the chosen item's own look is restored after the animation
    bool Shadow = false;        // a drop shadow under the menu picture
    int32_t Timeout = 0;        // ms until the menu gives up; 0 or less: no limit
    // The time limit starts again at every key, button, click or pointer move, so the menu
    // never gives up while the player is choosing. False: it counts from the menu's start.
    bool TimeoutFromLastInput = false;
    bool NoNotify = false;     // no result notice
    int16_t MenuCursor = 0;    // cursor number while the pointer is over no item
    bool TimerBar = false;     // with a time limit: a shrinking bar instead of tick notices
    int32_t TickInterval = 0;  // ms between two ticks of the time limit
    TRect BarRect;             // relative to the menu origin
    TColor BarBackColor = 0;
    TColor BarColor = 0;
};

// The two menus of the game, as they stand before the window fills in MenuArchive and switches
// items on and off. The title menu runs at (200, 37) with start item 0.
const TDBMenu& TitleMenuRecord();
const TDBMenu& MapMenuRecord();

// Runs a menu over the surface (the back buffer) with its origin at (x, y): every rectangle of
// the record is moved by the origin. The control (the game window) is repainted to show the
// surface, gets the cursors and the notices. startItem is highlighted first when the arrow keys
// are used. Answers the chosen item's code, MenuCancelled or MenuTimedOut. Before it returns,
// the areas of the enabled items and the backdrop of the picture are restored.
int32_t RunMenuScreen(TBitmapX& surface, int32_t x, int32_t y, TDBMenu menu, platform::Form* control,
                      int32_t startItem);

}  // namespace kibbo
