#pragma once
// The rules' message boxes in the language of the settings: the Japanese texts exactly as the
// game has always shown them, or their English counterparts.
#include <cstdint>
#include <string>
#include <string_view>

namespace kibbo {

std::string DamagedHistoryText();
std::string VersionMismatchText(int32_t fileVersion, int32_t dataVersion);
std::string OldStageFileText(std::string_view fileName);
std::string UnreadableStageFileText(std::string_view fileName);
std::string TextStageFileText(std::string_view fileName, std::string_view error);

}  // namespace kibbo
