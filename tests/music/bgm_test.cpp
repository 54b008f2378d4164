// The music player and the song table on the headless backend: the whole path down to the
// playback library runs, on the virtual clock, into a silent synthesizer.
#include <gtest/gtest.h>

#include <map>

#include "music/bgm.h"
#include "music/song_table.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/midi_fixture.h"
#include "platform/midi_library.h"
#include "platform/module_resources.h"
#include "platform/system.h"
#include "runtime/flags.h"
#include "runtime/runtime.h"
#include "runtime/runtime_state.h"

namespace kibbo {
namespace {

using testing::MemoryModule;
using testing::QuarterNoteSong;
namespace headless = platform::headless;

// The songs sit in an in-memory module, and results are read from two places: the backend's trace,
// which shows what started and stopped and when, and the library's own info for the song handle.
// Backend does not own its object; InstallBackend has taken it over, so the pointer is set anew by
// every Start.
class MusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each song is two seconds of quarter notes, 1920 ticks at 480 a quarter.
        for (const char* name : {"Menu", "Visual", "Play"}) Module.Entries[{"MIDI", name}] = QuarterNoteSong(name);
        Start(1);
    }
    // The players are locals of the tests and are gone by now. Stopping and closing here keeps
    // library state from reaching the next test, and it happens while the runtime still exists.
    void TearDown() override {
        platform::KBGMStop();
        platform::KBGMClose();
        EndRuntime();
    }
    // A test that needs another device count calls this again after ending the runtime. The device
    // count is read last: it comes from the installed backend and is kept in the runtime, so both
    // must be there first.
    void Start(int midiDevices) {
        headless::HeadlessOptions options;
        options.MidiDevices = midiDevices;
        auto backend = std::make_unique<headless::HeadlessBackend>(options);
        // Taken before the move, which leaves the local pointer null.
        Backend = backend.get();
        platform::InstallBackend(std::move(backend));
        StartRuntime(StoredDir.Dir());
        ReadMidiDeviceCount();
    }
    uint32_t Now() const { return Backend->Now(); }
    // AdvanceTo wants an absolute time, so the step is added to the present one.
    void Advance(uint32_t ms) { Backend->AdvanceTo(Now() + ms); }

    // The trace's song lines as (time, what).
    std::vector<std::pair<uint32_t, std::string>> Songs() const {
        std::vector<std::pair<uint32_t, std::string>> out;
        for (const std::string& line : Backend->TraceLines()) {
            const size_t space = line.find(' ');
            // In "300 song stop" the space is at 3, the five characters from 4 are compared, and
            // the text from 9, "stop", is kept. The number conversion reads 300 and ends at the
            // space.
            if (line.compare(space + 1, 5, "song ") == 0)
                out.push_back({uint32_t(std::stoul(line)), line.substr(space + 6)});
        }
        return out;
    }
    // Asks the library through the player's handle, so position, volume and playing state do not
    // rest on what the player believes.
    platform::KBGMInfo Info(const TBGM& player) const {
        platform::KBGMInfo info;
        platform::KBGMGetInfo(player.SongHandle, &info);
        return info;
    }

    testing::TempFolder StoredDir;
    MemoryModule Module;
    TSongTable Table;
    headless::HeadlessBackend* Backend = nullptr;
};

TEST_F(MusicTest, CreateClampsTheSlotCountAndDestroyCloses) {
    // Pairs of slots asked for and slots the library gets. The range is 5 to 10: 3 and -100 become
    // 5, 12 becomes 10, and 7 passes unchanged.
    const std::pair<int32_t, int32_t> cases[] = {{3, 5}, {-100, 5}, {5, 5}, {7, 7}, {10, 10}, {12, 10}};
    for (const auto& [asked, passed] : cases) {
        {
            // The inner block ends the player's life before the last check: its destructor must
            // have closed the library, which then reports 0 slots.
            TBGM player(asked);
            EXPECT_TRUE(player.Opened) << asked;
            EXPECT_EQ(platform::MidiLibrarySlots(), passed) << asked;
            EXPECT_EQ(player.Volume(), 100);
            EXPECT_TRUE(player.CurrentSong.empty());
        }
        EXPECT_EQ(platform::MidiLibrarySlots(), 0) << asked;
    }
}

