/*
 * Splits text into lines and makes of each an entry, a problem or nothing. A bad line is recorded
 * with its number and reading goes on, so one mistake does not cost the other settings.
 */
#include "platform/ini_file.h"

#include <cctype>

namespace kibbo::platform {
namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

IniContents ParseIni(std::string_view text) {
    IniContents contents;
    int lineNo = 0;
    // A byte-order mark left by some editors is no part of the first key.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    while (!text.empty()) {
        const size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        ++lineNo;
        // Also takes off the carriage return of a Windows line ending.
        line = Trim(line);
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        if (line.front() == '[') {
            if (line.back() != ']') contents.Problems.push_back({lineNo, "a section header without ']'"});
            continue;
        }
        // Only the first '=' divides, so 'a=b=c' is key a with value b=c.
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            contents.Problems.push_back({lineNo, "expected 'key = value'"});
            continue;
        }
        const std::string_view key = Trim(line.substr(0, equals));
        std::string_view value = Trim(line.substr(equals + 1));
        if (key.empty()) {
            contents.Problems.push_back({lineNo, "a value without a key"});
            continue;
        }
        // Unquoted after trimming, so blanks inside the quotes survive; the size check keeps a
        // lone quote from counting as a pair.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // Repeated keys are all kept, and a '#' after a value stays part of it.
        contents.Entries.push_back({lineNo, Lower(key), std::string(value)});
    }
    return contents;
}

}  // namespace kibbo::platform
