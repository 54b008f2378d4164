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
    menu.ItemCodes = {0, 1, 3, 5, 4};
    menu.ItemFlash[0] = menu.ItemFlash[1] = menu.ItemFlash[2] = menu.ItemFlash[4] = true;
    menu.CancelAllowed = true;
    menu.Highlight = true;
    menu.FrameColor = 0x53FFE0;
    menu.FlashCount = 3;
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
    menu.ItemRects[4] = TRect{100, 155, 126, 183};
    menu.ItemRects[5] = TRect{162, 170, 188, 198};
    menu.ItemRects[6] = TRect{6, 32, 186, 152};
    menu.ItemCodes = {0, 1, 2, 3, 16, -1, 16};
    menu.ItemFlash[4] = menu.ItemFlash[5] = true;
    menu.CancelAllowed = true;
    menu.Highlight = true;
    menu.FrameColor = 0xFFE345;
    menu.FlashCount = 2;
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

class MenuRun {
public:
    MenuRun(TBitmapX& surface, int32_t x, int32_t y, const TDBMenu& menu, platform::Form* control, int32_t startItem)
        : surface_(surface),
          x_(x),
          y_(y),
          menu_(menu),
          control_(control),
          startItem_(startItem),
          lastItem_(std::min(menu.LastItem, MenuItemLimit - 1)) {}

    int32_t Run() {
        SetUp();
        Loop();
        return Finish();
    }

private:
    bool Enabled(int32_t i) const { return i >= 0 && i <= lastItem_ && menu_.ItemEnabled[size_t(i)]; }
    TRect Area(int32_t i) const { return Moved(menu_.ItemRects[size_t(i)], x_, y_); }
    bool Timed() const { return menu_.Timeout > 0; }
    // The ticks need an interval: with none they would come on every pass and never let the
    // loop wait.
    bool Ticking() const { return Timed() && menu_.TickInterval > 0; }

    void Repaint() {
        if (control_) control_->Repaint();
    }
    void SetCursor(int number) {
        if (control_) control_->SetCursor(number);
    }

    void DrawHighlight(int32_t i, TColor color, platform::Form* control) {
        TRect frame = Area(i);
        ++frame.Left;
        ++frame.Top;
        DrawFrame(surface_, frame, color, 2, control);
    }
    // The item's own look back, from the copy saved at the start.
    void Restore(int32_t i, platform::Form* control) {
        if (!Enabled(i) || !saved_[size_t(i)]) return;
        const TRect area = Area(i);
        surface_.DrawSurface(area.Left, area.Top, *saved_[size_t(i)], DrawMode::Copy, control);
    }

    void SetUp() {
        if (!menu_.PictureName.empty()) {
            std::unique_ptr<TBitmapX> picture;
            switch (menu_.PictureSource) {
                case MenuPicture::File: picture = std::make_unique<TBitmapX>(menu_.PictureName); break;
                case MenuPicture::Resource:
                    if (menu_.Owner) {
                        picture = std::make_unique<TBitmapX>(*menu_.Owner, menu_.PictureName, menu_.ResourceType);
                    } else {
                        picture = std::make_unique<TBitmapX>();
                    }
                    break;
                case MenuPicture::Archive:
                    picture = std::make_unique<TBitmapX>(menu_.MenuArchive, menu_.PictureName);
                    break;
                default: break;
            }
            if (picture) {
                // 8 more pixels right and below for the shadow.
                backdrop_ = surface_.CopyOut(TRect{x_, y_, x_ + picture->Width() + 8, y_ + picture->Height() + 8});
                surface_.DrawSurface(x_, y_, *picture, DrawMode::Copy, nullptr);
                if (menu_.Shadow) {
                    DrawShadow(surface_, Bounds(x_, y_, picture->Width(), picture->Height()), 8, 50, nullptr);
                }
            }
        }
        for (int32_t i = 0; i <= lastItem_; ++i) {
            if (menu_.ItemEnabled[size_t(i)]) {
                saved_[size_t(i)] = surface_.CopyOut(Area(i));
            } else if (menu_.ItemGreyed[size_t(i)]) {
                HalveBrightness(surface_, Area(i), false, nullptr);
            }
        }
        if (Timed()) {
            if (menu_.TimerBar) {
                FillColor(surface_, Moved(menu_.BarRect, x_, y_), menu_.BarColor, nullptr);
            } else {
                App().SendMessage(MenuNotice::Started, -1, -1);
            }
        }
        Repaint();
        WaitRelease(true, false, true);
        start_ = NowMs();
        deadline_ = int32_t(uint32_t(start_) + uint32_t(menu_.Timeout));
        nextTick_ = int32_t(uint32_t(start_) + uint32_t(menu_.TickInterval));
    }

