#pragma once
// The popup menu: a list of items drawn by us over the game window and run as a modal loop on
// the one thread. While it is open it reads the input itself; posted messages, paint and
// timers go on as usual, so the game's animation timer keeps ticking under the menu. The
// chosen item's command runs after the menu has closed.
//
// Input while open (the same on every backend):
//   mouse   moving over an enabled item highlights it; a release of the left or right button
//           on an enabled item chooses it; a press outside the menu closes it (the press goes
//           no further).
//   keys    Up and Down move the highlight over the enabled items, wrapping; Enter chooses the
//           highlighted item (with none, it closes). Shift, Ctrl, Left and Right do nothing,
//           so held modifiers and the arrow keys of play cannot close the menu by repeating;
//           every other key (Esc among them) closes it. Key releases do nothing.
//   script  `menu NAME` chooses the enabled item with that name or caption (in either
//           language); a disabled item, a separator
//           or an unknown name closes the menu.
//   window  losing the activation or a close request closes the menu, then goes on as usual.
// The trace gets "menu open", then "menu NAME" when an item was chosen, then "menu close".
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/raster/bitmap.h"
#include "base/types.h"

namespace kibbo::platform {

class Form;
struct InputEvent;

struct MenuItem {
    std::string Name;     // the component name, what a scripted `menu NAME` chooses
    std::string Caption;  // UTF-8; "-" makes the item a separator
    // The caption in the other language, which a scripted `menu NAME` also accepts.
    std::string OtherCaption;
    bool Enabled = true;
    bool Checked = false;
    std::function<void()> OnClick;

    bool IsSeparator() const { return Caption == "-"; }
    bool Selectable() const { return Enabled && !IsSeparator(); }
};

class PopupMenu {
public:
    PopupMenu();
    ~PopupMenu();
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    // True: a right click on the window opens the menu at the pointer. The game also uses it
    // as the switch that says whether the menu may be opened now.
    bool AutoPopup = false;
    // The window the menu shows over; nullptr: the application's main form.
    Form* Owner = nullptr;

    // Appends an item; the reference stays valid for the menu's life.
    MenuItem& Add(std::string name, std::string caption, std::function<void()> onClick = {});
    // The item with this component name (ASCII case ignored, as component names are), or nullptr.
    MenuItem* Find(std::string_view name);
    // The same, for names that must exist: an unknown name throws std::out_of_range.
    MenuItem& operator[](std::string_view name);
    size_t Count() const { return Items.size(); }
    MenuItem& ItemAt(size_t index) { return *Items.at(index); }

    // Opens the menu with its top-left corner at the screen point (flipped to the left of or
    // above the point where it would leave the client area, and kept inside it), runs it until
    // it closes, then runs the chosen item's command. Nothing while it is open already or when
    // it has no items.
    void Popup(int32_t screenX, int32_t screenY);
    void Popup(TPoint screen) { Popup(screen.X, screen.Y); }
    bool IsOpen() const { return StoredOpen; }

    // Where the menu is shown (or was last shown), in client coordinates, and the row of one
    // item there; the index of the highlighted item, -1 for none.
    TRect Bounds() const { return StoredBounds; }
    TRect ItemBounds(size_t index) const;
    int Highlighted() const { return StoredHighlighted; }

private:
    enum class State { Closed, Open, Chosen };

    void Measure();
    void Render();
    // The input of the modal loop; true when the event goes no further.
    bool HandleInput(const InputEvent& event);
    int ItemAtPoint(int32_t x, int32_t y) const;  // client point; -1 outside any item
    void MoveHighlight(int step);
    void Highlight(int index);
    void Choose(int index);

    std::vector<std::unique_ptr<MenuItem>> Items;
    std::vector<int32_t> RowTops;  // menu coordinates, one per item, then the bottom
    TRect StoredBounds;
    raster::Bitmap Image;
    bool StoredOpen = false;
    State StoredState = State::Closed;
    int StoredHighlighted = -1;
    int StoredChosen = -1;
};

}  // namespace kibbo::platform
