#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "archive/qaf.h"

namespace kibbo {
namespace {

// Builds archive bytes by hand: a 64-byte header holding the count, the records, then data.
class ArchiveBytes {
public:
    explicit ArchiveBytes(int32_t statedCount) : StoredBytes(64, 0) { Put32(48, statedCount); }

    // name: up to 16 raw bytes (16 leaves no terminating zero).
    void Record(std::string_view name, std::string_view tag, int32_t offset, int32_t length) {
        const size_t at = StoredBytes.size();
        StoredBytes.resize(at + 32, 0);
        std::memcpy(&StoredBytes[at], name.data(), std::min<size_t>(name.size(), 16));
        std::memcpy(&StoredBytes[at + 16], tag.data(), std::min<size_t>(tag.size(), 4));
        Put32(at + 20, offset);
        Put32(at + 24, length);
    }
    int32_t Data(std::string_view data) {
        const size_t at = StoredBytes.size();
        StoredBytes.insert(StoredBytes.end(), data.begin(), data.end());
        return int32_t(at);
    }
    // Fills in a record's offset afterwards (records come before the data they point at).
    void SetOffset(int32_t record, int32_t offset) { Put32(64 + 32 * size_t(record) + 20, offset); }
    void Truncate(size_t size) { StoredBytes.resize(size); }
    size_t Size() const { return StoredBytes.size(); }

