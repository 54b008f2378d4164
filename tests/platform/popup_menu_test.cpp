#include "platform/popup_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/raster/canvas_font.h"
#include "platform_fixture.h"

namespace kibbo::platform {
namespace {

using Kind = InputEvent::Kind;

struct Row {
    const char* Name;
    const char* Caption;
    bool Enabled;
    bool Checked;
};

// The game's system menu as it stands at the start of a stage.
constexpr Row SystemMenu[] = {
    {"Close1", "キャンセル/閉じる", true, false},
    {"N5", "-", true, false},
    {"BackOne", "一歩だけ戻す", false, false},
    {"N7", "-", true, false},
    {"UnDo", "一手戻す(-100)", false, false},
    {"N4", "-", true, false},
    {"ReTry", "面をやりなおす", true, false},
    {"N1", "-", true, false},
    {"MapBack", "一つ前の面に戻る", false, false},
    {"GoTitle", "Kibboタイトルに戻る", true, false},
    {"EndGame", "ゲームを終える", true, false},
    {"N3", "-", true, false},
    {"Silenter", "ＢＧＭ", true, true},
    {"ChangeResoMenu", "解像度を変える", true, false},
    {"Effect", "画面効果", true, true},
};

constexpr TColor Face = RGBColor(212, 208, 200);
constexpr TColor White = 0xFFFFFF;
constexpr TColor Grey = RGBColor(128, 128, 128);
constexpr TColor Black = 0;
constexpr TColor Navy = RGBColor(10, 36, 106);

bool SamePixels(const raster::Bitmap& a, const raster::Bitmap& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::memcmp(a.Pixels().data(), b.Pixels().data(), a.Pixels().size()) == 0;
}

// Colours found in a rectangle of a picture.
struct Colours {
    std::vector<TColor> Seen;
    bool Has(TColor c) const { return std::find(Seen.begin(), Seen.end(), c) != Seen.end(); }
};
Colours ColoursIn(const raster::Bitmap& picture, const TRect& r) {
    Colours out;
    for (int32_t y = r.Top; y < r.Bottom; ++y) {
        for (int32_t x = r.Left; x < r.Right; ++x) {
            const TColor c = picture.GetPixel(x, y);
            if (!out.Has(c)) out.Seen.push_back(c);
        }
    }
    return out;
}

class PopupMenuTest : public testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        for (const Row& row : SystemMenu) {
            MenuItem& item = Menu.Add(row.Name, row.Caption);
            item.Enabled = row.Enabled;
            item.Checked = row.Checked;
            const std::string name = row.Name;
            item.OnClick = [this, name] {
                Command c;
                c.Name = name;
                c.MenuOpen = Menu.IsOpen();
                c.LastTrace = Events().back();
                c.ShownIsFramebuffer = SamePixels(Backend->LastFrame(), StoredForm->Framebuffer());
                StoredCommands.push_back(c);
            };
        }
        StoredForm->Popup = &Menu;
        // A picture under the menu, different at every pixel, so that a restore must be exact.
        raster::Bitmap& fb = StoredForm->Framebuffer();
        for (int32_t y = 0; y < fb.Height(); ++y) {
            for (int32_t x = 0; x < fb.Width(); ++x)
                fb.SetPixel(x, y, RGBColor(uint8_t(x), uint8_t(y), uint8_t(x ^ y)));
        }
        StoredForm->PresentIfChanged();
        Before = fb;
    }

