/*
 * Runs a button menu on a surface the caller already drew, and holds the game's two menu records.
 * MenuRun does the work in three steps: SetUp saves the pixels that will be changed, Loop turns
 * input and time into an item index or a negative answer, and Finish animates the choice, puts the
 * saved pixels back and maps the index to the item's code. Loop reads the mouse and key state from
 * Runtime() after each message pump, and is in either mouse or keyboard mode. StoredCurrent
 * carries the outcome from Loop to Finish.
 */
#include "menu/menu_screen.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "effects/reveal_effects.h"
#include "graphics/bitmap_x.h"
#include "graphics/fills.h"
#include "graphics/kernels.h"
#include "platform/application.h"
#include "platform/form.h"
#include "platform/module_resources.h"
#include "platform/system.h"
#include "runtime/clock_waits.h"
#include "runtime/flags.h"
#include "runtime/input.h"
#include "runtime/runtime_state.h"

namespace kibbo {

namespace {

constexpr int HandCursor = -21;
constexpr int DefaultCursor = 0;
constexpr int32_t ArrowRepeatMs = 180;
constexpr int32_t FlashLightMs = 60;
constexpr int32_t FlashDarkMs = 40;
constexpr int32_t ChoicePauseMs = 200;
constexpr TColor FlashLight = RGBColor(254, 254, 254);
constexpr TColor FlashLast = RGBColor(254, 0, 50);

TDBMenu MakeTitleMenu() {
    TDBMenu menu;
    menu.PictureSource = MenuPicture::Archive;
    menu.LastItem = 4;
    for (int32_t i = 0; i <= 4; ++i) {
        menu.ItemEnabled[size_t(i)] = true;
        menu.ItemRects[size_t(i)] = TRect{0, 50 * i, 140, 50 * i + 40};
    }
    // Codes are not positions: item 3 answers 5 and item 4 answers 4. Callers must compare codes,
    // never indices.
    menu.ItemCodes = {0, 1, 3, 5, 4};
    // Item 3 is left out, so choosing it gives a plain 200 ms pause in Finish instead of the
    // flash.
    menu.ItemFlash[0] = menu.ItemFlash[1] = menu.ItemFlash[2] = menu.ItemFlash[4] = true;
    menu.CancelAllowed = true;
    menu.Highlight = true;
    menu.FrameColor = 0x53FFE0;
    menu.FlashCount = 3;
    // TickInterval stays 0 and there is no bar, so this limit gives the Started and Ended notices
    // but no Tick; the loop sleeps until the deadline or an event.
    menu.Timeout = 12000;
    menu.MenuCursor = 7;
    return menu;
}

TDBMenu MakeMapMenu() {
    TDBMenu menu;
    menu.PictureSource = MenuPicture::Archive;
    menu.LastItem = 6;
    for (int32_t i = 0; i <= 6; ++i) menu.ItemEnabled[size_t(i)] = true;
    menu.ItemRects[0] = TRect{71, 155, 97, 183};
    menu.ItemRects[1] = TRect{129, 155, 155, 183};
    menu.ItemRects[2] = TRect{71, 184, 103, 200};
    menu.ItemRects[3] = TRect{122, 184, 154, 200};
    // This item lies between items 0 and 1 on the screen, but the arrow keys follow the index
    // order and reach it after item 3.
    menu.ItemRects[4] = TRect{100, 155, 126, 183};
    menu.ItemRects[5] = TRect{162, 170, 188, 198};
    menu.ItemRects[6] = TRect{6, 32, 186, 152};
    // Items 4 and 6 share code 16, so the caller can't tell them apart. Item 5 answers -1, the
    // same value as MenuCancelled, though it is animated and notified as a choice.
    menu.ItemCodes = {0, 1, 2, 3, 16, -1, 16};
    menu.ItemFlash[4] = menu.ItemFlash[5] = true;
    menu.CancelAllowed = true;
    menu.Highlight = true;
    menu.FrameColor = 0xFFE345;
    menu.FlashCount = 2;
    // Takes effect for items 4 and 5 alone, because Finish redraws the chosen item only after an
    // animation.
    menu.RedrawChosen = true;
    menu.MenuCursor = 0;
    return menu;
}

platform::Application& App() { return platform::Application::Instance(); }

// Wrap-safe: a is at or after b on the 32-bit clock.
bool NotBefore(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)) >= 0; }

