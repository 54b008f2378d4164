// The script of timed input and the small value parsers of the command line.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "platform/backends/headless/headless_backend.h"
#include "platform/input_bindings.h"
#include "platform/key_names.h"

namespace kibbo::platform::headless {
namespace {

using Kind = InputEvent::Kind;

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// The whole word must be the number, so "12px" fails. Signed types accept a leading minus, but
// from_chars takes no plus, so "move +5 3" is refused.
template <typename T>
bool ParseNumber(std::string_view text, T& value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// The words are views into the line and must not outlive the text it points to. Carriage returns
// count as space, so scripts with Windows line ends parse the same.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        size_t j = i;
        while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
        if (j > i) words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

}  // namespace

bool ParseDisplayMode(std::string_view text, DisplayMode& mode) {
    int32_t values[3] = {};
    for (int i = 0; i < 3; ++i) {
        // The third number runs to the end of the text, which is what refuses a fourth part: in
        // "640x480x16x2" the last piece is "16x2" and fails as a number.
        const size_t x = i < 2 ? text.find('x') : text.size();
        if (x == std::string_view::npos) return false;
        if (!ParseNumber(text.substr(0, x), values[i]) || values[i] <= 0) return false;
        text.remove_prefix(i < 2 ? x + 1 : x);
    }
    mode = DisplayMode{values[0], values[1], values[2]};
    return true;
}

bool ParseDisplayModes(std::string_view text, std::vector<DisplayMode>& modes) {
    std::vector<DisplayMode> parsed;
    while (true) {
        const size_t comma = text.find(',');
        DisplayMode mode;
        // Without a comma, substr takes all that is left. An empty list or a trailing comma leaves
        // an empty piece, which fails, so a successful result holds at least one mode.
        if (!ParseDisplayMode(text.substr(0, comma), mode)) return false;
        parsed.push_back(mode);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    modes = std::move(parsed);
    return true;
}

// Collects into a local list and hands it over after the last line, so on failure the caller's
// events are unchanged and error names the line.
bool ParseScript(std::string_view text, std::vector<ScriptEvent>& events, std::string& error) {
    std::vector<ScriptEvent> parsed;
    uint32_t previous = 0;
    int lineNo = 0;
    while (!text.empty()) {
        const size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        ++lineNo;
        // The comment is cut before anything else is read, so a menu caption or a shot's file name
        // cannot contain '#'.
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const auto words = Words(line);
        if (words.empty()) continue;
        auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(lineNo) + ": " + what;
            return false;
        };
        if (words.size() < 2) return fail("expected TIME EVENT");

        std::string_view timeText = words[0];
        const bool relative = timeText.front() == '+';
        // A lone "+" leaves an empty text, which ParseNumber refuses as a bad time.
        if (relative) timeText.remove_prefix(1);
        // Wider than the clock so that a sum just past 32 bits is seen by the range check:
        // 4000000000 followed by "+400000000" gives 4400000000 and is refused, where 32 bits would
        // wrap to a small time.
        uint64_t time = 0;
        if (!ParseNumber(timeText, time)) return fail("bad time '" + std::string(words[0]) + "'");
        if (relative) time += previous;
        // The last 30 ms are kept free because tap and click add their release at 30 ms after the
        // given time.
        if (time > std::numeric_limits<uint32_t>::max() - 30) return fail("time out of range");
        const uint32_t at = uint32_t(time);
        // This is the line's own time, not that of a delayed release: after a tap at 100, "+10"
        // means 110, while the key is still down until 130.
        previous = at;

        const std::string event = Lower(words[1]);
        const size_t argCount = words.size() - 2;
        auto args = [&](size_t count) { return argCount == count; };
        // Indexes words without a check, so callers test the argument count first and rely on &&
        // to stop there.
        auto coordinates = [&](size_t first, InputEvent& e) {
            return ParseNumber(words[first], e.X) && ParseNumber(words[first + 1], e.Y);
        };
        auto button = [&](std::string_view word, MouseButton& b) {
            const std::string name = Lower(word);
            if (name == "left")
                b = MouseButton::Left;
            else if (name == "right")
                b = MouseButton::Right;
            else
                return false;
            return true;
        };
        auto key = [&](std::string_view word, InputEvent& e) {
            // Zero is taken as "no such key", which fails the line.
            e.Key = platform::KeyFromName(word);
            return e.Key != 0;
        };

        InputEvent e;
        if (event == "key") {
            if (!args(2)) return fail("key NAME down|up");
            if (!key(words[2], e)) return fail("unknown key '" + std::string(words[2]) + "'");
            const std::string direction = Lower(words[3]);
            if (direction != "down" && direction != "up") return fail("key NAME down|up");
            e.Type = direction == "down" ? Kind::KeyDown : Kind::KeyUp;
            parsed.push_back({at, e});
        } else if (event == "tap") {
            if (!args(1)) return fail("tap NAME");
            if (!key(words[2], e)) return fail("unknown key '" + std::string(words[2]) + "'");
            e.Type = Kind::KeyDown;
            parsed.push_back({at, e});
            // The list holds its own copy of the press, so the same event can be turned into the
            // release.
            e.Type = Kind::KeyUp;
            parsed.push_back({at + 30, e});
        } else if (event == "move") {
            if (!args(2) || !coordinates(2, e)) return fail("move X Y");
            e.Type = Kind::MouseMove;
            parsed.push_back({at, e});
        } else if (event == "press" || event == "release") {
            if (!args(3) || !button(words[2], e.Button) || !coordinates(3, e)) {
                return fail(event + " left|right X Y");
            }
            e.Type = event == "press" ? Kind::MouseDown : Kind::MouseUp;
            parsed.push_back({at, e});
        } else if (event == "click") {
            if (!args(2) || !coordinates(2, e)) return fail("click X Y");
            // Held for 30 ms as a hand would: the game polls the buttons, so a press and release at
            // the same instant would pass unseen by every loop that reads the held state.
            e.Type = Kind::MouseDown;
            parsed.push_back({at, e});
            e.Type = Kind::MouseUp;
            parsed.push_back({at + 30, e});
        } else if (event == "menu") {
            // The name is the rest of the line: an English caption has spaces.
            if (argCount < 1) return fail("menu NAME");
            // Finds the event word itself and not an earlier match, because the word before it has
            // already parsed as a time and holds digits with at most a plus. Cutting the line
            // here, and not joining words, keeps the spaces inside a caption as written.
            const size_t start = line.find(words[1]) + words[1].size();
            e.Type = Kind::MenuChoose;
            e.Name = std::string(Trim(line.substr(start)));
            parsed.push_back({at, e});
        } else if (event == "pad") {
            if (!args(2)) return fail("pad BUTTON down|up");
            const auto padButton = PadButtonFromName(words[2]);
            if (!padButton) return fail("unknown pad button '" + std::string(words[2]) + "'");
            const std::string direction = Lower(words[3]);
            if (direction != "down" && direction != "up") return fail("pad BUTTON down|up");
            e.Type = direction == "down" ? Kind::PadButtonDown : Kind::PadButtonUp;
            // Pad buttons and axes travel in the same Key field as keyboard keys, so the event's
            // Type decides how to read it; an axis puts its position in X.
            e.Key = int(*padButton);
            parsed.push_back({at, e});
        } else if (event == "axis") {
            if (!args(2)) return fail("axis NAME VALUE");
            const auto axis = PadAxisFromName(words[2]);
            if (!axis) return fail("unknown axis '" + std::string(words[2]) + "'");
            // Parsed as a wider integer first, so a value such as 40000 is refused here and not
            // wrapped into the 16-bit range.
            if (!ParseNumber(words[3], e.X) || e.X < -32768 || e.X > 32767) {
                return fail("axis value from -32768 to 32767");
            }
            e.Type = Kind::PadAxis;
            e.Key = int(*axis);
            parsed.push_back({at, e});
        } else if (event == "shot") {
            // The file is the rest of the line, so a name may hold spaces.
            const size_t start = line.find(words[1]) + words[1].size();
            const std::string_view file = Trim(line.substr(start));
            if (file.empty()) return fail("shot FILE");
            e.Type = Kind::Shot;
            e.Name = std::string(file);
            parsed.push_back({at, e});
        } else if (event == "quit") {
            if (!args(0)) return fail("quit takes no arguments");
            e.Type = Kind::CloseRequest;
            parsed.push_back({at, e});
        } else {
            return fail("unknown event '" + std::string(words[1]) + "'");
        }
    }
    // Delayed releases and absolute times can be out of order: a tap at 100 followed by a key at
    // 110 is collected as 100, 130, 110. The sort must be stable, or events of one time could
    // swap, such as a move and the press after it.
    std::stable_sort(parsed.begin(), parsed.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.AtMs < b.AtMs; });
    events = std::move(parsed);
    return true;
}

}  // namespace kibbo::platform::headless
