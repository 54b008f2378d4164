// The menu runner on the title menu record (and variations of it), driven by scheduled clicks,
// moves and keys on the headless window.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "archive/qaf.h"
#include "content/fixtures.h"
#include "effects/effect_test_window.h"
#include "menu/menu_screen.h"
#include "platform/keys.h"

namespace kibbo {
namespace {

using testing::PatternSurface;
using testing::SameBitmap;

// Rectangles in a menu record are relative to this point, while clicks and GetPixel use window
// coordinates, so the tests add it. Title item 3, at top 150 in the record, starts at y = 187.
constexpr int32_t OriginX = 200;
constexpr int32_t OriginY = 37;

// Draws a patterned background, keeps a copy of it and runs menus on top. A test schedules its
// input first and then calls Run, which returns once the menu has ended; code, clock and pixels
// are checked after that. A test that sets StoredOnPaint replaces the recorder from SetUp, so
// paints stays empty there.
class Menu : public testing::EffectWindow {
protected:
    void SetUp() override {
        EffectWindow::SetUp();
        const auto picture = PatternSurface(640, 480);
        BackBuffer->DrawSurface(0, 0, *picture, 0, nullptr);
        // Must come after the background is drawn and before a menu runs: comparing with it later
        // shows that frames, pictures and shadows were put back.
        Before = BackBuffer->CopyOut(BackBuffer->BoundsRect());
        // Every paint, with its time and the colour of the left edge of each item's frame.
        StoredOnPaint = [this] {
            Paint paint{Now(), {}};
            for (int i = 0; i < 5; ++i) paint.Edge[size_t(i)] = BackBuffer->GetPixel(OriginX + 1, ItemTop(i) + 10);
            paints.push_back(paint);
        };
    }
    static int32_t ItemTop(int i) { return OriginY + 50 * i; }
    // A point inside title item i.
    static int32_t ItemX() { return OriginX + 70; }
    static int32_t ItemY(int i) { return ItemTop(i) + 20; }

    // start is the item that the first arrow key highlights.
    int32_t Run(const TDBMenu& menu, int32_t start = 0) {
        return RunMenuScreen(*BackBuffer, OriginX, OriginY, menu, StoredForm.get(), start);
    }
    // Looks for the title record's frame colour, so it suits menus that leave FrameColor
    // unchanged.
    bool Framed(int i) const {
        return BackBuffer->GetPixel(OriginX + 1, ItemTop(i) + 10) == TitleMenuRecord().FrameColor;
    }