    std::string Write(const std::string& name) const {
        const std::string path = ::testing::TempDir() + name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(StoredBytes.data()), std::streamsize(StoredBytes.size()));
        return path;
    }

private:
    void Put32(size_t at, int32_t v) {
        for (size_t i = 0; i < 4; ++i) StoredBytes[at + i] = uint8_t(uint32_t(v) >> (8 * i));
    }
    std::vector<uint8_t> StoredBytes;
};

std::string Text(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Three records and their data, pointed at after the table.
ArchiveBytes Sample() {
    ArchiveBytes a(3);
    a.Record("HISCORE", "VXC", 0, 5);
    a.Record("MOVE", "RIFF", 0, 4);
    a.Record("MOVE", "", 0, 3);
    a.SetOffset(0, a.Data("score"));
    a.SetOffset(1, a.Data("move"));
    a.SetOffset(2, a.Data("two"));
    return a;
}

TEST(TQAF, NamesAreFoundUpperCasedUpToTheirZeroByte) {
    ArchiveBytes a(6);
    a.Record("ABCDEFGHIJKLMNO", "BMP", 0, 2);   // 15 bytes and the zero
    a.Record("ABCDEFGHIJKLMNOP", "VXW", 0, 2);  // 16 bytes, no zero: runs into the tag
    a.Record("hiscore", "VXC", 0, 2);           // stored in lower case
    a.Record("HISCORE", "VXA", 0, 2);
    a.Record(
        "\x83"
        "a",
        "", 0, 2);  // a double-byte character ending in 'a'
    a.Record("", "", 0, 2);
    const TQAF archive(a.Write("names.qaf"));
    ASSERT_TRUE(archive.IsOpen());
    struct Case {
        std::string Asked;
        int32_t Index;
    };
    const Case cases[] = {
        {"ABCDEFGHIJKLMNO", 0},
        {"abcdefghijklmno", 0},
        {"ABCDEFGHIJKLMNOP", -1},
        {"ABCDEFGHIJKLMNOPVXW", -1},
        {"hiscore", 3},  // never the lower-case record before it
        {"HiScore", 3},
        {std::string("HISCORE\0X", 9), 3},  // the asked name also ends at a zero
        {"\x83"
         "a",
         4},  // the trail byte is not upper-cased
        {"HISCOR", -1},
        {"HISCORE ", -1},
    };
    for (const Case& c : cases) {
        int32_t index = 99;
        EXPECT_EQ(archive.FindEntry(c.Asked, index), c.Index >= 0) << c.Asked;
        EXPECT_EQ(index, c.Index) << c.Asked;
        EXPECT_EQ(archive.HasEntry(c.Asked), c.Index >= 0) << c.Asked;
    }
}

TEST(TQAF, TheFirstOfTwoEqualNamesWins) {
    const TQAF archive(Sample().Write("dup.qaf"));
    std::string tag = "?";
    int32_t offset = -7, length = -7;
    EXPECT_EQ(archive.EntryInfo("Move", tag, offset, length), 1);
    EXPECT_EQ(tag, "RIFF");
    EXPECT_EQ(length, 4);
    EXPECT_EQ(offset, 64 + 3 * 32 + 5);
    EXPECT_EQ(Text(*archive.LoadEntry("move")), "move");
}

TEST(TQAF, EntryInfoOnAMissingNameLeavesTheOutValues) {
    const TQAF archive(Sample().Write("info.qaf"));
    std::string tag = "keep";
    int32_t offset = 11, length = 22;
    EXPECT_EQ(archive.EntryInfo("NOSUCH", tag, offset, length), -1);
    EXPECT_EQ(tag, "keep");
    EXPECT_EQ(offset, 11);
    EXPECT_EQ(length, 22);
    EXPECT_EQ(archive.EntryInfo("hiscore", tag, offset, length), 0);
    EXPECT_EQ(tag, "VXC");
}

TEST(TQAF, ReadEntryTakesTheCallersCountAndReadsOn) {
    const TQAF archive(Sample().Write("readon.qaf"));
    std::array<uint8_t, 8> buf{};
    EXPECT_TRUE(archive.ReadEntry("HISCORE", buf));
    EXPECT_EQ(std::string(buf.begin(), buf.end()), "scoremov");

    // Past the end of the file: still true, the rest of the buffer untouched.
    buf.fill('.');
    EXPECT_TRUE(archive.ReadEntry("move", std::span(buf).first(8)));
    EXPECT_EQ(std::string(buf.begin(), buf.end()), "movetwo.");
    EXPECT_FALSE(archive.ReadRange(buf, 64 + 3 * 32 + 9));
    EXPECT_TRUE(archive.ReadRange(std::span(buf).first(7), 64 + 3 * 32 + 5));

    EXPECT_FALSE(archive.ReadEntry("NOSUCH", buf));
    buf.fill('.');
    archive.ReadEntryByIndex(2, std::span(buf).first(3));
    EXPECT_EQ(std::string(buf.begin(), buf.begin() + 3), "two");
    archive.ReadEntryByIndex(3, buf);
    archive.ReadEntryByIndex(-1, buf);
    EXPECT_EQ(buf[3], '.');
}

TEST(TQAF, EveryReadOpensTheFileAnew) {
    ArchiveBytes a = Sample();
    const std::string path = a.Write("reopen.qaf");
    const TQAF archive(path);
    ASSERT_EQ(Text(*archive.LoadEntry("HISCORE")), "score");
    {
        std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(64 + 3 * 32);
        f << "SCORE";
    }
    EXPECT_EQ(Text(*archive.LoadEntry("HISCORE")), "SCORE");
}

TEST(TQAF, AMissingFileIsNotOpenAndSaysNothing) {
    const TQAF archive(::testing::TempDir() + "no-such-archive.qaf");
    EXPECT_FALSE(archive.IsOpen());
    EXPECT_EQ(archive.OpenError(), "");
    int32_t index = 0;
    EXPECT_FALSE(archive.FindEntry("HISCORE", index));
    EXPECT_EQ(index, -2);
    EXPECT_FALSE(archive.HasEntry("HISCORE"));
    EXPECT_FALSE(archive.LoadEntry("HISCORE"));
    std::array<uint8_t, 4> buf{};
    EXPECT_FALSE(archive.ReadRange(buf, 0));
    EXPECT_FALSE(archive.ReadEntry("HISCORE", buf));
}

TEST(TQAF, AFileThatCannotBeReadIsNotOpenAndSaysWhy) {
    const std::string folder = ::testing::TempDir() + "folder.qaf";
    ::mkdir(folder.c_str(), 0755);
    ArchiveBytes shortHeader(0);
    shortHeader.Truncate(40);
    for (const std::string& path : {folder, shortHeader.Write("short.qaf")}) {
        const TQAF archive(path);
        EXPECT_FALSE(archive.IsOpen()) << path;
        EXPECT_NE(archive.OpenError(), "") << path;
        int32_t index = 0;
        EXPECT_FALSE(archive.FindEntry("A", index));
        EXPECT_EQ(index, -2);
    }
}

TEST(TQAF, EntryCountsTheFileCannotHold) {
    struct Case {
        const char* Name;
        int32_t Stated;
        int32_t Records;  // records actually written
        size_t CutTo;     // 0: no cut
        int32_t Kept;
    };
    const Case cases[] = {
        {"zero", 0, 2, 0, 0},
        {"negative", -3, 2, 0, 0},
        {"most negative", -2147483647 - 1, 2, 0, 0},
        {"huge", 2147483647, 2, 0, 2},
        {"one more than written", 3, 2, 0, 2},
        {"table cut inside the second record", 2, 2, 64 + 32 + 20, 1},
        {"fewer than written", 1, 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ArchiveBytes a(c.Stated);
        for (int32_t i = 0; i < c.Records; ++i) a.Record(i == 0 ? "FIRST" : "SECOND", "", 64, 4);
        if (c.CutTo) a.Truncate(c.CutTo);
        const TQAF archive(a.Write("count.qaf"));
        ASSERT_TRUE(archive.IsOpen());
        EXPECT_EQ(archive.StatedEntryCount(), c.Stated);
        EXPECT_EQ(archive.EntryCount(), c.Kept);
        int32_t index = 0;
        EXPECT_EQ(archive.FindEntry("FIRST", index), c.Kept >= 1);
        EXPECT_EQ(archive.FindEntry("SECOND", index), c.Kept >= 2);
        EXPECT_EQ(index, c.Kept >= 2 ? 1 : -1);
        // A record that is not there is never found under the empty name either.
        EXPECT_FALSE(archive.HasEntry(""));
    }
}

TEST(TQAF, EntriesReachingOutsideTheFileReadShort) {
    ArchiveBytes a(6);
    a.Record("INSIDE", "", 0, 4);
    a.Record("TOOLONG", "", 0, 2147483647);
    a.Record("BEYOND", "", 1 << 30, 16);
    a.Record("NEGOFFSET", "", -100, 16);
    a.Record("NEGLENGTH", "", 0, -16);
    a.Record("EMPTY", "", 0, 0);
    const int32_t data = a.Data("datatail");
    a.SetOffset(0, data);
    a.SetOffset(1, data + 4);
    a.SetOffset(4, data);
    a.SetOffset(5, data);
    const TQAF archive(a.Write("outside.qaf"));
    ASSERT_TRUE(archive.IsOpen());
    struct Case {
        const char* Name;
        std::string Loaded;
    };
    for (const Case& c : {Case{"INSIDE", "data"}, Case{"TOOLONG", "tail"}, Case{"BEYOND", ""}, Case{"NEGOFFSET", ""},
                          Case{"NEGLENGTH", ""}, Case{"EMPTY", ""}}) {
        const auto loaded = archive.LoadEntry(c.Name);
        ASSERT_TRUE(loaded) << c.Name;
        EXPECT_EQ(Text(*loaded), c.Loaded) << c.Name;
    }
    std::array<uint8_t, 4> buf{'.', '.', '.', '.'};
    EXPECT_TRUE(archive.ReadEntry("BEYOND", buf));
    EXPECT_TRUE(archive.ReadEntry("NEGOFFSET", buf));
    EXPECT_EQ(std::string(buf.begin(), buf.end()), "....");
}

}  // namespace
}  // namespace kibbo
