/*
 * Turns key names into virtual key numbers and back again. Letters, digits, keypad digits and
 * function keys are computed as offsets from the first number of their run in keys.h, and the
 * other named keys come from a table searched in order. Reading ignores case and takes several
 * spellings, while writing gives one spelling per key, which the reader turns back into the same
 * number.
 */
#include "platform/key_names.h"

#include <cctype>
#include <charconv>
#include <utility>

#include "platform/keys.h"

namespace kibbo::platform {
namespace {

// KeyName searches this table too, so the spelling here is the one written back. Each key has one
// row; a second spelling goes into OtherNames.
constexpr std::pair<const char*, int> NamedKeys[] = {
    {"Left", Vk::Left},     {"Right", Vk::Right},       {"Up", Vk::Up},       {"Down", Vk::Down},
    {"Space", Vk::Space},   {"Enter", Vk::Return},      {"Esc", Vk::Escape},  {"Shift", Vk::Shift},
    {"Ctrl", Vk::Control},  {"Alt", Vk::Menu},          {"Tab", Vk::Tab},     {"Backspace", Vk::Back},
    {"Delete", Vk::Delete}, {"Insert", Vk::Insert},     {"Home", Vk::Home},   {"End", Vk::End},
    {"PageUp", Vk::PageUp}, {"PageDown", Vk::PageDown}, {"Clear", Vk::Clear},
};
// Other spellings that are read but never written.
constexpr std::pair<const char*, int> OtherNames[] = {
    {"Return", Vk::Return},
    {"Escape", Vk::Escape},
    {"Control", Vk::Control},
    {"Del", Vk::Delete},
};

// The casts matter: std::tolower is undefined for a negative char, which a non-ASCII byte becomes
// where char is signed.
bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The comparison is strict, so a bare prefix does not count and the caller has at least one
// character left to read as a number.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() > prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

// The whole text must be a number: "12x", an empty text and an overflowing value all give -1. A
// minus sign is accepted, so callers check the range themselves.
int NumberOf(std::string_view text) {
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : -1;
}

}  // namespace

int KeyFromName(std::string_view name) {
    // Single characters are settled first, so "F" is the letter and "5" is the digit above the
    // letters, not the keypad's.
    if (name.size() == 1) {
        const char c = char(std::tolower(static_cast<unsigned char>(name[0])));
        if (c >= 'a' && c <= 'z') return Vk::A + (c - 'a');
        if (c >= '0' && c <= '9') return Vk::Digit0 + (c - '0');
        if (c == '.') return Vk::Period;
        if (c == '/') return Vk::Slash;
        if (c == '-') return Vk::Minus;
        return 0;
    }
    for (const auto& [keyName, vk] : NamedKeys) {
        if (SameText(name, keyName)) return vk;
    }
    for (const auto& [keyName, vk] : OtherNames) {
        if (SameText(name, keyName)) return vk;
    }
    for (std::string_view prefix : {"Numpad", "KP"}) {
        if (StartsWith(name, prefix)) {
            const int digit = NumberOf(name.substr(prefix.size()));
            // The length check refuses "Numpad05", which would otherwise parse as 5.
            if (name.size() == prefix.size() + 1 && digit >= 0 && digit <= 9) return Vk::Numpad0 + digit;
        }
    }
    if (StartsWith(name, "F")) {
        const int number = NumberOf(name.substr(1));
        // "F12" gives 0x70 + 12 - 1 = 0x7B.
        if (number >= 1 && number <= 24) return Vk::F1 + number - 1;
    }
    return 0;
}

std::string KeyName(int virtualKey) {
    if (virtualKey >= Vk::A && virtualKey <= Vk::Z) return std::string(1, char('A' + virtualKey - Vk::A));
    if (virtualKey >= Vk::Digit0 && virtualKey <= Vk::Digit0 + 9)
        return std::string(1, char('0' + virtualKey - Vk::Digit0));
    if (virtualKey == Vk::Period) return ".";
    if (virtualKey == Vk::Slash) return "/";
    if (virtualKey == Vk::Minus) return "-";
    if (virtualKey >= Vk::Numpad0 && virtualKey <= Vk::Numpad0 + 9)
        return "Numpad" + std::to_string(virtualKey - Vk::Numpad0);
    if (virtualKey >= Vk::F1 && virtualKey < Vk::F1 + 24) return "F" + std::to_string(virtualKey - Vk::F1 + 1);
    for (const auto& [keyName, vk] : NamedKeys) {
        if (vk == virtualKey) return keyName;
    }
    return "";
}

}  // namespace kibbo::platform
