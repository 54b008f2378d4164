/*
 * Lays out a list of items, paints it into a bitmap and shows that bitmap over a form while a
 * nested loop waits for a choice. Popup measures, places and renders the menu, then routes modal
 * input to HandleInput, which either moves the highlight and repaints or changes StoredState,
 * which ends the loop. Measuring has to come before rendering and hit testing, because both read
 * the row tops it stores. The chosen command runs last, when the input handler and the overlay
 * have been taken down.
 */
#include "platform/popup_menu.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/application.h"
#include "platform/backend.h"
#include "platform/form.h"
#include "platform/keys.h"
#include "platform/raster/canvas.h"
#include "platform/system.h"
#include "platform/trace.h"

namespace kibbo::platform {
namespace {

// The classic raised look: a light grey face, white and dark grey edges, a navy bar.
constexpr TColor Face = RGBColor(212, 208, 200);
constexpr TColor Light = RGBColor(255, 255, 255);
constexpr TColor Shadow = RGBColor(128, 128, 128);
constexpr TColor DarkShadow = RGBColor(64, 64, 64);
constexpr TColor Selection = RGBColor(10, 36, 106);
constexpr TColor SelectionText = RGBColor(255, 255, 255);
constexpr TColor Text = RGBColor(0, 0, 0);
constexpr TColor GreyText = Shadow;

// Two edge lines and one row of face on every side.
constexpr int32_t Border = 3;
constexpr int32_t RowHeight = 20;
constexpr int32_t SeparatorHeight = 9;
// Room left of the caption for the check mark, and right of it as the platform keeps for a
// submenu arrow.
constexpr int32_t CheckColumn = 20;
constexpr int32_t RightMargin = 20;

// The check mark, 7 by 7, top row first.
constexpr const char* CheckMark[7] = {
    "......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#....",
};

// Folds only A to Z, byte by byte, so the bytes of non-ASCII UTF-8 characters have to match
// exactly.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Leaves a solid brush behind in the canvas, which is why Render sets the clear style again before
// it writes text.
void Fill(raster::Canvas& canvas, const TRect& rect, TColor color) {
    canvas.GetBrush() = raster::Brush{color, raster::BrushStyle::Solid};
    canvas.FillRect(rect);
}

// Only the '#' cells are written, so the face or the selection bar shows around the mark.
void DrawCheck(raster::Bitmap& image, int32_t left, int32_t top, TColor color) {
    for (int32_t y = 0; y < 7; ++y) {
        for (int32_t x = 0; x < 7; ++x) {
            if (CheckMark[y][x] == '#') image.SetPixel(left + x, top + y, color);
        }
    }
}

// The right and bottom edges are outside: for a rectangle from 0 to 100, 99 is in and 100 is not.
bool Inside(const TRect& rect, int32_t x, int32_t y) {
    return x >= rect.Left && x < rect.Right && y >= rect.Top && y < rect.Bottom;
}

}  // namespace

PopupMenu::PopupMenu() = default;
PopupMenu::~PopupMenu() = default;

MenuItem& PopupMenu::Add(std::string name, std::string caption, std::function<void()> onClick) {
    // Each item has its own allocation: growing the vector moves only the pointers, and references
    // handed out earlier stay good.
    auto item = std::make_unique<MenuItem>();
    item->Name = std::move(name);
    item->Caption = std::move(caption);
    item->OnClick = std::move(onClick);
    Items.push_back(std::move(item));
    return *Items.back();
}

MenuItem* PopupMenu::Find(std::string_view name) {
    // With duplicate names the item added first wins.
    for (auto& item : Items) {
        if (SameName(item->Name, name)) return item.get();
    }
    return nullptr;
}

MenuItem& PopupMenu::operator[](std::string_view name) {
    if (MenuItem* item = Find(name)) return *item;
    throw std::out_of_range("no menu item " + std::string(name));
}

TRect PopupMenu::ItemBounds(size_t index) const {
    // RowTops holds one entry more than the rows measured, so an item's bottom is the next entry.
    // A menu not yet measured, or an index past its rows, gives the default rectangle.
    if (index + 1 >= RowTops.size()) return {};
    return TRect{StoredBounds.Left + Border, StoredBounds.Top + RowTops[index], StoredBounds.Right - Border,
                 StoredBounds.Top + RowTops[index + 1]};
}

// Turns the items into row tops and a size. An item, a separator and an item give tops 3, 23 and
// 32 and the closing entry 52, so the height is 55; with a widest caption of 60 the width is 3 +
// 20 + 60 + 20 + 3 = 106.
void PopupMenu::Measure() {
    raster::Canvas& canvas = Image.GetCanvas();
    int32_t widest = 0;
    RowTops.clear();
    int32_t y = Border;
    for (const auto& item : Items) {
        RowTops.push_back(y);
        if (item->IsSeparator()) {
            y += SeparatorHeight;
        } else {
            widest = std::max(widest, canvas.TextWidth(item->Caption));
            y += RowHeight;
        }
    }
    RowTops.push_back(y);
    const int32_t width = Border + CheckColumn + widest + RightMargin + Border;
    // The kibbo:: is needed, as a plain Bounds here means the member function. The old left and
    // top are kept until Popup places the menu.
    StoredBounds = kibbo::Bounds(StoredBounds.Left, StoredBounds.Top, width, y + Border);
}

// Paints the whole menu afresh in its own coordinates, with 0, 0 at its top-left corner; only the
// size is taken from StoredBounds.
void PopupMenu::Render() {
    const int32_t w = StoredBounds.Width();
    const int32_t h = StoredBounds.Height();
    Image.SetSize(w, h);
    raster::Canvas& canvas = Image.GetCanvas();
    canvas.SetClip(std::nullopt);
    Fill(canvas, {0, 0, w, h}, Face);
    // Raised edge: light above and left (the outer line is the face's own light grey), dark
    // below and right, the outer line darker than the inner.
    Fill(canvas, {1, 1, w - 1, 2}, Light);
    Fill(canvas, {1, 1, 2, h - 1}, Light);
    // Drawn after the light lines, so the corners where they cross, (1, h - 2) and (w - 2, 1), end
    // in shadow.
    Fill(canvas, {1, h - 2, w - 1, h - 1}, Shadow);
    Fill(canvas, {w - 2, 1, w - 1, h - 1}, Shadow);
    Fill(canvas, {0, h - 1, w, h}, DarkShadow);
    Fill(canvas, {w - 1, 0, w, h}, DarkShadow);

    const int32_t textDrop = (RowHeight - canvas.TextHeight()) / 2;
    // Only the rows measured at opening: an item added meanwhile shows at the next opening.
    for (size_t i = 0; i + 1 < RowTops.size(); ++i) {
        const MenuItem& item = *Items[i];
        const int32_t top = RowTops[i];
        if (item.IsSeparator()) {
            // An etched line: shadow over light.
            const int32_t mid = top + SeparatorHeight / 2;
            // In the 9-pixel row mid is top + 4, so the shadow line lies at offset 3 and the light
            // one at offset 4.
            Fill(canvas, {Border + 1, mid - 1, w - Border - 1, mid}, Shadow);
            Fill(canvas, {Border + 1, mid, w - Border - 1, mid + 1}, Light);
            continue;
        }
        const bool lit = int(i) == StoredHighlighted;
        if (lit) Fill(canvas, {Border, top, w - Border, top + RowHeight}, Selection);
        canvas.GetBrush().Style = raster::BrushStyle::Clear;
        const int32_t textX = Border + CheckColumn;
        const int32_t textY = top + textDrop;
        // (20 - 7) / 2 is 6, so the mark covers columns 9 to 15 and the caption starts at 23.
        const int32_t checkX = Border + (CheckColumn - 7) / 2;
        const int32_t checkY = top + (RowHeight - 7) / 2;
        if (!item.Enabled) {
            // Greyed as the platform greys: grey over a white copy one pixel down and right.
            canvas.FontColor = Light;
            canvas.TextOut(textX + 1, textY + 1, item.Caption);
            if (item.Checked) DrawCheck(Image, checkX + 1, checkY + 1, Light);
        }
        // Disabled is tested first, so such an item stays grey even on a lit row.
        const TColor ink = !item.Enabled ? GreyText : lit ? SelectionText : Text;
        canvas.FontColor = ink;
        canvas.TextOut(textX, textY, item.Caption);
        if (item.Checked) DrawCheck(Image, checkX, checkY, ink);
    }
}

// Finds the row under a client point; the border belongs to none. With the menu's top at 100 and
// row tops 3, 23, 32, a y of 125 is 25 in the menu and gives index 1. Separators and disabled
// items are returned too, so callers must test Selectable themselves.
int PopupMenu::ItemAtPoint(int32_t x, int32_t y) const {
    const TRect inner{StoredBounds.Left + Border, StoredBounds.Top + Border, StoredBounds.Right - Border,
                      StoredBounds.Bottom - Border};
    if (!Inside(inner, x, y)) return -1;
    const int32_t local = y - StoredBounds.Top;
    for (size_t i = 0; i + 1 < RowTops.size(); ++i) {
        if (local >= RowTops[i] && local < RowTops[i + 1]) return int(i);
    }
    return -1;
}

void PopupMenu::Highlight(int index) {
    // Mouse moves within one row come here with the same index; returning early spares a full
    // repaint for each.
    if (index == StoredHighlighted) return;
    StoredHighlighted = index;
    Render();
}

void PopupMenu::MoveHighlight(int step) {
    const int count = int(Items.size());
    // From nothing highlighted, Down starts at the first item and Up at the last.
    int at = StoredHighlighted >= 0 ? StoredHighlighted : (step > 0 ? -1 : count);
    for (int tried = 0; tried < count; ++tried) {
        // C++ keeps the sign in a remainder, so count is added before the second one: Up from item
        // 0 of 5 gives -1, then 4. The loop makes at most count tries, so a menu with nothing
        // selectable ends it with the highlight unchanged.
        at = ((at + step) % count + count) % count;
        if (Items[size_t(at)]->Selectable()) {
            Highlight(at);
            return;
        }
    }
}

// Only records the choice. The changed state ends the loop in Popup, which runs the command
// afterwards.
void PopupMenu::Choose(int index) {
    StoredChosen = index;
    StoredState = State::Chosen;
}

bool PopupMenu::HandleInput(const InputEvent& event) {
    using Kind = InputEvent::Kind;
    // Once the menu is closed or an item chosen, an event arriving before the handler is removed
    // passes on and cannot change the outcome.
    if (StoredState != State::Open) return false;
    // Border, separators and disabled items all become -1, so moving the mouse onto them clears
    // the highlight.
    auto selectableAt = [&](int32_t x, int32_t y) {
        const int index = ItemAtPoint(x, y);
        return index >= 0 && Items[size_t(index)]->Selectable() ? index : -1;
    };
    switch (event.Type) {
        case Kind::MouseMove: Highlight(selectableAt(event.X, event.Y)); return true;
        case Kind::MouseDown:
            // Tested against the full bounds, so a press on the border or a separator does not
            // close the menu.
            if (!Inside(StoredBounds, event.X, event.Y)) {
                StoredState = State::Closed;
            } else {
                Highlight(selectableAt(event.X, event.Y));
            }
            return true;
        case Kind::MouseUp:
            if (event.Button != MouseButton::Middle) {
                if (const int index = selectableAt(event.X, event.Y); index >= 0) Choose(index);
            }
            return true;
        case Kind::KeyDown:
            switch (event.Key) {
                case Vk::Up: MoveHighlight(-1); break;
                case Vk::Down: MoveHighlight(1); break;
                case Vk::Return:
                    if (StoredHighlighted >= 0) {
                        Choose(StoredHighlighted);
                    } else {
                        StoredState = State::Closed;
                    }
                    break;
                case Vk::Shift:
                case Vk::Control:
                case Vk::Left:
                case Vk::Right: break;
                default: StoredState = State::Closed; break;
            }
            return true;
        case Kind::KeyUp: return true;
        case Kind::MenuChoose: {
            int index = -1;
            for (size_t i = 0; i < Items.size(); ++i) {
                const MenuItem& item = *Items[i];
                // Names match without regard to case, captions only exactly. The first match ends
                // the search even if it is disabled, so a later item with the same caption is not
                // reached and the menu closes. A separator can be matched only by its name.
                if (SameName(item.Name, event.Name) ||
                    (!item.IsSeparator() &&
                     (item.Caption == event.Name || (!item.OtherCaption.empty() && item.OtherCaption == event.Name)))) {
                    index = int(i);
                    break;
                }
            }
            if (index >= 0 && Items[size_t(index)]->Selectable()) {
                Choose(index);
            } else {
                StoredState = State::Closed;
            }
            return true;
        }
        case Kind::Deactivate:
        case Kind::CloseRequest:
            // The menu goes, and the window handles the event as it would without it.
            StoredState = State::Closed;
            return false;
        default: return false;
    }
}

void PopupMenu::Popup(int32_t screenX, int32_t screenY) {
    auto& application = Application::Instance();
    Form* form = Owner ? Owner : application.MainForm();
    if (StoredOpen || !form || Items.empty()) return;

    StoredHighlighted = -1;
    StoredChosen = -1;
    Measure();
    // Beside the point, flipped to its left or above it where the menu would leave the client
    // area, and never outside it.
    const int32_t w = StoredBounds.Width();
    const int32_t h = StoredBounds.Height();
    int32_t x = screenX - form->Left() - 1;
    int32_t y = screenY - form->Top() - 1;
    // In a client area 400 wide, a menu of width 106 at x = 350 would end at 456, so it moves to
    // 244.
    if (x + w > form->ClientWidth()) x -= w;
    if (y + h > form->ClientHeight()) y -= h;
    // std::clamp needs an upper bound not below the lower one; max keeps it at 0 when the menu is
    // wider than the client area, which then shows the menu from its left edge.
    x = std::clamp(x, 0, std::max(0, form->ClientWidth() - w));
    y = std::clamp(y, 0, std::max(0, form->ClientHeight() - h));
    StoredBounds = kibbo::Bounds(x, y, w, h);
    Render();

    // The loop below goes on running timers and posted messages; if one of them calls Popup again,
    // this flag makes that call return at once.
    StoredOpen = true;
    StoredState = State::Open;
    Trace("menu", "open");

    // Undone on every way out, an exception from a handler inside the loop included.
    struct Session {
        PopupMenu& Menu;
        Form& Window;
        std::function<bool(const InputEvent&)> PreviousInput;
        ~Session() {
            auto& app = Application::Instance();
            app.ModalInput = std::move(PreviousInput);
            Window.SetOverlay(nullptr, {});
            // The window's own cursor again.
            const int cursor = Window.Cursor();
            if (cursor != 0 && HasBackend()) TheBackend().SetCursorShape(cursor, ScreenCursor(cursor));
            Menu.StoredOpen = false;
        }
    };
    {
        // Takes over the current handler before the next line replaces it, so that an outer modal
        // loop gets its input back when the session ends.
        Session session{*this, *form, std::move(application.ModalInput)};
        application.ModalInput = [this](const InputEvent& event) { return HandleInput(event); };
        // The arrow over a menu, whatever the game shows on its window.
        if (form->Cursor() != 0 && HasBackend()) TheBackend().SetCursorShape(0, nullptr);
        form->SetOverlay(&Image, {x, y});
        form->PresentIfChanged();
        while (StoredState == State::Open && !application.Terminated()) application.WaitAndProcess(std::nullopt);
    }
    // The window shows without the menu before the command runs.
    form->PresentIfChanged();

    // When the loop ended because the application terminated, the state is still Open and no
    // command runs.
    MenuItem* chosen = StoredState == State::Chosen && StoredChosen >= 0 ? Items[size_t(StoredChosen)].get() : nullptr;
    StoredState = State::Closed;
    StoredHighlighted = -1;
    if (chosen) Trace("menu", chosen->Name);
    Trace("menu", "close");
    if (chosen && chosen->OnClick) {
        // A copy: the command may change the menu's items.
        auto command = chosen->OnClick;
        // Nothing of the menu is used after this call and StoredOpen is already false, so the
        // command may open the menu again.
        command();
    }
}

}  // namespace kibbo::platform
