#pragma once
// The table of the ten best totals, one screen of the title's attract sequence.
#include <cstdint>
#include <span>

#include "base/types.h"

namespace kibbo {

class IGameWindow;

constexpr int32_t HighScoreRows = 10;

// Row `rank` (0 the best): its rectangle on the screen and its colour, blue turning to purple
// down the table.
TRect HighScoreRowRect(int32_t rank);
TColor HighScoreRowColor(int32_t rank);

// Shows the ten best of highScores (entries past its end count as 0), each row unrolling on the
// window with the effects option on, else appearing row by row; then leaves the game mode at the
// title, waits up to ten seconds for a click or key, and flips skipHighScores.
void ShowHighScores(IGameWindow& window, std::span<const int32_t> highScores, bool& skipHighScores);

}  // namespace kibbo
