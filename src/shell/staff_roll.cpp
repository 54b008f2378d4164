/*
 * Writes the staff text into the back buffer over the STAFF picture, one line a pass.
 * NextStaffLine cuts the raw archive bytes into views without copying them, StaffLineX centres
 * each view, and ShowStaffRoll picks the font, moves y down and pauses. The views point into the
 * loaded text, which therefore has to stay alive and unchanged while lines are read.
 */
#include "shell/staff_roll.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "archive/qaf.h"
#include "effects/reveal_effects.h"
#include "graphics/bitmap_x.h"
#include "graphics/fonts.h"
#include "platform/form.h"
#include "platform/module_resources.h"
#include "rules/game_window.h"
#include "runtime/clock_waits.h"
#include "shell/shell_state.h"

namespace kibbo {

namespace {

constexpr uint8_t CarriageReturn = 13;
constexpr char HeadingMark = '@';
constexpr std::string_view EndLine = ":END";
constexpr int32_t GlyphWidth = 9;
constexpr int32_t FirstY = 80;
constexpr int32_t HeadingStep = 22;
constexpr int32_t LineStep = 18;
constexpr int32_t LinePauseMs = 200;
constexpr int32_t EndWaitMs = 10000;

}  // namespace

bool NextStaffLine(std::span<const uint8_t> text, size_t& pos, std::string_view& line) {
    if (pos >= text.size()) return false;
    // Starting one byte on gives each line at least one byte, which line.front() in ShowStaffRoll
    // relies on. For "AB", CR, LF, "C" from 0, end stops at 2 and pos moves to 4.
    size_t end = pos + 1;
    while (end < text.size() && text[end] != CarriageReturn) ++end;
    line = std::string_view(reinterpret_cast<const char*>(text.data()) + pos, end - pos);
    pos = std::min(end + 2, text.size());
    return true;
}

int32_t StaffLineX(size_t cells) {
    // A line far wider than the screen starts far to the left; the drawing clips it.
    const int64_t half = int64_t(std::min<size_t>(cells, 1u << 24)) * GlyphWidth / 2;
    // Ten cells are 90 pixels wide, so the line starts at 320 - 45 = 275. The cap on cells keeps
    // the result within int32_t.
    return int32_t(320 - half);
}

void ShowStaffRoll(IGameWindow& window) {
    TBitmapX& back = window.Back();
    platform::Form& form = window.Window();
    const TQAF* archive = Archive.get();

    back.Clear(0, nullptr);
    window.SetWaitCursor(GameCursor::Busy, true);
    DrawEntryWithEffect(back, 0, 0, archive, "STAFF", RevealKind::Copy, 0, 0, nullptr);

    {
        const TBitmapX normalFont(platform::ProgramModule(), "MANW9E", "VXBMP");
        const TBitmapX headingFont(platform::ProgramModule(), "MANG9E", "VXBMP");
        std::vector<uint8_t> text;
        if (archive) {
            // Without an archive or this entry the text stays empty: the loop ends in its first
            // pass and only the background is shown for the final wait.
            if (std::optional<std::vector<uint8_t>> loaded = archive->LoadEntry("STAFFTXT")) text = std::move(*loaded);
        }
        // Steps are added before drawing, so a first heading lands at y = 102 and a plain first
        // line at 98.
        int32_t y = FirstY;
        size_t pos = 0;
        for (;;) {
            // Shows what the pass before drew. Because it precedes the end test, the last line is
            // shown too.
            form.Repaint();
            std::string_view line;
            if (!NextStaffLine(text, pos, line) || line == EndLine) break;
            if (line.front() == HeadingMark) {
                // Removed before the width is taken; otherwise the hidden mark would shift the
                // heading half a cell to the left.
                line.remove_prefix(1);
                y += HeadingStep;
                DrawFontText(back, headingFont, StaffLineX(line.size()), y, line, DrawMode::Copy, 0, 0);
            } else {
                y += LineStep;
                DrawFontText(back, normalFont, StaffLineX(line.size()), y, line, DrawMode::Copy, 0, 0);
            }
            Pause(LinePauseMs, true);
        }
    }

    window.SetWaitCursor(GameCursor::Click, true);
    WaitForInput(EndWaitMs);
    window.SetWaitCursor(GameCursor::Click, false);
}

}  // namespace kibbo