TRect Moved(const TRect& rect, int32_t dx, int32_t dy) {
    return TRect{rect.Left + dx, rect.Top + dy, rect.Right + dx, rect.Bottom + dy};
}

// One run of one menu. It keeps references to the surface and the record, so both must outlive it,
// and Run is meant to be called once: Finish gives up the saved pictures.
class MenuRun {
public:
    MenuRun(TBitmapX& surface, int32_t x, int32_t y, const TDBMenu& menu, platform::Form* control, int32_t startItem)
        : StoredSurface(surface),
          StoredX(x),
          StoredY(y),
          Menu(menu),
          StoredControl(control),
          StartItem(startItem),
          StoredLastItem(std::min(menu.LastItem, MenuItemLimit - 1)) {}

    int32_t Run() {
        SetUp();
        Loop();
        return Finish();
    }

private:
    // Also rejects indices out of range, so callers may pass -1 for "no item" or a StartItem
    // nobody has checked.
    bool Enabled(int32_t i) const { return i >= 0 && i <= StoredLastItem && Menu.ItemEnabled[size_t(i)]; }
    TRect Area(int32_t i) const { return Moved(Menu.ItemRects[size_t(i)], StoredX, StoredY); }
    bool Timed() const { return Menu.Timeout > 0; }
    // The ticks need an interval: with none they would come on every pass and never let the
    // loop wait.
    bool Ticking() const { return Timed() && Menu.TickInterval > 0; }

    void Repaint() {
        if (StoredControl) StoredControl->Repaint();
    }
    void SetCursor(int number) {
        if (StoredControl) StoredControl->SetCursor(number);
    }

    // The frame starts one pixel inside the item's left and top edges. Restore puts back just
    // Area(i), so whatever is drawn beyond that area would stay on the surface.
    void DrawHighlight(int32_t i, TColor color, platform::Form* control) {
        TRect frame = Area(i);
        ++frame.Left;
        ++frame.Top;
        DrawFrame(StoredSurface, frame, color, 2, control);
    }
    // The item's own look back, from the copy saved at the start.
    void Restore(int32_t i, platform::Form* control) {
        // Covers the case of no highlighted item (-1) as well as items without a saved copy, so
        // callers need no test of their own.
        if (!Enabled(i) || !Saved[size_t(i)]) return;
        const TRect area = Area(i);
        StoredSurface.DrawSurface(area.Left, area.Top, *Saved[size_t(i)], DrawMode::Copy, control);
    }

    void SetUp() {
        // Both records above leave the name empty; such a menu has no backdrop and works on what
        // the surface already shows.
        if (!Menu.PictureName.empty()) {
            std::unique_ptr<TBitmapX> picture;
            switch (Menu.PictureSource) {
                case MenuPicture::File: picture = std::make_unique<TBitmapX>(Menu.PictureName); break;
                case MenuPicture::Resource:
                    if (Menu.Owner) {
                        picture = std::make_unique<TBitmapX>(*Menu.Owner, Menu.PictureName, Menu.ResourceType);
                    } else {
                        // Without a module the picture is a default bitmap, not a null pointer, so
                        // the drawing below still takes place.
                        picture = std::make_unique<TBitmapX>();
                    }
                    break;
                case MenuPicture::Archive:
                    picture = std::make_unique<TBitmapX>(Menu.MenuArchive, Menu.PictureName);
                    break;
                default: break;
            }
            if (picture) {
                // 8 more pixels right and below for the shadow.
                Backdrop = StoredSurface.CopyOut(
                    TRect{StoredX, StoredY, StoredX + picture->Width() + 8, StoredY + picture->Height() + 8});
                // The backdrop has to be copied before this draw, or Finish would put the menu
                // picture back instead of what lay under it.
                StoredSurface.DrawSurface(StoredX, StoredY, *picture, DrawMode::Copy, nullptr);
                if (Menu.Shadow) {
                    DrawShadow(StoredSurface, Bounds(StoredX, StoredY, picture->Width(), picture->Height()), 8, 50,
                               nullptr);
                }
            }
        }
        for (int32_t i = 0; i <= StoredLastItem; ++i) {
            if (Menu.ItemEnabled[size_t(i)]) {
                // Copied after the menu picture is drawn and before the first frame, so Restore
                // brings back the item as it looks unframed.
                Saved[size_t(i)] = StoredSurface.CopyOut(Area(i));
            } else if (Menu.ItemGreyed[size_t(i)]) {
                // A greyed item gets no saved copy. Its darkening outlasts the menu unless the
                // backdrop is drawn back over it.
                HalveBrightness(StoredSurface, Area(i), false, nullptr);
            }
        }
        if (Timed()) {
            if (Menu.TimerBar) {
                FillColor(StoredSurface, Moved(Menu.BarRect, StoredX, StoredY), Menu.BarColor, nullptr);
            } else {
                App().SendMessage(MenuNotice::Started, -1, -1);
            }
        }
        Repaint();
        WaitRelease(true, false, true);
        // Read after WaitRelease returns, so the time spent there does not count against the
        // limit.
        Start = NowMs();
        // Added unsigned, because the clock may wrap: Start 2147483000 plus 12000 gives
        // -2147472296, and NotBefore still finds that deadline 12000 ms ahead.
        Deadline = int32_t(uint32_t(Start) + uint32_t(Menu.Timeout));
        NextTick = int32_t(uint32_t(Start) + uint32_t(Menu.TickInterval));
    }

