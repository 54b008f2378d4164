// The KBGM operations on the headless backend: its synthesizer is silent, its clock virtual.
#include <gtest/gtest.h>

#include <map>

#include "platform/backends/headless/headless_backend.h"
#include "platform/midi_fixture.h"
#include "platform/midi_library.h"
#include "platform/module_resources.h"
#include "platform/system.h"

namespace kibbo::platform {
namespace {

using testing::MemoryModule;
using testing::QuarterNoteSong;
using testing::TempFolder;
namespace R = KbgmResult;

// Each test opens the library itself with the slot count it needs. The library's state outlives a
// test object, so stopping and closing brackets every test and nothing leaks into the next.
class MidiLibraryTest : public ::testing::Test {
protected:
    void SetUp() override { Start(1); }
    // The stop comes first because a close is refused while a song plays or fades, as the close
    // test below shows.
    void TearDown() override {
        KBGMStop();
        KBGMClose();
    }
    // Also called in mid-test to change the number of devices. The library is closed before the
    // backend under it is replaced, and the program folder is pointed at the temporary one so that
    // bare file names such as "Menu" are found there.
    void Start(int midiDevices) {
        KBGMStop();
        KBGMClose();
        headless::HeadlessOptions options;
        options.MidiDevices = midiDevices;
        auto backend = std::make_unique<headless::HeadlessBackend>(options);
        // The plain pointer is taken before the move hands ownership over; it serves to drive the
        // clock and is good until the next Start.
        Backend = backend.get();
        InstallBackend(std::move(backend));
        SetProgramDir(StoredDir.Dir());
    }
    // Tests of a refusal pass the expected code and drop the record.
    KBGMInfo Info(int32_t handle, int32_t expect = R::Ok) {
        KBGMInfo info;
        EXPECT_EQ(KBGMGetInfo(handle, &info), expect);
        return info;
    }
    // A handle of 0 names no song, so the load takes a free slot. The module is gone on return
    // while the tests go on playing the song, so a loaded song must not depend on its module.
    int32_t Load(const std::vector<uint8_t>& bytes) {
        MemoryModule module;
        module.Entries[{"MIDI", "Song"}] = bytes;
        int32_t handle = 0;
        EXPECT_EQ(KBGMLoadRes(&handle, &module, "Song", "MIDI"), R::Ok);
        return handle;
    }

