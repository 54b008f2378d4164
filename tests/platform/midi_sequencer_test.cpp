// The sequencer on a clock the test moves, into a synthesizer that records what it was sent.
#include <gtest/gtest.h>

#include "platform/midi_fixture.h"
#include "platform/midi_sequencer.h"

namespace kibbo::platform {
namespace {

using testing::MidiFileBytes;
using testing::RecordingSynth;
using testing::TrackBytes;
using Notes = std::vector<std::pair<uint32_t, int>>;  // (ms, key)

std::shared_ptr<const MidiSong> Parse(const std::vector<uint8_t>& bytes) {
    auto song = ParseMidiFile(bytes);
    EXPECT_TRUE(song.has_value());
    return std::make_shared<const MidiSong>(song ? *song : MidiSong{});
}

// Moves the clock a millisecond at a time, as a pulling device and the program's pumps do.
void RunTo(MidiSequencer& sequencer, RecordingSynth& synth, uint32_t from, uint32_t to) {
    for (uint32_t ms = from;; ++ms) {
        synth.NowMs = ms;
        sequencer.Advance(ms);
        if (ms == to) break;
    }
}

Notes NoteOns(const RecordingSynth& synth, uint32_t from = 0) {
    Notes out;
    for (const auto& m : synth.Of('n')) {
        if (m.AtMs - from < 0x80000000u) out.push_back({m.AtMs - from, m.A});
    }
    return out;
}

TEST(MidiSequencer, TicksBecomeTimeThroughTheTempoMapAndTheSongEnds) {
    // 480 ticks a quarter at 120 a minute; from tick 960 twice as fast; the end at tick 1500
    // lies at 1000 + 540 x 0.5208 ms = 1281.25 ms.
    TrackBytes conductor;
    conductor.Tempo(0, 500000).Tempo(960, 250000).End(540);
    TrackBytes notes;
    notes.On(0, 0, 1).On(480, 0, 2).On(480, 0, 3).On(240, 0, 4).On(240, 0, 5).End(0);
    const auto song = Parse(MidiFileBytes(1, 480, {conductor, notes}));
    RecordingSynth synth;
    MidiSequencer sequencer(synth);
    sequencer.Play(song, false, 100, 0);
    RunTo(sequencer, synth, 0, 1250);
    EXPECT_EQ(sequencer.PositionTicks(), 1440u);
    RunTo(sequencer, synth, 1251, 1281);
    EXPECT_TRUE(sequencer.Playing());
    EXPECT_EQ(NoteOns(synth), (Notes{{0, 1}, {500, 2}, {1000, 3}, {1125, 4}, {1250, 5}}));
    RunTo(sequencer, synth, 1282, 1282);
    EXPECT_FALSE(sequencer.Playing());
    // The end silences every channel.
    const auto last = synth.Messages.back();
    EXPECT_EQ(last.AtMs, 1282u);
}

// Quarter notes at 0, 500, 1000 and 1500 ms (keys 60..63), the song two seconds long, and a
// program change at tick 240, between the first two notes.
std::shared_ptr<const MidiSong> LoopSong() {
    TrackBytes t;
    t.Tempo(0, 500000).Program(0, 0, 7).On(0, 0, 60).Program(240, 0, 33).Off(240, 0, 60);
    for (int key = 61; key < 64; ++key) t.On(0, 0, key).Off(480, 0, key);
    t.End(0);
    return Parse(MidiFileBytes(0, 480, {t}));
}

TEST(MidiSequencer, RepeatingSongLoopsToItsLoopTick) {
    struct Case {
        uint32_t LoopTick;
        Notes Want;  // note-ons in the first six seconds
    } cases[] = {
        {480,
         {{0, 60},
          {500, 61},
          {1000, 62},
          {1500, 63},
          {2000, 61},
          {2500, 62},
          {3000, 63},
          {3500, 61},
          {4000, 62},
          {4500, 63},
          {5000, 61},
          {5500, 62}}},
        {1200,
         {{0, 60}, {500, 61}, {1000, 62}, {1500, 63}, {2250, 63}, {3000, 63}, {3750, 63}, {4500, 63}, {5250, 63}}},
        {0,
         {{0, 60},
          {500, 61},
          {1000, 62},
          {1500, 63},
          {2000, 60},
          {2500, 61},
          {3000, 62},
          {3500, 63},
          {4000, 60},
          {4500, 61},
          {5000, 62},
          {5500, 63}}},
        // At or past the end: from the start.
        {1920,
         {{0, 60},
          {500, 61},
          {1000, 62},
          {1500, 63},
          {2000, 60},
          {2500, 61},
          {3000, 62},
          {3500, 63},
          {4000, 60},
          {4500, 61},
          {5000, 62},
          {5500, 63}}},
        {99999,
         {{0, 60},
          {500, 61},
          {1000, 62},
          {1500, 63},
          {2000, 60},
          {2500, 61},
          {3000, 62},
          {3500, 63},
          {4000, 60},
          {4500, 61},
          {5000, 62},
          {5500, 63}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.LoopTick);
        RecordingSynth synth;
        MidiSequencer sequencer(synth);
        sequencer.Play(LoopSong(), true, 100, 0);
        sequencer.SetLoopTick(c.LoopTick);
        RunTo(sequencer, synth, 0, 5999);
        EXPECT_EQ(NoteOns(synth), c.Want);
        EXPECT_TRUE(sequencer.Playing());
    }
}

TEST(MidiSequencer, EachPassStartsInTheStateTheFirstPassHadAtTheLoopTick) {
    RecordingSynth synth;
    MidiSequencer sequencer(synth);
    sequencer.Play(LoopSong(), true, 100, 0);
    sequencer.SetLoopTick(480);
    RunTo(sequencer, synth, 0, 2250);
    // Program 33 came at tick 240, before the loop tick: it is sent again when the pass starts
    // at 2000 ms, after the channels were reset to program 0.
    std::vector<std::pair<uint32_t, int>> programs;
    for (const auto& m : synth.Of('p')) {
        if (m.Channel == 0) programs.push_back({m.AtMs, m.A});
    }
    EXPECT_EQ(programs,
              (std::vector<std::pair<uint32_t, int>>{{0, 0}, {0, 7}, {250, 33}, {2000, 0}, {2000, 7}, {2000, 33}}));
    EXPECT_EQ(sequencer.PositionTicks(), 480u + 240u);
}

TEST(MidiSequencer, FadeSinksTheLevelAndEndsTheSong) {
    RecordingSynth synth;
    MidiSequencer sequencer(synth);
    sequencer.Play(LoopSong(), true, 50, 0);
    EXPECT_FLOAT_EQ(synth.Level, 0.25f);
    RunTo(sequencer, synth, 0, 1000);
    sequencer.FadeOut(2000, 1000);
    float last = synth.Level;
    for (uint32_t ms = 1001; ms < 3000; ms += 100) {
        RunTo(sequencer, synth, ms, ms);
        EXPECT_TRUE(sequencer.Fading()) << ms;
        EXPECT_LT(synth.Level, last) << ms;
        last = synth.Level;
    }
    RunTo(sequencer, synth, 2999, 2999);
    EXPECT_TRUE(sequencer.Fading());
    EXPECT_EQ(sequencer.CurrentVolume(), 0);
    RunTo(sequencer, synth, 3000, 3000);
    EXPECT_FALSE(sequencer.Playing());
    EXPECT_FALSE(sequencer.Fading());
    // A fade of no length stops at once.
    sequencer.Play(LoopSong(), true, 100, 4000);
    sequencer.FadeOut(0, 4000);
    EXPECT_FALSE(sequencer.Playing());
}

TEST(MidiSequencer, ClockWrapAndLongSleepsNeitherStopNorReplayTheSong) {
    RecordingSynth synth;
    MidiSequencer sequencer(synth);
    const uint32_t start = 0xFFFFFF00u;  // the tick count wraps 256 ms in
    synth.NowMs = start;
    sequencer.Play(LoopSong(), true, 100, start);
    sequencer.SetLoopTick(480);
    RunTo(sequencer, synth, start, start + 2500);
    EXPECT_EQ(NoteOns(synth, start), (Notes{{0, 60}, {500, 61}, {1000, 62}, {1500, 63}, {2000, 61}, {2500, 62}}));
    // Ten hours asleep: one pass is played on, not seven thousand.
    const size_t before = synth.Messages.size();
    const uint32_t later = start + 2500 + 36000000;
    synth.NowMs = later;
    sequencer.Advance(later);
    EXPECT_TRUE(sequencer.Playing());
    EXPECT_LT(synth.Messages.size() - before, 400u);
    // 36002500 ms in: passes of 1500 ms from 2000 ms on, so 500 ms into a pass, tick 960.
    EXPECT_EQ(sequencer.PositionTicks(), 960u);
}

TEST(MidiSequencer, StopSilencesAndNothingFollows) {
    RecordingSynth synth;
    MidiSequencer sequencer(synth);
    sequencer.Play(LoopSong(), true, 100, 0);
    RunTo(sequencer, synth, 0, 700);
    sequencer.Stop();
    EXPECT_FALSE(sequencer.Playing());
    int soundOff = 0;
    for (const auto& m : synth.Of('c')) soundOff += m.A == 120 && m.AtMs == 700;
    EXPECT_EQ(soundOff, 16);
    const size_t after = synth.Messages.size();
    RunTo(sequencer, synth, 701, 5000);
    EXPECT_EQ(synth.Messages.size(), after);
}

}  // namespace
}  // namespace kibbo::platform
