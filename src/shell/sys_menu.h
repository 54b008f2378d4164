#pragma once
// SysMenu, the game's popup menu during play: its fifteen items in menu order with their
// captions and initial states. The window builds its platform popup menu from this table; the
// commands are the window's click handlers.
#include <array>
#include <cstdint>
#include <string_view>

namespace kibbo {

enum class SysMenuCommand {
    None,  // Close1 and the separators: choosing it only closes the menu
    BackOne,
    UnDo,
    ReTry,
    MapBack,
    GoTitle,
    EndGame,
    Silenter,
    ChangeResoMenu,
    Effect,
};

struct TSysMenuItem {
    std::string_view Name;            // the component name ("-" captions are separators)
    std::string_view Caption;         // as the game has always shown it
    std::string_view EnglishCaption;  // with language = en
    SysMenuCommand Command;
    bool Enabled;
    bool Checked;
};

constexpr int32_t SysMenuItemCount = 15;

// The items as the window is created.
constexpr std::array<TSysMenuItem, SysMenuItemCount> SysMenuItems = {{
    {"Close1", "キャンセル/閉じる", "Cancel / close", SysMenuCommand::None, true, false},
    {"N5", "-", "-", SysMenuCommand::None, true, false},
    {"BackOne", "一歩だけ戻す", "Step back one", SysMenuCommand::BackOne, false, false},
    {"N7", "-", "-", SysMenuCommand::None, true, false},
    {"UnDo", "一手戻す(-100)", "Undo a move (-100)", SysMenuCommand::UnDo, false, false},
    {"N4", "-", "-", SysMenuCommand::None, true, false},
    {"ReTry", "面をやりなおす", "Retry the stage", SysMenuCommand::ReTry, true, false},
    {"N1", "-", "-", SysMenuCommand::None, true, false},
    {"MapBack", "一つ前の面に戻る", "Back to the previous stage", SysMenuCommand::MapBack, false, false},
    {"GoTitle", "Kibboタイトルに戻る", "Back to the Kibbo title", SysMenuCommand::GoTitle, true, false},
    {"EndGame", "ゲームを終える", "Quit the game", SysMenuCommand::EndGame, true, false},
    {"N3", "-", "-", SysMenuCommand::None, true, false},
    {"Silenter", "ＢＧＭ", "Music", SysMenuCommand::Silenter, true, true},
    {"ChangeResoMenu", "解像度を変える", "Change the display", SysMenuCommand::ChangeResoMenu, true, false},
    {"Effect", "画面効果", "Screen effects", SysMenuCommand::Effect, true, true},
}};

}  // namespace kibbo
