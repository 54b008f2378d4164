#pragma once
// The texts the shell shows in message boxes. Lines are joined by carriage returns.
#include <string>

namespace kibbo {

// The colour-depth refusal, as the game has always shown it.
std::string LowColourText();
// KIBBO.QAF missing or unreadable: names the file and the folder looked in.
std::string MissingArchiveText(const std::string& folder);
// KIBBO.QAF opens but holds no entries: names what the game cannot start without.
std::string EmptyArchiveText(const std::string& folder);
// A replay with no player whose recording is not a plain file: nothing would ever end the run.
std::string UnreadableRecordingText(const std::string& recording);

}  // namespace kibbo
