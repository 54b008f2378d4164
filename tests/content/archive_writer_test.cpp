// The archive writer: layout, name and tag checks, and what the game's reader makes of its output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "archive/qaf.h"
#include "content/archive_writer.h"
#include "content/fixtures.h"
#include "platform/wave_scramble.h"
#include "le_bytes.h"

namespace kibbo::content {
namespace {

using testing::U32At;

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Three entries are added on purpose: a mixed-case name, one with an empty tag and one with no
// data. The whole file is then checked byte by byte without the game's reader.
TEST(ArchiveWriter, Layout) {
    ArchiveWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Add("Move", "WAV", Bytes("abc"), error)) << error;
    ASSERT_TRUE(writer.Add("MAP000", "", Bytes("0123456789"), error)) << error;
    ASSERT_TRUE(writer.Add("e", "VXC", {}, error)) << error;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.Build(bytes, error)) << error;

    // A 64-byte header, three 32-byte records, then 3 + 10 + 0 data bytes make 173 in all, with no
    // padding between entries.
    ASSERT_EQ(bytes.size(), 64u + 3 * 32 + 13);
    // Only bytes 48 to 51, the entry count, may differ from zero.
    for (size_t i = 0; i < 64; ++i)
        if (i < 48 || i >= 52) {
            EXPECT_EQ(bytes[i], 0) << "header byte " << i;
        }
    EXPECT_EQ(U32At(bytes, 48), 3u);
    struct Want {
        const char* Name;
        const char* Tag;
        uint32_t Offset;
        uint32_t Length;
    };
    // Offsets count from the start of the file. Data begins after the header and records at 64 +
    // 96 = 160, so the second entry starts at 160 + 3 = 163 and the third at 163 + 10 = 173. The
    // empty entry therefore points at the very end of the file. Names are expected in upper case
    // whatever case they were added in.
    const Want want[] = {{"MOVE", "WAV", 160, 3}, {"MAP000", "", 163, 10}, {"E", "VXC", 173, 0}};
    for (size_t i = 0; i < 3; ++i) {
        const size_t record = 64 + i * 32;
        // One byte more than the field, so the copy ends in a zero even if the field is full. The
        // tag buffer below does the same for its four bytes.
        char name[17] = {};
        std::memcpy(name, bytes.data() + record, 16);
        EXPECT_STREQ(name, want[i].Name);
        // The string comparison stops at the first zero, so leftover bytes behind the name would
        // only be noticed here.
        for (size_t k = std::strlen(want[i].Name); k < 16; ++k) EXPECT_EQ(bytes[record + k], 0);
        char tag[5] = {};
        std::memcpy(tag, bytes.data() + record + 16, 4);
        EXPECT_STREQ(tag, want[i].Tag);
        EXPECT_EQ(U32At(bytes, record + 20), want[i].Offset);
        EXPECT_EQ(U32At(bytes, record + 24), want[i].Length);
        EXPECT_EQ(U32At(bytes, record + 28), 0u);
    }
    EXPECT_EQ(std::string(bytes.begin() + 160, bytes.end()), "abc0123456789");

    // Same entries, same bytes.
    std::vector<uint8_t> again;
    ASSERT_TRUE(writer.Build(again, error));
    EXPECT_EQ(again, bytes);
}

// All cases go into one writer, so their order matters: the last is refused only because "hiscore"
// was accepted just before it.
TEST(ArchiveWriter, RefusesWhatTheReaderCouldNotFind) {
    struct Case {
        // A std::string and not a character pointer, since one of the names holds a zero byte in
        // its middle.
        std::string Name;
        std::string Tag;
        bool Accepted;
    };
    const std::vector<Case> cases = {
        {"ABCDEFGHIJKLMNO", "VXC", true},    // 15 bytes fit
        {"ABCDEFGHIJKLMNOP", "VXC", false},  // 16 do not
        {"", "VXC", false},
        {"TAB\tNAME", "", false},
        {std::string("NUL\0NAME", 8), "", false},
        {"OK", "VXCA", true},
        {"LONGTAG", "VXCAB", false},
        {"hiscore", "BMP", true},
        {"HISCORE", "BMP", false},  // the same name as the stored "hiscore"
    };
    ArchiveWriter writer;
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(writer.Add(c.Name, c.Tag, {}, error), c.Accepted) << "\"" << c.Name << "\" " << c.Tag;
        if (!c.Accepted) {
            EXPECT_FALSE(error.empty()) << c.Name;
        }
    }
    // The accepted names are the 15-byte one, "OK" and "hiscore", which puts the last at index 2.
    // A refused entry that was kept anyway would shift it.
    EXPECT_EQ(writer.Entries()[2].Name, "HISCORE");
}

