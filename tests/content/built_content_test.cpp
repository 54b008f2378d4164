// The content the build made (KIBBO.QAF and MDAT.DLL beside the programs): every entry the game
// reads is there with a kind it can read, pictures have the sizes their callers draw, the songs
// are in the module, and packing again gives the same bytes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "archive/qaf.h"
#include "content/fixtures.h"
#include "content/png_io.h"
#include "graphics/bitmap_x.h"
#include "pe_reading.h"
#include "platform/wave_scramble.h"

namespace kibbo::content {
namespace {

namespace fs = std::filesystem;

// The build folder: the programs, the tools and the content lie beside this test program.
fs::path BuildDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// Opens the built archive afresh for each test. A skip or a failed assertion in SetUp keeps the
// test body from running, so the tests use StoredArchive without checking it for null.
class BuiltContent : public ::testing::Test {
protected:
    void SetUp() override {
        StoredArchivePath = BuildDir() / "KIBBO.QAF";
        if (!fs::exists(StoredArchivePath))
            GTEST_SKIP() << "no KIBBO.QAF in " << BuildDir() << ": build the default target";
        StoredArchive = std::make_unique<TQAF>(StoredArchivePath.string());
        ASSERT_TRUE(StoredArchive->IsOpen());
    }
    // A missing entry and an empty one look the same here, so callers check the size or ask
    // EntryInfo.
    std::vector<uint8_t> Entry(const std::string& name) {
        auto data = StoredArchive->LoadEntry(name);
        return data ? *data : std::vector<uint8_t>{};
    }
    // Reads a little-endian word: bytes 44, 1, 0, 0 give 300. A missing or short entry gives -1,
    // so a caller's check for at least 0 catches that too. The top byte is made unsigned before
    // the shift so that 128 or more does not overflow a signed int.
    int32_t Number(const std::string& name) {
        const auto d = Entry(name);
        return d.size() < 4 ? -1 : int32_t(d[0] | d[1] << 8 | d[2] << 16 | uint32_t(d[3]) << 24);
    }
    fs::path StoredArchivePath;
    std::unique_ptr<TQAF> StoredArchive;
};

// The patterns used here pad with zeros to three digits, so "Map%3.3d" with 7 gives "Map007".
// Names over 31 characters would be cut.
std::string Numbered(const char* pattern, int n) {
    char name[32];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

TEST_F(BuiltContent, EveryEntryTheGameReads) {
    const int32_t stageCount = Number("STAGENUM");
    // Must hold before the count is used as a size or loop bound: with -1 the loop over the stages
    // would not run at all and the test would check no map.
    ASSERT_GE(stageCount, 0);
    EXPECT_GE(Number("A_VERSION"), 0);
    // One byte for each stage from 0 up to and including STAGENUM, hence the extra one.
    EXPECT_GE(Entry("VISUALMAP").size(), size_t(stageCount + 1));
    for (const char* name : {"MAINLOOP", "VISLOOP", "PLAYLOOP"}) EXPECT_EQ(Entry(name).size(), 4u) << name;
    EXPECT_FALSE(Entry("DEMOSTEP").empty());
    // 300 bytes is the smallest stored map: 16 for the four words, 20 x 14 = 280 cells, and 4 for
    // the length of an empty author's name.
    EXPECT_GE(Entry("DEMOMAP").size(), 300u);
    const auto staff = Entry("STAFFTXT");
    EXPECT_NE(std::string(staff.begin(), staff.end()).find(":END"), std::string::npos);

    // Pictures by the size their callers draw, 0 where any size will do.
    struct Picture {
        std::string Name;
        int32_t Width, Height;
    };
    std::vector<Picture> pictures = {
        {"BPARTS", 16 * 36, 0}, {"AParts", 10 * 36, 0},    {"PlayStage", 640, 36}, {"Numeric", 0, 0},
        {"Numeric2", 0, 0},     {"Numeric3", 14 * 20, 30}, {"Numeric4", 0, 0},     {"Key", 32, 32},
        {"AN915", 95 * 9, 15},  {"START", 0, 0},           {"RESULT", 0, 0},       {"FLAG", 0, 0},
        {"MVTEST", 640, 480},   {"STAGER", 192, 204},      {"hiscore", 0, 0},      {"hsdeco", 0, 0},
        {"STAFF", 640, 480},
    };
    // Stage 0 counts as well, so a STAGENUM of 50 asks for 51 maps and 51 small pictures.
    for (int n = 0; n <= stageCount; ++n) {
        const auto map = Entry(Numbered("Map%3.3d", n));
        EXPECT_GE(map.size(), 300u) << "Map" << n;
        pictures.push_back({Numbered("MMAP%3.3d", n), 180, 120});
    }
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.Name);
        std::string tag;
        int32_t offset = 0, length = 0;
        ASSERT_GE(StoredArchive->EntryInfo(p.Name, tag, offset, length), 0);
        // The tag is checked first, so an entry of the wrong kind is reported as such and not just
        // as a surface of the wrong size.
        EXPECT_TRUE(tag == "VXC" || tag == "VXA" || tag == "BMP" || tag == "VXW") << tag;
        const TBitmapX surface(StoredArchive.get(), p.Name);
        EXPECT_GT(surface.Width(), 0);
        if (p.Width) {
            EXPECT_EQ(surface.Width(), p.Width);
        }
        if (p.Height) {
            EXPECT_EQ(surface.Height(), p.Height);
        }
    }
    // The actor sheet holds frames up to 129; the piece sheet codes up to 36.
    EXPECT_GE(TBitmapX(StoredArchive.get(), "AParts").Height(), 13 * 48);
    // The width of 16 x 36 gives sixteen pieces a row, so code 36 lies in row 36 / 16 = 2 and
    // three rows of 48 are needed. In the same way, ten frames a row put frame 129 in row 12,
    // which needs thirteen rows.
    EXPECT_GE(TBitmapX(StoredArchive.get(), "BPARTS").Height(), 3 * 48);

