/*
 * Picks each message by the language setting, asked anew at every call. Unless EnglishTexts()
 * holds, the text comes from a constant or function declared elsewhere; otherwise the English one
 * is put together here, with "\r" between its lines.
 */
#include "rules/engine_texts.h"

#include "platform/settings.h"
#include "board/history.h"
#include "board/stage_map.h"

namespace kibbo {

std::string DamagedHistoryText() {
    if (!platform::EnglishTexts()) return std::string(DamagedHistoryMessage);
    return "The save data are damaged.\rDelete the save data (HIST.DAT)\rand start the game again.";
}

// The order of the arguments matters: 3 and 5 read as data for Version 3 and a program of Version
// 5.
std::string VersionMismatchText(int32_t fileVersion, int32_t dataVersion) {
    if (!platform::EnglishTexts()) return VersionMismatchMessage(fileVersion, dataVersion);
    return "The save data are of another version.\rThe data on disk are for Version " + std::to_string(fileVersion) +
           ",\rthe program is Version " + std::to_string(dataVersion) + ".\rDelete HIST.DAT and start the game again.";
}

std::string OldStageFileText(std::string_view fileName) {
    if (!platform::EnglishTexts()) return OldStageFileMessage(fileName);
    return std::string(fileName) + " is a file of Version 4 or older.\rLoad and save it once, then try again.";
}

std::string UnreadableStageFileText(std::string_view fileName) {
    if (!platform::EnglishTexts()) return UnreadableStageFileMessage(fileName);
    return "The stage file " + std::string(fileName) + " could not be read.";
}

// The error text lands inside a sentence and the full stop is added here, so it should come
// without one.
std::string TextStageFileText(std::string_view fileName, std::string_view error) {
    if (!platform::EnglishTexts()) return TextStageFileMessage(fileName, error);
    return "The stage file " + std::string(fileName) + " is not a stage: " + std::string(error) + ".";
}

}  // namespace kibbo
