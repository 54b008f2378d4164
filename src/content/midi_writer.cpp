/*
 * Turns notes and settings given at absolute ticks into the bytes of a standard MIDI file. The
 * track methods encode their message at once and queue it with its tick and a rank; nothing is
 * ordered until the track is built, when events are sorted and ticks become deltas. The file build
 * then puts a header before the finished track chunks. Building changes no state, so events may be
 * added and the file built again.
 */
#include "content/midi_writer.h"

#include <algorithm>

namespace kibbo::content {
namespace {

uint8_t Data(int value) { return uint8_t(std::clamp(value, 0, 127)); }
uint8_t Channel(int channel) { return uint8_t(std::clamp(channel, 0, 15)); }

// The values are sort ranks within one tick, so their numeric order matters.
enum Order { OffOrder = 0, SetupOrder = 1, OnOrder = 2 };

void AppendBe32(uint32_t value, std::vector<uint8_t>& out) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

std::vector<uint8_t> Meta(uint8_t type, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> bytes{0xFF, type};
    AppendVarLength(uint32_t(body.size()), bytes);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

}  // namespace

void AppendVarLength(uint32_t value, std::vector<uint8_t>& out) {
    // Keeping 28 bits guarantees at most four 7-bit groups, the size of the array.
    value &= 0x0FFFFFFF;
    uint8_t groups[4];
    int count = 0;
    // Groups are collected lowest first and written highest first, with the top bit set on all but
    // the last: 480 gives 0x60 and 3, written as 0x83 0x60. The loop runs once even for 0, which
    // needs one byte.
    do {
        groups[count++] = uint8_t(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 1) out.push_back(uint8_t(groups[--count] | 0x80));
    out.push_back(groups[0]);
}

void MidiTrack::Add(uint32_t tick, int order, std::vector<uint8_t> bytes) {
    Events.push_back({tick, order, uint32_t(Events.size()), std::move(bytes)});
}

void MidiTrack::NoteOn(uint32_t tick, int channel, int key, int velocity) {
    // A velocity of 0 would read as a note-off.
    Add(tick, OnOrder, {uint8_t(0x90 | Channel(channel)), Data(key), uint8_t(std::clamp(velocity, 1, 127))});
}

void MidiTrack::NoteOff(uint32_t tick, int channel, int key) {
    Add(tick, OffOrder, {uint8_t(0x80 | Channel(channel)), Data(key), 64});
}

void MidiTrack::Note(uint32_t tick, int channel, int key, int velocity, uint32_t duration) {
    NoteOn(tick, channel, key, velocity);
    // With a duration of 0 both events would share a tick, the note-off would sort first and the
    // note would keep sounding.
    NoteOff(tick + std::max<uint32_t>(duration, 1), channel, key);
}

void MidiTrack::ProgramChange(uint32_t tick, int channel, int program) {
    Add(tick, SetupOrder, {uint8_t(0xC0 | Channel(channel)), Data(program)});
}

void MidiTrack::ControlChange(uint32_t tick, int channel, int controller, int value) {
    Add(tick, SetupOrder, {uint8_t(0xB0 | Channel(channel)), Data(controller), Data(value)});
}

void MidiTrack::PitchBend(uint32_t tick, int channel, int value) {
    const int v = std::clamp(value, 0, 16383);
    // Low seven bits go first: the centre, 8192, becomes 0x00 0x40.
    Add(tick, SetupOrder, {uint8_t(0xE0 | Channel(channel)), uint8_t(v & 0x7F), uint8_t(v >> 7)});
}

void MidiTrack::Tempo(uint32_t tick, uint32_t microsPerQuarter) {
    // The tempo field has three bytes: 500000 is stored as 07 A1 20.
    microsPerQuarter = std::clamp<uint32_t>(microsPerQuarter, 1, 0xFFFFFF);
    Add(tick, SetupOrder,
        Meta(0x51, {uint8_t(microsPerQuarter >> 16), uint8_t(microsPerQuarter >> 8), uint8_t(microsPerQuarter)}));
}

void MidiTrack::TimeSignature(uint32_t tick, int numerator, int denominatorPower) {
    Add(tick, SetupOrder, Meta(0x58, {uint8_t(numerator), uint8_t(denominatorPower), 24, 8}));
}

void MidiTrack::Marker(uint32_t tick, std::string_view text) {
    Add(tick, SetupOrder, Meta(0x06, std::vector<uint8_t>(text.begin(), text.end())));
}

std::vector<uint8_t> MidiTrack::Build() const {
    std::vector<const Event*> sorted;
    sorted.reserve(Events.size());
    for (const Event& event : Events) sorted.push_back(&event);
    // std::sort does not keep equal elements in order, so Sequence settles ties and makes the
    // output repeatable.
    std::sort(sorted.begin(), sorted.end(), [](const Event* a, const Event* b) {
        if (a->Tick != b->Tick) return a->Tick < b->Tick;
        if (a->Order != b->Order) return a->Order < b->Order;
        return a->Sequence < b->Sequence;
    });

    std::vector<uint8_t> body;
    if (!StoredName.empty()) {
        body.push_back(0);  // delta
        const auto name = Meta(0x03, std::vector<uint8_t>(StoredName.begin(), StoredName.end()));
        body.insert(body.end(), name.begin(), name.end());
    }
    uint32_t now = 0;
    for (const Event* event : sorted) {
        // The sort keeps this difference from going below zero: ticks 0, 480, 480 give deltas 0,
        // 480, 0.
        AppendVarLength(event->Tick - now, body);
        now = event->Tick;
        body.insert(body.end(), event->Bytes.begin(), event->Bytes.end());
    }
    // An end at 1920 after a last event at 1440 gives a delta of 480; an earlier or unset end
    // gives 0.
    AppendVarLength(std::max(End, now) - now, body);
    body.insert(body.end(), {0xFF, 0x2F, 0x00});

    std::vector<uint8_t> chunk{'M', 'T', 'r', 'k'};
    // The length counts the events and the end marker, not the eight bytes of chunk header.
    AppendBe32(uint32_t(body.size()), chunk);
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

MidiTrack& MidiWriter::AddTrack(std::string name) {
    StoredTracks.emplace_back(std::move(name));
    return StoredTracks.back();
}

std::vector<uint8_t> MidiWriter::Build() const {
    std::vector<uint8_t> bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6};
    const uint16_t format = StoredTracks.size() == 1 ? 0 : 1;
    const uint16_t count = uint16_t(StoredTracks.size());
    bytes.insert(bytes.end(), {uint8_t(format >> 8), uint8_t(format), uint8_t(count >> 8), uint8_t(count),
                               uint8_t(StoredTicksPerQuarter >> 8), uint8_t(StoredTicksPerQuarter & 0xFF)});
    for (const MidiTrack& track : StoredTracks) {
        const auto chunk = track.Build();
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    }
    return bytes;
}

}  // namespace kibbo::content