    // Handles what is pending. After the first pass it first waits for an event, or for the next
    // moment the time limit has something to do: nothing else can change what the loop sees.
    void Pump() {
        // The first pass must not wait: the pointer may already rest on an item, which has to be
        // framed without a new event.
        if (FirstPass) {
            FirstPass = false;
            App().ProcessMessages();
            return;
        }
        std::optional<uint32_t> wake;
        // The earlier of next tick and deadline. With a Timeout of 12000 and ticks every 5000 ms
        // it wakes at about 5000, 10000 and then 12000, since 15000 lies past the end. Without a
        // limit, wake stays empty.
        if (Timed()) wake = uint32_t(Ticking() && !NotBefore(NextTick, Deadline) ? NextTick : Deadline);
        App().WaitAndProcess(wake);
    }

    // Answers -1 when no item in the range is enabled, and also when from lies above to; the
    // wrap-around in KeyboardPass relies on this.
    int32_t FirstEnabled(int32_t from, int32_t to) const {
        for (int32_t i = from; i <= to; ++i) {
            if (Enabled(i)) return i;
        }
        return -1;
    }
    int32_t LastEnabled(int32_t from, int32_t to) const {
        for (int32_t i = from; i >= to; --i) {
            if (Enabled(i)) return i;
        }
        return -1;
    }

    void MoveHighlightTo(int32_t item) {
        Restore(StoredHighlighted, nullptr);
        if (item >= 0) DrawHighlight(item, Menu.FrameColor, StoredControl);
        StoredHighlighted = item;
    }

    // The arrow that switches modes is used up here. KeyboardPass follows in the same loop pass,
    // and with the flags still on it would step past the first item at once.
    void EnterKeyboardMode() {
        Runtime().Flags.SetOff(Flag::KeyUp);
        Runtime().Flags.SetOff(Flag::KeyDown);
        Runtime().Flags.SetOff(Flag::KeyLeft);
        Runtime().Flags.SetOff(Flag::KeyRight);
        KeyboardMode = true;
        SetCursor(Menu.MenuCursor);
        Restore(StoredHighlighted, nullptr);
        // A disabled or out-of-range start item gives way to the first enabled one; first is -1
        // when the menu has none.
        const int32_t first = Enabled(StartItem) ? StartItem : FirstEnabled(0, StoredLastItem);
        StoredCurrent = StoredHighlighted = first;
        if (first >= 0) DrawHighlight(first, Menu.FrameColor, StoredControl);
    }

