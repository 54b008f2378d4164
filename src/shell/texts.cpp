/*
 * Builds the shell's message box texts; LowColourText and MissingArchiveText follow the language
 * setting, while the other two have fixed wording with the caller's folder or recording put in.
 */
#include "shell/texts.h"

#include "runtime/save_location.h"
#include "platform/settings.h"

namespace kibbo {

std::string LowColourText() {
    return std::string(platform::Localized(
        "２５６色以下では\r実行できません。\r画面のプロパティで変更してからもう一度始めてください。",
        "The game cannot run with 256 colours or fewer.\rChange the display settings and start it again."));
}

// The folder is joined to the file name as it stands, so it needs its trailing '/': "data/" gives
// "data/KIBBO.QAF".
std::string MissingArchiveText(const std::string& folder) {
    if (platform::EnglishTexts()) {
        return MessageAboutFile("The game data KIBBO.QAF could not be read.", folder + "KIBBO.QAF");
    }
    return MessageAboutFile(
        "ゲームデータ KIBBO.QAF を読み込めません。\r"
        "The game data KIBBO.QAF could not be read.",
        folder + "KIBBO.QAF");
}

std::string EmptyArchiveText(const std::string& folder) {
    return "ゲームデータ KIBBO.QAF にデータがありません。\r"
           "The game data KIBBO.QAF holds no entries: no stage count (STAGENUM), no maps (MAP000...).\r"
           "Folder: " +
           folder;
}

std::string UnreadableRecordingText(const std::string& recording) {
    return "The recording " + recording + " is not a file that can be read; nothing was replayed.";
}

}  // namespace kibbo
