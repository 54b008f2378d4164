#pragma once
// A small writer of standard MIDI files (format 1, ticks per quarter note) for the songs the
// content build composes. Events are given with absolute ticks in any order; each track is
// sorted when the file is built, so a composer can lay down one voice after another.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kibbo::content {

class MidiTrack {
public:
    explicit MidiTrack(std::string name) : StoredName(std::move(name)) {}

    const std::string& Name() const { return StoredName; }

    // Channel messages; channel 0..15, data values are clamped to 0..127.
    void NoteOn(uint32_t tick, int channel, int key, int velocity);
    void NoteOff(uint32_t tick, int channel, int key);
    // A note-on at tick and its note-off duration ticks later (at least one tick).
    void Note(uint32_t tick, int channel, int key, int velocity, uint32_t duration);
    void ProgramChange(uint32_t tick, int channel, int program);
    void ControlChange(uint32_t tick, int channel, int controller, int value);
    // value 0..16383, 8192 the centre.
    void PitchBend(uint32_t tick, int channel, int value);

    // Meta events.
    void Tempo(uint32_t tick, uint32_t microsPerQuarter);
    // numerator / 2^denominatorPower, e.g. 4 and 2 for 4/4.
    void TimeSignature(uint32_t tick, int numerator, int denominatorPower);
    void Marker(uint32_t tick, std::string_view text);

    // Where the track ends; without it the track ends at its last event. A track never ends
    // before its last event.
    void SetEnd(uint32_t tick) { End = tick; }

    // The track chunk ("MTrk", its length and the events, the track name first).
    std::vector<uint8_t> Build() const;

private:
    struct Event {
        uint32_t Tick;
        // At one tick note-offs go first, then set-up (meta, program, control, bend), then
        // note-ons, so a note that ends where the next begins is released before it sounds.
        int Order;
        uint32_t Sequence;           // insertion order within the same tick and order
        std::vector<uint8_t> Bytes;  // status and data, or 0xFF type length data
    };
    void Add(uint32_t tick, int order, std::vector<uint8_t> bytes);

    std::string StoredName;
    std::vector<Event> Events;
    uint32_t End = 0;
};

class MidiWriter {
public:
    // The high bit of the division would mean frames per second: ticks are kept to 1..32767.
    explicit MidiWriter(uint16_t ticksPerQuarter = 480)
        : StoredTicksPerQuarter(uint16_t((ticksPerQuarter & 0x7FFF) == 0 ? 1 : ticksPerQuarter & 0x7FFF)) {}

    uint16_t TicksPerQuarter() const { return StoredTicksPerQuarter; }
    // The reference stays valid until the next AddTrack.
    MidiTrack& AddTrack(std::string name);
    std::vector<MidiTrack>& Tracks() { return StoredTracks; }

    // A format 1 file (format 0 when there is one track). Same tracks, same bytes.
    std::vector<uint8_t> Build() const;

private:
    uint16_t StoredTicksPerQuarter;
    std::vector<MidiTrack> StoredTracks;
};

// The variable-length quantity of the file format (at most 0x0FFFFFFF), appended to out.
void AppendVarLength(uint32_t value, std::vector<uint8_t>& out);

}  // namespace kibbo::content
