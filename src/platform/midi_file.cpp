/*
 * Parses a MIDI file of format 0 or 1, bare or wrapped in RIFF, into one list of events in time
 * order, and converts between ticks and microseconds. ParseMidiFile walks the chunks and gives
 * each track to a TrackReader, which appends to the track's events and to a tempo list shared by
 * all tracks. The merged events are then sorted, the tempo map is built, and last each event gets
 * its time through TickToMicros, which needs the finished map. Damage inside a track costs the
 * rest of that track; a bad header or a file without tracks fails the parse.
 */
#include "platform/midi_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/byte_order.h"

namespace kibbo::platform {
namespace {

constexpr uint32_t DefaultTempo = 500000;  // 120 quarter notes a minute
// Ticks beyond this are taken for damage: the sums of deltas stay far from overflowing.
constexpr uint64_t MaxTick = 0x7FFFFFFF;
constexpr size_t MaxTitleBytes = 8191;

// Be32 and Be16 do not check bounds: callers first make sure that the bytes are there.
uint32_t Be32(std::span<const uint8_t> d, size_t at) {
    return (uint32_t(d[at]) << 24) | (uint32_t(d[at + 1]) << 16) | (uint32_t(d[at + 2]) << 8) | d[at + 3];
}
uint16_t Be16(std::span<const uint8_t> d, size_t at) { return uint16_t((d[at] << 8) | d[at + 1]); }
bool Tag(std::span<const uint8_t> d, size_t at, const char* tag) {
    return at + 4 <= d.size() && std::memcmp(d.data() + at, tag, 4) == 0;
}

// Data bytes each channel message carries after its status.
int DataBytes(uint8_t status) {
    // The low four bits are the channel and are masked off. Program change (0xC0) and channel
    // pressure (0xD0) carry one data byte.
    switch (status & 0xF0) {
        case 0xC0:
        case 0xD0: return 1;
        default: return 2;
    }
}

// The tick is kept beside the event until all tracks are read; the event's own Tick and Micros are
// filled in at the end of ParseMidiFile.
struct RawEvent {
    uint32_t Tick;
    MidiEvent Event;
};

struct RawTempo {
    uint32_t Tick;
    uint32_t MicrosPerQuarter;
};

// Reads one track chunk's data. Stops at the end of track or at the first damage; what was
// read before stays.
class TrackReader {
public:
    explicit TrackReader(std::span<const uint8_t> data) : StoredData(data) {}

    // Returns the tick of the end-of-track mark, or that of the last channel message when the
    // track stops without one. A null title means that this track does not name the song.
    uint32_t Read(std::vector<RawEvent>& events, std::vector<RawTempo>& tempos, std::string* title) {
        uint64_t tick = 0;
        uint8_t running = 0;
        while (Pos < StoredData.size()) {
            uint32_t delta = 0;
            if (!Number(delta)) break;
            // Checked before the sum is stored, so tick fits the 32-bit casts below.
            if (tick + delta > MaxTick) break;
            tick += delta;
            uint8_t status = 0;
            if (!Byte(status)) break;
            if (status == 0xFF) {
                uint8_t type = 0;
                uint32_t length = 0;
                // Pos is at most the data size, so the subtraction cannot wrap, whatever length
                // the file claims.
                if (!Byte(type) || !Number(length) || length > StoredData.size() - Pos) break;
                const auto body = StoredData.subspan(Pos, length);
                Pos += length;
                // The mark may come after the last note, so silence at the end counts towards the
                // song's length.
                if (type == 0x2F) return uint32_t(tick);
                if (type == 0x51 && length == 3) {
                    const uint32_t tempo = (uint32_t(body[0]) << 16) | (uint32_t(body[1]) << 8) | body[2];
                    // A tempo of zero is dropped because MicrosToTick divides by the tempo. The
                    // bytes 07 A1 20 give 500000.
                    if (tempo > 0) tempos.push_back({uint32_t(tick), tempo});
                } else if (type == 0x03 && title && title->empty()) {
                    title->assign(reinterpret_cast<const char*>(body.data()), std::min<size_t>(length, MaxTitleBytes));
                    // A name that was set stays set even when it is empty in the file.
                    if (title->empty()) title = nullptr;
                }
                continue;
            }
            if (status == 0xF0 || status == 0xF7) {
                uint32_t length = 0;
                if (!Number(length) || length > StoredData.size() - Pos) break;
                Pos += length;
                continue;
            }
            if (status >= 0xF0) break;  // no other system message belongs in a file
            uint8_t first = 0;
            if (status < 0x80) {
                // Running status: this byte is the first data byte of a message like the last one.
                if (running == 0) break;
                // After 90 3C 40, the bytes 00 3E 40 are a delta of 0 and another 0x90 message
                // with 3E as its first data byte.
                first = status;
                status = running;
            } else {
                running = status;
                if (!Byte(first)) break;
            }
            uint8_t second = 0;
            if (DataBytes(status) == 2 && !Byte(second)) break;
            // A data byte with its top bit set means that the reader is out of step with the
            // stream, so nothing after it can be relied on.
            if (first >= 0x80 || second >= 0x80) break;
            MidiEvent e;
            e.Status = status;
            e.Data1 = first;
            e.Data2 = second;
            // A note-on with velocity 0 is a note-off by MIDI convention: 0x93 becomes 0x83. The
            // running status keeps 0x93, so a following message without a status byte can still
            // start a note.
            if ((status & 0xF0) == 0x90 && second == 0) e.Status = uint8_t(0x80 | (status & 0x0F));
            events.push_back({uint32_t(tick), e});
            LastTick = uint32_t(tick);
        }
        return LastTick;
    }

private:
    bool Byte(uint8_t& out) {
        if (Pos >= StoredData.size()) return false;
        out = StoredData[Pos++];
        return true;
    }
    // A variable-length number: at most four bytes of seven bits.
    bool Number(uint32_t& out) {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b = 0;
            if (!Byte(b)) return false;
            // 81 48 gives (1 << 7) | 0x48 = 200. Four bytes reach 0x0FFFFFFF at most; a fourth
            // byte that announces a fifth is refused.
            out = (out << 7) | (b & 0x7F);
            if ((b & 0x80) == 0) return true;
        }
        return false;
    }