    // Answers true when the loop is to end.
    bool KeyboardPass() {
        const bool back = Runtime().Flags.IsOn(Flag::KeyUp) || Runtime().Flags.IsOn(Flag::KeyLeft);
        const bool forward = Runtime().Flags.IsOn(Flag::KeyDown) || Runtime().Flags.IsOn(Flag::KeyRight);
        if (back || forward) {
            int32_t next;
            if (back) {
                next = LastEnabled(StoredCurrent - 1, 0);
                // Wraps around the end. With items 0 to 4 enabled and item 0 current, the search
                // below 0 finds nothing and this one starts at 4. The max keeps the lower bound
                // valid when the current item is -1.
                if (next < 0) next = LastEnabled(StoredLastItem, std::max(StoredCurrent, 0));
            } else {
                next = FirstEnabled(StoredCurrent + 1, StoredLastItem);
                if (next < 0) next = FirstEnabled(0, StoredCurrent);
            }
            Runtime().Flags.SetOff(Flag::KeyUp);
            Runtime().Flags.SetOff(Flag::KeyDown);
            Runtime().Flags.SetOff(Flag::KeyLeft);
            Runtime().Flags.SetOff(Flag::KeyRight);
            // With a single enabled item the search comes back to it, and neither redraw nor delay
            // is needed.
            if (next >= 0 && next != StoredCurrent) {
                StoredCurrent = next;
                MoveHighlightTo(StoredCurrent);
                // Paces a held key.
                platform::SleepMs(ArrowRepeatMs);
            }
        }
        // Enter is looked at only in keyboard mode. If no item is enabled, StoredCurrent is -1
        // here and the menu ends as cancelled.
        if (Runtime().Flags.IsOn(Flag::KeyEnter)) return true;
        if (Runtime().Flags.IsOn(Flag::KeyEscape) && Menu.CancelAllowed) {
            StoredCurrent = MenuCancelled;
            return true;
        }
        return false;
    }

    bool MousePass() {
        int32_t hit = -1;
        for (int32_t i = 0; i <= StoredLastItem; ++i) {
            const TRect area = Area(i);
            // Right and bottom edges are outside the item, and where rectangles overlap the lowest
            // index wins.
            if (Enabled(i) && Runtime().MousePos.X >= area.Left && Runtime().MousePos.X < area.Right &&
                Runtime().MousePos.Y >= area.Top && Runtime().MousePos.Y < area.Bottom) {
                hit = i;
                break;
            }
        }
        if (hit >= 0) {
            StoredCurrent = hit;
            SetCursor(HandCursor);
            // Redrawn only when the item changes. Without Highlight, StoredHighlighted stays -1
            // and just the cursor shows the hit.
            if (Menu.Highlight && hit != StoredHighlighted) MoveHighlightTo(hit);
        } else {
            SetCursor(Menu.MenuCursor);
            if (StoredHighlighted >= 0) {
                Restore(StoredHighlighted, StoredControl);
                StoredHighlighted = -1;
            }
        }
        if ((Runtime().MouseShift & Shift::Right) && Menu.CancelAllowed) {
            StoredCurrent = MenuCancelled;
            return true;
        }
        return false;
    }

    // The limit counted again from input that came after the count began.
    void RestartAtInput() {
        const auto last = App().LastInputMs();
        // Input from before the count, such as the click that led to this menu, is ignored. So is
        // input equal to Start: it has been counted already, and taking it again would refill the
        // bar on every pass.
        if (!last || !NotBefore(int32_t(*last), Start) || int32_t(*last) == Start) return;
        Start = int32_t(*last);
        Deadline = int32_t(uint32_t(Start) + uint32_t(Menu.Timeout));
        NextTick = int32_t(uint32_t(Start) + uint32_t(Menu.TickInterval));
        if (Menu.TimerBar)
            FillColor(StoredSurface, Moved(Menu.BarRect, StoredX, StoredY), Menu.BarColor, StoredControl);
    }

