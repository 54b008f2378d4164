/*
 * Turns a stage between three shapes: the binary map bytes, the designers' text and a StageFile in
 * memory. Both parsers fill a local StageFile and move it into the caller's at the very end, so a
 * failed parse leaves the old stage as it was and explains itself in error. The legend table
 * drives cell characters in both directions, and header "char" lines extend it for one text.
 * Author bytes stay Shift-JIS in memory and pass through iconv on the way to or from UTF-8, with
 * escapes for what does not convert.
 */
#include "board/stage_text.h"

#include <iconv.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <map>
#include <set>

#include "board/stage_map.h"
#include "base/buffer_access.h"

namespace kibbo {

namespace {

// Characters and codes must both stay unique: ParseStageText loads the table into a map, where a
// repeated character would keep its last code, while LegendChar returns the first entry with a
// code. Changing a character also changes how existing text files read.
constexpr LegendEntry Legend[] = {
    {'.', 0, "empty (outside the stage; never drawn, never entered)"},
    {' ', 4, "floor"},
    {'@', 5, "player start (floor)"},
    {'o', 2, "hole"},
    {'E', 3, "open exit"},
    {'e', 6, "closed exit (opens when the key is taken)"},
    {'k', 7, "key"},
    {'%', 9, "cracked brick wall (only a chain breaks it)"},
    {'&', 10, "cracked stone wall (only a chain breaks it)"},
    {'b', 24, "breakable block"},
    {'X', 25, "exit block"},
    {'K', 26, "key block"},
    {'1', 28, "bomb, colour 1 (red)"},
    {'2', 29, "bomb, colour 2 (blue)"},
    {'3', 30, "bomb, colour 3 (green)"},
    {'4', 31, "bomb, colour 4 (yellow)"},
    {'5', 32, "bomb, colour 5 (purple)"},
    {'*', 36, "chain bomb"},
    // Solid pieces: walls and decorations with no rule of their own.
    {'#', 1, "stone wall"},
    {'=', 8, "brick wall"},
    {'H', 11, "hedge"},
    {'~', 12, "water"},
    {'F', 13, "fence"},
    {'I', 14, "pillar"},
    {'T', 15, "tree"},
    {'S', 16, "steel wall"},
    {'C', 17, "crystal"},
    {'B', 18, "barrel"},
    {'p', 19, "potted plant"},
    {'R', 20, "boulder"},
    {'L', 21, "lava"},
    {'i', 22, "ice wall"},
    {'Q', 23, "castle wall"},
    {'s', 27, "sand wall"},
    {'m', 33, "mushroom"},
    {'!', 34, "signpost"},
    {'l', 35, "lamp"},
    {'w', 37, "plank wall"},
    {'M', 38, "marble wall"},
    {'g', 39, "mossy wall"},
    {'c', 40, "cliff"},
};

constexpr std::string_view MapLine = "map";

// Appends the word low byte first, whatever the machine's own order. Going through uint32_t makes
// the shift well defined for negatives: 300 gives 2C 01 00 00, and -1 gives FF four times.
void PutWord(std::vector<uint8_t>& out, int32_t value) {
    for (int k = 0; k < 4; ++k) out.push_back(uint8_t(uint32_t(value) >> (8 * k)));
}

// The Windows code page the stored texts use; a C library that does not know it by that name (the
// browser build's) has its Shift_JIS, which differs only in a few rare characters.
iconv_t OpenConversion(const char* to, const char* from) {
    // The first attempt uses the names as given. On failure, whichever side is CP932 is swapped
    // for SHIFT_JIS and the other side is kept; the caller must still test the result for
    // iconv_t(-1).
    iconv_t cd = iconv_open(to, from);
    if (cd != iconv_t(-1)) return cd;
    const std::string_view codePage = "CP932";
    return iconv_open(to == codePage ? "SHIFT_JIS" : to, from == codePage ? "SHIFT_JIS" : from);
}

// Strict conversion: one byte sequence that is invalid, cut short or not representable fails the
// whole text, and out then keeps its old value. Empty input gives empty output.
bool Convert(const char* to, const char* from, std::string_view in, std::string& out) {
    iconv_t cd = OpenConversion(to, from);
    if (cd == iconv_t(-1)) return false;
    std::string result;
    // iconv wants a non-const source pointer and advances it, so it works on a private copy.
    std::string input(in);
    char* src = input.data();
    size_t srcLeft = input.size();
    char buffer[256];
    bool ok = true;
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        // Output is taken before the error is looked at, because a call that stops with E2BIG has
        // already filled part of the buffer. E2BIG just means another round with an empty buffer;
        // srcLeft carries the progress from round to round.
        result.append(buffer, size_t(dst - buffer));
        if (r == size_t(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    if (ok) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        // A call without input makes iconv write whatever closing sequence or held-back character
        // the target encoding still needs.
        if (iconv(cd, nullptr, nullptr, &dst, &dstLeft) == size_t(-1)) ok = false;
        result.append(buffer, size_t(dst - buffer));
    }
    // Reached on success and failure alike, so the descriptor is released on both paths; an early
    // return from the loop would leak it.
    iconv_close(cd);
    if (ok) out = std::move(result);
    return ok;
}

// Strips spaces and tabs at both ends and returns a view into the caller's text, which has to
// outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The cast matters where char is signed: a byte such as 0x82 would otherwise compare as a negative
// number.
bool PrintableAscii(char c) { return uint8_t(c) >= 0x20 && uint8_t(c) < 0x7F; }

std::string LineError(size_t line, const std::string& message) {
    return "line " + std::to_string(line) + ": " + message;
}

// A header word: decimal (a signed 32-bit value) or 0x hex (any 32-bit pattern).
bool ParseWord(std::string_view s, int32_t& word) {
    if (s.empty()) return false;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    // from_chars does not accept a 0x prefix, so it is skipped by hand. A bare "0x" fails the size
    // test, falls through to decimal and is refused there, since parsing stops at the x.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        uint32_t u = 0;
        // Parsing as unsigned lets the top bit be set: 0xFFFFFFFF becomes -1, which the decimal
        // form writes as -1.
        auto [end, ec] = std::from_chars(first + 2, last, u, 16);
        if (ec != std::errc() || end != last) return false;
        word = int32_t(u);
        return true;
    }
    int32_t v = 0;
    auto [end, ec] = std::from_chars(first, last, v, 10);
    // Comparing end with last refuses trailing characters such as "12a"; a value beyond 32 bits,
    // such as 2147483648, sets ec.
    if (ec != std::errc() || end != last) return false;
    word = v;
    return true;
}

// The range test also catches hex patterns that turn negative, so 0xFFFFFFFF is refused while 0xFF
// gives 255.
bool ParseByte(std::string_view s, uint8_t& byte) {
    int32_t v = 0;
    if (!ParseWord(s, v) || v < 0 || v > 255) return false;
    byte = uint8_t(v);
    return true;
}

// A header word given as one of two words or as a number.
bool ParseSwitch(std::string_view s, std::string_view yes, std::string_view no, int32_t yesValue, int32_t noValue,
                 int32_t& word) {
    // The words are matched exactly, case included; "Yes" goes on to ParseWord and fails. The two
    // values are parameters because centre stores yes as 0 and disguised-exit stores it as 1.
    if (s == yes) {
        word = yesValue;
        return true;
    }
    if (s == no) {
        word = noValue;
        return true;
    }
    return ParseWord(s, word);
}

// Inverse of ParseSwitch when given the same pair of values; any other word, say 5, is written as
// a number and reads back unchanged.
std::string SwitchText(int32_t word, int32_t yesValue, int32_t noValue) {
    if (word == yesValue) return "yes";
    if (word == noValue) return "no";
    return std::to_string(word);
}

// The author text: UTF-8 pieces turned into Shift-JIS, \xNN bytes kept raw, \\ a backslash.
bool ParseAuthor(std::string_view text, std::string& bytes, std::string& error) {
    bytes.clear();
    // Collects a run of UTF-8 text so that multi-byte characters reach the converter whole. The
    // run is converted when a raw byte interrupts it and once more at the end.
    std::string pending;
    auto flush = [&]() {
        if (pending.empty()) return true;
        std::string sjis;
        if (!Utf8ToShiftJis(pending, sjis)) {
            error = "the author text has characters Shift-JIS cannot hold (write them as \\xNN bytes)";
            return false;
        }
        bytes += sjis;
        pending.clear();
        return true;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            pending += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            pending += '\\';
            ++i;
            continue;
        }
        // The bound guarantees both digits exist before they are read. In "A\x82", i is 1 and the
        // size 5, so 4 < 5 passes; with one digit fewer it does not, and the backslash counts as
        // lone.
        if (i + 3 < text.size() && text[i + 1] == 'x') {
            unsigned value = 0;
            auto [end, ec] = std::from_chars(text.data() + i + 2, text.data() + i + 4, value, 16);
            if (ec == std::errc() && end == text.data() + i + 4) {
                // The text before the escape has to be converted first, or the raw byte would land
                // ahead of it.
                if (!flush()) return false;
                bytes += char(uint8_t(value));
                // Skips x and the two digits; the loop's own increment steps past the backslash.
                i += 3;
                continue;
            }
        }
        error = "the author text has a lone backslash (write \\\\ for one)";
        return false;
    }
    return flush();
}

// Writes author bytes so that ParseAuthor can read them back. The readable form is chosen when
// converting to UTF-8 and back gives identical bytes; some code page 932 characters have two
// encodings, and for the less usual one the way back gives the other. Such texts are written byte
// by byte with escapes instead.
std::string AuthorText(const std::string& bytes) {
    std::string utf8, back;
    const bool convertible = ShiftJisToUtf8(bytes, utf8) && Utf8ToShiftJis(utf8, back) && back == bytes;
    std::string out;
    // Room for backslash, x, two digits and the terminator, five bytes in all.
    char escape[8];
    if (convertible) {
        for (unsigned char c : utf8) {
            if (c == '\\') {
                out += "\\\\";
            } else if (c < 0x20 || c == 0x7F) {
                // Escaping control characters keeps the author on one line: a stored line end
                // becomes \x0A rather than splitting the header.
                std::snprintf(escape, sizeof escape, "\\x%02X", c);
                out += escape;
            } else {
                out += char(c);
            }
        }
    } else {
        for (unsigned char c : bytes) {
            if (c == '\\') {
                out += "\\\\";
            } else if (c >= 0x20 && c < 0x7F) {
                out += char(c);
            } else {
                std::snprintf(escape, sizeof escape, "\\x%02X", c);
                out += escape;
            }
        }
    }
    // Leading and trailing spaces would be lost to the header's trimming.
    if (!out.empty() && out.front() == ' ') out.replace(0, 1, "\\x20");
    // Works on the text as already changed above: a lone space has become \x20, which ends in 0,
    // so it is not escaped twice.
    if (!out.empty() && out.back() == ' ') out.replace(out.size() - 1, 1, "\\x20");
    return out;
}

}  // namespace

