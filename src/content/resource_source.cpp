/*
 * Turns a text list into converted resources, and converted resources into C++ source that
 * registers them. ReadResourceList splits each line into words, loads the named file and passes
 * its bytes to ConvertResource, which copies them or decodes a PNG and encodes it as a bitmap or
 * cursor. WriteResourceSource works on the finished entries in their given order and returns text
 * without touching the disk. Reading gathers the problems of all lines before it fails, while
 * writing stops at the first bad entry.
 */
#include "content/resource_source.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/bmp_writer.h"
#include "content/png_io.h"
#include "runtime/cursors.h"

namespace kibbo::content {
namespace {

// Red and blue are equal, so the value is the same whichever of the two comes first in a TColor.
constexpr TColor Magenta = 0xFF00FF;
constexpr size_t BmpFileHeaderSize = 14;
constexpr size_t BytesPerSourceLine = 20;

bool ReadPicture(std::span<const uint8_t> source, RgbaImage& image, std::string& error) {
    if (!LooksLikePng(source)) {
        error = "not a PNG";
        return false;
    }
    return ReadPng(source, image, error);
}

// %n stores how many characters were used, which must be the whole text: "hot=3,4" uses 3 of 3 and
// passes, "hot=3,4x" uses 3 of 4 and is refused. Negative numbers parse here; the range is left to
// the cursor conversion. x and y may have been changed even when the answer is false.
bool ParseHotSpot(std::string_view option, int32_t& x, int32_t& y) {
    if (option.substr(0, 4) != "hot=") return false;
    int consumed = 0;
    const std::string text(option.substr(4));
    return std::sscanf(text.c_str(), "%d,%d%n", &x, &y, &consumed) == 2 && size_t(consumed) == text.size();
}

bool Printable(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

// A C++ string literal of printable ASCII.
std::string Literal(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // A quote or backslash gets a backslash before it, so a\b is written as a\\b. Control
        // characters are not escaped, so the text has to pass Printable first.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

// Use data only when the answer is true: the cursor branch fills it before its final check.
bool ConvertResource(std::string_view conversion, std::span<const uint8_t> source, int32_t hotX, int32_t hotY,
                     std::vector<uint8_t>& data, std::string& error) {
    if (conversion == "raw") {
        data.assign(source.begin(), source.end());
        return true;
    }
    const TColor fixed[] = {Magenta};
    RgbaImage image;
    if (conversion == "bmp8" || conversion == "bmp4" || conversion == "dib8") {
        if (!ReadPicture(source, image, error)) return false;
        if (!EncodeBmp(image, conversion == "bmp4" ? 4 : 8, fixed, data, error)) return false;
        // A bitmap resource starts at the info header, so the file header that EncodeBmp puts in
        // front is cut off.
        if (conversion == "dib8") data.erase(data.begin(), data.begin() + BmpFileHeaderSize);
        return true;
    }
    if (conversion == "cursor") {
        if (!ReadPicture(source, image, error)) return false;
        platform::CursorImage cursor;
        cursor.Width = image.Width;
        cursor.Height = image.Height;
        cursor.HotX = hotX;
        cursor.HotY = hotY;
        for (int32_t y = 0; y < image.Height; ++y) {
            for (int32_t x = 0; x < image.Width; ++x) {
                const uint8_t* p = image.Pixel(x, y);
                // Packs alpha into the top byte, then red, green and blue: the bytes 11 22 33 80
                // (hex) become 0x80112233.
                cursor.Argb.push_back(uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
            }
        }
        data = EncodeCursorResource(cursor);
        // The loader's own check: a picture it would refuse is an error here, not a silent fallback.
        if (!DecodeCursorResource(data)) {
            error = "a cursor is 1 to 256 pixels a side with its hot spot inside";
            return false;
        }
        return true;
    }
    error = "unknown conversion " + std::string(conversion) + " (raw, bmp8, bmp4, dib8 or cursor)";
    return false;
}

// Appends to resources without clearing it first. A bad line is noted and skipped so that one run
// shows all the mistakes in the list.
bool ReadResourceList(const std::string& listPath, std::vector<ListedResource>& resources, std::string& error) {
    std::ifstream in(listPath);
    if (!in) {
        error = listPath + ": cannot open the list";
        return false;
    }
    const std::filesystem::path base = std::filesystem::path(listPath).parent_path();
    std::string line;
    std::string problems;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        // Counts blank and comment lines too, so the position in a message matches what an editor
        // shows.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream fields(line);
        std::vector<std::string> words;
        // Words are split at white space with no quoting, so a name or path cannot contain a
        // space: it would count as a further word.
        for (std::string word; fields >> word;) words.push_back(word);
        // "#2" is a type; "#" alone or "#" followed by anything but a digit opens a comment.
        if (words.empty() || (words[0][0] == '#' && (words[0].size() == 1 || words[0][1] < '0' || words[0][1] > '9')))
            continue;
        const std::string where = listPath + ":" + std::to_string(lineNumber) + ": ";
        if (words.size() < 4 || words.size() > 5) {
            problems += where + "expected: TYPE NAME CONVERSION SOURCE [hot=X,Y]\n";
            continue;
        }
        int32_t hotX = 0, hotY = 0;
        if (words.size() == 5 && !ParseHotSpot(words[4], hotX, hotY)) {
            problems += where + "expected hot=X,Y, not " + words[4] + "\n";
            continue;
        }
        std::vector<uint8_t> source;
        std::string message;
        ListedResource resource{words[0], words[1], {}};
        // The path is resolved against the list's folder rather than the working directory. An
        // absolute path in the list replaces the base.
        const std::string sourcePath = (base / words[3]).string();
        if (!ReadWholeFile(sourcePath, source, message) ||
            !ConvertResource(words[2], source, hotX, hotY, resource.Data, message)) {
            problems += where + sourcePath + ": " + message + "\n";
            continue;
        }
        // Reached only after loading and conversion both succeeded, so a failed line leaves no
        // half-filled entry.
        resources.push_back(std::move(resource));
    }
    if (in.bad()) problems += listPath + ": read error\n";
    if (!problems.empty()) {
        // Drops the last newline; each problem was added with one.
        problems.pop_back();
        error = problems;
        return false;
    }
    return true;
}

bool WriteResourceSource(std::span<const ListedResource> resources, std::string_view origin, std::string& source,
                         std::string& error) {
    std::string out;
    out += "// Generated from " + std::string(origin) + " by kibbo-res; edit the list and its sources instead.\n";
    out +=
        "#include <cstdint>\n\n#include \"platform/builtin_resources.h\"\n#include \"platform/module_resources.h\"\n\n";
    out += "namespace {\n\n";
    // " 0xFF," takes 6 characters and the terminator, so 8 bytes are enough.
    char hex[8];
    for (size_t i = 0; i < resources.size(); ++i) {
        const ListedResource& r = resources[i];
        // Both texts go into a comment and a string literal of the generated source, where a line
        // break would end either one early. Checking them here also covers the second loop, and
        // source is still untouched on failure.
        if (!Printable(r.Type) || !Printable(r.Name)) {
            error = "resource " + std::to_string(i) + ": a type and a name are printable ASCII";
            return false;
        }
        out += "// " + r.Type + " " + r.Name + ", " + std::to_string(r.Data.size()) + " bytes\n";
        out += "const uint8_t Resource" + std::to_string(i) + "[] = {";
        // An empty array is not C++; an empty resource keeps one unused byte and registers none of it.
        const size_t count = r.Data.empty() ? 1 : r.Data.size();
        for (size_t j = 0; j < count; ++j) {
            // Starts a new row before bytes 0, 20, 40 and so on: 45 bytes give rows of 20, 20 and
            // 5.
            if (j % BytesPerSourceLine == 0) out += "\n   ";
            std::snprintf(hex, sizeof hex, " 0x%02X,", r.Data.empty() ? 0 : r.Data[j]);
            out += hex;
        }
        out += "\n};\n\n";
    }
    out += "}  // namespace\n\nnamespace kibbo::platform {\n\nvoid RegisterBuiltInResources() {\n";
    // A second pass, because the arrays stand at file level and the calls inside one function.
    // Both passes number by index, so array and registration stay matched even when two resources
    // share a name.
    for (size_t i = 0; i < resources.size(); ++i) {
        const ListedResource& r = resources[i];
        const std::string array = "Resource" + std::to_string(i);
        out += "    RegisterProgramResource(" + Literal(r.Type) + ", " + Literal(r.Name) +
               ", std::span<const uint8_t>(" + array + ", " + std::to_string(r.Data.size()) + "));\n";
    }
    out += "}\n\n}  // namespace kibbo::platform\n";
    source = std::move(out);
    return true;
}

}  // namespace kibbo::content