TEST(ArchiveWriter, ReaderFindsEveryEntry) {
    // Unique names in mixed case of 2 to 15 bytes, data of several sizes, tags of two kinds.
    std::vector<FixtureEntry> entries;
    for (int i = 0; i < 40; ++i) {
        // One to thirteen equal letters, then the number: entry 0 is "A0", entry 1 is "bb1", entry
        // 12 is thirteen letters and "12". The longest come to 15 bytes, so the resize below cuts
        // nothing and the numbers keep the names unique even when case is ignored.
        std::string name(size_t(1 + i % 13), char((i % 2 ? 'a' : 'A') + i % 26));
        name += std::to_string(i);
        name.resize(std::min<size_t>(name.size(), 15));
        // Sizes stay within 0 to 300: entry 0 is empty, entry 8 has 296 bytes and entry 9 wraps
        // round to 32.
        std::vector<uint8_t> data(size_t(i * 37 % 301));
        for (size_t k = 0; k < data.size(); ++k) data[k] = uint8_t(k * 31 + size_t(i));
        entries.push_back({name, i % 2 ? "VXC" : "WAV", data});
    }
    TempArchive archive(entries);
    TQAF reader(archive.Path());
    ASSERT_TRUE(reader.IsOpen());
    ASSERT_EQ(reader.EntryCount(), int32_t(entries.size()));
    for (const FixtureEntry& entry : entries) {
        std::string tag;
        // Starting at -1 shows that the length 0 of the empty entry really came from the reader.
        int32_t offset = 0, length = -1;
        EXPECT_GE(reader.EntryInfo(entry.Name, tag, offset, length), 0) << entry.Name;
        EXPECT_EQ(tag, entry.Tag) << entry.Name;
        EXPECT_EQ(length, int32_t(entry.Data.size())) << entry.Name;
        const auto data = reader.LoadEntry(entry.Name);
        // Entry 0 must come back as an empty vector, not as a missing value.
        ASSERT_TRUE(data.has_value()) << entry.Name;
        EXPECT_EQ(*data, entry.Data) << entry.Name;
    }
}

TEST(ArchiveWriter, FifteenByteNameAndEmptyArchive) {
    TempArchive full({{"ABCDEFGHIJKLMNO", "BMP", {1, 2, 3}}});
    TQAF reader(full.Path());
    // The longest name the writer accepts must still be found, here in the other case.
    EXPECT_TRUE(reader.HasEntry("abcdefghijklmno"));

    TempArchive empty({});
    TQAF none(empty.Path());
    ASSERT_TRUE(none.IsOpen());
    EXPECT_EQ(none.EntryCount(), 0);
    // Starts at 0, a plausible index, so the -1 below can only have been set by the failed search.
    int32_t index = 0;
    EXPECT_FALSE(none.FindEntry("ANY", index));
    EXPECT_EQ(index, -1);
}

TEST(ScrambleWaveHeader, HidesTheHeaderAndRestores) {
    std::vector<uint8_t> wave = MakeWave({128, 130, 126});
    const std::vector<uint8_t> plain = wave;
    ASSERT_TRUE(ScrambleWaveHeader(wave));
    EXPECT_EQ(std::memcmp(wave.data(), platform::WaveScrambleMarker, 4), 0);
    // Bytes 8 to 11 of a plain wave spell "WAVE"; they must not remain readable.
    EXPECT_NE(std::memcmp(wave.data() + 8, "WAVE", 4), 0);
    EXPECT_TRUE(std::equal(wave.begin() + 16, wave.end(), plain.begin() + 16)) << "only the header changes";
    // What the player does: marker back to "RIFF", bytes 4-15 combined again.
    std::memcpy(wave.data(), "RIFF", 4);
    // XOR with the same byte undoes itself, so this one step both hides and restores.
    for (size_t i = 4; i < 16; ++i) wave[i] ^= platform::WaveScrambleXor;
    EXPECT_EQ(wave, plain);

    // Only a plain wave is scrambled, and only once.
    std::vector<uint8_t> twice = plain;
    ASSERT_TRUE(ScrambleWaveHeader(twice));
    const std::vector<uint8_t> once = twice;
    // A second pass would turn bytes 4 to 15 back to plain under the marker, and the player's step
    // would then garble them. So the call must refuse and leave the data untouched.
    EXPECT_FALSE(ScrambleWaveHeader(twice));
    EXPECT_EQ(twice, once);
    // One byte short of the 16 that scrambling covers.
    std::vector<uint8_t> shortWave(plain.begin(), plain.begin() + 15);
    EXPECT_FALSE(ScrambleWaveHeader(shortWave));
    // If the two were equal, a scrambled wave could not be told from a plain one.
    EXPECT_NE(std::memcmp(platform::WaveScrambleMarker, "RIFF", 4), 0);
}

}  // namespace
}  // namespace kibbo::content