    TempFolder StoredDir;
    headless::HeadlessBackend* Backend = nullptr;
};

TEST_F(MidiLibraryTest, OpensOnceWithFiveToTenSlotsOnTheDefaultDevice) {
    EXPECT_EQ(MidiOutputDeviceCount(), 1);
    EXPECT_EQ(KBGMOpen(4, -1), R::BadArgument);
    EXPECT_EQ(KBGMOpen(11, -1), R::BadArgument);
    EXPECT_EQ(KBGMOpen(5, 3), R::NoDevice);
    // None of the three refused opens may leave slots behind, or the good open after them would
    // answer AlreadyOpen.
    EXPECT_EQ(MidiLibrarySlots(), 0);
    EXPECT_EQ(KBGMOpen(5, -1), R::Ok);
    EXPECT_EQ(MidiLibrarySlots(), 5);
    EXPECT_EQ(KBGMOpen(5, -1), R::AlreadyOpen);
    EXPECT_EQ(KBGMClose(), R::Ok);
    EXPECT_EQ(KBGMClose(), R::NotOpen);
    EXPECT_EQ(KBGMOpen(10, 0), R::Ok);
    EXPECT_EQ(MidiLibrarySlots(), 10);
    EXPECT_EQ(KBGMClose(), R::Ok);

    // Closed, every operation refuses, and a refused information record reads as silence.
    int32_t handle = 1;
    KBGMInfo info;
    // Both flags are set beforehand, so that reading 0 afterwards proves the refused call cleared
    // them.
    info.Playing = info.Fading = 1;
    EXPECT_EQ(KBGMGetInfo(1, &info), R::NotOpen);
    EXPECT_EQ(info.Playing + info.Fading, 0);
    EXPECT_EQ(KBGMLoadFile(&handle, "Menu"), R::NotOpen);
    EXPECT_EQ(KBGMPlay(1, 1), R::NotOpen);
    EXPECT_EQ(KBGMSendSysx(1), R::NotOpen);
    EXPECT_EQ(KBGMNoteOn(0, 0, 0), R::NotOpen);

    // Without any device even -1, which picked the default one above, has nothing to open.
    Start(0);
    EXPECT_EQ(MidiOutputDeviceCount(), 0);
    EXPECT_EQ(KBGMOpen(10, -1), R::NoDevice);
}

TEST_F(MidiLibraryTest, LoadsFromModuleResourcesAndFilesIntoSlots) {
    ASSERT_EQ(KBGMOpen(5, -1), R::Ok);
    StoredDir.Write("Menu", QuarterNoteSong("from a file"));
    StoredDir.WriteText("Broken", "not a song");
    MemoryModule module;
    module.Entries[{"MIDI", "Visual"}] = QuarterNoteSong("from the module");

    int32_t handle = 0;
    EXPECT_EQ(KBGMLoadFile(&handle, "Menu"), R::Ok);  // from the program folder
    EXPECT_EQ(handle, 1);
    EXPECT_STREQ(Info(handle).Title, "from a file");
    // A load into a handle that names a song replaces it in its slot.
    EXPECT_EQ(KBGMLoadRes(&handle, &module, "Visual", "MIDI"), R::Ok);
    EXPECT_EQ(handle, 1);
    EXPECT_STREQ(Info(handle).Title, "from the module");
    // The same file by its full path, where the first load gave a bare name.
    EXPECT_EQ(KBGMLoadFile(&handle, StoredDir.Path("Menu")), R::Ok);
    EXPECT_EQ(handle, 1);

    // The calls run in order while the array is being filled, all on the handle that holds 1; the
    // loop afterwards only compares the stored answers. The single check of the handle after it
    // therefore covers all the refusals.
    struct Refusal {
        const char* What;
        int32_t Answer;
        int32_t Want;
    } refusals[] = {
        {"missing file", KBGMLoadFile(&handle, "Play"), R::NotFound},
        {"empty file name", KBGMLoadFile(&handle, ""), R::NotFound},
        {"not a MIDI file", KBGMLoadFile(&handle, "Broken"), R::NotMidi},
        {"missing resource", KBGMLoadRes(&handle, &module, "Menu", "MIDI"), R::NotFound},
        {"no module", KBGMLoadRes(&handle, nullptr, "Visual", "MIDI"), R::BadArgument},
        {"no handle", KBGMLoadFile(nullptr, "Menu"), R::BadArgument},
    };
    for (const Refusal& r : refusals) EXPECT_EQ(r.Answer, r.Want) << r.What;
    EXPECT_EQ(handle, 1);  // a refused load leaves the handle alone

    // Fresh handles take free slots until none is left.
    for (int32_t want = 2; want <= 5; ++want) {
        // Reset to 0 on each round, since a handle that names a song would replace that song
        // instead of taking a slot. Slot 1 is in use, so the rounds get 2, 3, 4 and 5.
        int32_t fresh = 0;
        EXPECT_EQ(KBGMLoadFile(&fresh, "Menu"), R::Ok);
        EXPECT_EQ(fresh, want);
    }
    int32_t sixth = 0;
    EXPECT_EQ(KBGMLoadFile(&sixth, "Menu"), R::NoFreeSlot);
    // The numbers just outside the five slots, one on each side.
    Info(0, R::NoSong);
    Info(6, R::NoSong);
}

TEST_F(MidiLibraryTest, PlayingFadingAndPositionAreExactByTheVirtualClock) {
    ASSERT_EQ(KBGMOpen(10, -1), R::Ok);
    const int32_t handle = Load(QuarterNoteSong());  // 1920 ticks, 2 s
    const KBGMInfo loaded = Info(handle);
    EXPECT_EQ(loaded.Playing, 0);
    EXPECT_EQ(loaded.LengthTicks, 1920);
    EXPECT_EQ(loaded.LengthMs, 2000);

    // Starting at 1000 rather than 0 shows that positions count from the start of play and not
    // from the clock's zero.
    Backend->AdvanceTo(1000);
    ASSERT_EQ(KBGMPlay(handle, 0), R::Ok);
    Backend->AdvanceTo(2999);
    KBGMInfo info = Info(handle);
    EXPECT_EQ(info.Playing, 1);
    // 1920 ticks in 2000 ms are 0.96 ticks a millisecond: 1999 ms give 1919.04, cut down to 1919.
    EXPECT_EQ(info.PositionTicks, 1919);
    EXPECT_EQ(info.PositionMs, 1999);
    Backend->AdvanceTo(3000);
    EXPECT_EQ(Info(handle).Playing, 0);  // played once, it ends by itself

    // Repeating from tick 960 (one second in): a pass of one second after the first.
    ASSERT_EQ(KBGMPlay(handle, 1), R::Ok);
    ASSERT_EQ(KBGMSetRepeat(handle, 0, 960), R::Ok);
    // The first pass takes 2000 ms and the next starts at tick 960; 250 ms into it are 240 ticks
    // more.
    Backend->AdvanceTo(3000 + 2000 + 250);
    info = Info(handle);
    EXPECT_EQ(info.Playing, 1);
    EXPECT_EQ(info.Repeating, 1);
    EXPECT_EQ(info.PositionTicks, 960 + 240);
    // One pass of 1000 ms later the position must be the same, so a pass that began even slightly
    // late would show here.
    Backend->AdvanceTo(3000 + 2000 + 1000 + 250);
    EXPECT_EQ(Info(handle).PositionTicks, 960 + 240);

    // A fade of two whole seconds.
    ASSERT_EQ(KBGMSetVolume(handle, 80), R::Ok);
    const uint32_t fadeAt = Backend->Now();
    ASSERT_EQ(KBGMFadeOut(handle, 2), R::Ok);
    Backend->AdvanceTo(fadeAt + 1000);
    info = Info(handle);
    EXPECT_EQ(info.Fading, 1);
    // Half of the fade has gone by, so half of the 80 is left.
    EXPECT_EQ(info.Volume, 40);
    // The last millisecond still counts as fading; at exactly 2000 ms the fade is over and has
    // ended the song, though it was set to repeat.
    Backend->AdvanceTo(fadeAt + 1999);
    EXPECT_EQ(Info(handle).Fading, 1);
    Backend->AdvanceTo(fadeAt + 2000);
    info = Info(handle);
    EXPECT_EQ(info.Fading, 0);
    EXPECT_EQ(info.Playing, 0);
    EXPECT_EQ(KBGMFadeOut(handle, 2), R::NotPlaying);
}

TEST_F(MidiLibraryTest, CloseAsksForAnotherAttemptWhileASongPlaysOrFades) {
    ASSERT_EQ(KBGMOpen(10, -1), R::Ok);
    const int32_t handle = Load(QuarterNoteSong());
    ASSERT_EQ(KBGMPlay(handle, 1), R::Ok);
    // A refused close leaves the library open and the song playing, which the fade on the next
    // line relies on.
    EXPECT_EQ(KBGMClose(), R::StillPlaying);
    ASSERT_EQ(KBGMFadeOut(handle, 1), R::Ok);
    EXPECT_EQ(KBGMClose(), R::StillFading);
    Backend->AdvanceTo(Backend->Now() + 1000);
    EXPECT_EQ(KBGMClose(), R::Ok);
}

TEST_F(MidiLibraryTest, MessagesAndArgumentsTheLibraryRefuses) {
    ASSERT_EQ(KBGMOpen(10, -1), R::Ok);
    const int32_t handle = Load(QuarterNoteSong());
    EXPECT_EQ(KBGMSendSysx(1), R::Ok);
    EXPECT_EQ(KBGMSendSysx(2), R::UnknownSysx);
    // MIDI has sixteen channels and seven-bit data values, so 15 is the last channel accepted, and
    // 16 and key 128 are the first values past the ranges.
    for (int ch = 0; ch < 16; ++ch) EXPECT_EQ(KBGMNoteOn(ch, 0, 0), R::Ok);
    EXPECT_EQ(KBGMNoteOn(16, 0, 0), R::BadArgument);
    EXPECT_EQ(KBGMNoteOn(-1, 0, 0), R::BadArgument);
    EXPECT_EQ(KBGMNoteOn(0, 128, 0), R::BadArgument);
    EXPECT_EQ(KBGMSetRepeat(handle, 1, 0), R::BadArgument);
    // Only one song is loaded, so the next handle is a valid slot number with nothing in it.
    EXPECT_EQ(KBGMSetRepeat(handle + 1, 0, 0), R::NoSong);
    EXPECT_EQ(KBGMPlay(handle + 1, 0), R::NoSong);
    EXPECT_EQ(KBGMFadeOut(handle + 1, 1), R::NoSong);
    EXPECT_EQ(KBGMGetInfo(handle, nullptr), R::BadArgument);
    // Volume is kept within 0..100.
    ASSERT_EQ(KBGMSetVolume(handle, 250), R::Ok);
    EXPECT_EQ(Info(handle).Volume, 100);
    ASSERT_EQ(KBGMSetVolume(handle, -3), R::Ok);
    EXPECT_EQ(Info(handle).Volume, 0);
}

}  // namespace
}  // namespace kibbo::platform