std::span<const LegendEntry> StageLegend() { return Legend; }

// Zero can stand for "none" because no legend entry uses it as a character; FormatStageText
// depends on that to find codes needing an extra one.
char LegendChar(uint8_t code) {
    for (const LegendEntry& e : Legend)
        if (e.Code == code) return e.Char;
    return 0;
}

std::string EscapeForMessage(std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (PrintableAscii(c)) {
            out += c;
        } else {
            out += "\\x";
            // The unsigned cast keeps the table index within 0 to 15; a negative char shifted
            // right would index before the table.
            out += Hex[uint8_t(c) >> 4];
            out += Hex[uint8_t(c) & 15];
        }
    }
    return out;
}

std::string PieceName(uint8_t code) {
    for (const LegendEntry& entry : Legend)
        if (entry.Code == code) return std::string("'") + entry.Char + "' " + entry.Piece;
    return "code " + std::to_string(code);
}

bool ShiftJisToUtf8(std::string_view sjis, std::string& utf8) { return Convert("UTF-8", "CP932", sjis, utf8); }
bool Utf8ToShiftJis(std::string_view utf8, std::string& sjis) { return Convert("CP932", "UTF-8", utf8, sjis); }

bool ParseStageBinary(std::span<const uint8_t> data, StageFile& stage, std::string& error, size_t* trailingBytes) {
    if (data.size() < MapMinimumBytes) {
        error = "a stage file has at least " + std::to_string(MapMinimumBytes) + " bytes; this one has " +
                std::to_string(data.size());
        return false;
    }
    const int64_t length = PeekLong(data, MapAuthorLengthOffset);
    // Cannot wrap, since shorter data was refused above. A file of 310 bytes has 10 left after the
    // fixed 300; with an author length of 6, 4 of them are reported as trailing.
    const int64_t available = int64_t(data.size() - MapMinimumBytes);
    if (length < 0 || length > available) {
        error = "the author length " + std::to_string(length) + " does not fit the " + std::to_string(available) +
                " bytes after the cells";
        return false;
    }
    StageFile parsed;
    for (size_t k = 0; k < 4; ++k) parsed.Words[k] = PeekLong(data, int64_t(4 * k));
    for (size_t i = 0; i < size_t(BoardCells); ++i) parsed.Cells[i] = data[MapHeaderBytes + i];
    // The length decides, not a terminator, so zero bytes inside the author text survive.
    parsed.Author.assign(reinterpret_cast<const char*>(data.data() + MapMinimumBytes), size_t(length));
    if (trailingBytes) *trailingBytes = size_t(available - length);
    stage = std::move(parsed);
    return true;
}