    bool TimePass() {
        if (!Timed()) return false;
        // Done before the deadline test, so that input just before the limit still extends it when
        // this pass comes late. With a Timeout of 12000, input at 4000 moves the deadline to
        // 16000.
        if (Menu.TimeoutFromLastInput) RestartAtInput();
        const int32_t now = NowMs();
        if (NotBefore(now, Deadline)) {
            if (Menu.TimerBar)
                FillColor(StoredSurface, Moved(Menu.BarRect, StoredX, StoredY), Menu.BarBackColor, StoredControl);
            StoredCurrent = MenuTimedOut;
            return true;
        }
        if (Ticking() && NotBefore(now, NextTick)) {
            const int32_t elapsed = int32_t(uint32_t(now) - uint32_t(Start));
            if (Menu.TimerBar) {
                // The bar shrinks from the right.
                const TRect bar = Moved(Menu.BarRect, StoredX, StoredY);
                // For a bar from 10 to 110 with 3000 of 12000 ms gone, the cut is 110 - 25 = 85.
                // The product is 64-bit because width times milliseconds can exceed 32 bits in a
                // long limit.
                const int64_t cut = int64_t(bar.Right) - int64_t(bar.Width()) * elapsed / Menu.Timeout;
                const int32_t left = int32_t(std::max<int64_t>(cut, bar.Left));
                FillColor(StoredSurface, TRect{left, bar.Top, bar.Right, bar.Bottom}, Menu.BarBackColor, StoredControl);
            } else {
                App().PostMessage(MenuNotice::Tick, elapsed, Menu.Timeout);
            }
            // Counted from now rather than from the missed tick, so a late pass gives one tick and
            // not a burst of them.
            NextTick = int32_t(uint32_t(now) + uint32_t(Menu.TickInterval));
        }
        return false;
    }

    void Loop() {
        while (true) {
            // Cleared before the pump, so the button tests below do not see a press left from an
            // earlier pass.
            Runtime().MouseShift = 0;
            // Mouse mode finds its item anew on each pass; keyboard mode has to remember it
            // between passes.
            if (!KeyboardMode) StoredCurrent = -1;
            Pump();
            // A pointer move hands control back to the mouse, and MousePass then moves or removes
            // the frame the keys left behind.
            if (Menu.Highlight && KeyboardMode && Runtime().MousePos != LastMouse) KeyboardMode = false;
            LastMouse = Runtime().MousePos;
            if (Menu.Highlight && !KeyboardMode &&
                (Runtime().Flags.IsOn(Flag::KeyUp) || Runtime().Flags.IsOn(Flag::KeyDown) ||
                 Runtime().Flags.IsOn(Flag::KeyLeft) || Runtime().Flags.IsOn(Flag::KeyRight))) {
                EnterKeyboardMode();
            }
            if (KeyboardMode) {
                if (KeyboardPass()) return;
            } else if (MousePass()) {
                return;
            }
            // Comes before the click test: when the deadline has passed, a left click in the same
            // pass loses to the timeout. Enter and cancelling have returned before this.
            if (TimePass()) return;
            // Works in keyboard mode too: a click without a pointer move picks the item framed by
            // the keys, wherever the pointer is.
            if ((Runtime().MouseShift & Shift::Left) && StoredCurrent >= 0) return;
            // A window that is gone can deliver no choice.
            if (App().Terminated()) {
                StoredCurrent = MenuCancelled;
                return;
            }
        }
    }

    // Each step of the flash lasts its time counted from the start of its drawing.
    void Flash(int32_t item) {
        // A FlashCount of 3 takes about 3 * (60 + 40) + 40 = 340 ms. The last frame is left
        // standing; Finish removes it through Restore.
        const TRect area = Area(item);
        const TBitmapX& saved = *Saved[size_t(item)];
        for (int32_t n = 0; n < Menu.FlashCount; ++n) {
            int32_t slot = StartTimer(FlashLightMs);
            DrawHighlight(item, FlashLight, StoredControl);
            WaitTimer(slot, true);
            slot = StartTimer(FlashDarkMs);
            DrawRectWithEffect(StoredSurface, area.Left, area.Top, saved.BoundsRect(), saved, RevealKind::Copy, 0, 0,
                               StoredControl);
            WaitTimer(slot, true);
        }
        const int32_t slot = StartTimer(FlashDarkMs);
        DrawHighlight(item, FlashLast, StoredControl);
        WaitTimer(slot, true);
    }