    void Script(const std::string& text) {
        std::vector<headless::ScriptEvent> events;
        std::string error;
        ASSERT_TRUE(headless::ParseScript(text, events, error)) << error;
        Backend->ScheduleScript(events);
    }
    // Runs until every scheduled event has been handled.
    void Run() {
        while (Backend->EventsLeft() > 0) App().WaitAndProcess(std::nullopt);
    }
    // Trace lines of the menu only.
    std::vector<std::string> MenuTrace() const {
        std::vector<std::string> out;
        for (const std::string& e : Events()) {
            if (e.rfind("menu ", 0) == 0) out.push_back(e);
        }
        return out;
    }
    std::vector<std::string> CommandNames() const {
        std::vector<std::string> out;
        for (const Command& c : StoredCommands) out.push_back(c.Name);
        return out;
    }
    // The rectangle of the item, relative to the client area; the menu must have been shown.
    TRect Item(const char* name) const {
        for (size_t i = 0; i < std::size(SystemMenu); ++i) {
            if (std::string(SystemMenu[i].Name) == name) return Menu.ItemBounds(i);
        }
        return {};
    }
    // Records the presented picture at the virtual time atMs, while the menu is open, through a
    // timer that ticks inside the menu's loop.
    void ProbeAt(uint32_t atMs) {
        Probe.SetInterval(atMs - Backend->Now());
        Probe.SetEnabled(true);
        Probe.OnTimer = [this] {
            Probe.SetEnabled(false);
            ASSERT_TRUE(Menu.IsOpen());
            SeenOpen = Backend->LastFrame();
            HighlightedThen = Menu.Highlighted();
        };
    }

    struct Command {
        std::string Name;
        bool MenuOpen = true;
        std::string LastTrace;
        bool ShownIsFramebuffer = false;
    };
    PopupMenu Menu;
    std::vector<Command> StoredCommands;
    raster::Bitmap Before;
    Timer Probe;
    raster::Bitmap SeenOpen;
    int HighlightedThen = -2;
};

const std::vector<std::string> OpenAndClose{"menu open", "menu close"};

TEST_F(PopupMenuTest, ARightClickOpensItAtThePointerOnlyWhileAutoPopupIsOn) {
    std::vector<std::string> mouse;
    StoredForm->OnMouseUp = [&](MouseButton b, TShiftState shift, int32_t, int32_t) {
        mouse.push_back(std::string(b == MouseButton::Right ? "right" : "left") + " up" +
                        ((shift & Shift::Right) ? " held" : ""));
    };
    // Off: a right click is only a mouse event.
    Script("0 press right 100 80\n0 release right 100 80\n");
    Run();
    EXPECT_TRUE(MenuTrace().empty());

    // On: opens at the release; a left click never does; the menu closes on Esc.
    Menu.AutoPopup = true;
    mouse.clear();
    Script("100 click 50 50\n200 press right 100 80\n200 release right 100 80\n300 tap Esc\n");
    Run();
    EXPECT_EQ(MenuTrace(), OpenAndClose);
    EXPECT_EQ(Menu.Bounds().Left, 100);
    EXPECT_EQ(Menu.Bounds().Top, 80);
    // The window's mouse-up handler saw the right button go before the menu took the input.
    EXPECT_EQ(mouse, (std::vector<std::string>{"left up", "right up"}));
    EXPECT_TRUE(StoredCommands.empty());
}

TEST_F(PopupMenuTest, AScriptedChoiceRunsTheCommandAfterTheMenuHasClosedAndTheWindowIsRestored) {
    struct Case {
        const char* Choice;
        std::vector<std::string> Commands;
    };
    const Case cases[] = {
        {"ReTry", {"ReTry"}}, {"retry", {"ReTry"}},  // component names ignore case
        {"BackOne", {}},                             // disabled
        {"N5", {}},                                  // a separator
        {"NoSuchItem", {}},
    };
    Menu.AutoPopup = true;
    uint32_t at = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Choice);
        StoredCommands.clear();
        const size_t traceFrom = MenuTrace().size();
        Script(std::to_string(at) + " press right 300 200\n" + std::to_string(at) + " release right 300 200\n" +
               std::to_string(at + 100) + " menu " + c.Choice + "\n");
        at += 1000;
        Run();
        EXPECT_EQ(CommandNames(), c.Commands);
        std::vector<std::string> expected = {"menu open"};
        if (!c.Commands.empty()) expected.push_back("menu " + c.Commands[0]);
        expected.push_back("menu close");
        const auto trace = MenuTrace();
        EXPECT_EQ(std::vector<std::string>(trace.begin() + traceFrom, trace.end()), expected);
        for (const Command& command : StoredCommands) {
            EXPECT_FALSE(command.MenuOpen);
            EXPECT_EQ(command.LastTrace, "menu close");
            EXPECT_TRUE(command.ShownIsFramebuffer) << "the command ran while the menu still showed";
        }
        EXPECT_TRUE(SamePixels(StoredForm->Framebuffer(), Before));
        EXPECT_TRUE(SamePixels(Backend->LastFrame(), Before));
    }
}

