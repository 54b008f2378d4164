// The MIDI file writer: its numbers, and what the game's own MIDI reader makes of its files.
#include <gtest/gtest.h>

#include "content/midi_writer.h"
#include "platform/midi_file.h"

namespace kibbo::content {
namespace {

TEST(MidiWriter, VariableLengthNumbers) {
    const struct {
        uint32_t Value;
        std::vector<uint8_t> Bytes;
    } cases[] = {
        {0, {0x00}},
        {0x7F, {0x7F}},
        {0x80, {0x81, 0x00}},
        {0x2000, {0xC0, 0x00}},
        {0x3FFF, {0xFF, 0x7F}},
        {0x4000, {0x81, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> out;
        AppendVarLength(c.Value, out);
        EXPECT_EQ(out, c.Bytes) << c.Value;
    }
}

TEST(MidiWriter, ReadBackByTheGame) {
    MidiWriter writer(240);
    MidiTrack& conductor = writer.AddTrack("Song");
    conductor.Tempo(0, 400000);
    conductor.Tempo(480, 800000);
    MidiTrack& voice = writer.AddTrack("Voice");
    // Given out of order: the writer sorts each track by tick.
    voice.Note(240, 0, 62, 90, 240);
    voice.ProgramChange(0, 0, 11);
    voice.Note(0, 0, 60, 100, 240);
    // The same key again where the last one ends: it must be released first, or the reader
    // would end the new note at once.
    voice.Note(480, 0, 62, 80, 120);
    voice.SetEnd(960);

    const auto bytes = writer.Build();
    std::string error;
    const auto song = platform::ParseMidiFile(bytes, &error);
    ASSERT_TRUE(song) << error;
    EXPECT_EQ(song->Format, 1);
    EXPECT_EQ(song->TrackCount, 2);
    EXPECT_EQ(song->TicksPerQuarter, 240u);
    EXPECT_EQ(song->LengthTicks, 960u);
    EXPECT_EQ(song->Title, "Song");
    ASSERT_EQ(song->Tempos.size(), 2u);
    EXPECT_EQ(song->Tempos[1].Tick, 480u);
    EXPECT_EQ(song->Tempos[1].AtMicros, 800000);  // two quarters at 400 ms

    struct Want {
        uint32_t Tick;
        uint8_t Status, Key;
    };
    const Want want[] = {{0, 0xC0, 11},   {0, 0x90, 60},   {240, 0x80, 60}, {240, 0x90, 62},
                         {480, 0x80, 62}, {480, 0x90, 62}, {600, 0x80, 62}};
    ASSERT_EQ(song->Events.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(song->Events[i].Tick, want[i].Tick);
        EXPECT_EQ(song->Events[i].Status, want[i].Status);
        EXPECT_EQ(song->Events[i].Data1, want[i].Key);
    }
}

TEST(MidiWriter, OneTrackIsFormatZeroAndValuesStayInRange) {
    MidiWriter writer(0x8000 | 96);  // the division's high bit would mean frames per second
    MidiTrack& track = writer.AddTrack("");
    track.NoteOn(0, 20, 200, 0);  // channel, key and a zero velocity pulled into range
    track.NoteOff(10, 20, 200);
    const auto bytes = writer.Build();
    EXPECT_EQ(bytes[9], 0);   // format 0
    EXPECT_EQ(bytes[12], 0);  // division 96 ticks a quarter, high bit clear
    EXPECT_EQ(bytes[13], 96);
    const auto song = platform::ParseMidiFile(bytes);
    ASSERT_TRUE(song);
    ASSERT_EQ(song->Events.size(), 2u);
    EXPECT_EQ(song->Events[0].Status, 0x9F);  // still a note-on: velocity 0 would read as an off
    EXPECT_EQ(song->Events[0].Data1, 127);
    EXPECT_EQ(song->Events[0].Data2, 1);
    EXPECT_EQ(song->Events[1].Status, 0x8F);
    EXPECT_EQ(song->LengthTicks, 10u);
}

TEST(MidiWriter, SameTracksSameBytes) {
    auto make = [] {
        MidiWriter writer;
        MidiTrack& track = writer.AddTrack("A");
        track.Note(10, 1, 64, 70, 100);
        track.ControlChange(0, 1, 7, 100);
        track.Marker(5, "loop");
        return writer.Build();
    };
    EXPECT_EQ(make(), make());
}

}  // namespace
}  // namespace kibbo::content