    struct Paint {
        uint32_t At;
        std::array<TColor, 5> Edge;
    };
    std::vector<Paint> paints;
    std::unique_ptr<TBitmapX> Before;
};

TEST_F(Menu, TitleMenuGivesUpAfterTwelveSeconds) {
    EXPECT_EQ(Run(TitleMenuRecord()), MenuTimedOut);
    // The bounds are absolute, so they rely on the window's clock starting near zero.
    EXPECT_GE(Now(), 12000u);
    EXPECT_LT(Now(), 12100u);
    EXPECT_TRUE(SameBitmap(*BackBuffer, *Before));
}

TEST_F(Menu, RightButtonCancelsInMouseMode) {
    ClickAt(1000, ItemX(), ItemY(2), MouseButton::Right);
    EXPECT_EQ(Run(TitleMenuRecord()), MenuCancelled);
    EXPECT_LT(Now(), 1100u);
}

TEST_F(Menu, EscapeCancelsOnlyInKeyboardMode) {
    // With no arrow key before it, Escape is ignored and the menu runs its full time.
    TapAt(500, Vk::Escape);
    EXPECT_EQ(Run(TitleMenuRecord()), MenuTimedOut);

    ResetCounts();
    // The clock runs on from the first run, so the second run's events are set relative to it.
    // Down switches to keyboard mode, and Escape then counts.
    const uint32_t t = Now();
    TapAt(t + 100, Vk::Down);
    TapAt(t + 500, Vk::Escape);
    EXPECT_EQ(Run(TitleMenuRecord()), MenuCancelled);
    EXPECT_LT(Now(), t + 600);
}

TEST_F(Menu, AClickOnTheFirstButtonFlashesThreeTimesThenShowsRedAndPauses) {
    ClickAt(1000, ItemX(), ItemY(0));
    EXPECT_EQ(Run(TitleMenuRecord()), 0);
    // The edge of item 0's frame over the animation: light 60 ms, restored 40 ms, three times,
    // then red for 40 ms, then the 200 ms pause.
    std::vector<std::pair<uint32_t, TColor>> changes;
    // Any value that the first paint does not show will do; it makes that paint count as a change.
    TColor last = 1;
    for (const Paint& p : paints) {
        if (p.Edge[0] != last) changes.push_back({p.At, p.Edge[0]});
        last = p.Edge[0];
    }
    const TColor light = RGBColor(254, 254, 254);
    const TColor red = RGBColor(254, 0, 50);
    const TColor plain = Before->GetPixel(OriginX + 1, ItemTop(0) + 10);
    std::vector<TColor> colours;
    for (auto [at, colour] : changes) {
        if (at >= 1000) colours.push_back(colour);
    }
    // The hover frame first, then the animation.
    ASSERT_GE(colours.size(), 8u);
    // Counting back from the end skips the hover frame and whatever was painted before it: three
    // pairs of light and plain, then red and plain.
    const std::vector<TColor> tail(colours.end() - 8, colours.end());
    EXPECT_EQ(tail, (std::vector<TColor>{light, plain, light, plain, light, plain, red, plain}));
    // The first light frame to the red one: three times 60 + 40 ms.
    const uint32_t lightAt = changes[changes.size() - 8].first;
    // Second from the end is red and eighth from the end is the first light frame, matching the
    // order checked above.
    const uint32_t redAt = changes[changes.size() - 2].first;
    EXPECT_GE(redAt - lightAt, 300u);
    EXPECT_LT(redAt - lightAt, 310u);
    // Red for 40 ms, then 200 ms before the runner returns.
    EXPECT_GE(Now() - redAt, 240u);
    // 40 ms of red and 200 ms of pause make 240; the other 20 ms are tolerance.
    EXPECT_LT(Now() - redAt, 260u);
    EXPECT_TRUE(SameBitmap(*BackBuffer, *Before));
}

TEST_F(Menu, ButtonsWithoutTheFlashPauseTwoHundredMilliseconds) {
    struct Case {
        int Item;
        int32_t Code;
    };
    // The result is the item's code, not its number: items 2, 3 and 4 return 3, 5 and 4. The pause
    // is timed for item 3 alone.
    for (const Case& c : {Case{3, 5}, Case{4, 4}, Case{1, 1}, Case{2, 3}}) {
        SCOPED_TRACE(c.Item);
        const uint32_t t = Now() + 100;
        ClickAt(t, ItemX(), ItemY(c.Item));
        EXPECT_EQ(Run(TitleMenuRecord()), c.Code);
        if (c.Item == 3) {
            EXPECT_GE(Now() - t, 200u);
            EXPECT_LT(Now() - t, 220u);
        }
        EXPECT_TRUE(SameBitmap(*BackBuffer, *Before));
        // Releases the button, moves the pointer off the menu and lets the window handle both, so
        // that the next round does not begin with a button down or an item hovered.
        ReleaseAt(Now(), MouseButton::Left, 0, 0);
        MoveAt(Now(), 0, 0);
        Pump();
    }
}

TEST_F(Menu, ArrowKeysEnterKeyboardModeThenMoveAndWrap) {
    struct Case {
        std::vector<int> Keys;
        int32_t Code;
        bool ItemFourOff = false;
    };
    // Expected values are codes, which equal the item number for the items used here: 0, 1 and 4.
    // Right, Right, Left highlights item 0, moves to 1 and goes back to 0.
    const Case cases[] = {
        {{Vk::Down}, 0},            // the first press only highlights the start item
        {{Vk::Down, Vk::Down}, 1},  // the second moves
        {{Vk::Down, Vk::Down, Vk::Down, Vk::Down, Vk::Down, Vk::Down}, 0},  // down on item 4 wraps to 0
        {{Vk::Down, Vk::Up}, 4},                                            // up on item 0 wraps to 4
        {{Vk::Right, Vk::Right, Vk::Left}, 0},
        {{Vk::Down, Vk::Down, Vk::Down, Vk::Down, Vk::Down}, 0, true},  // with item 4 off, down from 3 wraps to 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Keys.size() << " keys, code " << c.Code);
        TDBMenu menu = TitleMenuRecord();
        menu.ItemEnabled[4] = !c.ItemFourOff;
        menu.ItemFlash = {};
        uint32_t t = Now() + 100;
        for (int key : c.Keys) {
            TapAt(t, key);
            t += 300;
        }
        // Return comes 300 ms after the last arrow and chooses whichever item is highlighted by
        // then.
        TapAt(t, Vk::Return);
        EXPECT_EQ(Run(menu), c.Code);
    }
}

TEST_F(Menu, TheHighlightFollowsTheMouseAgainAfterItMoves) {
    TDBMenu menu = TitleMenuRecord();
    menu.ItemFlash = {};
    // The first Down enters keyboard mode on item 0 and the second moves to item 1. The mouse move
    // at 700 hands the highlight to item 3, which the click at 900 chooses.
    TapAt(100, Vk::Down);
    TapAt(400, Vk::Down);
    bool keyboardFrame = false;
    bool mouseFrame = false;
    MoveAt(700, ItemX(), ItemY(3));
    ClickAt(900, ItemX(), ItemY(3));
    OnFrame = nullptr;
    // The menu's own cursor in keyboard mode, the hand over an item, the default arrow after.
    StoredOnPaint = [&] {
        // One paint within the time span is enough, but it must show frame and cursor together.
        // Before 400 the frame is still on item 0, so those paints do not count.
        if (Now() >= 400 && Now() < 700 && Framed(1) && StoredForm->Cursor() == 7) keyboardFrame = true;
        if (Now() >= 700 && Now() < 900 && Framed(3) && !Framed(1) && StoredForm->Cursor() == -21) mouseFrame = true;
    };
    EXPECT_EQ(Run(menu), 5);
    EXPECT_TRUE(keyboardFrame);
    EXPECT_TRUE(mouseFrame);
    EXPECT_EQ(StoredForm->Cursor(), 0);
}

TEST_F(Menu, AClickOutsideEveryItemDoesNothing) {
    ClickAt(500, 10, 10);
    // Item 0 ends at y = 77 and item 1 starts at 87; the click falls on 82.
    ClickAt(800, OriginX + 70, OriginY + 45);  // the gap between items 0 and 1
    EXPECT_EQ(Run(TitleMenuRecord()), MenuTimedOut);
}

TEST_F(Menu, NoEnabledItemEndsOnlyByCancelTimeoutOrEnter) {
    TDBMenu menu = TitleMenuRecord();
    menu.ItemEnabled = {};
    // A timeout of 0 sets no limit, so this run needs input to end.
    menu.Timeout = 0;
    ClickAt(300, ItemX(), ItemY(1));
    TapAt(500, Vk::Down);
    // Return with nothing highlighted gives MenuCancelled. The clock check below shows that
    // neither the click on a disabled item nor Down ended the menu earlier.
    TapAt(800, Vk::Return);
    EXPECT_EQ(Run(menu), MenuCancelled);
    EXPECT_GE(Now(), 800u);
}

TEST_F(Menu, AreasAreRestoredAndGreyedItemsStayDark) {
    TDBMenu menu = TitleMenuRecord();
    menu.ItemEnabled[2] = false;
    menu.ItemGreyed[2] = true;
    // The pointer passes over the items on both sides of the greyed one, so their frames are drawn
    // and removed next to it before item 0 is chosen.
    MoveAt(200, ItemX(), ItemY(1));
    MoveAt(400, ItemX(), ItemY(3));
    ClickAt(600, ItemX(), ItemY(0));
    EXPECT_EQ(Run(menu), 0);
    const TRect greyed{OriginX, ItemTop(2), OriginX + 140, ItemTop(2) + 40};
    for (int32_t y = 0; y < 480; ++y) {
        for (int32_t x = 0; x < 640; ++x) {
            TColor expected = Before->GetPixel(x, y);
            if (x >= greyed.Left && x < greyed.Right && y >= greyed.Top && y < greyed.Bottom) {
                // Greying halves each channel, 201 becoming 100, and stays on screen after the
                // menu ends. Everything outside the item must match the background.
                expected = RGBColor(RedOf(expected) >> 1, GreenOf(expected) >> 1, BlueOf(expected) >> 1);
            }
            ASSERT_EQ(BackBuffer->GetPixel(x, y), expected) << x << "," << y;
        }
    }
}

TEST_F(Menu, APressedButtonAndAPictureWithItsShadowAreUndone) {
    // The picture is 10 pixels wider than the items and 100 lines high, enough to lie under items
    // 0 and 1.
    auto file = content::TempArchive({{"MENUPIC", "VXC", content::MakeVXC(150, 100, [](int32_t x, int32_t y) {
                                           return RGBColor(uint8_t(x), uint8_t(y), 77);
                                       })}});
    TQAF archive(file.Path());
    TDBMenu menu = TitleMenuRecord();
    menu.PictureName = "MENUPIC";
    menu.MenuArchive = &archive;
    menu.Shadow = true;
    // Without the highlight frame, the chosen item is drawn as a pressed button.
    menu.Highlight = false;
    menu.Timeout = 0;
    bool pictureShown = false;
    bool pressedEdge = false;
    StoredOnPaint = [&] {
        // Column 145 lies right of the 140 pixel wide items, so pressing leaves it alone. The
        // pressed face moves one pixel right and down: menu point (31, 51) shows the picture's
        // (30, 50), while the edge at (30, 50) takes the colour of (0, 49), just above the item's
        // left corner.
        pictureShown |= BackBuffer->GetPixel(OriginX + 145, OriginY + 5) == RGBColor(145, 5, 77);
        // The pressed button's top edge takes the colour just above the item.
        // (The picture's pixel (x, y) is RGB(x, y, 77); item 1 starts at its line 50.)
        pressedEdge |= BackBuffer->GetPixel(OriginX + 30, ItemTop(1)) == RGBColor(0, 49, 77) &&
                       BackBuffer->GetPixel(OriginX + 31, ItemTop(1) + 1) == RGBColor(30, 50, 77);
    };
    ClickAt(300, ItemX(), ItemY(1));
    EXPECT_EQ(Run(menu), 1);
    EXPECT_TRUE(pictureShown);
    EXPECT_TRUE(pressedEdge);
    EXPECT_TRUE(SameBitmap(*BackBuffer, *Before));
}

TEST_F(Menu, TheTimerBarShrinksFromTheRight) {
    TDBMenu menu = TitleMenuRecord();
    menu.Timeout = 1000;
    menu.TimerBar = true;
    menu.TickInterval = 100;
    // Relative to the menu origin, so on the window the bar spans x 200 to 299 and y 337 to 346.
    menu.BarRect = TRect{0, 300, 100, 310};
    menu.BarColor = 0x00FF00;
    menu.BarBackColor = 0x0000FF;
    std::vector<int32_t> barEnds;
    StoredOnPaint = [&] {
        int32_t end = 0;
        while (end < 100 && BackBuffer->GetPixel(OriginX + end, OriginY + 305) == 0x00FF00) ++end;
        // Stores a length when it differs from the last one, so barEnds lists the steps and not
        // the paints.
        if (barEnds.empty() || barEnds.back() != end) barEnds.push_back(end);
    };
    EXPECT_EQ(Run(menu), MenuTimedOut);
    ASSERT_GE(barEnds.size(), 5u);
    EXPECT_EQ(barEnds.front(), 100);
    EXPECT_EQ(barEnds.back(), 0);
    // Sorted when read backwards means the bar does not grow at any step. With at least five
    // entries it shrinks gradually and not in one jump.
    EXPECT_TRUE(std::is_sorted(barEnds.rbegin(), barEnds.rend()));
}

// Pins the built-in records; the item positions, codes and timeout of the title menu are what the
// tests above count on.
TEST(MenuRecords, TitleAndMap) {
    const TDBMenu& title = TitleMenuRecord();
    EXPECT_EQ(title.LastItem, 4);
    EXPECT_EQ(title.ItemRects[3], (TRect{0, 150, 140, 190}));
    // The five listed codes are followed by 19 zeros from the array initialiser, so the unused
    // entries must be 0 too.
    EXPECT_EQ(title.ItemCodes, (std::array<int32_t, 24>{0, 1, 3, 5, 4}));
    EXPECT_FALSE(title.ItemFlash[3]);
    EXPECT_EQ(title.Timeout, 12000);
    EXPECT_EQ(title.MenuCursor, 7);
    const TDBMenu& map = MapMenuRecord();
    EXPECT_EQ(map.LastItem, 6);
    EXPECT_EQ(map.ItemRects[6], (TRect{6, 32, 186, 152}));
    EXPECT_EQ(map.ItemCodes[5], -1);
    EXPECT_TRUE(map.RedrawChosen);
    EXPECT_EQ(map.FlashCount, 2);
    EXPECT_EQ(map.Timeout, 0);
}

}  // namespace
}  // namespace kibbo