TEST_F(PopupMenuTest, EscOtherKeysAndPressesOutsideCloseItWithoutACommandAndGoNoFurther) {
    struct Case {
        const char* Name;
        const char* Event;  // 100 ms after the menu opened
    };
    const Case cases[] = {
        {"Esc", "key Esc down"},
        {"a letter", "key A down"},
        {"Alt", "key Alt down"},
        {"Enter with nothing highlighted", "key Enter down"},
        {"a left press outside", "press left 5 5"},
        {"a right press outside", "press right 630 470"},
    };
    int seenByWindow = 0;
    StoredForm->OnKeyDown = [&](int, TShiftState) { ++seenByWindow; };
    StoredForm->OnMouseDown = [&](MouseButton, TShiftState, int32_t, int32_t) { ++seenByWindow; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const size_t traceFrom = MenuTrace().size();
        const uint32_t due = Backend->Now() + 100;
        App().PostMessage(1, 0, 0);
        StoredForm->OnMessage = [&](Message&) {
            Menu.Popup(StoredForm->ClientToScreen({200, 100}));
            return true;
        };
        Script(std::to_string(due) + " " + c.Event + "\n");
        Run();
        EXPECT_FALSE(Menu.IsOpen());
        const auto trace = MenuTrace();
        EXPECT_EQ(std::vector<std::string>(trace.begin() + traceFrom, trace.end()), OpenAndClose);
        EXPECT_EQ(Backend->TraceLines().back(), std::to_string(due) + " menu close");
        EXPECT_TRUE(StoredCommands.empty());
        EXPECT_EQ(seenByWindow, 0);
        StoredForm->OnMessage = nullptr;
    }
}

TEST_F(PopupMenuTest, ModifiersSideArrowsAndKeyReleasesLeaveItOpen) {
    Menu.AutoPopup = true;
    StoredForm->OnKeyDown = [&](int key, TShiftState) {
        if (key == Vk::Shift && Menu.AutoPopup) Menu.Popup(StoredForm->ClientToScreen({1, 1}));
    };
    // Shift opens it; its own release and repeats, Ctrl and the side arrows do nothing; Down
    // then Enter chooses the first item.
    Script(
        "0 key Shift down\n10 key Shift down\n20 key Shift up\n30 tap Ctrl\n40 tap Left\n50 tap Right\n"
        "100 tap Down\n200 key Enter down\n");
    Run();
    EXPECT_EQ(MenuTrace(), (std::vector<std::string>{"menu open", "menu Close1", "menu close"}));
    EXPECT_EQ(CommandNames(), (std::vector<std::string>{"Close1"}));
    EXPECT_EQ(Menu.Bounds().Left, 1);
    EXPECT_EQ(Menu.Bounds().Top, 1);
}

