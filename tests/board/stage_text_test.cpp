/*
 * Checks that a stage survives conversion between its binary form and its text form, and that both
 * parsers refuse malformed input with a useful message. A StageFile built in memory is the
 * starting point for most tests: it is written out, parsed back and written again, and the bytes
 * are compared, so a lost header word, cell or author byte shows up. One test instead carries text
 * through to the map reader and the translated board, and another gives both forms to the parser
 * that tells them apart.
 */
#include "board/stage_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/stage_map.h"

namespace kibbo {
namespace {

// The span only views the string's storage, so the string must outlive every use of the result.
std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// A closed room with every code the legend names somewhere in it.
StageFile EveryCode() {
    // Code 1 fills the board first, so cells the legend does not reach still hold a known code.
    StageFile stage;
    for (int32_t x = 0; x < BoardWidth; ++x)
        for (int32_t y = 0; y < BoardHeight; ++y) SetCell(stage.Cells, x, y, 1);
    int32_t i = 0;
    for (const LegendEntry& e : StageLegend()) {
        // Entries run 18 to a row inside the outer border: entry 17 lands at (18, 1) and entry 18
        // wraps to (1, 2).
        SetCell(stage.Cells, 1 + i % 18, 1 + i / 18, e.Code);
        ++i;
    }
    stage.Author = "Kibbo team";
    return stage;
}

// EXPECT is used because ASSERT needs a function returning void; after a failure the caller still
// gets whatever text was produced.
std::string TextOf(const StageFile& stage) {
    std::string text, error;
    EXPECT_TRUE(FormatStageText(stage, text, error)) << error;
    return text;
}

TEST(StageText, BinaryToTextToBinaryIsExact) {
    struct Case {
        const char* what;
        StageFile stage;
    };
    std::vector<Case> cases;
    cases.push_back({"every legend code", EveryCode()});

    StageFile odd = EveryCode();
    // The text form also has to carry numbers here: a switch word of 7 would come back changed if
    // it could only be written as yes or no.
    odd.Words = {7, -3, 0x12345678, -1};  // header words the game ignores or reads as plain switches
    SetCell(odd.Cells, 5, 5, 200);        // codes without a legend character
    SetCell(odd.Cells, 6, 5, 17);
    SetCell(odd.Cells, 0, 0, 255);
    cases.push_back({"odd words and codes", odd});

    StageFile japanese = EveryCode();
    japanese.Author = "\x83\x65\x83\x58\x83\x67";  // "テスト" in Shift-JIS
    cases.push_back({"Shift-JIS author", japanese});

    StageFile raw = EveryCode();
    // The explicit length of 7 counts the bytes 81, FF, backslash, space, x, 01 and the final
    // space, leaving out the terminator.
    raw.Author = std::string("\x81\xFF\\ x\x01 ", 7);  // no Shift-JIS reading; backslash; control; trailing space
    cases.push_back({"author bytes without a reading", raw});

    StageFile empty = EveryCode();
    empty.Author.clear();
    empty.Words[0] = 1;
    cases.push_back({"empty author, centring off", empty});

    for (const Case& c : cases) {
        // These bytes are the reference for the whole round trip: binary to stage, to text, to
        // stage, and back to binary.
        const std::vector<uint8_t> binary = StageBinary(c.stage);
        // The author is the only part of variable length, so the size is the fixed minimum plus
        // one byte per author byte, and exactly the minimum when the author is empty.
        ASSERT_EQ(binary.size(), MapMinimumBytes + c.stage.Author.size()) << c.what;
        StageFile fromBinary;
        std::string error;
        ASSERT_TRUE(ParseStageBinary(binary, fromBinary, error)) << c.what << ": " << error;
        const std::string text = TextOf(fromBinary);
        StageFile fromText;
        ASSERT_TRUE(ParseStageText(text, fromText, error)) << c.what << ": " << error << "\n" << text;
        EXPECT_EQ(StageBinary(fromText), binary) << c.what << "\n" << text;
        // And the text form is stable.
        EXPECT_EQ(TextOf(fromText), text) << c.what;
    }
}

// Follows header words and cells from text with CRLF line ends, through the binary, to what the
// map reader and the translated board hold.
TEST(StageText, ReadsAsTheGameReadsTheBinary) {
    const std::string text =
        "; a comment\r\n"
        "author: Kibbo team\r\n"
        "centre: no\r\n"
        "disguised-exit: yes\r\n"
        "scene: 0x31\r\n"
        "map\r\n"
        "....................\r\n"
        ".####...............\r\n"
        ".#@1X#..............\r\n"
        ".####...............\r\n"
        "....................\r\n....................\r\n....................\r\n....................\r\n"
        "....................\r\n....................\r\n....................\r\n....................\r\n"
        "....................\r\n....................\r\n"
        "\r\n; trailing comment\r\n";
    StageFile stage;
    std::string error;
    ASSERT_TRUE(ParseStageText(text, stage, error)) << error;
    EXPECT_EQ(stage.Scene, uint8_t(0x31));
    const std::vector<uint8_t> binary = StageBinary(stage);
    const StageMap map = ParseStageMap(binary);
    // The switch is stored inverted: "centre: no" becomes 1, whereas "disguised-exit: yes" becomes
    // 1 directly.
    EXPECT_EQ(map.CentringSwitch, 1);
    EXPECT_EQ(map.ExitDisguised, 1);
    EXPECT_EQ(map.Author, "Kibbo team");
    EXPECT_EQ(CellAt(map.Cells, 2, 2), CellCode::Start);
    EXPECT_EQ(CellAt(map.Cells, 3, 2), 28);
    EXPECT_EQ(CellAt(map.Cells, 4, 2), CellCode::ExitBlock);
    EXPECT_EQ(CellAt(map.Cells, 1, 1), 1);
    EXPECT_EQ(CellAt(map.Cells, 0, 0), CellCode::Empty);
    // Column-major storage: (4, 2) is byte 16 + 4*14 + 2.
    EXPECT_EQ(binary[16 + 4 * 14 + 2], CellCode::ExitBlock);
    // Translation replaces the exit block with an ordinary block because the disguise switch is
    // on, so the exit's position has to be kept apart from the board.
    const LoadedMap loaded = TranslateMap(map);
    EXPECT_EQ(CellAt(loaded.Board, 4, 2), CellCode::Block);  // disguised
    EXPECT_EQ(loaded.ExitX, 4);
}

std::string Grid(std::vector<std::string> rows) {
    std::string out;
    for (auto& r : rows) out += r + "\n";
    return out;
}

// One empty map row of the full 20 cells; cutting it to 19 gives the short row case.
const std::string Ring = "....................";

TEST(StageText, RefusesBadTextWithTheLine) {
    const std::string head = "author: A\nmap\n";
    std::vector<std::string> rows(14, Ring);
    // Changes one row in a copy, so each case starts from the same valid 14 rows and has a single
    // fault.
    auto withRow = [&](int y, const std::string& row) {
        auto r = rows;
        r[size_t(y)] = row;
        return Grid(r);
    };
    struct Case {
        const char* what;
        std::string text;
        const char* expected;  // a part of the message
    } cases[] = {
        {"short row", head + withRow(3, Ring.substr(0, 19)), "line 6: map row 3 has 19"},
        {"unknown character", head + withRow(2, "....Z..............."),
         "line 5: unknown cell character 'Z' in column 4"},
        {"no map", "author: A\n", "\"map\""},
        {"13 rows", head + Grid(std::vector<std::string>(13, Ring)), "13 rows"},
        {"no author", "map\n" + Grid(rows), "author line is missing"},
        {"twice", "author: A\nauthor: B\nmap\n" + Grid(rows), "line 2: \"author\" is given twice"},
        {"scene too big", "author: A\nscene: 256\nmap\n" + Grid(rows), "line 2: scene is a byte"},
        {"bad switch", "author: A\ncentre: maybe\nmap\n" + Grid(rows), "line 2: centre is yes, no or a number"},
        {"unknown key", "author: A\ncolour: red\nmap\n" + Grid(rows), "unknown key \"colour\""},
        {"not a header line", "author: A\nhello\nmap\n" + Grid(rows), "line 2: expected"},
        {"row after the map", head + Grid(rows) + Ring + "\n", "line 17: only comments"},
        {"char taken", "author: A\nchar: # 200\nmap\n" + Grid(rows), "already has a meaning"},
        {"char code", "author: A\nchar: Z 300\nmap\n" + Grid(rows), "char takes one character"},
        {"lone backslash", "author: A\\q\nmap\n" + Grid(rows), "lone backslash"},
    };
    for (const Case& c : cases) {
        StageFile stage;
        std::string error;
        EXPECT_FALSE(ParseStageText(c.text, stage, error)) << c.what;
        // Matching part of the message shows that the parser refused for the intended reason and
        // not for some other fault in the text.
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
    }
}

TEST(StageText, DeclaredCharactersAndEscapes) {
    std::vector<std::string> rows(14, Ring);
    rows[1] = "Z...................";
    // After C++ unescaping the author line reads \x83\x65\\ok, which the parser must turn into
    // five bytes: 83, 65, one backslash, o and k. The char line gives Z a meaning before the map
    // uses it.
    const std::string text = "author: \\x83\\x65\\\\ok\nchar: Z 200\nunused: 5 0x10\nmap\n" + Grid(rows);
    StageFile stage;
    std::string error;
    ASSERT_TRUE(ParseStageText(text, stage, error)) << error;
    EXPECT_EQ(CellAt(stage.Cells, 0, 1), 200);
    EXPECT_EQ(stage.Author, "\x83\x65\\ok");
    EXPECT_EQ(stage.Words[1], 5);
    // The second number of the "unused" line is hexadecimal, so 0x10 is stored as 16.
    EXPECT_EQ(stage.Words[2], 16);
}

TEST(StageBinary, RefusesWhatTheGameCouldNotRead) {
    StageFile stage = EveryCode();
    std::vector<uint8_t> good = StageBinary(stage);
    StageFile out;
    std::string error;
    // Starts at a value the parser should not report, so the later check for 2 proves that it was
    // written.
    size_t trailing = 99;

    // One byte short of the 300 that a stage with an empty author takes: 16 header bytes, 280
    // cells and a 4-byte author length.
    std::vector<uint8_t> shortFile(good.begin(), good.begin() + 299);
    EXPECT_FALSE(ParseStageBinary(shortFile, out, error));
    EXPECT_NE(error.find("299"), std::string::npos) << error;

    std::vector<uint8_t> negative = good;
    // Bytes 296 to 299 hold the author length; all FF makes it -1 as a signed number.
    negative[296] = negative[297] = negative[298] = negative[299] = 0xFF;
    EXPECT_FALSE(ParseStageBinary(negative, out, error));

    std::vector<uint8_t> tooLong = good;
    // Claims 11 author bytes where only 10 follow. Changing the low byte is enough, since the
    // length is little-endian and its upper bytes are already zero.
    tooLong[296] = uint8_t(stage.Author.size() + 1);
    EXPECT_FALSE(ParseStageBinary(tooLong, out, error));
    EXPECT_NE(error.find("does not fit"), std::string::npos) << error;

    std::vector<uint8_t> extra = good;
    extra.push_back(1);
    extra.push_back(2);
    // Surplus bytes are counted, not refused, and they do not become part of the stage: writing it
    // again gives the original bytes.
    ASSERT_TRUE(ParseStageBinary(extra, out, error, &trailing)) << error;
    EXPECT_EQ(trailing, 2u);
    EXPECT_EQ(StageBinary(out), good);
}

TEST(StageFiles, BothFormsAreRecognised) {
    StageFile stage = EveryCode();
    const std::vector<uint8_t> binary = StageBinary(stage);
    const std::string text = TextOf(stage);
    StageFile a, b;
    std::string error;
    ASSERT_TRUE(ParseStageAny(binary, a, error)) << error;
    ASSERT_TRUE(ParseStageAny(Bytes(text), b, error)) << error;
    EXPECT_EQ(StageBinary(a), StageBinary(b));
    // A binary whose header words are all printable is still read as binary.
    stage.Words[0] = 0x3A3A3A3A;
    // With all four words set, the first 16 bytes are colons, a character that header lines in the
    // text form also use, so a check for printable leading bytes alone would take this binary for
    // text.
    stage.Words[1] = 0x3A3A3A3A;
    stage.Words[2] = 0x3A3A3A3A;
    stage.Words[3] = 0x3A3A3A3A;
    StageFile c;
    ASSERT_TRUE(ParseStageAny(StageBinary(stage), c, error)) << error;
    EXPECT_EQ(StageBinary(c), StageBinary(stage));
}

}  // namespace
}  // namespace kibbo