TEST_F(MusicTest, WithoutAMidiDeviceNothingOpensAndNothingPlays) {
    // SetUp has already started a runtime with one device; it has to end before a start with none.
    EndRuntime();
    Start(0);
    EXPECT_EQ(Runtime().MidiDeviceCount, 0);
    TBGM player(10);
    EXPECT_FALSE(player.Opened);
    EXPECT_EQ(platform::MidiLibrarySlots(), 0);
    EXPECT_FALSE(PlaySong(player, Table, Song::Menu, &Module));
    EXPECT_FALSE(player.SendReset(1, 5));
    // A stop that has something to stop spends virtual time on its messages. With nothing open the
    // clock must stand still.
    const uint32_t before = Now();
    StopSong(player);
    EXPECT_EQ(Now(), before);
    EXPECT_TRUE(Songs().empty());
}

// A second player cannot open the library the first holds; freeing it must leave the first
// one's music alone.
TEST_F(MusicTest, APlayerThatNeverOpenedDoesNotCloseTheLibrary) {
    TBGM first(10);
    ASSERT_TRUE(first.Opened);
    {
        // Destroyed at the end of this block while the first player lives on; the slot count must
        // still be the first one's 10.
        TBGM second(10);
        EXPECT_FALSE(second.Opened);
    }
    EXPECT_EQ(platform::MidiLibrarySlots(), 10);
    EXPECT_TRUE(PlaySong(first, Table, Song::Menu, &Module));
}

TEST_F(MusicTest, TheSongPlayingIsNotRestartedAndStartsAgainAfterAStop) {
    TBGM player(10);
    const uint32_t start = Now();
    ASSERT_TRUE(PlaySong(player, Table, Song::Menu, &Module));
    EXPECT_EQ(player.CurrentSong, "Menu");
    Advance(700);
    // Asking for the song that is playing answers true, but adds no trace line and leaves the
    // position running on.
    EXPECT_TRUE(PlaySong(player, Table, Song::Menu, &Module));
    // 700 ms in, still: 672 ticks at 480 a half second.
    EXPECT_EQ(Info(player).PositionTicks, 672);
    EXPECT_EQ(Songs(), (std::vector<std::pair<uint32_t, std::string>>{{start, "Menu"}}));

    StopSong(player);
    EXPECT_TRUE(player.CurrentSong.empty());
    // Read after the stop, because the fade and the messages after it move the clock.
    const uint32_t again = Now();
    ASSERT_TRUE(PlaySong(player, Table, Song::Menu, &Module));
    EXPECT_EQ(Info(player).PositionTicks, 0);
    const auto songs = Songs();
    // First start, fade, stop, second start.
    ASSERT_EQ(songs.size(), 4u);
    EXPECT_EQ(songs[1].second, "fade");
    EXPECT_EQ(songs[2].second, "stop");
    EXPECT_EQ(songs[3], (std::pair<uint32_t, std::string>{again, "Menu"}));
}

TEST_F(MusicTest, AnotherSongStopsTheFirstAtOnce) {
    TBGM player(10);
    const uint32_t start = Now();
    ASSERT_TRUE(PlaySong(player, Table, Song::Menu, &Module));
    Advance(300);
    // Read before the call: PlaySong itself moves the clock while it stops the old song, so the
    // new one starts 400 ms later than this.
    const uint32_t switchAt = Now();
    ASSERT_TRUE(PlaySong(player, Table, Song::Play, &Module));
    // The stop without a fade, then the sixteen note messages and their pauses.
    EXPECT_EQ(Songs(), (std::vector<std::pair<uint32_t, std::string>>{
                           {start, "Menu"}, {switchAt, "stop"}, {switchAt + 400, "Play"}}));
    EXPECT_EQ(player.CurrentSong, "Play");
    // The empty entry stops the song and plays nothing.
    EXPECT_FALSE(PlaySong(player, Table, Song::None, &Module));
    EXPECT_TRUE(player.CurrentSong.empty());
    EXPECT_EQ(Info(player).Playing, 0);
}

