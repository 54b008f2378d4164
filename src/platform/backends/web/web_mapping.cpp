/*
 * Turns what a page reports into the values the game works with: key numbers, a drawing scale,
 * arrow keys from touches, and facts picked out of trace lines. Each function works only from its
 * arguments and constant tables, so nothing is remembered between calls and no order of calls is
 * needed. Input that fits no rule gets a neutral answer (0, 1, nullopt or false) instead of an
 * error.
 */
#include "platform/backends/web/web_mapping.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/keys.h"

namespace kibbo::platform::web {
namespace {

// The table is searched by physical code and, for keypad digits, also by the typed key's name, so
// a changed entry can affect both lookups.
struct CodePair {
    std::string_view Code;
    int Vk;
};

// Keys named by their physical code.
constexpr CodePair NamedCodes[] = {
    {"Backspace", Vk::Back},
    {"Tab", Vk::Tab},
    {"Enter", Vk::Return},
    {"NumpadEnter", Vk::Return},
    {"ShiftLeft", Vk::Shift},
    {"ShiftRight", Vk::Shift},
    {"ControlLeft", Vk::Control},
    {"ControlRight", Vk::Control},
    {"AltLeft", Vk::Menu},
    {"AltRight", Vk::Menu},
    {"Pause", 0x13},
    {"CapsLock", 0x14},
    {"Escape", Vk::Escape},
    {"Space", Vk::Space},
    {"PageUp", 0x21},
    {"PageDown", 0x22},
    {"End", 0x23},
    {"Home", 0x24},
    {"ArrowLeft", Vk::Left},
    {"ArrowUp", Vk::Up},
    {"ArrowRight", Vk::Right},
    {"ArrowDown", Vk::Down},
    {"Insert", 0x2D},
    {"Delete", Vk::Delete},
    {"NumpadMultiply", 0x6A},
    {"NumpadAdd", 0x6B},
    {"NumpadSubtract", 0x6D},
    {"NumpadDivide", 0x6F},
    {"Semicolon", 0xBA},
    {"Equal", 0xBB},
    {"Comma", 0xBC},
    {"Minus", 0xBD},
    {"Period", 0xBE},
    {"Slash", 0xBF},
    {"Backquote", 0xC0},
    {"BracketLeft", 0xDB},
    {"Backslash", 0xDC},
    {"BracketRight", 0xDD},
    {"Quote", 0xDE},
};

// Both cases of a letter give the same number, and any other character gives 0.
int LetterOrDigit(char c) {
    if (c >= 'a' && c <= 'z') return Vk::A + (c - 'a');
    if (c >= 'A' && c <= 'Z') return Vk::A + (c - 'A');
    if (c >= '0' && c <= '9') return 0x30 + (c - '0');
    return 0;
}

// A move shorter than this (client pixels) is a tap.
constexpr int32_t SwipeThreshold = 16;

// "MS WORD ..." -> the part after "MS ", when the line has that shape.
std::optional<std::string_view> AfterTime(std::string_view line) {
    const size_t space = line.find(' ');
    if (space == std::string_view::npos || space == 0) return std::nullopt;
    for (size_t i = 0; i < space; ++i) {
        if (line[i] < '0' || line[i] > '9') return std::nullopt;
    }
    // The result is a view into the caller's line, valid only as long as that text.
    return line.substr(space + 1);
}

}  // namespace

int VirtualKeyOf(std::string_view code, std::string_view key) {
    for (const CodePair& pair : NamedCodes) {
        if (pair.Code == code) return pair.Vk;
    }
    if (code.size() == 4 && code.substr(0, 3) == "Key") return LetterOrDigit(code[3]);
    if (code.size() == 6 && code.substr(0, 5) == "Digit") return LetterOrDigit(code[5]);
    // The keypad: its digit with NumLock on, the navigation key it types with NumLock off, as on
    // the desktop.
    if (code.size() == 7 && code.substr(0, 6) == "Numpad" && code[6] >= '0' && code[6] <= '9') {
        // With NumLock off, "Numpad4" arrives with the key "ArrowLeft", which the table turns into
        // Vk::Left. With NumLock on the key is "4", no entry matches, and the result is 0x64.
        for (const CodePair& pair : NamedCodes) {
            if (pair.Code == key) return pair.Vk;
        }
        return 0x60 + (code[6] - '0');
    }
    if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
        // The copy gives atoi the terminating zero a view lacks. "F5" yields 0x74; text without a
        // number yields 0 and falls through.
        const int number = std::atoi(std::string(code.substr(1)).c_str());
        if (number >= 1 && number <= 24) return 0x70 + number - 1;
    }
    // A layout or device that gives no code we know: the typed character.
    if (key.size() == 1) return LetterOrDigit(key[0]);
    return 0;
}

int CanvasScale(double pageWidth, double pageHeight, int32_t clientWidth, int32_t clientHeight) {
    // Keeps a zero size out of the divisions below.
    if (clientWidth <= 0 || clientHeight <= 0) return 1;
    // The tighter side decides: a 320x200 client on a 1000x700 page gives 3.125 and 3.5, so the
    // scale is 3.
    const double fit = std::min(pageWidth / clientWidth, pageHeight / clientHeight);
    return std::max(1, int(std::floor(fit)));
}

std::optional<int> SwipeKey(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int32_t dx = x1 - x0;
    const int32_t dy = y1 - y0;
    // Each axis is tested alone, so a move of (15, 15) is still a tap while (16, 0) is a swipe.
    if (std::abs(dx) < SwipeThreshold && std::abs(dy) < SwipeThreshold) return std::nullopt;
    // An exact diagonal counts as horizontal.
    if (std::abs(dx) >= std::abs(dy)) return dx > 0 ? Vk::Right : Vk::Left;
    return dy > 0 ? Vk::Down : Vk::Up;
}

std::optional<std::string> VerdictOf(std::string_view traceLine) {
    const auto rest = AfterTime(traceLine);
    if (!rest) return std::nullopt;
    // The trailing space makes the whole word match: "1200 cleared 340 5000" returns "cleared 340
    // 5000".
    if (rest->starts_with("cleared ") || rest->starts_with("not-cleared ")) return std::string(*rest);
    return std::nullopt;
}

bool IsSaveLine(std::string_view traceLine) {
    const auto rest = AfterTime(traceLine);
    return rest && rest->starts_with("save ");
}

}  // namespace kibbo::platform::web
