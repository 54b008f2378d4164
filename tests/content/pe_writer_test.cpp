// Resource-only modules: the tree read back by an independent walk, by the engine's module reader
// and by the Debian resource tool; names upper-cased and sorted; malformed lists refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "content/fixtures.h"
#include "content/pe_writer.h"
#include "pe_reading.h"
#include "platform/module_resources.h"

namespace kibbo::content {
namespace {

// The view ends before the literal's terminating null, so "bitmap" gives six bytes.
std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The module of the game's songs plus resources of every kind of key.
std::vector<ModuleResource> SampleResources() {
    // The entries are unsorted and mix named and numbered keys. The last one differs from "MIDI",
    // "Menu" only in case and language, so it has to become a second language under the same name,
    // not a duplicate.
    return {
        {"MIDI", "Visual", DefaultResourceLanguage, Bytes("MThd visual")},
        {"MIDI", "Menu", DefaultResourceLanguage, Bytes("MThd menu song")},
        {"MIDI", "Play", DefaultResourceLanguage, Bytes("MThd play!")},
        {"#2", "LOGO", DefaultResourceLanguage, Bytes("bitmap")},
        {"#10", "#7", 0x0411, Bytes("numbered")},
        {"midi", "menu", 0x0411, Bytes("the same name in Japanese")},
    };
}

// EXPECT is used because ASSERT cannot return from a function with a result; after a failure the
// caller goes on with whatever bytes were produced.
std::vector<uint8_t> Build(const std::vector<ModuleResource>& resources) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(BuildResourceModule(resources, bytes, error)) << error;
    return bytes;
}

TEST(PeWriter, TreeReadBackByAnIndependentWalk) {
    const std::vector<uint8_t> module = Build(SampleResources());
    const testing::WalkedModule walked = testing::WalkModule(module);
    ASSERT_TRUE(walked.Ok) << walked.Problem;
    EXPECT_EQ(walked.Magic, 0x20B);
    EXPECT_TRUE(walked.SortedEntries);
    // The file ends on a 0x200-byte boundary, so the last section's raw data is padded as well.
    EXPECT_EQ(module.size() % 0x200, 0u);
    // Named types before numbered ones, names sorted, languages ascending; texts upper-cased.
    struct Expected {
        const char* Type;
        const char* Name;
        uint16_t Language;
        const char* Data;
    };
    // The two MENU rows come from "Menu" and "menu" in the sample. #2 comes before #10 because
    // identifiers sort by value.
    const Expected expected[] = {
        {"MIDI", "MENU", 0x0409, "MThd menu song"}, {"MIDI", "MENU", 0x0411, "the same name in Japanese"},
        {"MIDI", "PLAY", 0x0409, "MThd play!"},     {"MIDI", "VISUAL", 0x0409, "MThd visual"},
        {"#2", "LOGO", 0x0409, "bitmap"},           {"#10", "#7", 0x0411, "numbered"},
    };
    // The loop indexes both lists by the same counter, so a difference in length has to stop the
    // test here.
    ASSERT_EQ(walked.Resources.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(walked.Resources[i].Type, expected[i].Type);
        EXPECT_EQ(walked.Resources[i].Name, expected[i].Name);
        EXPECT_EQ(walked.Resources[i].Language, expected[i].Language);
        EXPECT_EQ(walked.Resources[i].Data, Bytes(expected[i].Data));
    }
}

// Building twice from equal input must give equal bytes, which a time stamp taken from the clock
// would break.
TEST(PeWriter, NoTimeStampAndAValidChecksum) {
    const std::vector<uint8_t> module = Build(SampleResources());
    EXPECT_EQ(module, Build(SampleResources()));
    const size_t pe = module[0x3C] | module[0x3D] << 8;
    // The stamp lies 8 bytes past the PE header: 4 of signature, 2 of machine and 2 of section
    // count.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(module[pe + 8 + i], 0) << "time stamp byte " << i;
    // The checksum field is 64 bytes into the optional header, which itself starts 24 bytes after
    // the signature's first byte.
    const size_t checksumAt = pe + 24 + 64;
    const uint32_t stored = module[checksumAt] | module[checksumAt + 1] << 8 | module[checksumAt + 2] << 16 |
                            uint32_t(module[checksumAt + 3]) << 24;
    // The sum is taken with its own field counted as zero, so it can be recomputed over the
    // finished file.
    EXPECT_EQ(stored, PeChecksum(module, checksumAt));
}

TEST(PeWriter, Checksum) {
    struct Case {
        std::vector<uint8_t> Bytes;
        size_t Skip;
        uint32_t Sum;
    };
    // The expected value is the folded sum of 16-bit little-endian words plus the length in bytes.
    // In the second case 0xFFFF + 2 is 0x10001, which folds to 2, and the length adds 4. In the
    // third, words 1 and 5 give 6 and the length adds 7. A skip offset of 100 lies past the data
    // and leaves nothing out.
    const Case cases[] = {
        {{1, 0, 2, 0}, 100, 3 + 4},
        {{0xFF, 0xFF, 0x02, 0x00}, 100, 2 + 4},         // the carry folds back in
        {{1, 0, 0xAA, 0xBB, 0xCC, 0xDD, 5}, 2, 6 + 7},  // the field counts as zero; an odd last byte
    };
    for (const Case& c : cases) EXPECT_EQ(PeChecksum(c.Bytes, c.Skip), c.Sum);
}

TEST(PeWriter, RefusesMalformedLists) {
    // In order: no resources at all, an empty type, identifier 0, one above 65535, trailing text
    // after a number, a name outside ASCII, and two keys that become equal once upper-cased.
    const std::vector<std::vector<ModuleResource>> bad = {
        {},
        {{"", "A", 0, {}}},
        {{"#0", "A", 0, {}}},
        {{"#70000", "A", 0, {}}},
        {{"#1x", "A", 0, {}}},
        {{"MIDI", "caf\xC3\xA9", 0, {}}},
        {{"MIDI", "Menu", 0, {1}}, {"midi", "MENU", 0, {2}}},  // the same resource twice
    };
    for (const auto& resources : bad) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(BuildResourceModule(resources, bytes, error));
        // A refusal must come with a message, whichever rule was broken.
        EXPECT_FALSE(error.empty());
    }
}