TEST_F(MusicTest, WithTheMusicSwitchedOffNothingPlays) {
    TBGM player(10);
    ASSERT_TRUE(PlaySong(player, Table, Song::Menu, &Module));
    Runtime().Flags.SetOn(Flag::MusicOff);
    // The switch refuses every song but does not stop the one playing.
    EXPECT_FALSE(PlaySong(player, Table, Song::Play, &Module));
    // Menu is still playing, and with the switch off this call would answer true; the switch
    // refuses even that.
    EXPECT_FALSE(PlaySong(player, Table, Song::Menu, &Module));
    EXPECT_EQ(player.CurrentSong, "Menu");
    EXPECT_EQ(Info(player).Playing, 1);
    StopSong(player);
    EXPECT_FALSE(PlaySong(player, Table, Song::Visual, &Module));
    EXPECT_EQ(Info(player).Playing, 0);
    Runtime().Flags.SetOff(Flag::MusicOff);
    EXPECT_TRUE(PlaySong(player, Table, Song::Play, &Module));
    // The refused calls leave no line in the trace.
    const auto songs = Songs();
    ASSERT_FALSE(songs.empty());
    EXPECT_EQ(songs.front().second, "Menu");
    EXPECT_EQ(songs.back().second, "Play");
    EXPECT_EQ(songs.size(), 4u);  // Menu, fade, stop, Play
}

TEST_F(MusicTest, StopFadesOnlyFromOneSecondOnOverWholeSeconds) {
    // The time is cut down to whole seconds: 999 gives 0 and stops at once without a fade line,
    // 2500 fades for 2000 ms and 3999 for 3000.
    struct Case {
        int32_t Ms;
        bool Fades;
        uint32_t StopAfter;  // from the call to "song stop"
    } cases[] = {{0, false, 0}, {999, false, 0}, {1000, true, 1000}, {2500, true, 2000}, {3999, true, 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Ms);
        TBGM player(10);
        ASSERT_TRUE(PlaySong(player, Table, Song::Menu, &Module));
        Advance(100);
        // The trace runs on over all the cases, so the lines of this one are counted from here.
        const size_t before = Songs().size();
        const uint32_t called = Now();
        player.Stop(c.Ms);
        const auto songs = Songs();
        ASSERT_EQ(songs.size(), before + (c.Fades ? 2 : 1));
        if (c.Fades) {
            EXPECT_EQ(songs[before], (std::pair<uint32_t, std::string>{called, "fade"}));
        }
        const auto [stopAt, what] = songs.back();
        EXPECT_EQ(what, "stop");
        // The fade is polled every 50 ms.
        EXPECT_GE(stopAt - called, c.StopAfter);
        EXPECT_LE(stopAt - called, c.StopAfter + 50);
        // Stop returns only after the messages that follow the stop, 400 ms with or without a
        // fade.
        EXPECT_EQ(Now() - stopAt, 400u);
        EXPECT_TRUE(player.CurrentSong.empty());
        EXPECT_EQ(Info(player).Playing, 0);
    }
}