    std::span<const uint8_t> StoredData;
    size_t Pos = 0;
    uint32_t LastTick = 0;
};

std::nullopt_t Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return std::nullopt;
}

// The standard file inside a RIFF "RMID" wrapper, or the data as they are.
std::span<const uint8_t> Unwrap(std::span<const uint8_t> data) {
    if (!Tag(data, 0, "RIFF") || !Tag(data, 8, "RMID")) return data;
    size_t at = 12;
    while (at + 8 <= data.size()) {
        // RIFF lengths are little-endian, unlike those of the MIDI chunks inside.
        const uint32_t length = LoadLe32(data, at + 4);
        const size_t body = at + 8;
        const size_t available = data.size() - body;
        if (Tag(data, at, "data")) return data.subspan(body, std::min<size_t>(length, available));
        if (length > available) break;
        // RIFF pads odd chunks to an even length: a chunk at 12 with 5 bytes has its body at 20,
        // and the next chunk starts at 26.
        at = body + length + (length & 1);
    }
    // A wrapper without a data chunk gives an empty span, which ParseMidiFile then reports as a
    // missing header.
    return {};
}

}  // namespace

// Finds the last tempo change at or before the tick and counts on from its time, so Tempos must be
// sorted. Multiplying before dividing keeps the precision, and two 32-bit factors fit in 64 bits.
int64_t MidiSong::TickToMicros(uint32_t tick) const {
    if (Tempos.empty() || TicksPerQuarter == 0) return 0;
    auto it = std::upper_bound(Tempos.begin(), Tempos.end(), tick,
                               [](uint32_t t, const MidiTempo& tempo) { return t < tempo.Tick; });
    const MidiTempo& at = it == Tempos.begin() ? Tempos.front() : *(it - 1);
    const uint64_t ticks = tick >= at.Tick ? tick - at.Tick : 0;
    return at.AtMicros + int64_t(ticks * at.MicrosPerQuarter / TicksPerQuarter);
}

// The inverse of TickToMicros, also rounding down, so a round trip can lose a tick: at 480 ticks a
// quarter and tempo 500000, tick 1 is 1041 microseconds, which comes back as tick 0. Results
// beyond 32 bits are held at the maximum.
uint32_t MidiSong::MicrosToTick(int64_t micros) const {
    if (Tempos.empty() || micros <= 0) return 0;
    auto it = std::upper_bound(Tempos.begin(), Tempos.end(), micros,
                               [](int64_t us, const MidiTempo& tempo) { return us < tempo.AtMicros; });
    const MidiTempo& at = it == Tempos.begin() ? Tempos.front() : *(it - 1);
    // Wide enough for any time a damaged tempo map can reach.
    const unsigned __int128 ticks =
        (unsigned __int128)uint64_t(micros - at.AtMicros) * TicksPerQuarter / at.MicrosPerQuarter;
    const unsigned __int128 tick = ticks + at.Tick;
    return tick > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : uint32_t(tick);
}

