// The MIDI file parser: files written by another tool (mido), the corners of the format built
// by hand, and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <sstream>

#include "platform/midi_file.h"
#include "platform/midi_fixture.h"
#include "platform/midi_sequencer.h"

namespace kibbo::platform {
namespace {

using testing::MidiFileBytes;
using testing::TempFolder;
using testing::TrackBytes;

// Writes three songs with mido and, for each, what mido itself reads back from the file: the
// length in ticks and seconds, the time of every sounding note, and how many messages were
// written with running status.
constexpr const char* PeerScript = R"PY(
import sys, mido
out = sys.argv[1]

def song_a():
    # Format 1: a conductor track with a tempo change half way, notes in another track.
    mid = mido.MidiFile(type=1, ticks_per_beat=480)
    t0 = mido.MidiTrack(); t1 = mido.MidiTrack(); mid.tracks += [t0, t1]
    t0.append(mido.MetaMessage('track_name', name='Peer song', time=0))
    t0.append(mido.MetaMessage('set_tempo', tempo=500000, time=0))
    t0.append(mido.MetaMessage('set_tempo', tempo=250000, time=960))
    t0.append(mido.MetaMessage('end_of_track', time=960))
    t1.append(mido.Message('program_change', program=5, time=0))
    for i in range(8):
        t1.append(mido.Message('note_on', note=60 + i, velocity=90, time=0))
        t1.append(mido.Message('note_on', note=60 + i, velocity=0, time=240))
    t1.append(mido.MetaMessage('end_of_track', time=0))
    return mid

def song_b():
    # Format 0 at 96 ticks: three tempo changes, controllers, bends, a sysex, two channels.
    mid = mido.MidiFile(type=0, ticks_per_beat=96)
    t = mido.MidiTrack(); mid.tracks.append(t)
    t.append(mido.Message('sysex', data=[0x7E, 0x7F, 0x09, 0x01], time=0))
    t.append(mido.Message('control_change', channel=1, control=7, value=90, time=0))
    tempos = [600000, 400000, 700000, 300000]
    for bar, tempo in enumerate(tempos):
        t.append(mido.MetaMessage('set_tempo', tempo=tempo, time=0 if bar == 0 else 5))
        for k in range(4):
            t.append(mido.Message('note_on', channel=bar % 2, note=50 + k, velocity=70, time=0))
            t.append(mido.Message('pitchwheel', channel=bar % 2, pitch=k * 1000 - 2000, time=7))
            t.append(mido.Message('note_off', channel=bar % 2, note=50 + k, velocity=0, time=17))
    t.append(mido.MetaMessage('end_of_track', time=31))
    return mid

def song_c():
    # Format 1 whose longest track is the last one.
    mid = mido.MidiFile(type=1, ticks_per_beat=120)
    for length in (100, 50, 700):
        t = mido.MidiTrack(); mid.tracks.append(t)
        t.append(mido.Message('note_on', note=40, velocity=64, time=length // 2))
        t.append(mido.Message('note_on', note=40, velocity=0, time=length // 2))
        t.append(mido.MetaMessage('end_of_track', time=0))
    return mid

for name, make in (('a', song_a), ('b', song_b), ('c', song_c)):
    mid = make()
    path = '%s/%s.mid' % (out, name)
    mid.save(path)
    back = mido.MidiFile(path)
    ticks = max(sum(m.time for m in track) for track in back.tracks)
    events = sum(1 for track in back.tracks for m in track if not m.is_meta and m.type != 'sysex')
    running = 0
    for track in back.tracks:
        last = None
        for m in track:
            if m.is_meta or m.type == 'sysex':
                last = None
                continue
            status = m.bytes()[0]
            if status == last:
                running += 1
            last = status
    now = 0.0
    notes = []
    for m in back:
        now += m.time
        if m.type == 'note_on' and m.velocity > 0:
            notes.append(round(now * 1e6))
    with open('%s/%s.txt' % (out, name), 'w') as f:
        f.write('format %d\n' % back.type)
        f.write('tracks %d\n' % len(back.tracks))
        f.write('ticks %d\n' % ticks)
        f.write('length_us %d\n' % round(back.length * 1e6))
        f.write('events %d\n' % events)
        f.write('running %d\n' % running)
        f.write('notes_us %s\n' % ' '.join(str(n) for n in notes))
)PY";

// What the Python script wrote to one song's .txt file, times in microseconds. Events leaves out
// meta events and sysex. Running counts messages whose status equals the one before, starting
// afresh after a meta event or sysex. NoteMicros holds only note-ons with a velocity above 0, in
// the order mido plays the merged tracks.
struct PeerExpectation {
    int Format = 0, Tracks = 0, Events = 0, Running = 0;
    int64_t Ticks = 0, LengthMicros = 0;
    std::vector<int64_t> NoteMicros;
};

// Each line is a key followed by its values, and the lines may come in any order. A file that
// can't be opened gives the zero defaults, which then fail against a parsed song that has tracks.
PeerExpectation ReadExpectation(const std::string& path) {
    std::ifstream in(path);
    PeerExpectation e;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key == "format") fields >> e.Format;
        if (key == "tracks") fields >> e.Tracks;
        if (key == "ticks") fields >> e.Ticks;
        if (key == "length_us") fields >> e.LengthMicros;
        if (key == "events") fields >> e.Events;
        if (key == "running") fields >> e.Running;
        // The key is tested before anything is extracted, so on other lines the loop ends at once.
        // On the notes line it runs until extraction fails at the line's end.
        for (int64_t us; key == "notes_us" && fields >> us;) e.NoteMicros.push_back(us);
    }
    return e;
}

// The script writes every song together with mido's own reading of it, so the parser is measured
// against a second implementation and not against numbers worked out by hand. Without python3 and
// mido the test is skipped, not failed.
TEST(MidiFileFromPeer, LengthsTimesAndEventsAgreeWithTheToolThatWroteThem) {
    const std::string python = testing::PythonWithMido();
    if (python.empty()) GTEST_SKIP() << "python3 with mido is not installed";
    TempFolder dir;
    dir.WriteText("make.py", PeerScript);
    // The script takes the output folder as its only argument. If it fails there are no files to
    // compare, so the test stops here.
    ASSERT_TRUE(testing::CommandWorks(python + " " + dir.Path("make.py") + " " + dir.Dir()));
    int runningSeen = 0;
    for (const char* name : {"a", "b", "c"}) {
        SCOPED_TRACE(name);
        const PeerExpectation want = ReadExpectation(dir.Path(std::string(name) + ".txt"));
        const auto bytes = testing::FileBytes(dir.Path(std::string(name) + ".mid"));
        std::string error;
        const auto song = ParseMidiFile(bytes, &error);
        ASSERT_TRUE(song.has_value()) << error;
        EXPECT_EQ(song->Format, want.Format);
        EXPECT_EQ(song->TrackCount, want.Tracks);
        EXPECT_EQ(int64_t(song->LengthTicks), want.Ticks);
        // mido adds up floating-point seconds and the script rounds the sum, so the two sides may
        // differ by a few microseconds; ticks and counts must match exactly.
        EXPECT_NEAR(double(song->LengthMicros()), double(want.LengthMicros), 5.0);
        EXPECT_EQ(int(song->Events.size()), want.Events);
        std::vector<int64_t> notes;
        for (const MidiEvent& e : song->Events) {
            // The high four bits are the kind of message, the low four the channel. A note-on with
            // velocity 0 comes out of the parser as 0x8n, so this test picks the same notes as the
            // script's "velocity > 0".
            if ((e.Status & 0xF0) == 0x90) notes.push_back(e.Micros);
        }
        // The loop below indexes both lists by the same i, so unequal sizes must end the test
        // first.
        ASSERT_EQ(notes.size(), want.NoteMicros.size());
        for (size_t i = 0; i < notes.size(); ++i) EXPECT_NEAR(double(notes[i]), double(want.NoteMicros[i]), 5.0) << i;
        runningSeen += want.Running;
    }
    // The files really lean on running status.
    EXPECT_GT(runningSeen, 10);
    // Song a by hand: 960 ticks at 480 a quarter are two quarters of 500000 us, 1 s; the next 960
    // ticks at 250000 us a quarter add 0.5 s. The tempo changes stand in the first track and the
    // notes in the second, so the total needs one tempo map for both.
    const auto a = ParseMidiFile(testing::FileBytes(dir.Path("a.mid")));
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->Title, "Peer song");
    EXPECT_EQ(a->LengthMicros(), 1500000);
}

// Status bytes and data of every event, for the table below.
std::vector<std::vector<int>> Shape(const MidiSong& song) {
    std::vector<std::vector<int>> out;
    // Micros is left out, so the table's rows are written in ticks alone.
    for (const MidiEvent& e : song.Events) out.push_back({int(e.Tick), e.Status, e.Data1, e.Data2});
    return out;
}

// Each row is a whole file with the result it must give. Damage inside a track does not refuse the
// file: the events before it stay, and the length stops at the last good event. A bad header,
// format or division, or a file without a track, gives no song.
TEST(MidiFileByHand, CornersOfTheFormat) {
    struct Case {
        const char* What;
        std::vector<uint8_t> File;
        bool Parses;
        uint32_t LengthTicks;
        std::vector<std::vector<int>> Events;  // tick, status, data1, data2
    };
    // Wraps one track in a valid header; the rows that must be refused pass their own format or
    // division.
    const auto one = [](TrackBytes t, int format = 0, uint16_t division = 96) {
        return MidiFileBytes(format, division, {t});
    };
    // The track has seven bytes and no end-of-track event. Its second event has delta 0x10 and
    // only the data 0x40 0x00, so it takes over status 0x90; velocity 0 makes it the note-off 0x80
    // at tick 16.
    std::vector<uint8_t> unknownChunk = {'M', 'T', 'h', 'd', 0,   0, 0,    6,    0,    0,    0,    1,    0,
                                         96,  'X', 'Y', 'Z', 'W', 0, 0,    0,    2,    0xAA, 0xBB, 'M',  'T',
                                         'r', 'k', 0,   0,   0,   7, 0x00, 0x90, 0x40, 0x50, 0x10, 0x40, 0x00};
    // End(20) is four bytes, a delta and three for the event. Cutting three leaves a delta with no
    // event behind it, and the expected length of 10 shows that those 20 ticks are not counted.
    std::vector<uint8_t> cutTrack = one(TrackBytes().On(0, 0, 60).On(10, 0, 62).End(20));
    cutTrack.resize(cutTrack.size() - 3);  // the track claims more bytes than the file holds
    // The header states eight bytes, not six. A reader that ignored the stated length would look
    // for the track at the two 0xEE bytes.
    std::vector<uint8_t> longHeader = {'M', 'T', 'h', 'd', 0, 0, 0, 8, 0, 0, 0, 1, 0, 96, 0xEE, 0xEE};
    // Eight bytes, so the size fits the last byte of the chunk length below. The "no header" row
    // uses the same bytes bare, without MThd in front.
    const auto track = TrackBytes().On(0, 0, 60).End(5).Bytes();
    longHeader.insert(longHeader.end(), {'M', 'T', 'r', 'k', 0, 0, 0, uint8_t(track.size())});
    longHeader.insert(longHeader.end(), track.begin(), track.end());
    const auto plain = one(TrackBytes().On(3, 2, 70).End(4));
    // The size after RIFF stays 0, so the row also requires that the parser manage without it. The
    // data chunk's size is little-endian, unlike the sizes in the MIDI file inside; plain is 30
    // bytes, so one byte holds it.
    std::vector<uint8_t> rmid = {
        'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D', 'd', 'a', 't', 'a', uint8_t(plain.size()), 0, 0, 0};
    rmid.insert(rmid.end(), plain.begin(), plain.end());

    // In the first row 62 with velocity 0 comes after a meta event and still takes status 0x91,
    // which gives 0x81 at 10 + 5 = 15. In the rows with damage the delta before the bad event is
    // dropped too: the 0xF2 comes one tick after the note, yet the length is 0.
    const Case cases[] = {
        {"running status, also across a meta event",
         one(TrackBytes().On(0, 1, 60).Raw(10, {61, 80}).Name(0, "x").Raw(5, {62, 0}).End(0)),
         true,
         15,
         {{0, 0x91, 60, 100}, {10, 0x91, 61, 80}, {15, 0x81, 62, 0}}},
        {"a data byte before any status ends the track",
         one(TrackBytes().Raw(0, {60, 70}).On(0, 0, 61).End(9)),
         true,
         0,
         {}},
        {"one-byte messages",
         one(TrackBytes().Program(0, 3, 9).Raw(4, {0xD3, 0x22}).Raw(0, {0x33}).End(1)),
         true,
         5,
         {{0, 0xC3, 9, 0}, {4, 0xD3, 0x22, 0}, {4, 0xD3, 0x33, 0}}},
        {"sysex skipped, both forms",
         one(TrackBytes().Raw(0, {0xF0, 3, 1, 2, 0xF7}).Raw(2, {0xF7, 1, 0xF8}).On(1, 0, 64).End(0)),
         true,
         3,
         {{3, 0x90, 64, 100}}},
        {"a five-byte delta is damage",
         one(TrackBytes().On(0, 0, 60).Raw(0, {0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 1, 1})),
         true,
         0,
         {{0, 0x90, 60, 100}}},
        {"a track cut by the file's end keeps what was read",
         cutTrack,
         true,
         10,
         {{0, 0x90, 60, 100}, {10, 0x90, 62, 100}}},
        {"a system message other than sysex and meta is damage",
         one(TrackBytes().On(0, 0, 60).Raw(1, {0xF2, 0, 0}).On(1, 0, 61)),
         true,
         0,
         {{0, 0x90, 60, 100}}},
        {"data bytes must be below 128",
         one(TrackBytes().On(0, 0, 60).Raw(1, {0x90, 0x80, 1})),
         true,
         0,
         {{0, 0x90, 60, 100}}},
        {"an unknown chunk is skipped", unknownChunk, true, 16, {{0, 0x90, 0x40, 0x50}, {16, 0x80, 0x40, 0}}},
        {"a longer header is skipped", longHeader, true, 5, {{0, 0x90, 60, 100}}},
        {"RIFF wrapper", rmid, true, 7, {{3, 0x92, 70, 100}}},
        {"format 2 is refused", one(TrackBytes().End(0), 2), false, 0, {}},
        {"division 0 is refused", one(TrackBytes().End(0), 0, 0), false, 0, {}},
        {"no track", MidiFileBytes(0, 96, {}), false, 0, {}},
        {"no header", std::vector<uint8_t>(track.begin(), track.end()), false, 0, {}},
        {"a header shorter than six", {'M', 'T', 'h', 'd', 0, 0, 0, 4, 0, 0, 0, 1, 0, 96}, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const auto song = ParseMidiFile(c.File);
        ASSERT_EQ(song.has_value(), c.Parses);
        // A refused file has no song whose length and events could be compared.
        if (!song) continue;
        EXPECT_EQ(song->LengthTicks, c.LengthTicks);
        EXPECT_EQ(Shape(*song), c.Events);
    }
}

// Times are worked out piece by piece between tempo changes, and the changes of all tracks of a
// format 1 file go into one map.
TEST(MidiFileByHand, TempoMapAndFrameTiming) {
    // 96 ticks a quarter: 120 a minute, from tick 192 twice as fast, a later change at the same
    // tick winning; tempo changes in a second track count too.
    TrackBytes conductor;
    conductor.Tempo(0, 500000).Tempo(192, 400000).Tempo(0, 250000).End(192);
    TrackBytes notes;
    // Ticks 0, 192, 288 and 384. Two quarters at 500000 us give 1000000, one at 250000 gives
    // 1250000, and one at this track's own 1000000 gives 2250000. Had the 400000 at tick 192 won,
    // the third note would come at 1400000.
    notes.On(0, 0, 60).On(192, 0, 61).On(96, 0, 62).Tempo(0, 1000000).On(96, 0, 63).End(0);
    const auto song = ParseMidiFile(MidiFileBytes(1, 96, {conductor, notes}));
    ASSERT_TRUE(song.has_value());
    std::vector<int64_t> times;
    for (const MidiEvent& e : song->Events) times.push_back(e.Micros);
    EXPECT_EQ(times, (std::vector<int64_t>{0, 1000000, 1250000, 2250000}));
    EXPECT_EQ(song->LengthTicks, 384u);
    EXPECT_EQ(song->LengthMicros(), 2250000);
    // 125000 us past tick 192 is half a quarter at 250000, so 192 + 48 = 240. A time before the
    // start gives tick 0.
    EXPECT_EQ(song->MicrosToTick(1125000), 240u);
    EXPECT_EQ(song->MicrosToTick(-5), 0u);

    // 25 frames a second of 40 ticks: a tick is a millisecond, whatever tempo events say.
    TrackBytes framed;
    framed.Tempo(0, 100000).On(1000, 0, 60).End(500);
    // A set top bit marks a division in frames: the high byte is the negative frame rate, here
    // 0xE7 for -25, and the low byte the ticks per frame. 25 * 40 = 1000 ticks a second, so the
    // last tick, 1500, falls at 1500000 us.
    const auto frames = ParseMidiFile(MidiFileBytes(0, uint16_t((uint8_t(-25) << 8) | 40), {framed}));
    ASSERT_TRUE(frames.has_value());
    EXPECT_EQ(frames->Events.at(0).Micros, 1000000);
    EXPECT_EQ(frames->LengthMicros(), 1500000);
}

// Seeded random damage (seed 7031) and every cut of a song that uses every kind of event: a
// song that parses is well formed, and playing it, once and repeating, ends or loops without
// hanging.
TEST(MidiFileDamaged, NeverCrashesAndStaysWellFormed) {
    TrackBytes conductor;
    conductor.Name(0, "damaged").Tempo(0, 500000).Tempo(300, 200000).Raw(10, {0xF0, 2, 1, 0xF7}).End(400);
    TrackBytes music;
    // The bare {61, 90} follows a pitch bend, so under running status it is a second bend, not a
    // note.
    music.Program(0, 0, 10)
        .On(0, 0, 60)
        .Raw(20, {0xB0, 7, 90})
        .Raw(5, {0xE0, 0, 64})
        .Raw(5, {61, 90})
        .Off(100, 0, 60)
        .Raw(3, {0xA0, 61, 20})
        .Raw(0, {0xD0, 30})
        .On(40, 9, 36)
        .Off(200, 9, 36)
        .End(10);
    const auto original = MidiFileBytes(1, 120, {conductor, music});
    // The fixed seed makes a failure repeatable. The loop ticks in check draw from the same
    // generator, so one draw more or less there changes all the damage that follows.
    std::mt19937 random(7031);
    int parsed = 0;
    // A failed ASSERT leaves only this lambda, so the files after it are still checked. A file
    // that is refused is a correct outcome and is not counted.
    const auto check = [&](const std::vector<uint8_t>& bytes) {
        const auto song = ParseMidiFile(bytes);
        if (!song) return;
        ++parsed;
        // There must be a tempo even when the damage has destroyed every tempo event.
        ASSERT_FALSE(song->Tempos.empty());
        for (size_t i = 0; i < song->Events.size(); ++i) {
            const MidiEvent& e = song->Events[i];
            ASSERT_TRUE(e.Status >= 0x80 && e.Status < 0xF0);
            ASSERT_TRUE(e.Data1 < 0x80 && e.Data2 < 0x80);
            ASSERT_LE(e.Tick, song->LengthTicks);
            // The first event has none before it, and i - 1 would wrap around at 0.
            if (i > 0) {
                ASSERT_GE(e.Micros, song->Events[i - 1].Micros);
            }
        }
        auto shared = std::make_shared<const MidiSong>(*song);
        // A new synthesizer and sequencer for each file, so no state carries over. What is sent
        // isn't compared; the playing passes if every call returns.
        testing::RecordingSynth synth;
        MidiSequencer sequencer(synth);
        for (const bool repeat : {false, true}) {
            sequencer.Play(shared, repeat, 100, 0);
            // From 0 to 999, while the undamaged song ends at tick 710, so a loop point past the
            // end is tried too.
            sequencer.SetLoopTick(uint32_t(random() % 1000));
            // The steps grow from 10 ms to about 46 days; the last fits in uint32_t but not in a
            // signed 32-bit integer.
            for (uint32_t ms : {10u, 700u, 5000u, 100000u, 4000000000u}) sequencer.Advance(ms);
            sequencer.Stop();
        }
    };
    // From the empty file up to and including the whole one.
    for (size_t cut = 0; cut <= original.size(); ++cut) check({original.begin(), original.begin() + cut});
    for (int round = 0; round < 5000; ++round) {
        std::vector<uint8_t> bytes = original;
        // One to six bytes are overwritten. The same place may be hit twice or get its old value
        // back, so a round can do less damage than drawn.
        const int flips = 1 + int(random() % 6);
        for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] = uint8_t(random());
        check(bytes);
    }
    // If nearly every damaged file were refused, check would return early and the test would prove
    // little.
    EXPECT_GT(parsed, 1000);
}

}  // namespace
}  // namespace kibbo::platform