// Field order mirrors ParseStageBinary: four words, the cells, the author length, the author
// bytes. That is 16 + 280 + 4 = 300 bytes before the author. Scene has no place here, so it is
// lost on the way through binary.
std::vector<uint8_t> StageBinary(const StageFile& stage) {
    std::vector<uint8_t> out;
    out.reserve(MapMinimumBytes + stage.Author.size());
    for (int32_t word : stage.Words) PutWord(out, word);
    out.insert(out.end(), stage.Cells.begin(), stage.Cells.end());
    PutWord(out, int32_t(stage.Author.size()));
    out.insert(out.end(), stage.Author.begin(), stage.Author.end());
    return out;
}

// Reads line by line in three phases told apart by rows: -1 is the header, 0 to 13 the next map
// row expected, 14 the tail where comments and blank lines may stand. The "map" line ends the
// header, so char declarations have to come before it.
bool ParseStageText(std::string_view text, StageFile& stage, std::string& error) {
    StageFile parsed;
    std::map<char, uint8_t> chars;
    for (const LegendEntry& e : Legend) chars[e.Char] = e.Code;
    std::set<std::string> seen;
    int32_t rows = -1;  // -1: still in the header
    size_t lineNo = 0;
    size_t pos = 0;
    bool haveAuthor = false;
    // A UTF-8 byte order mark some editors put first.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;

    // After a last line without a line end, pos is one past the size, hence the <= test. When the
    // text does end in a line end, pos equals the size and the break avoids counting an extra
    // empty line.
    while (pos <= text.size()) {
        if (pos == text.size()) break;
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        // Has to come before trimming and the comment test: a row of 20 spaces is a row of floor,
        // not a blank line, and spaces at either end are cells.
        if (rows >= 0 && rows < BoardHeight) {
            if (line.size() != size_t(BoardWidth)) {
                error = LineError(lineNo, "map row " + std::to_string(rows) + " has " + std::to_string(line.size()) +
                                              " characters; every row has exactly 20 (floor is a space, so an editor "
                                              "that trims trailing spaces can shorten a row)");
                return false;
            }
            for (int32_t x = 0; x < BoardWidth; ++x) {
                const char c = line[size_t(x)];
                auto it = chars.find(c);
                if (it == chars.end()) {
                    const std::string shown = EscapeForMessage(std::string_view(&c, 1));
                    error =
                        LineError(lineNo, "unknown cell character '" + shown + "' in column " + std::to_string(x) +
                                              (uint8_t(c) > 0x20 && uint8_t(c) < 0x7F
                                                   ? " (declare it with \"char: " + shown + " CODE\")"
                                                   : " (only printable ASCII can be declared as a cell character)"));
                    return false;
                }
                SetCell(parsed.Cells, x, rows, it->second);
            }
            ++rows;
            continue;
        }

        const std::string_view trimmed = Trim(line);
        if (trimmed.empty() || trimmed.front() == ';') continue;
        if (rows == BoardHeight) {
            error = LineError(lineNo, "only comments and blank lines may follow the 14 map rows");
            return false;
        }
        if (trimmed == MapLine) {
            rows = 0;
            continue;
        }
        // Splits at the first colon, so a value may hold more of them: "author: A: B" gives "A:
        // B".
        const size_t colon = trimmed.find(':');
        if (colon == std::string_view::npos) {
            error = LineError(lineNo, "expected \"key: value\" or the line \"map\" before the rows");
            return false;
        }
        const std::string key(Trim(trimmed.substr(0, colon)));
        const std::string_view value = Trim(trimmed.substr(colon + 1));
        // Each key may appear once, except char, which is repeated for each extra character and
        // has its own duplicate test below.
        if (key != "char" && !seen.insert(key).second) {
            error = LineError(lineNo, "\"" + EscapeForMessage(key) + "\" is given twice");
            return false;
        }
        if (key == "author") {
            if (!ParseAuthor(value, parsed.Author, error)) {
                error = LineError(lineNo, error);
                return false;
            }
            haveAuthor = true;
        } else if (key == "centre") {
            if (!ParseSwitch(value, "yes", "no", 0, 1, parsed.Words[0])) {
                error = LineError(lineNo, "centre is yes, no or a number");
                return false;
            }
        } else if (key == "disguised-exit") {
            if (!ParseSwitch(value, "yes", "no", 1, 0, parsed.Words[3])) {
                error = LineError(lineNo, "disguised-exit is yes, no or a number");
                return false;
            }
        } else if (key == "scene") {
            uint8_t v = 0;
            if (!ParseByte(value, v)) {
                error = LineError(lineNo, "scene is a byte, 0 to 255 (0x00 to 0xFF)");
                return false;
            }
            parsed.Scene = v;
        } else if (key == "unused") {
            // The first blank separates the numbers. A third number ends up inside the second
            // piece, where ParseWord refuses the inner blank.
            const size_t space = value.find_first_of(" \t");
            int32_t a = 0, b = 0;
            if (space == std::string_view::npos || !ParseWord(Trim(value.substr(0, space)), a) ||
                !ParseWord(Trim(value.substr(space)), b)) {
                error = LineError(lineNo, "unused takes two numbers (header words 1 and 2)");
                return false;
            }
            parsed.Words[1] = a;
            parsed.Words[2] = b;
        } else if (key == "char") {
            uint8_t code = 0;
            // The size test comes first because it makes value[1] readable; three is the shortest
            // valid form: character, blank, one digit.
            if (value.size() < 3 || (value[1] != ' ' && value[1] != '\t') || !ParseByte(Trim(value.substr(1)), code)) {
                error = LineError(lineNo, "char takes one character and a code 0 to 255, as in \"char: Q 200\"");
                return false;
            }
            const char c = value[0];
            if (uint8_t(c) < 0x21 || uint8_t(c) > 0x7E) {
                error = LineError(lineNo, "an extra cell character is printable ASCII");
                return false;
            }
            // Covers legend characters and earlier char lines alike, so a cell character cannot
            // change its meaning within a file. Two characters may share a code.
            if (chars.count(c)) {
                error = LineError(lineNo, std::string("the cell character '") + c + "' already has a meaning");
                return false;
            }
            chars[c] = code;
        } else {
            error = LineError(lineNo, "unknown key \"" + EscapeForMessage(key) + "\"");
            return false;
        }
    }
    if (rows < 0) {
        error = "the line \"map\" and the 14 rows are missing";
        return false;
    }
    if (rows < BoardHeight) {
        error = "the map has " + std::to_string(rows) + " rows; it needs 14";
        return false;
    }
    // The line is required but its value may be empty. The other keys are optional: missing words
    // stay 0, so a missing centre means yes, and a missing scene leaves Scene unset.
    if (!haveAuthor) {
        error = "the author line is missing (\"author: NAME\")";
        return false;
    }
    stage = std::move(parsed);
    return true;
}