std::optional<MidiSong> ParseMidiFile(std::span<const uint8_t> data, std::string* error) {
    data = Unwrap(data);
    if (!Tag(data, 0, "MThd") || data.size() < 14) return Fail(error, "no MIDI header");
    const uint32_t headerLength = Be32(data, 4);
    if (headerLength < 6 || headerLength > data.size() - 8) return Fail(error, "bad MIDI header");
    MidiSong song;
    song.Format = Be16(data, 8);
    const uint16_t division = Be16(data, 12);
    // Format 2 holds independent sequences, which must not be merged into one timeline as the
    // tracks are here.
    if (song.Format > 1) return Fail(error, "only MIDI formats 0 and 1 are played");

    bool frameTimed = false;
    if (division & 0x8000) {
        // Frames per second and ticks per frame: a fixed time per tick. 29 stands for 29.97.
        const int fps = -int(int8_t(division >> 8));
        const uint32_t perFrame = division & 0xFF;
        if (fps <= 0 || perFrame == 0) return Fail(error, "bad MIDI time division");
        const bool drop = fps == 29;
        // A "quarter" here is one second of frames: division 0xE728 is 25 frames of 40 ticks, so
        // 1000 ticks last 1000000 microseconds. For 29.97, 30 frames last 1001000.
        song.TicksPerQuarter = uint32_t(drop ? 30 : fps) * perFrame;
        song.Tempos.push_back({0, drop ? 1001000u : 1000000u, 0});
        frameTimed = true;
    } else {
        if (division == 0) return Fail(error, "bad MIDI time division");
        song.TicksPerQuarter = division;
    }

    std::vector<RawEvent> raw;
    std::vector<RawTempo> tempos;
    size_t at = 8 + size_t(headerLength);
    while (at + 8 <= data.size()) {
        const uint32_t length = Be32(data, at + 4);
        const size_t body = at + 8;
        const size_t available = data.size() - body;
        if (Tag(data, at, "MTrk")) {
            // A track cut short by the end of the file is read as far as it goes.
            TrackReader reader(data.subspan(body, std::min<size_t>(length, available)));
            std::vector<RawEvent> events;
            // TrackCount is raised after the read, so the first track alone can name the song.
            const uint32_t end = reader.Read(events, tempos, song.TrackCount == 0 ? &song.Title : nullptr);
            song.LengthTicks = std::max(song.LengthTicks, end);
            raw.insert(raw.end(), events.begin(), events.end());
            ++song.TrackCount;
        }
        if (length > available) break;
        // MIDI chunks have no padding. Chunks of other types are stepped over by their length.
        at = body + length;
    }
    if (song.TrackCount == 0) return Fail(error, "no MIDI track");

    // The sort must be stable: at one tick, a program change has to stay ahead of the note it is
    // meant for, and earlier tracks come first.
    std::stable_sort(raw.begin(), raw.end(), [](const RawEvent& a, const RawEvent& b) { return a.Tick < b.Tick; });
    // With frame timing the tempo events are ignored, since a tick has a fixed length there.
    if (!frameTimed) {
        std::stable_sort(tempos.begin(), tempos.end(),
                         [](const RawTempo& a, const RawTempo& b) { return a.Tick < b.Tick; });
        // The default covers the time before the first change. A change at tick 0 overwrites it
        // below, so the map starts at tick 0 and its ticks strictly rise.
        song.Tempos.push_back({0, DefaultTempo, 0});
        for (const RawTempo& t : tempos) {
            MidiTempo& last = song.Tempos.back();
            if (t.Tick == last.Tick) {
                last.MicrosPerQuarter = t.MicrosPerQuarter;  // the later of two at one tick wins
                continue;
            }
            MidiTempo next;
            next.Tick = t.Tick;
            next.MicrosPerQuarter = t.MicrosPerQuarter;
            // At 480 ticks a quarter and the default tempo, a change at tick 960 gets 960 * 500000
            // / 480 = 1000000 microseconds.
            next.AtMicros =
                last.AtMicros + int64_t(uint64_t(t.Tick - last.Tick) * last.MicrosPerQuarter / song.TicksPerQuarter);
            song.Tempos.push_back(next);
        }
    }
    song.Events.reserve(raw.size());
    for (RawEvent& r : raw) {
        r.Event.Tick = r.Tick;
        // Done once the map is complete, because a tempo change in a later track also moves the
        // events of earlier ones.
        r.Event.Micros = song.TickToMicros(r.Tick);
        song.Events.push_back(r.Event);
    }
    return song;
}

}  // namespace kibbo::platform
