#include "shell/texts.h"

namespace kibbo {

std::string LowColourText() {
    return "２５６色以下では\r実行できません。\r画面のプロパティで変更してからもう一度始めてください。";
}

std::string MissingArchiveText(const std::string& folder) {
    return "ゲームデータ KIBBO.QAF を読み込めません。\r"
           "The game data KIBBO.QAF could not be read.\r"
           "Folder: " + folder;
}

}  // namespace kibbo
