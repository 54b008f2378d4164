#pragma once
// Standard MIDI files (formats 0 and 1, also inside a RIFF "RMID" wrapper): parsed into one
// time-ordered list of channel events with their times, a tempo map, and the song's length.
// System-exclusive events and meta events other than tempo, end of track and the first track
// name are skipped. A damaged track keeps the events read before the damage; a file whose
// header cannot be read is refused.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kibbo::platform {

struct MidiEvent {
    int64_t Micros = 0;  // from the song's start, through the tempo map
    uint32_t Tick = 0;
    uint8_t Status = 0;  // a channel message 0x80..0xEF; a note-on of velocity 0 is stored as a note-off
    uint8_t Data1 = 0;
    uint8_t Data2 = 0;
};

struct MidiTempo {
    uint32_t Tick = 0;
    uint32_t MicrosPerQuarter = 500000;
    int64_t AtMicros = 0;  // the time of Tick
};

struct MidiSong {
    int Format = 0;
    int TrackCount = 0;  // tracks read
    uint32_t TicksPerQuarter = 96;
    // Events of all tracks, by tick; events of one tick keep their track order, then their
    // order within the track.
    std::vector<MidiEvent> Events;
    // Never empty; the first entry is at tick 0. Files timed in frames per second have one
    // fixed entry.
    std::vector<MidiTempo> Tempos;
    // The last track's end: its end-of-track event, or its last event.
    uint32_t LengthTicks = 0;
    std::string Title;  // the first track-name meta event of the first track

    int64_t TickToMicros(uint32_t tick) const;
    // The last tick that starts at or before micros (0 for times before the start).
    uint32_t MicrosToTick(int64_t micros) const;
    int64_t LengthMicros() const { return TickToMicros(LengthTicks); }
};

// nullopt for data that are not a MIDI file; error (when given) then says why.
std::optional<MidiSong> ParseMidiFile(std::span<const uint8_t> data, std::string* error = nullptr);

}  // namespace kibbo::platform