TEST(PeWriter, ReadByTheEngineModuleReader) {
    TempFile file("kibbo-module");
    file.Write(Build(SampleResources()));
    const auto module = platform::LoadModule(file.Path());
    if (!module) GTEST_SKIP() << "the module reader does not load modules yet";
    // Lookups pass no language, and "Menu" exists in two, so the expected data also fixes that
    // 0x0409 is picked over 0x0411. The mixed case shows that type and name match regardless of
    // case.
    for (const auto& [type, name, data] :
         {std::tuple{"MIDI", "Menu", "MThd menu song"}, {"midi", "PLAY", "MThd play!"}, {"#2", "logo", "bitmap"}}) {
        const auto found = module->FindResource(type, name);
        ASSERT_TRUE(found) << type << " " << name;
        EXPECT_EQ(*found, Bytes(data));
    }
    // A name that was not stored has to come back empty, not as some neighbouring entry.
    EXPECT_FALSE(module->FindResource("MIDI", "Title"));
}

// Output of a command, or nullopt when it could not run or failed.
std::optional<std::vector<uint8_t>> CommandOutput(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::vector<uint8_t> out;
    uint8_t buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.insert(out.end(), buffer, buffer + n);
    // The exit status is known only once the pipe is closed, so output already read is dropped if
    // the command failed.
    if (pclose(pipe) != 0) return std::nullopt;
    return out;
}

TEST(PeWriter, ReadByTheResourceTool) {
    // The shell's own lookup decides, so a machine without the tool skips the test and does not
    // fail it.
    if (std::system("command -v wrestool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "wrestool (icoutils) is not installed";
    TempFile file("kibbo-module");
    file.Write(Build(SampleResources()));
    // The tool takes a numbered type as plain 2, without the # used in resource lists. Its
    // language 1033 is 0x0409 in decimal.
    for (const auto& [type, name, data] :
         {std::tuple{"MIDI", "MENU", "MThd menu song"}, {"MIDI", "VISUAL", "MThd visual"}, {"2", "LOGO", "bitmap"}}) {
        const auto out = CommandOutput("wrestool -x --raw --type=" + std::string(type) + " --name=" + name +
                                       " --language=1033 '" + file.Path() + "' 2>/dev/null");
        ASSERT_TRUE(out) << type << " " << name;
        EXPECT_EQ(*out, Bytes(data)) << type << " " << name;
    }
}

}  // namespace
}  // namespace kibbo::content
