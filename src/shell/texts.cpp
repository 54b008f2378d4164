#include "shell/texts.h"

#include "runtime/save_location.h"

namespace kibbo {

std::string LowColourText() {
    return "２５６色以下では\r実行できません。\r画面のプロパティで変更してからもう一度始めてください。";
}

std::string MissingArchiveText(const std::string& folder) {
    return MessageAboutFile("ゲームデータ KIBBO.QAF を読み込めません。\r"
                            "The game data KIBBO.QAF could not be read.",
                            folder + "KIBBO.QAF");
}

}  // namespace kibbo
