/*
 * Plays waves from a small archive on the headless sound device and checks what is heard, for how
 * long, and which bytes stay held. The fixture writes the archive by hand, one entry scrambled and
 * one not a wave, and opens it after the window and the sound are up. Tests move the virtual clock
 * with AdvanceTo or let a waiting play move it, so start and end times can be checked to the
 * millisecond. The backend's trace tells which sounds started; PlayingBuffer tells what is held.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "archive/qaf.h"
#include "platform/keys.h"
#include "platform/module_resources.h"
#include "platform/wave_decode.h"
#include "platform/wave_fixtures.h"
#include "platform/wave_output.h"
#include "platform/wave_scramble.h"
#include "runtime/headless_window.h"
#include "runtime/runtime.h"
#include "runtime/wave_sounds.h"
#include "runtime/runtime_state.h"

namespace kibbo {
namespace {

using kibbo::testing::Pcm8Wave;

// 8-bit mono at 8000 Hz: ms milliseconds of a quiet tone.
std::vector<uint8_t> WaveOf(int ms, uint8_t level = 0x90) { return Pcm8Wave(8000, 1, size_t(ms) * 8, level); }

// What the archive builder does to a wave it stores scrambled.
std::vector<uint8_t> Scrambled(std::vector<uint8_t> wave) {
    // The marker overwrites the first four bytes for good, so restoring has to supply them from
    // the fixed opening of a wave. The bytes from WaveScrambleFirst up to, but not including,
    // WaveScrambleEnd are XORed, and the same XOR brings them back.
    std::memcpy(wave.data(), platform::WaveScrambleMarker, 4);
    for (size_t i = platform::WaveScrambleFirst; i < platform::WaveScrambleEnd; ++i)
        wave[i] ^= platform::WaveScrambleXor;
    return wave;
}

// An archive file written by hand: the 64-byte header with the count, the records, the data.
std::string WriteArchive(const std::string& file,
                         const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
    // Zeroing the header and all records up front pads short names and leaves the unused fields at
    // zero.
    std::vector<uint8_t> bytes(64 + 32 * entries.size(), 0);
    auto put32 = [&](size_t at, uint32_t v) {
        // Writes the lowest byte first, whatever the byte order of the machine.
        for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    put32(48, uint32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const size_t record = 64 + 32 * i;
        // A name must fit in 16 bytes, because the type is written right behind it at offset 16.
        std::memcpy(&bytes[record], entries[i].first.data(), entries[i].first.size());
        std::memcpy(&bytes[record + 16], "WAV", 3);
        // The current size is where this entry's data will begin, so it must be stored before the
        // insert below. With six entries the first offset is 64 + 32 * 6 = 256.
        put32(record + 20, uint32_t(bytes.size()));
        put32(record + 24, uint32_t(entries[i].second.size()));
        bytes.insert(bytes.end(), entries[i].second.begin(), entries[i].second.end());
    }
    const std::string path = ::testing::TempDir() + file;
    // The temporary stream closes at the end of this statement, so the archive is complete on disk
    // before its path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

class WaveSounds : public testing::HeadlessWindow {
protected:
    void SetUp() override {
        HeadlessWindow::SetUp();
        OpenSound();
        StoredArchive = std::make_unique<TQAF>(
            WriteArchive("waves.qaf", {
                                          {"BOMB", Bomb},
                                          {"DROP", Drop},
                                          {"MOVE", Move},
                                          {"GETKEY", Scrambled(GetKey)},
                                          {"CLEAR", Clear},
                                          {"DANG", {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e'}},
                                      }));
        ASSERT_TRUE(StoredArchive->IsOpen());
    }
    void TearDown() override {
        // The sound closes before the base class ends the runtime, the reverse of SetUp.
        CloseSound();
        HeadlessWindow::TearDown();
    }

    // The switches come in another order than in PlayArchiveWave, which takes loop, wait, force;
    // keep the two apart when adding one.
    void Play(std::string_view name, bool force, bool wait = false, bool loop = false) {
        PlayArchiveWave(*StoredArchive, name, loop, wait, force);
    }
    // "sound NAME" lines of the trace, without their times.
    std::vector<std::string> Sounds() const {
        std::vector<std::string> out;
        for (const std::string& line : Backend->TraceLines()) {
            // Cuts off the time in front of the first space. A line without a space gives npos +
            // 1, which wraps to 0, and is kept whole.
            const std::string event = line.substr(line.find(' ') + 1);
            if (event.rfind("sound ", 0) == 0) out.push_back(event.substr(6));
        }
        return out;
    }
    static bool Playing() { return platform::WaveOutput::Instance().IsPlaying(); }
    // Copies the held bytes into a vector, so that they can be compared with the stored waves by
    // value.
    static std::vector<uint8_t> Held() {
        const auto held = PlayingBuffer();
        return {held.begin(), held.end()};
    }

    // At 8000 samples a second, each millisecond is 8 bytes of data; the tests' end times follow
    // from these lengths. The levels differ so that the waves' contents do too.
    const std::vector<uint8_t> Bomb = WaveOf(1000);
    const std::vector<uint8_t> Drop = WaveOf(200, 0x70);
    const std::vector<uint8_t> Move = WaveOf(100, 0xA0);
    const std::vector<uint8_t> GetKey = WaveOf(300, 0x60);
    const std::vector<uint8_t> Clear = WaveOf(50, 0xB0);
    std::unique_ptr<TQAF> StoredArchive;
};

TEST_F(WaveSounds, TheHeadlessDeviceCountsAndTheProbeIsThere) {
    EXPECT_EQ(Runtime().WaveDeviceCount, 1);
    const auto probe = platform::ProgramModule().FindResource(WaveResourceType, ProbeWaveName);
    ASSERT_TRUE(probe.has_value());
    platform::DecodedWave w;
    ASSERT_TRUE(platform::DecodeWave(*probe, w));
    // The probe is played to find out whether the channel is free, so it has to be very short and,
    // as the loop checks, silent.
    EXPECT_LE(w.LengthMs(), 1u);
    for (int16_t s : w.Samples) EXPECT_EQ(s, 0);
}

TEST_F(WaveSounds, ASecondForcedSoundStopsTheFirst) {
    Play("BOMB", true);
    Backend->AdvanceTo(10);
    Play("DROP", true);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"BOMB", "DROP"}));
    EXPECT_EQ(Held(), Drop);
    // The new start time fixes the end: 10 + 200 = 210, so the sound still plays at 209 and the
    // channel is free at 210.
    EXPECT_EQ(platform::WaveOutput::Instance().StartedAtMs(), 10u);
    // The drop's 200 ms, not what was left of the bomb's second.
    Backend->AdvanceTo(209);
    EXPECT_TRUE(Playing());
    EXPECT_FALSE(SoundChannelFree());
    Backend->AdvanceTo(210);
    EXPECT_FALSE(Playing());
    EXPECT_TRUE(SoundChannelFree());
}

TEST_F(WaveSounds, AnUnforcedSoundNeverCutsIn) {
    Play("BOMB", true);
    Backend->AdvanceTo(500);
    // The archive holds this name in capitals; the lookup ignores case, and the trace shows the
    // name as it was asked for.
    Play("Move", false);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"BOMB"}));
    EXPECT_EQ(Held(), Bomb) << "the bomb's buffer is still held";
    Backend->AdvanceTo(999);
    EXPECT_TRUE(Playing());
    Backend->AdvanceTo(1000);
    // Free again: the probe starts, is stopped at once, and the push is heard.
    Play("Move", false);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"BOMB", "Move"}));
    EXPECT_EQ(Held(), Move);
    // Started at 1000 with 100 ms of sound, the push ends at 1100.
    Backend->AdvanceTo(1099);
    EXPECT_TRUE(Playing());
    Backend->AdvanceTo(1100);
    EXPECT_FALSE(Playing());
}

TEST_F(WaveSounds, PlainEntriesPlayAsStoredScrambledOnesRestored) {
    Play("clear", true);
    EXPECT_EQ(Held(), Clear);
    Play("GETKEY", true);
    // The held bytes equal the wave from before scrambling, so the restoring happens in the buffer
    // that is played.
    EXPECT_EQ(Held(), GetKey);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"clear", "GETKEY"}));
    // Both sounds started at time 0, so the 300 ms of the second end at 300.
    Backend->AdvanceTo(299);
    EXPECT_TRUE(Playing());
    Backend->AdvanceTo(300);
    EXPECT_FALSE(Playing());
}

TEST_F(WaveSounds, OnlyTheExactMarkerIsRestored) {
    const std::vector<uint8_t> wave = WaveOf(10);
    struct Case {
        const char* Name;
        std::vector<uint8_t> In;
        std::vector<uint8_t> Out;
    };
    std::vector<uint8_t> nearMarker = Scrambled(wave);
    // One changed bit in the fourth byte is enough: the data must then stay as it is, with its
    // XORed bytes left scrambled.
    nearMarker[3] ^= 1;
    std::vector<uint8_t> shortRestored(wave.begin(), wave.begin() + 10);
    std::vector<uint8_t> shortScrambled = Scrambled(wave);
    // Ten bytes end inside the scrambled range, so the restoring has to stop at the end of the
    // buffer as well as at WaveScrambleEnd.
    shortScrambled.resize(10);
    const std::vector<uint8_t> onlyMarker(platform::WaveScrambleMarker, platform::WaveScrambleMarker + 3);
    const std::vector<Case> cases = {
        {"scrambled", Scrambled(wave), wave},
        {"plain", wave, wave},
        {"three bytes of the marker", nearMarker, nearMarker},
        {"cut inside the scrambled bytes", shortScrambled, shortRestored},
        {"shorter than the marker", onlyMarker, onlyMarker},
        {"empty", {}, {}},
    };
    // Taken by value because RestoreWaveHeader changes its argument in place.
    for (Case c : cases) {
        SCOPED_TRACE(c.Name);
        RestoreWaveHeader(c.In);
        EXPECT_EQ(c.In, c.Out);
    }
}

TEST_F(WaveSounds, MissingOrUnplayableEntriesAreNotHeard) {
    // A forced missing entry still stops what played: the stop comes before the lookup.
    Play("BOMB", true);
    Play("NOSUCH", true);
    EXPECT_FALSE(Playing());
    EXPECT_TRUE(Held().empty());
    // Not a wave: the buffer is held as for any entry, nothing starts.
    Play("DANG", true);
    EXPECT_FALSE(Playing());
    EXPECT_EQ(Held().size(), 10u);
    StopWave();
    EXPECT_TRUE(Held().empty());
    // Neither the missing name nor the unplayable entry left a line in the trace.
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"BOMB"}));
}

TEST_F(WaveSounds, WaitingForTheEstimateOrAClick) {
    // Waiting: the entry's length at 5000 bytes a second (1644 bytes: 328 ms), then stopped.
    ASSERT_EQ(Drop.size(), 1644u);
    Play("DROP", true, true);
    // 1644 / 5000 of a second is 328.8 ms, cut to 328. The drop itself lasts 200 ms, so the wait
    // follows the estimate and not the end of the sound.
    EXPECT_EQ(Now(), 328u);
    EXPECT_FALSE(Playing());
    EXPECT_TRUE(Held().empty());

    // Looping and waiting: heard round and round until the estimate ends it.
    Play("CLEAR", true, true, true);
    // The entry is 44 + 50 * 8 = 444 bytes, which gives 88 ms. One round takes 50 ms, so the
    // estimate ends it during the second.
    EXPECT_EQ(Now(), 328u + 88u);
    EXPECT_FALSE(Playing());

    // A click cuts the wait short.
    Backend->ScheduleEvent(500, Press(MouseButton::Left));
    Play("BOMB", true, true);
    EXPECT_EQ(Now(), 500u);
    EXPECT_FALSE(Playing());
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"DROP", "CLEAR", "BOMB"}));
}

TEST_F(WaveSounds, WithoutADeviceNothingIsHeard) {
    Runtime().WaveDeviceCount = 0;
    // With no device the channel counts as free, yet a play, forced or not, starts nothing and
    // holds no buffer.
    EXPECT_TRUE(SoundChannelFree());
    Play("BOMB", true);
    Play("Move", false);
    EXPECT_FALSE(Playing());
    EXPECT_TRUE(Held().empty());
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(WaveSounds, ReleaseWaveStopsAndFrees) {
    Play("BOMB", true, false, true);
    // Five times the length of the bomb, so only looping can keep it playing.
    Backend->AdvanceTo(5000);
    EXPECT_TRUE(Playing()) << "looping";
    ReleaseWave();
    EXPECT_FALSE(Playing());
    EXPECT_TRUE(Held().empty());
}

}  // namespace
}  // namespace kibbo
