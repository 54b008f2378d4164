#pragma once
// The texts the shell shows in message boxes. Lines are joined by carriage returns.
#include <string>

namespace kibbo {

// The colour-depth refusal, as the game has always shown it.
std::string LowColourText();
// KIBBO.QAF missing or unreadable: names the file and the folder looked in.
std::string MissingArchiveText(const std::string& folder);

}  // namespace kibbo