    for (const char* name : {"DANG", "Move", "DROP", "GETKEY", "clear", "BOMB"}) {
        const auto wave = Entry(name);
        // 44 bytes is the usual size of a PCM wave's headers. Stopping here on anything shorter
        // also keeps the four-byte comparisons below within the data.
        ASSERT_GE(wave.size(), 44u) << name;
        const bool plain = std::equal(wave.begin(), wave.begin() + 4, "RIFF");
        const bool scrambled = std::equal(wave.begin(), wave.begin() + 4, platform::WaveScrambleMarker);
        // Either form will do, as the header may be stored plain or scrambled.
        EXPECT_TRUE(plain || scrambled) << name;
    }
}

TEST_F(BuiltContent, ModuleHoldsTheThreeSongs) {
    std::vector<uint8_t> module;
    std::string error;
    ASSERT_TRUE(ReadWholeFile((BuildDir() / "MDAT.DLL").string(), module, error)) << error;
    const testing::WalkedModule walked = testing::WalkModule(module);
    ASSERT_TRUE(walked.Ok) << walked.Problem;
    std::vector<std::string> songs;
    for (const auto& r : walked.Resources) {
        // Resources of other types may sit in the module without failing the test.
        if (r.Type != "MIDI") continue;
        songs.push_back(r.Name);
        EXPECT_EQ(std::string(r.Data.begin(), r.Data.begin() + 4), "MThd") << r.Name;
    }
    // Compares the whole list, so an extra song, a missing one or a different order fails.
    EXPECT_EQ(songs, (std::vector<std::string>{"MENU", "PLAY", "VISUAL"}));
}

// Packs the build's resolved lists again with the build's own tools.
TEST_F(BuiltContent, PackingAgainGivesTheSameBytes) {
    const fs::path qaf = BuildDir() / "kibbo-qaf", res = BuildDir() / "kibbo-res";
    if (!fs::exists(qaf) || !fs::exists(res)) GTEST_SKIP() << "the content tools are not built";
    TempDir dir("kibbo-repack");
    // Each command ends in a space because the output path is appended to it; the second string
    // names both the copies and the built file.
    const std::string commands[][2] = {
        {qaf.string() + " pack " + (BuildDir() / "content" / "KIBBO.manifest").string() + " ", "KIBBO.QAF"},
        {res.string() + " module " + (BuildDir() / "content" / "MDAT.list").string() + " ", "MDAT.DLL"},
    };
    for (const auto& [command, file] : commands) {
        // Each copy goes to a file of its own, so the second run cannot overwrite the first before
        // they are compared.
        for (const char* copy : {"1", "2"}) {
            const std::string out = dir.File(file + copy);
            ASSERT_EQ(std::system((command + out).c_str()), 0) << command;
        }
        std::vector<uint8_t> one, two, built;
        std::string error;
        ASSERT_TRUE(ReadWholeFile(dir.File(file + "1"), one, error));
        ASSERT_TRUE(ReadWholeFile(dir.File(file + "2"), two, error));
        ASSERT_TRUE(ReadWholeFile((BuildDir() / file).string(), built, error));
        // A difference between the two fresh copies means the tool's output varies from run to
        // run. If only the next check fails, the tool repeats itself but no longer matches the
        // built file, for instance because an input changed after the build.
        EXPECT_EQ(one, two) << file;
        EXPECT_EQ(one, built) << file;
    }
}

}  // namespace
}  // namespace kibbo::content
