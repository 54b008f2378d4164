#pragma once
// A small reader of INI-style settings: `key = value` lines, `#` or `;` comment lines, blank
// lines and `[section]` headers (accepted and ignored: the file has one flat set of keys).
#include <string>
#include <string_view>
#include <vector>

namespace kibbo::platform {

struct IniEntry {
    int Line = 0;       // 1-based
    std::string Key;    // lower case, surrounding blanks removed
    std::string Value;  // surrounding blanks and one pair of double quotes removed
};

struct IniProblem {
    int Line = 0;
    std::string What;
};

struct IniContents {
    std::vector<IniEntry> Entries;     // in file order; a later key repeats an earlier one
    std::vector<IniProblem> Problems;  // lines that are none of the above
};

IniContents ParseIni(std::string_view text);

}  // namespace kibbo::platform