TEST_F(PopupMenuTest, ArrowKeysSkipSeparatorsAndDisabledItemsAndWrap) {
    struct Case {
        std::vector<const char*> Keys;  // tapped in order, then Enter
        const char* Chosen;
    };
    const Case cases[] = {
        {{"Down"}, "Close1"},
        {{"Down", "Down"}, "ReTry"},                             // past N5, BackOne, N7, UnDo, N4
        {{"Down", "Down", "Down"}, "GoTitle"},                   // past N1 and MapBack
        {{"Down", "Down", "Down", "Down", "Down"}, "Silenter"},  // past N3
        {{"Up"}, "Effect"},                                      // Up from nothing starts at the bottom
        {{"Down", "Up"}, "Effect"},                              // wraps upward
        {{"Up", "Down"}, "Close1"},                              // wraps downward
        {{"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down"}, "Close1"},
    };
    uint32_t at = 0;
    for (const Case& c : cases) {
        std::string keys;
        for (const char* k : c.Keys) keys += std::string(k) + " ";
        SCOPED_TRACE(keys);
        StoredCommands.clear();
        App().PostMessage(1, 0, 0);
        StoredForm->OnMessage = [&](Message&) {
            Menu.Popup(StoredForm->ClientToScreen({10, 10}));
            return true;
        };
        std::string script;
        for (const char* k : c.Keys) script += std::to_string(at += 40) + " tap " + k + "\n";
        script += std::to_string(at += 40) + " tap Enter\n";
        at += 100;
        Script(script);
        Run();
        EXPECT_EQ(CommandNames(), std::vector<std::string>{c.Chosen});
    }
}

TEST_F(PopupMenuTest, ThePointerHighlightsEnabledItemsAndAClickOnOneChoosesIt) {
    Menu.AutoPopup = true;
    Script("0 press right 40 30\n0 release right 40 30\n");
    // Open once to learn where the rows lie, then close.
    Script("50 tap Esc\n");
    Run();
    const TRect retry = Item("ReTry");
    const TRect backOne = Item("BackOne");
    const TRect separator = Item("N5");
    ASSERT_GT(retry.Height(), 0);
    const auto centre = [](const TRect& r) {
        return std::to_string((r.Left + r.Right) / 2) + " " + std::to_string((r.Top + r.Bottom) / 2);
    };
    // Over ReTry: highlighted at the probe; clicks on a disabled item and on a separator keep
    // the menu open; a click on ReTry chooses it.
    ProbeAt(1150);
    Script("1000 press right 40 30\n1000 release right 40 30\n1100 move " + centre(retry) + "\n1200 click " +
           centre(backOne) + "\n1300 click " + centre(separator) + "\n1400 click " + centre(retry) + "\n");
    Run();
    EXPECT_EQ(HighlightedThen, 6);
    EXPECT_EQ(CommandNames(), (std::vector<std::string>{"ReTry"}));
    const auto trace = MenuTrace();
    EXPECT_EQ(trace.back(), "menu close");
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "menu open"), 2);
}

TEST_F(PopupMenuTest, PlacementFlipsAtTheRightAndBottomEdgesAndStaysInsideTheClientArea) {
    StoredForm->SetPosition(100, 50);
    struct Case {
        TPoint Client;
        bool FlipLeft;
        bool FlipUp;
    };
    const Case cases[] = {
        {{1, 1}, false, false},
        {{630, 10}, true, false},
        {{10, 470}, false, true},
        {{639, 479}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Client.X) + "," + std::to_string(c.Client.Y));
        Script(std::to_string(Backend->Now() + 10) + " tap Esc\n");
        Menu.Popup(StoredForm->ClientToScreen(c.Client));
        const TRect b = Menu.Bounds();
        EXPECT_EQ(c.FlipLeft ? b.Right : b.Left, c.Client.X);
        EXPECT_EQ(c.FlipUp ? b.Bottom : b.Top, c.Client.Y);
        EXPECT_TRUE(b.Left >= 0 && b.Top >= 0 && b.Right <= 640 && b.Bottom <= 480);
        Run();
    }
    // A menu taller than the client area starts at its top.
    for (int i = 0; i < 30; ++i) Menu.Add("Extra" + std::to_string(i), "x");
    Script(std::to_string(Backend->Now() + 10) + " tap Esc\n");
    Menu.Popup(StoredForm->ClientToScreen({100, 300}));
    EXPECT_EQ(Menu.Bounds().Top, 0);
    Run();
}