    // A pressed button: the picture moved one pixel right and down under a one-pixel edge of the
    // colour just above the item.
    void Press(int32_t item) {
        const TRect area = Area(item);
        const TBitmapX& saved = *Saved[size_t(item)];
        StoredSurface.DrawSurface(area.Left, area.Top, saved, DrawMode::Copy, nullptr);
        // One row and one column are dropped so that the shifted picture still ends inside the
        // item: 140 by 40 becomes 139 by 39, drawn from (1, 1).
        BlitCopy(StoredSurface, area.Left + 1, area.Top + 1, TRect{0, 0, saved.Width() - 1, saved.Height() - 1}, saved);
        const TColor edge = StoredSurface.GetPixel(area.Left, area.Top - 1);
        DrawLine(StoredSurface, TPoint{area.Left, area.Top}, TPoint{area.Left + area.Width(), area.Top}, edge, 1,
                 nullptr);
        DrawLine(StoredSurface, TPoint{area.Left, area.Top}, TPoint{area.Left, area.Top + area.Height()}, edge, 1,
                 StoredControl);
    }

    int32_t Finish() {
        int32_t result = StoredCurrent;
        SetCursor(DefaultCursor);
        if (Timed()) {
            if (Menu.TimerBar) {
                FillColor(StoredSurface, Moved(Menu.BarRect, StoredX, StoredY), Menu.BarBackColor, StoredControl);
            } else {
                App().PostMessage(MenuNotice::Ended, Menu.Timeout, Menu.Timeout);
            }
        }
        // Negative answers skip the animation and the code table, since they are not item indices.
        if (result < 0) {
            if (!Menu.NoNotify) App().PostMessage(MenuNotice::Result, 1, 1);
        } else {
            if (!Menu.NoNotify) App().PostMessage(MenuNotice::Result, 0, 1);
            // The saved copy is tested here because Flash and Press use it without a check.
            const bool animated = Menu.ItemFlash[size_t(result)] && Saved[size_t(result)];
            if (animated) {
                if (Menu.Highlight) {
                    Flash(result);
                } else {
                    Press(result);
                }
                Pause(Menu.ChooseDelay + ChoicePauseMs, true);
                App().ProcessMessages();
                if (Menu.RedrawChosen) {
                    Restore(result, StoredControl);
                    App().ProcessMessages();
                    Pause(ChoicePauseMs, true);
                }
            } else {
                Pause(ChoicePauseMs, true);
            }
            // The index becomes the caller's code only now, after its last use as an index.
            result = Menu.ItemCodes[size_t(result)];
        }
        // Takes off any frame or pressed look that is left. This must come before the backdrop:
        // the item copies contain parts of the menu picture and would otherwise be drawn over the
        // restored background.
        for (int32_t i = 0; i <= StoredLastItem; ++i) {
            if (!Enabled(i) || !Saved[size_t(i)]) continue;
            Restore(i, nullptr);
            Saved[size_t(i)].reset();
        }
        Repaint();
        if (Backdrop) {
            StoredSurface.DrawSurface(StoredX, StoredY, *Backdrop, DrawMode::Copy, StoredControl);
            Backdrop.reset();
        }
        return result;
    }

    TBitmapX& StoredSurface;
    const int32_t StoredX;
    const int32_t StoredY;
    const TDBMenu& Menu;
    platform::Form* const StoredControl;
    const int32_t StartItem;
    // Capped at 23, so a record with a larger LastItem can't index past the arrays.
    const int32_t StoredLastItem;

    int32_t StoredCurrent = -1;
    int32_t StoredHighlighted = -1;
    bool KeyboardMode = false;
    TPoint LastMouse{-1, -1};
    bool FirstPass = true;
    std::array<std::unique_ptr<TBitmapX>, MenuItemLimit> Saved;
    std::unique_ptr<TBitmapX> Backdrop;
    int32_t Start = 0;
    int32_t Deadline = 0;
    int32_t NextTick = 0;
};

}  // namespace

const TDBMenu& TitleMenuRecord() {
    // Built on the first call and shared from then on; a caller that wants to switch items changes
    // a copy.
    static const TDBMenu menu = MakeTitleMenu();
    return menu;
}

const TDBMenu& MapMenuRecord() {
    static const TDBMenu menu = MakeMapMenu();
    return menu;
}

// The record is taken by value: run refers to this copy, which lives until Run returns, whatever
// happens to the caller's record.
int32_t RunMenuScreen(TBitmapX& surface, int32_t x, int32_t y, TDBMenu menu, platform::Form* control,
                      int32_t startItem) {
    MenuRun run(surface, x, y, menu, control, startItem);
    return run.Run();
}

}  // namespace kibbo
