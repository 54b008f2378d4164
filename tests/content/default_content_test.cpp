// The default content as the game meets it in the built KIBBO.QAF and MDAT.DLL: the songs loop
// cleanly, the waves play, the staff text keeps its format and fits the screen, every scene the
// stages' scene bits ask for is there with its text pages, and the demonstration finds every
// caption its steps show.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "archive/qaf.h"
#include "content/fixtures.h"
#include "content/png_io.h"
#include "graphics/bitmap_x.h"
#include "pe_reading.h"
#include "platform/midi_file.h"
#include "platform/wave_decode.h"
#include "platform/wave_scramble.h"
#include "runtime/wave_sounds.h"

namespace kibbo::content {
namespace {

namespace fs = std::filesystem;

fs::path BuildDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

class DefaultContent : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path path = BuildDir() / "KIBBO.QAF";
        if (!fs::exists(path)) GTEST_SKIP() << "no KIBBO.QAF in " << BuildDir() << ": build the default target";
        StoredArchive = std::make_unique<TQAF>(path.string());
        ASSERT_TRUE(StoredArchive->IsOpen());
    }
    bool Has(const std::string& name) const {
        std::string tag;
        int32_t offset = 0, length = 0;
        return StoredArchive->EntryInfo(name, tag, offset, length) >= 0;
    }
    std::vector<uint8_t> Entry(const std::string& name) const {
        auto data = StoredArchive->LoadEntry(name);
        return data ? *data : std::vector<uint8_t>{};
    }
    int32_t Number(const std::string& name) const {
        const auto d = Entry(name);
        return d.size() < 4 ? -1 : int32_t(d[0] | d[1] << 8 | d[2] << 16 | uint32_t(d[3]) << 24);
    }
    std::unique_ptr<TQAF> StoredArchive;
};

std::string Format(const char* pattern, int a, int b = 0, int c = 0) {
    char name[32];
    std::snprintf(name, sizeof name, pattern, a, b, c);
    return name;
}

std::map<std::string, std::vector<uint8_t>> Songs() {
    std::vector<uint8_t> module;
    std::string error;
    std::map<std::string, std::vector<uint8_t>> songs;
    if (!ReadWholeFile((BuildDir() / "MDAT.DLL").string(), module, error)) return songs;
    const testing::WalkedModule walked = testing::WalkModule(module);
    for (const auto& r : walked.Resources)
        if (r.Type == "MIDI") songs[r.Name] = r.Data;
    return songs;
}

// A song repeats from its loop tick when it reaches its end: nothing may sound across the loop
// tick (a note from the intro would hang on into every repeat) or past the end, every melodic
// channel must have its instrument before the loop (a repeat never goes back to set it), and the
// loop must leave something to repeat.
TEST_F(DefaultContent, SongsLoopCleanly) {
    const auto songs = Songs();
    const std::pair<const char*, const char*> table[] = {
        {"MENU", "MAINLOOP"}, {"VISUAL", "VISLOOP"}, {"PLAY", "PLAYLOOP"}};
    for (const auto& [name, loopEntry] : table) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(songs.count(name));
        std::string error;
        const auto song = platform::ParseMidiFile(songs.at(name), &error);
        ASSERT_TRUE(song) << error;
        const int32_t loop = Number(loopEntry);
        ASSERT_GE(loop, 0);
        ASSERT_LT(uint32_t(loop), song->LengthTicks);
        // At least eight bars of 4/4 to repeat.
        EXPECT_GE(song->LengthTicks - uint32_t(loop), 8 * 4 * song->TicksPerQuarter);

        std::map<std::pair<int, int>, uint32_t> sounding;  // (channel, key) -> when it began
        std::set<int> programmed, played;
        for (const platform::MidiEvent& e : song->Events) {
            const int channel = e.Status & 0x0F, kind = e.Status & 0xF0;
            if (kind == 0xC0 && e.Tick <= uint32_t(loop)) programmed.insert(channel);
            if (kind == 0x90) {
                EXPECT_FALSE(sounding.count({channel, e.Data1}))
                    << "key " << int(e.Data1) << " struck twice at " << e.Tick;
                sounding[{channel, e.Data1}] = e.Tick;
                played.insert(channel);
            } else if (kind == 0x80) {
                const auto on = sounding.find({channel, e.Data1});
                ASSERT_NE(on, sounding.end()) << "a note-off without its note at " << e.Tick;
                EXPECT_FALSE(on->second < uint32_t(loop) && e.Tick > uint32_t(loop))
                    << "a note from " << on->second << " to " << e.Tick << " crosses the loop at " << loop;
                sounding.erase(on);
            }
        }
        EXPECT_TRUE(sounding.empty()) << "notes still sounding at the end";
        for (int channel : played)
            if (channel != 9) {
                EXPECT_TRUE(programmed.count(channel)) << "channel " << channel << " has no instrument";
            }
    }
}