TEST_F(PopupMenuTest, TheDrawingHasRowsSeparatorsCheckMarksGreyedItemsAndTheHighlight) {
    if (!raster::CanvasFont::Default().Loaded()) GTEST_SKIP() << "no canvas font on this machine";
    ProbeAt(100);
    App().PostMessage(1, 0, 0);
    StoredForm->OnMessage = [&](Message&) {
        Menu.Popup(StoredForm->ClientToScreen({1, 1}));
        return true;
    };
    Script("50 tap Down\n200 tap Esc\n");
    Run();
    ASSERT_FALSE(SeenOpen.Empty());
    const raster::Bitmap& shot = SeenOpen;
    const TRect b = Menu.Bounds();
    EXPECT_EQ(b.Height(), 3 + 10 * 20 + 5 * 9 + 3);

    // Outside the menu the window is untouched.
    for (const TPoint p : {TPoint{0, 0}, TPoint{b.Right, b.Top}, TPoint{b.Left, b.Bottom}, TPoint{639, 479}}) {
        EXPECT_EQ(shot.GetPixel(p.X, p.Y), Before.GetPixel(p.X, p.Y)) << p.X << "," << p.Y;
    }
    // The raised edge: white inside the top-left, dark grey at the bottom-right corner.
    EXPECT_EQ(shot.GetPixel(b.Left + 1, b.Top + 10), White);
    EXPECT_EQ(shot.GetPixel(b.Left + 10, b.Top + 1), White);
    EXPECT_EQ(shot.GetPixel(b.Right - 1, b.Bottom - 1), RGBColor(64, 64, 64));
    EXPECT_EQ(shot.GetPixel(b.Right - 2, b.Bottom - 10), Grey);

    // A separator: one grey line over one white line across the row.
    const TRect n5 = Item("N5");
    int greyRows = 0, whiteRows = 0;
    for (int32_t y = n5.Top; y < n5.Bottom; ++y) {
        const Colours line = ColoursIn(shot, {n5.Left + 2, y, n5.Right - 2, y + 1});
        if (line.Seen == std::vector<TColor>{Grey}) ++greyRows;
        if (line.Seen == std::vector<TColor>{White}) ++whiteRows;
        if (line.Seen == std::vector<TColor>{White}) {
            EXPECT_EQ(ColoursIn(shot, {n5.Left + 2, y - 1, n5.Right - 2, y}).Seen, std::vector<TColor>{Grey});
        }
    }
    EXPECT_EQ(greyRows, 1);
    EXPECT_EQ(whiteRows, 1);

    // Check marks in the check column of the checked items only.
    const auto checkColumn = [](const TRect& row) { return TRect{row.Left, row.Top, row.Left + 20, row.Bottom}; };
    EXPECT_TRUE(ColoursIn(shot, checkColumn(Item("Silenter"))).Has(Black));
    EXPECT_TRUE(ColoursIn(shot, checkColumn(Item("Effect"))).Has(Black));
    EXPECT_EQ(ColoursIn(shot, checkColumn(Item("ReTry"))).Seen, std::vector<TColor>{Face});

    // Captions: enabled ones in black on the face, disabled ones grey with a white relief and
    // no black at all.
    const auto text = [](const TRect& row) { return TRect{row.Left + 20, row.Top, row.Right, row.Bottom}; };
    const Colours retry = ColoursIn(shot, text(Item("ReTry")));
    EXPECT_TRUE(retry.Has(Black));
    EXPECT_FALSE(retry.Has(Grey));
    for (const char* disabled : {"BackOne", "UnDo", "MapBack"}) {
        const Colours grey = ColoursIn(shot, text(Item(disabled)));
        EXPECT_TRUE(grey.Has(Grey) && grey.Has(White)) << disabled;
        EXPECT_FALSE(grey.Has(Black)) << disabled;
    }

    // Down highlighted the first item: a navy bar with white text across its row.
    EXPECT_EQ(HighlightedThen, 0);
    const Colours lit = ColoursIn(shot, Item("Close1"));
    EXPECT_TRUE(lit.Has(Navy) && lit.Has(White));
    EXPECT_FALSE(lit.Has(Face) || lit.Has(Black));
    EXPECT_FALSE(ColoursIn(shot, Item("ReTry")).Has(Navy));

    // Closed: the window as it was.
    EXPECT_TRUE(SamePixels(Backend->LastFrame(), Before));
}