TEST_F(MusicTest, ARepeatingSongLoopsToItsRepeatPosition) {
    // The repeat value is the tick the song goes back to. The song is 1920 ticks in two seconds,
    // so from 960 each further pass takes one second; 250 ms past the first end is 240 ticks
    // beyond 960, or 1200.
    Table.SetRepeatValue(Song::Menu, 960);
    TBGM player(10);
    ASSERT_TRUE(PlaySong(player, Table, Song::Menu, &Module));
    Advance(2000 + 250);
    platform::KBGMInfo info = Info(player);
    EXPECT_EQ(info.Playing, 1);
    EXPECT_EQ(info.PositionTicks, 960 + 240);
    Advance(1000 * 5);  // five passes of one second later: the same place
    EXPECT_EQ(Info(player).PositionTicks, 960 + 240);

    // -1 plays once: the song ends, and asking for it again starts it anew.
    Table.SetRepeatValue(Song::Play, -1);
    ASSERT_TRUE(PlaySong(player, Table, Song::Play, &Module));
    Advance(2000);
    EXPECT_EQ(Info(player).Playing, 0);
    // The name outlives the song's natural end, so a name that matches is not enough to treat a
    // song as still playing.
    EXPECT_EQ(player.CurrentSong, "Play");
    const size_t before = Songs().size();
    ASSERT_TRUE(PlaySong(player, Table, Song::Play, &Module));
    // One new line only: a song that has already ended needs no stop before the new start.
    EXPECT_EQ(Songs().size(), before + 1);
    EXPECT_EQ(Songs().back().second, "Play");
}

TEST_F(MusicTest, WithoutTheModuleTheSongsAreFilesInTheProgramFolder) {
    // The title inside the file differs from the file name, which proves below that the file was
    // the one loaded.
    StoredDir.Write("Visual", QuarterNoteSong("Visual file"));
    TBGM player(10);
    EXPECT_TRUE(PlaySong(player, Table, Song::Visual, nullptr));
    EXPECT_STREQ(Info(player).Title, "Visual file");
    // A song that cannot be loaded: false, and the name is kept.
    EXPECT_FALSE(PlaySong(player, Table, Song::Play, nullptr));
    EXPECT_EQ(player.CurrentSong, "Play");
    // The song before was stopped although the new one failed to load, so nothing is playing now.
    EXPECT_EQ(Songs().back().second, "stop");
}

TEST_F(MusicTest, VolumeAboveOneHundredReadsAsZero) {
    TBGM player(10);
    // Too large a value is not clamped to 100; it turns into silence, in the player and in the
    // song it starts.
    player.SetVolume(150);
    EXPECT_EQ(player.Volume(), 0);
    ASSERT_TRUE(PlaySong(player, Table, Song::Menu, &Module));
    EXPECT_EQ(Info(player).Volume, 0);
    player.SetVolume(60);
    StopSong(player);
    ASSERT_TRUE(PlaySong(player, Table, Song::Menu, &Module));
    EXPECT_EQ(Info(player).Volume, 60);
}

TEST(SongTable, EntriesAndRepeatValues) {
    TSongTable table;
    EXPECT_EQ(table[Song::None].Name, "");
    EXPECT_EQ(table[Song::Menu].Name, "Menu");
    EXPECT_EQ(table[Song::Visual].Name, "Visual");
    EXPECT_EQ(table[Song::Play].Name, "Play");
    // An index outside the table answers an entry with an empty name, below zero as well as above
    // the last song.
    EXPECT_EQ(table[7].Name, "");
    EXPECT_EQ(table[-1].Name, "");
    table.SetRepeatValue(Song::Play, 1234);
    // The empty entry takes no repeat value: it still reads 0 below.
    table.SetRepeatValue(Song::None, 99);
    EXPECT_EQ(table[Song::Play].RepeatValue, 1234);
    EXPECT_EQ(table[Song::None].RepeatValue, 0);
    // Four bytes, lowest first: 78 56 34 12 reads as 0x12345678 and the fifth byte is ignored.
    // Fewer than four give 0, and four times FF gives -1, the value that plays a song once.
    const uint8_t bytes[] = {0x78, 0x56, 0x34, 0x12, 0xFF};
    EXPECT_EQ(TSongTable::RepeatValueFrom(bytes), 0x12345678);
    EXPECT_EQ(TSongTable::RepeatValueFrom(std::span(bytes, 3)), 0);
    const uint8_t minusOne[] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(TSongTable::RepeatValueFrom(minusOne), -1);
}

}  // namespace
}  // namespace kibbo