    // Handles what is pending. After the first pass it first waits for an event, or for the next
    // moment the time limit has something to do: nothing else can change what the loop sees.
    void Pump() {
        if (firstPass_) {
            firstPass_ = false;
            App().ProcessMessages();
            return;
        }
        std::optional<uint32_t> wake;
        if (Timed()) wake = uint32_t(Ticking() && !NotBefore(nextTick_, deadline_) ? nextTick_ : deadline_);
        App().WaitAndProcess(wake);
    }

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
        Restore(highlighted_, nullptr);
        if (item >= 0) DrawHighlight(item, menu_.FrameColor, control_);
        highlighted_ = item;
    }

    void EnterKeyboardMode() {
        Runtime().Flags.SetOff(Flag::KeyUp);
        Runtime().Flags.SetOff(Flag::KeyDown);
        Runtime().Flags.SetOff(Flag::KeyLeft);
        Runtime().Flags.SetOff(Flag::KeyRight);
        keyboardMode_ = true;
        SetCursor(menu_.MenuCursor);
        Restore(highlighted_, nullptr);
        const int32_t first = Enabled(startItem_) ? startItem_ : FirstEnabled(0, lastItem_);
        current_ = highlighted_ = first;
        if (first >= 0) DrawHighlight(first, menu_.FrameColor, control_);
    }

    // Answers true when the loop is to end.
    bool KeyboardPass() {
        const bool back = Runtime().Flags.IsOn(Flag::KeyUp) || Runtime().Flags.IsOn(Flag::KeyLeft);
        const bool forward = Runtime().Flags.IsOn(Flag::KeyDown) || Runtime().Flags.IsOn(Flag::KeyRight);
        if (back || forward) {
            int32_t next;
            if (back) {
                next = LastEnabled(current_ - 1, 0);
                if (next < 0) next = LastEnabled(lastItem_, std::max(current_, 0));
            } else {
                next = FirstEnabled(current_ + 1, lastItem_);
                if (next < 0) next = FirstEnabled(0, current_);
            }
            Runtime().Flags.SetOff(Flag::KeyUp);
            Runtime().Flags.SetOff(Flag::KeyDown);
            Runtime().Flags.SetOff(Flag::KeyLeft);
            Runtime().Flags.SetOff(Flag::KeyRight);
            if (next >= 0 && next != current_) {
                current_ = next;
                MoveHighlightTo(current_);
                // Paces a held key.
                platform::SleepMs(ArrowRepeatMs);
            }
        }
        if (Runtime().Flags.IsOn(Flag::KeyEnter)) return true;
        if (Runtime().Flags.IsOn(Flag::KeyEscape) && menu_.CancelAllowed) {
            current_ = MenuCancelled;
            return true;
        }
        return false;
    }

    bool MousePass() {
        int32_t hit = -1;
        for (int32_t i = 0; i <= lastItem_; ++i) {
            const TRect area = Area(i);
            if (Enabled(i) && Runtime().MousePos.X >= area.Left && Runtime().MousePos.X < area.Right && Runtime().MousePos.Y >= area.Top &&
                Runtime().MousePos.Y < area.Bottom) {
                hit = i;
                break;
            }
        }
        if (hit >= 0) {
            current_ = hit;
            SetCursor(HandCursor);
            if (menu_.Highlight && hit != highlighted_) MoveHighlightTo(hit);
        } else {
            SetCursor(menu_.MenuCursor);
            if (highlighted_ >= 0) {
                Restore(highlighted_, control_);
                highlighted_ = -1;
            }
        }
        if ((Runtime().MouseShift & Shift::Right) && menu_.CancelAllowed) {
            current_ = MenuCancelled;
            return true;
        }
        return false;
    }

    // The limit counted again from input that came after the count began.
    void RestartAtInput() {
        const auto last = App().LastInputMs();
        if (!last || !NotBefore(int32_t(*last), start_) || int32_t(*last) == start_) return;
        start_ = int32_t(*last);
        deadline_ = int32_t(uint32_t(start_) + uint32_t(menu_.Timeout));
        nextTick_ = int32_t(uint32_t(start_) + uint32_t(menu_.TickInterval));
        if (menu_.TimerBar) FillColor(surface_, Moved(menu_.BarRect, x_, y_), menu_.BarColor, control_);
    }

    bool TimePass() {
        if (!Timed()) return false;
        if (menu_.TimeoutFromLastInput) RestartAtInput();
        const int32_t now = NowMs();
        if (NotBefore(now, deadline_)) {
            if (menu_.TimerBar) FillColor(surface_, Moved(menu_.BarRect, x_, y_), menu_.BarBackColor, control_);
            current_ = MenuTimedOut;
            return true;
        }
        if (Ticking() && NotBefore(now, nextTick_)) {
            const int32_t elapsed = int32_t(uint32_t(now) - uint32_t(start_));
            if (menu_.TimerBar) {
                // The bar shrinks from the right.
                const TRect bar = Moved(menu_.BarRect, x_, y_);
                const int64_t cut = int64_t(bar.Right) - int64_t(bar.Width()) * elapsed / menu_.Timeout;
                const int32_t left = int32_t(std::max<int64_t>(cut, bar.Left));
                FillColor(surface_, TRect{left, bar.Top, bar.Right, bar.Bottom}, menu_.BarBackColor, control_);
            } else {
                App().PostMessage(MenuNotice::Tick, elapsed, menu_.Timeout);
            }
            nextTick_ = int32_t(uint32_t(now) + uint32_t(menu_.TickInterval));
        }
        return false;
    }

    void Loop() {
        while (true) {
            Runtime().MouseShift = 0;
            if (!keyboardMode_) current_ = -1;
            Pump();
            if (menu_.Highlight && keyboardMode_ && Runtime().MousePos != lastMouse_) keyboardMode_ = false;
            lastMouse_ = Runtime().MousePos;
            if (menu_.Highlight && !keyboardMode_ &&
                (Runtime().Flags.IsOn(Flag::KeyUp) || Runtime().Flags.IsOn(Flag::KeyDown) || Runtime().Flags.IsOn(Flag::KeyLeft) ||
                 Runtime().Flags.IsOn(Flag::KeyRight))) {
                EnterKeyboardMode();
            }
            if (keyboardMode_) {
                if (KeyboardPass()) return;
            } else if (MousePass()) {
                return;
            }
            if (TimePass()) return;
            if ((Runtime().MouseShift & Shift::Left) && current_ >= 0) return;
            // A window that is gone can deliver no choice.
            if (App().Terminated()) {
                current_ = MenuCancelled;
                return;
            }
        }
    }

    // Each step of the flash lasts its time counted from the start of its drawing.
    void Flash(int32_t item) {
        const TRect area = Area(item);
        const TBitmapX& saved = *saved_[size_t(item)];
        for (int32_t n = 0; n < menu_.FlashCount; ++n) {
            int32_t slot = StartTimer(FlashLightMs);
            DrawHighlight(item, FlashLight, control_);
            WaitTimer(slot, true);
            slot = StartTimer(FlashDarkMs);
            DrawRectWithEffect(surface_, area.Left, area.Top, saved.BoundsRect(), saved, RevealKind::Copy, 0, 0, control_);
            WaitTimer(slot, true);
        }
        const int32_t slot = StartTimer(FlashDarkMs);
        DrawHighlight(item, FlashLast, control_);
        WaitTimer(slot, true);
    }

    // A pressed button: the picture moved one pixel right and down under a one-pixel edge of the
    // colour just above the item.
    void Press(int32_t item) {
        const TRect area = Area(item);
        const TBitmapX& saved = *saved_[size_t(item)];
        surface_.DrawSurface(area.Left, area.Top, saved, DrawMode::Copy, nullptr);
        BlitCopy(surface_, area.Left + 1, area.Top + 1, TRect{0, 0, saved.Width() - 1, saved.Height() - 1}, saved);
        const TColor edge = surface_.GetPixel(area.Left, area.Top - 1);
        DrawLine(surface_, TPoint{area.Left, area.Top}, TPoint{area.Left + area.Width(), area.Top}, edge, 1, nullptr);
        DrawLine(surface_, TPoint{area.Left, area.Top}, TPoint{area.Left, area.Top + area.Height()}, edge, 1, control_);
    }

    int32_t Finish() {
        int32_t result = current_;
        SetCursor(DefaultCursor);
        if (Timed()) {
            if (menu_.TimerBar) {
                FillColor(surface_, Moved(menu_.BarRect, x_, y_), menu_.BarBackColor, control_);
            } else {
                App().PostMessage(MenuNotice::Ended, menu_.Timeout, menu_.Timeout);
            }
        }
        if (result < 0) {
            if (!menu_.NoNotify) App().PostMessage(MenuNotice::Result, 1, 1);
        } else {
            if (!menu_.NoNotify) App().PostMessage(MenuNotice::Result, 0, 1);
            const bool animated = menu_.ItemFlash[size_t(result)] && saved_[size_t(result)];
            if (animated) {
                if (menu_.Highlight) {
                    Flash(result);
                } else {
                    Press(result);
                }
                Pause(menu_.ChooseDelay + ChoicePauseMs, true);
                App().ProcessMessages();
                if (menu_.RedrawChosen) {
                    Restore(result, control_);
                    App().ProcessMessages();
                    Pause(ChoicePauseMs, true);
                }
            } else {
                Pause(ChoicePauseMs, true);
            }
            result = menu_.ItemCodes[size_t(result)];
        }
        for (int32_t i = 0; i <= lastItem_; ++i) {
            if (!Enabled(i) || !saved_[size_t(i)]) continue;
            Restore(i, nullptr);
            saved_[size_t(i)].reset();
        }
        Repaint();
        if (backdrop_) {
            surface_.DrawSurface(x_, y_, *backdrop_, DrawMode::Copy, control_);
            backdrop_.reset();
        }
        return result;
    }

    TBitmapX& surface_;
    const int32_t x_;
    const int32_t y_;
    const TDBMenu& menu_;
    platform::Form* const control_;
    const int32_t startItem_;
    const int32_t lastItem_;

    int32_t current_ = -1;
    int32_t highlighted_ = -1;
    bool keyboardMode_ = false;
    TPoint lastMouse_{-1, -1};
    bool firstPass_ = true;
    std::array<std::unique_ptr<TBitmapX>, MenuItemLimit> saved_;
    std::unique_ptr<TBitmapX> backdrop_;
    int32_t start_ = 0;
    int32_t deadline_ = 0;
    int32_t nextTick_ = 0;
};

}  // namespace

const TDBMenu& TitleMenuRecord() {
    static const TDBMenu menu = MakeTitleMenu();
    return menu;
}

const TDBMenu& MapMenuRecord() {
    static const TDBMenu menu = MakeMapMenu();
    return menu;
}

int32_t RunMenuScreen(TBitmapX& surface, int32_t x, int32_t y, TDBMenu menu, platform::Form* control,
                      int32_t startItem) {
    MenuRun run(surface, x, y, menu, control, startItem);
    return run.Run();
}

}  // namespace kibbo