// A second reader, from outside this project, when the machine has one.
TEST_F(DefaultContent, SongsReadByMido) {
    // The system's Python, where the Debian package puts mido, before any other on the path.
    std::string python;
    for (const char* candidate : {"/usr/bin/python3", "python3"})
        if (std::system((std::string(candidate) + " -c 'import mido' >/dev/null 2>&1").c_str()) == 0) {
            python = candidate;
            break;
        }
    if (python.empty()) GTEST_SKIP() << "python3-mido is not installed";
    TempDir dir("kibbo-songs");
    for (const auto& [name, data] : Songs()) {
        const std::string path = dir.File(name + ".mid");
        std::string error;
        ASSERT_TRUE(WriteWholeFile(path, data, error)) << error;
        const std::string command = python +
                                    " -c 'import mido,sys; m=mido.MidiFile(sys.argv[1]); "
                                    "sys.exit(0 if m.type==1 and m.length>20 else 1)' " +
                                    path;
        EXPECT_EQ(std::system(command.c_str()), 0) << name;
    }
}

TEST_F(DefaultContent, WavesArePcmAt22050) {
    int scrambled = 0;
    for (const char* name : {"Move", "DROP", "GETKEY", "BOMB", "clear", "DANG"}) {
        SCOPED_TRACE(name);
        auto wave = Entry(name);
        ASSERT_GE(wave.size(), 44u);
        if (std::equal(wave.begin(), wave.begin() + 4, platform::WaveScrambleMarker)) ++scrambled;
        RestoreWaveHeader(wave);
        ASSERT_EQ(std::string(wave.begin(), wave.begin() + 4), "RIFF");
        platform::DecodedWave decoded;
        ASSERT_TRUE(platform::DecodeWave(wave, decoded));
        EXPECT_TRUE(decoded.Encoding == platform::WaveEncoding::Pcm8 ||
                    decoded.Encoding == platform::WaveEncoding::Pcm16);
        EXPECT_EQ(decoded.SampleRate, 22050);
        EXPECT_EQ(decoded.Channels, 1);
        // Short, as the game's sounds must be, and not silent.
        EXPECT_GT(decoded.LengthMs(), 50u);
        EXPECT_LT(decoded.LengthMs(), 2000u);
        int peak = 0;
        for (int16_t s : decoded.Samples) peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 8000);
    }
    RecordProperty("scrambled", scrambled);
}

