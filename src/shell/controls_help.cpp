/*
 * Turns the current input bindings into a table of texts and paints it with the system menu's
 * captions over a dimmed picture of the game. DrawControlsHelp asks ControlsRows for the table,
 * which gathers names through the small helpers above it and mixes in fixed texts for inputs that
 * are not looked up in the bindings. Nothing is cached: each call reads the bindings and the
 * language setting anew. Layout runs from top to bottom through one y coordinate, so an added row
 * pushes down everything but the footer.
 */
#include "shell/controls_help.h"

#include <algorithm>

#include "platform/key_names.h"
#include "platform/keys.h"
#include "platform/settings.h"
#include "platform/raster/canvas.h"
#include "shell/sys_menu.h"

namespace kibbo {
namespace {

using platform::Action;
using platform::Localized;

// The title menu's highlight and the version line's white over a black drop shadow.
constexpr TColor FrameColour = 0x53FFE0;
constexpr TColor HeadingColour = 0x45E3FF;
constexpr TColor TextColour = 0xFFFFFF;
constexpr TColor ShadowColour = 0x000000;
constexpr TColor PanelColour = 0x301808;
// The step between table rows; LineHeight is the step between the wrapped lines of menu captions.
constexpr int32_t RowHeight = 20;
constexpr int32_t LineHeight = 18;

std::string PadButtons(const platform::InputBindings& bindings, Action action) {
    // Indexed like bindings.PadButtons, so the order must match it. An empty name keeps a button
    // out of the list even when it is bound.
    static constexpr const char* Shown[platform::PadButtonCount] = {
        "A", "B", "X", "Y", "Back", "Guide", "Start", "L3", "R3", "LB", "RB", "", "", "", ""};
    std::string text;
    for (size_t b = 0; b < platform::PadButtonCount; ++b) {
        if (bindings.PadButtons[b] != action || Shown[b][0] == '\0') continue;
        if (!text.empty()) text += ", ";
        text += Shown[b];
    }
    return text;
}

std::string KeysOf(const platform::InputBindings& bindings, Action action) {
    std::string text;
    for (int key : bindings.Keys[size_t(action)]) {
        const std::string name = platform::KeyName(key);
        // A key without a name is left out before the comma is added, so it leaves no gap in the
        // list.
        if (name.empty()) continue;
        if (!text.empty()) text += ", ";
        text += name;
    }
    return text;
}

// Puts the comma only between two non-empty texts, so an action with no key bound shows just
// "right click", not ", right click".
std::string Joined(std::string a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a + ", " + b;
}

}  // namespace

std::vector<ControlsRow> ControlsRows(const platform::InputBindings& b) {
    // The four arrows and the keypad's four are named as groups; other keys one by one.
    const auto moves = [&] {
        // Directions, arrows and keypad are paired by index: up, down, left, right in all three.
        constexpr Action Directions[] = {Action::Up, Action::Down, Action::Left, Action::Right};
        const int arrows[] = {Vk::Up, Vk::Down, Vk::Left, Vk::Right};
        const int keypad[] = {Vk::Numpad0 + 8, Vk::Numpad0 + 2, Vk::Numpad0 + 4, Vk::Numpad0 + 6};
        // A group counts only when each of its four keys is bound to its own direction. With one
        // arrow rebound, the remaining three are listed singly below.
        auto allBound = [&](const int(&keys)[4]) {
            for (size_t i = 0; i < 4; ++i) {
                const auto& list = b.Keys[size_t(Directions[i])];
                if (std::find(list.begin(), list.end(), keys[i]) == list.end()) return false;
            }
            return true;
        };
        const bool withArrows = allBound(arrows);
        const bool withKeypad = allBound(keypad);
        std::string text;
        if (withArrows) text = std::string(Localized("矢印キー", "arrows"));
        if (withKeypad) text = Joined(text, std::string(Localized("テンキー", "keypad")));
        std::string others;
        for (size_t i = 0; i < 4; ++i) {
            for (int key : b.Keys[size_t(Directions[i])]) {
                // Only a key in its own direction is covered by the group name; an up arrow that
                // is also bound to Down is still listed.
                if ((withArrows && key == arrows[i]) || (withKeypad && key == keypad[i])) continue;
                const std::string name = platform::KeyName(key);
                // Single keys are parted by spaces, the groups by commas: arrows plus W, S, A and
                // D read "arrows, W S A D".
                if (!name.empty()) others += (others.empty() ? "" : " ") + name;
            }
        }
        return Joined(text, others);
    }();
    std::vector<ControlsRow> rows;
    // The heading must stay first, because DrawControlsHelp picks out row 0 by its index for
    // colour and spacing.
    rows.push_back({std::string(Localized("操作", "Action")), std::string(Localized("キー・マウス", "Keys and mouse")),
                    std::string(Localized("パッド", "Gamepad"))});
    rows.push_back({std::string(Localized("移動", "Move")),
                    Joined(moves, std::string(Localized("左クリック", "left click"))),
                    std::string(Localized("十字キー, 左スティック", "d-pad, left stick"))});
    rows.push_back({std::string(Localized("決定・場面を進める", "Choose, go on")), KeysOf(b, Action::Confirm),
                    PadButtons(b, Action::Confirm)});
    rows.push_back({std::string(Localized("取り消し", "Cancel")),
                    Joined(KeysOf(b, Action::Cancel), std::string(Localized("右クリック", "right click"))),
                    PadButtons(b, Action::Cancel)});
    rows.push_back({std::string(Localized("システムメニュー", "System menu")),
                    Joined(KeysOf(b, Action::SystemMenu), std::string(Localized("右クリック", "right click"))),
                    PadButtons(b, Action::SystemMenu)});
    rows.push_back({std::string(Localized("一手戻す(-100)", "Undo a move (-100)")), KeysOf(b, Action::Undo),
                    PadButtons(b, Action::Undo)});
    rows.push_back({std::string(Localized("一歩だけ戻す", "Step back one")), KeysOf(b, Action::StepBack),
                    PadButtons(b, Action::StepBack)});
    rows.push_back({std::string(Localized("タイトルに戻る", "Back to the title")),
                    std::string(Localized("システムメニュー", "system menu")), PadButtons(b, Action::Title)});
    // Alt+Enter is fixed text because TGame::SysKeyDown handles it without consulting the
    // bindings; the same holds for Alt+F4 in the last row.
    rows.push_back({std::string(Localized("全画面", "Fullscreen")), Joined("Alt+Enter", KeysOf(b, Action::Fullscreen)),
                    PadButtons(b, Action::Fullscreen)});
    rows.push_back({std::string(Localized("画面を保存", "Screenshot")), KeysOf(b, Action::Screenshot),
                    PadButtons(b, Action::Screenshot)});
    rows.push_back(
        {std::string(Localized("この説明", "This help")), KeysOf(b, Action::Help), PadButtons(b, Action::Help)});
    rows.push_back({std::string(Localized("ゲームを終える", "Quit")), "Alt+F4", ""});
    return rows;
}

raster::Bitmap DrawControlsHelp(const raster::Bitmap& under, const platform::InputBindings& bindings) {
    raster::Bitmap picture(640, 480);
    // With a picture of another size the copy is skipped and the panel is drawn on the new bitmap
    // as it was created.
    if (under.Width() == picture.Width() && under.Height() == picture.Height()) {
        // The game stays in sight, at half its brightness.
        const auto from = under.Pixels();
        auto to = picture.Pixels();
        // Each byte is halved by itself, 255 becoming 127, so no bit spills into its neighbour.
        for (size_t i = 0; i < to.size() && i < from.size(); ++i) to[i] = uint8_t(from[i] >> 1);
    }
    raster::Canvas& canvas = picture.GetCanvas();
    const TRect panel{40, 30, 600, 450};
    canvas.GetBrush().Style = raster::BrushStyle::Solid;
    canvas.GetBrush().Color = FrameColour;
    // The whole panel is filled in the frame's colour, then all but two pixels at each edge is
    // covered, which leaves the border.
    canvas.FillRect(panel);
    canvas.GetBrush().Color = PanelColour;
    canvas.FillRect(TRect{panel.Left + 2, panel.Top + 2, panel.Right - 2, panel.Bottom - 2});
    // A solid brush would paint a box behind each text, and the second pass of the lambda below
    // would wipe out the shadow of the first.
    canvas.GetBrush().Style = raster::BrushStyle::Clear;
    auto text = [&](int32_t x, int32_t y, const std::string& line, TColor colour) {
        canvas.FontColor = ShadowColour;
        canvas.TextOut(x + 1, y + 1, line);
        canvas.FontColor = colour;
        canvas.TextOut(x, y, line);
    };
    const std::string title(Localized("操作方法", "Controls"));
    // 320 is the middle of the picture and also of the panel, which spans 40 to 600.
    text(320 - canvas.TextWidth(title) / 2, panel.Top + 14, title, HeadingColour);
    const std::vector<ControlsRow> rows = ControlsRows(bindings);
    const int32_t columns[3] = {panel.Left + 20, panel.Left + 190, panel.Left + 410};
    int32_t y = panel.Top + 48;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TColor colour = i == 0 ? HeadingColour : TextColour;
        text(columns[0], y, rows[i].What, colour);
        text(columns[1], y, rows[i].Keys, colour);
        text(columns[2], y, rows[i].Pad, colour);
        // The heading takes 26 pixels and the eleven rows after it 20 each, so y goes from 78 to
        // 324.
        y += i == 0 ? RowHeight + 6 : RowHeight;
    }
    // The system menu's commands, as its items read, wrapped to the panel.
    y += 8;
    text(columns[0], y, std::string(Localized("システムメニューの項目:", "In the system menu:")), HeadingColour);
    y += LineHeight;
    const std::string separator(Localized("・", " / "));
    std::string line;
    for (const TSysMenuItem& item : SysMenuItems) {
        // "-" marks a separator line of the menu, not a command.
        if (item.Caption == "-") continue;
        const std::string caption(platform::EnglishTexts() ? item.EnglishCaption : item.Caption);
        const std::string longer = line.empty() ? caption : line + separator + caption;
        // Captions are added until the next would pass 520 pixels, the panel's 560 less 20 at
        // either side. The test for an empty line lets a caption that is too wide by itself still
        // go on a line of its own, with no blank line before it.
        if (!line.empty() && canvas.TextWidth(longer) > panel.Width() - 40) {
            text(columns[0], y, line, TextColour);
            y += LineHeight;
            line = caption;
        } else {
            line = longer;
        }
    }
    // The loop draws a line only when the next caption overflows it, so the last one is still
    // waiting here.
    if (!line.empty()) text(columns[0], y, line, TextColour);
    const std::string footer(Localized("何かキーを押すと閉じます", "Press any key to close"));
    // The footer is fixed at y 426 whatever stands above. Captions start at 350, so four lines fit
    // (350, 368, 386, 404); a fifth at 422 would run into it, and each new table row takes 20
    // pixels from that room.
    text(320 - canvas.TextWidth(footer) / 2, panel.Bottom - 24, footer, HeadingColour);
    return picture;
}

}  // namespace kibbo
