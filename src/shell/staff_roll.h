#pragma once
// The staff roll: lines of the archive's staff text written down the screen, centred, over the
// roll's background, one every 200 ms.
//
// The text: lines of single-byte characters, each ended by CR LF; a line ":END" ends it; a line
// starting with "@" is a heading (the "@" is not shown), written in the heading font.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kibbo {

class IGameWindow;

// The line that starts at pos: up to the first CR at least one byte on, or to the end of the
// text when there is none. pos moves past the line and the two bytes of its CR LF (never past the
// end). False, line untouched, once pos has reached the end. A line is never empty, so an empty
// line of a damaged text joins the next one (its CR LF kept as two blank cells).
bool NextStaffLine(std::span<const uint8_t> text, size_t& pos, std::string_view& line);

// Where a line of `cells` characters of the 9-pixel fonts starts so that it is centred on x = 320.
int32_t StaffLineX(size_t cells);

// Shows the roll to the ":END" line (or the end of the text), then waits up to ten seconds for a
// click or key.
void ShowStaffRoll(IGameWindow& window);

}  // namespace kibbo