// The staff roll reads the text line by line up to ":END", a line being the bytes before the
// next carriage return; every line is drawn centred, 9 pixels a character, 18 rows below the
// last (22 for a heading, which starts with "@"), from row 80.
TEST_F(DefaultContent, StaffTextKeepsItsFormatAndFits) {
    const auto text = Entry("STAFFTXT");
    ASSERT_FALSE(text.empty());
    size_t at = 0;
    int y = 80;
    bool ended = false;
    int lines = 0;
    while (at < text.size()) {
        size_t end = at;
        while (end < text.size() && text[end] != '\r') {
            EXPECT_GE(text[end], 32) << "line " << lines;
            EXPECT_LE(text[end], 126) << "line " << lines;
            ++end;
        }
        ASSERT_LT(end + 1, text.size()) << "line " << lines << " has no CR LF";
        EXPECT_EQ(text[end + 1], '\n');
        const std::string line(text.begin() + long(at), text.begin() + long(end));
        ASSERT_FALSE(line.empty()) << "an empty line after line " << lines;
        at = end + 2;
        ++lines;
        if (line == ":END") {
            ended = true;
            break;
        }
        const bool heading = line[0] == '@';
        const int shown = int(line.size()) - (heading ? 1 : 0);
        y += heading ? 22 : 18;
        EXPECT_LE(shown * 9, 620) << line;
        EXPECT_LE(y + 15, 480) << line << ": below the screen";
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(at, text.size()) << "bytes after :END";
}

// Pictures are full screens; a text page is lit only inside the band the game darkens
// (rows 300..445), since it is added to the picture: light anywhere else would show on the
// undimmed picture.
void CheckScenePicture(const TQAF* archive, const std::string& name, bool page) {
    SCOPED_TRACE(name);
    const TBitmapX picture(archive, name);
    ASSERT_EQ(picture.Width(), 640);
    ASSERT_EQ(picture.Height(), 480);
    if (!page) return;
    int lit = 0;
    for (int y = 0; y < 480; ++y) {
        const uint8_t* row = picture.ScanRow(y);
        for (int x = 0; x < 640 * 3; ++x) {
            if (row[x] == 0) continue;
            ASSERT_TRUE(y >= 300 && y < 446) << "lit at row " << y;
            ++lit;
        }
    }
    EXPECT_GT(lit, 500) << "a page with no text";
}

TEST_F(DefaultContent, EveryScenePictureTheStagesAskFor) {
    const int32_t stageCount = Number("STAGENUM");
    ASSERT_GE(stageCount, 0);
    const auto scenes = Entry("VISUALMAP");
    ASSERT_GE(scenes.size(), size_t(stageCount + 1));
    int pictures = 0;
    for (int stage = 0; stage <= stageCount; ++stage) {
        for (const bool after : {false, true}) {
            const int bits = after ? scenes[size_t(stage)] >> 4 : scenes[size_t(stage)] & 15;
            // A set stops at its first clear bit: bits after a gap are never shown.
            EXPECT_TRUE(bits == 0 || bits == 1 || bits == 3 || bits == 7 || bits == 15)
                << "stage " << stage << (after ? " after" : " before") << ": bits " << bits << " leave a gap";
            for (int i = 0; i < 4 && (bits >> i & 1); ++i) {
                const std::string name = Format(after ? "VisP%3.3d%d" : "Vis_%3.3d%d", stage, i);
                ASSERT_TRUE(Has(name)) << name;
                CheckScenePicture(StoredArchive.get(), name, false);
                ++pictures;
                for (int j = 0;; ++j) {
                    const std::string page = Format(after ? "TxtP%3.3d%d_%d" : "Txt_%3.3d%d_%d", stage, i, j);
                    if (!Has(page)) break;
                    CheckScenePicture(StoredArchive.get(), page, true);
                }
            }
        }
    }
    RecordProperty("scene_pictures", pictures);
}

// Step code 5 shows the next caption, DEMO000 first.
TEST_F(DefaultContent, EveryCaptionTheDemonstrationShows) {
    const auto steps = Entry("DEMOSTEP");
    ASSERT_FALSE(steps.empty());
    int captions = 0;
    for (uint8_t step : steps) captions += step == 5;
    for (int n = 0; n < captions; ++n) {
        const std::string name = Format("DEMO%3.3d", n);
        ASSERT_TRUE(Has(name)) << name;
        const TBitmapX caption(StoredArchive.get(), name);
        // Drawn keyed at (0, 0): it must leave the panel alone and let the board show through.
        EXPECT_EQ(caption.Width(), 640);
        EXPECT_LE(caption.Height(), 444);
        EXPECT_EQ(caption.GetPixel(0, 0), 0xFF00FF) << name << " covers the board's corner";
    }
}

}  // namespace
}  // namespace kibbo::content