// Two passes over the cells: the first gives each code without a legend character a free one, the
// second writes the rows after the header has declared them. text is replaced on success alone.
bool FormatStageText(const StageFile& stage, std::string& text, std::string& error) {
    std::map<uint8_t, char> extra;
    std::set<char> used;
    for (const LegendEntry& e : Legend) used.insert(e.Char);
    char next = 0x21;
    for (uint8_t code : stage.Cells) {
        // Takes the lowest free character, skipping ':' and ';', which have a meaning in the
        // header. '!' is in the legend, so the first extra code gets '"' and the second '$'. Of
        // the 94 candidates the legend takes 40, leaving 52; a 53rd distinct code fails.
        if (LegendChar(code) != 0 || extra.count(code)) continue;
        while (next <= 0x7E && (used.count(next) || next == ':' || next == ';')) ++next;
        if (next > 0x7E) {
            error = "the map holds more codes without a legend character than there are characters left";
            return false;
        }
        extra[code] = next;
        used.insert(next);
        ++next;
    }

    std::string out;
    out += "author: " + AuthorText(stage.Author) + "\n";
    out += "centre: " + SwitchText(stage.Words[0], 0, 1) + "\n";
    out += "disguised-exit: " + SwitchText(stage.Words[3], 1, 0) + "\n";
    // Tests whether a scene is present, not its value, so a scene of 0 is written and survives a
    // round trip.
    if (stage.Scene) out += "scene: " + std::to_string(*stage.Scene) + "\n";
    if (stage.Words[1] != 0 || stage.Words[2] != 0)
        out += "unused: " + std::to_string(stage.Words[1]) + " " + std::to_string(stage.Words[2]) + "\n";
    for (const auto& [code, c] : extra) out += std::string("char: ") + c + " " + std::to_string(code) + "\n";
    out += std::string(MapLine) + "\n";
    for (int32_t y = 0; y < BoardHeight; ++y) {
        for (int32_t x = 0; x < BoardWidth; ++x) {
            const uint8_t code = CellAt(stage.Cells, x, y);
            const char c = LegendChar(code);
            // The lookup finds an entry for each such code, since the first pass went over the
            // same cells.
            out += c != 0 ? c : extra[code];
        }
        out += '\n';
    }
    text = std::move(out);
    return true;
}

// Bytes from 0x80 up pass, as UTF-8 text needs them. Empty data counts as text too, so
// ParseStageAny reports a missing map rather than a short binary file.
bool LooksLikeStageText(std::span<const uint8_t> data) {
    // Text never holds control bytes other than line ends and tabs; every real map does, since
    // empty, floor and the common walls all have codes below 32.
    for (uint8_t c : data)
        if (c < 0x20 && c != '\n' && c != '\r' && c != '\t') return false;
    return true;
}

bool ParseStageAny(std::span<const uint8_t> data, StageFile& stage, std::string& error) {
    if (LooksLikeStageText(data))
        return ParseStageText(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), stage, error);
    // No trailingBytes pointer is passed, so extra bytes after the author go unreported here.
    return ParseStageBinary(data, stage, error);
}

}  // namespace kibbo