TEST_F(PopupMenuTest, TimersPostedMessagesAndPaintRunUnderTheOpenMenuAndWhatTheyDrewStays) {
    // The game's animation timer draws into the window beneath the menu while it is open.
    Timer anim;
    std::vector<uint32_t> ticks;
    anim.SetInterval(110);
    anim.OnTimer = [&] {
        ticks.push_back(Backend->Now());
        StoredForm->Canvas().GetBrush() = raster::Brush{RGBColor(0, uint8_t(ticks.size() * 40), 0)};
        StoredForm->Canvas().FillRect({20, 20, 80, 80});
        // A second popup while one is open does nothing.
        Menu.Popup(0, 0);
        if (ticks.size() == 2) App().PostMessage(2, 0, 0);
    };
    anim.SetEnabled(true);
    std::vector<uint32_t> messages;
    StoredForm->OnMessage = [&](Message& m) {
        messages.push_back(m.Msg);
        if (m.Msg == 1) Menu.Popup(StoredForm->ClientToScreen({10, 10}));
        return true;
    };
    int cursorWhileOpen = -1;
    StoredForm->SetCursor(3);
    App().PostMessage(1, 0, 0);
    Script("500 tap Esc\n");
    ProbeAt(300);
    Probe.OnTimer = [&] {
        Probe.SetEnabled(false);
        cursorWhileOpen = Backend->CursorNumber();
        SeenOpen = Backend->LastFrame();
    };
    Run();
    anim.SetEnabled(false);
    EXPECT_EQ(ticks, (std::vector<uint32_t>{110, 220, 330, 440}));
    EXPECT_EQ(messages, (std::vector<uint32_t>{1, 2}));
    const auto trace = MenuTrace();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "menu open"), 1);
    // The arrow over the menu, the window's own cursor after it.
    EXPECT_EQ(cursorWhileOpen, 0);
    EXPECT_EQ(Backend->CursorNumber(), 3);
    // While open the menu covered the drawing (the square lies under it)...
    EXPECT_EQ(SeenOpen.GetPixel(25, 50), Face);
    // ...and once closed the last tick's square shows, with the rest of the picture intact.
    const TColor lastSquare = RGBColor(0, 160, 0);
    EXPECT_EQ(Backend->LastFrame().GetPixel(25, 50), lastSquare);
    EXPECT_TRUE(SamePixels(Backend->LastFrame(), StoredForm->Framebuffer()));
    EXPECT_EQ(StoredForm->Framebuffer().GetPixel(200, 300), Before.GetPixel(200, 300));
}

TEST_F(PopupMenuTest, LosingTheActivationOrClosingTheWindowClosesTheMenuAndReachesTheWindow) {
    int deactivated = 0;
    App().OnDeactivate = [&] { ++deactivated; };
    App().PostMessage(1, 0, 0);
    StoredForm->OnMessage = [&](Message&) {
        Menu.Popup(StoredForm->ClientToScreen({10, 10}));
        return true;
    };
    Backend->ScheduleEvent(100, Of(Kind::Deactivate));
    Run();
    EXPECT_EQ(deactivated, 1);
    EXPECT_EQ(MenuTrace(), OpenAndClose);

    bool closed = false;
    StoredForm->OnClose = [&] { closed = true; };
    App().PostMessage(1, 0, 0);
    Backend->ScheduleEvent(200, Of(Kind::CloseRequest));
    Run();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(App().Terminated());
    EXPECT_FALSE(Menu.IsOpen());
    EXPECT_TRUE(StoredCommands.empty());
}

}  // namespace
}  // namespace kibbo::platform
