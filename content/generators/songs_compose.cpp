// Composes the game's three songs as General MIDI files: "Menu" (the title), "Visual" (the
// story scenes) and "Play" (the stages), each with a short intro and a loop that returns to the
// bar after it. The loop position in ticks goes into a 4-byte little-endian file beside each
// song (MAINLOOP, VISLOOP, PLAYLOOP), which the archive carries for the player.
//
//   songs_compose OUTPUT_FOLDER
//
// The tunes are written here in a small note language: a voice is a list of tokens, a pitch
// ("C5", "F#4", "Bb3") or "r" for a rest, each followed by ":" and a length in note values
// ("4" a quarter, "8" an eighth, "2." a dotted half, "16" a sixteenth). Chords are named per bar
// and turned into accompaniment patterns.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/midi_writer.h"
#include "content/png_io.h"

namespace {

using kibbo::content::MidiTrack;
using kibbo::content::MidiWriter;

constexpr uint32_t Quarter = 480;
constexpr uint32_t Bar = Quarter * 4;

// General MIDI programs (counted from 0) and drum keys.
namespace gm {
constexpr int ElectricPiano = 4, Celesta = 8, Glockenspiel = 9, Vibraphone = 11, Marimba = 12;
constexpr int NylonGuitar = 24, FingerBass = 33, PizzicatoStrings = 45, Harp = 46, Strings = 48;
constexpr int SlowStrings = 49, Oboe = 68, Clarinet = 71, Flute = 73, Ocarina = 79, WarmPad = 89;
constexpr int AcousticBass = 32;
constexpr int Kick = 36, SideStick = 37, Snare = 38, ClosedHat = 42, OpenHat = 46, Shaker = 70;
constexpr int Tambourine = 54, Triangle = 81, Crash = 49, Ride = 51;
}  // namespace gm
constexpr int DrumChannel = 9;

int PitchOf(const std::string& name) {
    static const std::map<char, int> base{{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
    if (name.empty() || !base.count(char(std::toupper(name[0])))) throw std::runtime_error("bad pitch " + name);
    int semitone = base.at(char(std::toupper(name[0])));
    size_t at = 1;
    while (at < name.size() && (name[at] == '#' || name[at] == 'b')) semitone += name[at++] == '#' ? 1 : -1;
    const int octave = std::stoi(name.substr(at));
    return (octave + 1) * 12 + semitone;  // C4 = 60
}

uint32_t LengthOf(const std::string& value) {
    const bool dotted = !value.empty() && value.back() == '.';
    const int denominator = std::stoi(dotted ? value.substr(0, value.size() - 1) : value);
    if (denominator <= 0 || (Bar % uint32_t(denominator)) != 0) throw std::runtime_error("bad length " + value);
    const uint32_t length = Bar / uint32_t(denominator);
    return dotted ? length + length / 2 : length;
}

struct Note {
    uint32_t Tick;
    int Pitch;  // -1 for a rest
    uint32_t Length;
};

// A voice from the note language, starting at start; answers the notes and where they end.
std::vector<Note> Parse(const std::string& text, uint32_t start, uint32_t* end = nullptr) {
    std::vector<Note> notes;
    // Bar lines are for the reader.
    std::string spaced = text;
    std::replace(spaced.begin(), spaced.end(), '|', ' ');
    std::istringstream in(spaced);
    std::string token;
    uint32_t tick = start;
    while (in >> token) {
        const size_t colon = token.find(':');
        if (colon == std::string::npos) throw std::runtime_error("no length in " + token);
        const std::string pitch = token.substr(0, colon);
        const uint32_t length = LengthOf(token.substr(colon + 1));
        notes.push_back({tick, pitch == "r" ? -1 : PitchOf(pitch), length});
        tick += length;
    }
    if (end) *end = tick;
    return notes;
}

// A voice that must fill exactly bars bars: a miscounted tune is caught here, not heard later.
std::vector<Note> Voice(const std::string& text, uint32_t start, int bars) {
    uint32_t end = 0;
    auto notes = Parse(text, start, &end);
    if (end - start != uint32_t(bars) * Bar)
        throw std::runtime_error("a voice of " + std::to_string(double(end - start) / Bar) + " bars where " +
                                 std::to_string(bars) + " were meant: " + text.substr(0, 40));
    return notes;
}

// A small, fixed unevenness of loudness so that repeated notes do not sound machine-stamped.
int Humanise(int velocity, uint32_t tick, int seed) {
    uint32_t h = tick * 2654435761u + uint32_t(seed) * 40503u;
    h ^= h >> 15;
    const int wobble = int(h % 9) - 4;
    // The first beat of a bar leans a little.
    const int accent = (tick % Bar) == 0 ? 6 : (tick % Quarter) == 0 ? 2 : 0;
    return std::clamp(velocity + wobble + accent, 1, 127);
}

// Plays a voice; legato shortens each note by gap ticks to let it breathe.
void Play(MidiTrack& track, int channel, const std::vector<Note>& notes, int velocity, uint32_t gap = 30,
          int transpose = 0) {
    for (const Note& note : notes) {
        if (note.Pitch < 0) continue;
        const uint32_t length = note.Length > gap * 2 ? note.Length - gap : note.Length;
        track.Note(note.Tick, channel, note.Pitch + transpose, Humanise(velocity, note.Tick, channel), length);
    }
}

// A chord by name: root letter, optional accidental, then "m" minor, "7" dominant seventh,
// "maj7", "m7", "sus4", "sus2", "dim"; "/X" sets the bass note.
struct Chord {
    int Root = 0;  // pitch class
    std::vector<int> Intervals;
    int Bass = 0;  // pitch class
};

Chord ChordOf(const std::string& name) {
    static const std::map<char, int> base{{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
    Chord chord;
    size_t at = 0;
    chord.Root = base.at(name[at++]);
    while (at < name.size() && (name[at] == '#' || name[at] == 'b')) chord.Root += name[at++] == '#' ? 1 : -1;
    chord.Root = (chord.Root + 12) % 12;
    std::string quality = name.substr(at);
    std::string bass;
    if (const size_t slash = quality.find('/'); slash != std::string::npos) {
        bass = quality.substr(slash + 1);
        quality = quality.substr(0, slash);
    }
    if (quality.empty())
        chord.Intervals = {0, 4, 7};
    else if (quality == "m")
        chord.Intervals = {0, 3, 7};
    else if (quality == "7")
        chord.Intervals = {0, 4, 7, 10};
    else if (quality == "maj7")
        chord.Intervals = {0, 4, 7, 11};
    else if (quality == "m7")
        chord.Intervals = {0, 3, 7, 10};
    else if (quality == "sus4")
        chord.Intervals = {0, 5, 7};
    else if (quality == "sus2")
        chord.Intervals = {0, 2, 7};
    else if (quality == "dim")
        chord.Intervals = {0, 3, 6};
    else if (quality == "add9")
        chord.Intervals = {0, 4, 7, 14};
    else
        throw std::runtime_error("bad chord " + name);
    chord.Bass = chord.Root;
    if (!bass.empty()) {
        int b = base.at(bass[0]);
        for (size_t i = 1; i < bass.size(); ++i) b += bass[i] == '#' ? 1 : -1;
        chord.Bass = (b + 12) % 12;
    }
    return chord;
}

// The chord's tones from the lowest at or above floor, count of them, climbing through octaves.
std::vector<int> Voicing(const Chord& chord, int floor, int count) {
    std::vector<int> tones;
    for (int octave = 0; int(tones.size()) < count && octave < 8; ++octave)
        for (int interval : chord.Intervals) {
            const int pitch = (floor / 12) * 12 + octave * 12 + chord.Root + interval;
            if (pitch >= floor && int(tones.size()) < count) tones.push_back(pitch);
        }
    std::sort(tones.begin(), tones.end());
    tones.resize(std::min<size_t>(tones.size(), size_t(count)));
    return tones;
}

int BassPitch(const Chord& chord, int floor) {
    int pitch = (floor / 12) * 12 + chord.Bass;
    if (pitch < floor) pitch += 12;
    return pitch;
}

// A chord sequence: one or two chords a bar ("F", "Bb C" splits the bar in halves).
struct Harmony {
    uint32_t Tick;
    uint32_t Length;
    Chord Value;
};

std::vector<Harmony> Progression(const std::vector<std::string>& bars, uint32_t start) {
    std::vector<Harmony> out;
    uint32_t tick = start;
    for (const std::string& bar : bars) {
        std::istringstream in(bar);
        std::vector<std::string> names;
        for (std::string n; in >> n;) names.push_back(n);
        const uint32_t each = Bar / uint32_t(names.size());
        for (const std::string& n : names) {
            out.push_back({tick, each, ChordOf(n)});
            tick += each;
        }
    }
    return out;
}

// Drum pattern: a line of 16 steps a bar, "x" a hit, "o" a soft hit, "." nothing.
void Drums(MidiTrack& track, int key, const std::string& steps, uint32_t from, int bars, int velocity) {
    const uint32_t step = Bar / 16;
    for (int b = 0; b < bars; ++b)
        for (size_t i = 0; i < steps.size() && i < 16; ++i) {
            if (steps[i] == '.') continue;
            const uint32_t tick = from + uint32_t(b) * Bar + uint32_t(i) * step;
            const int v = steps[i] == 'x' ? velocity : velocity * 3 / 5;
            track.Note(tick, DrumChannel, key, Humanise(v, tick, key), step / 2);
        }
}

void SetUp(MidiTrack& track, int channel, int program, int volume, int pan, int reverb, int chorus = 0) {
    track.ProgramChange(0, channel, program);
    track.ControlChange(0, channel, 7, volume);
    track.ControlChange(0, channel, 10, pan);
    track.ControlChange(0, channel, 91, reverb);
    track.ControlChange(0, channel, 93, chorus);
    track.ControlChange(0, channel, 11, 127);
}

struct Song {
    std::vector<uint8_t> Bytes;
    uint32_t LoopTick = 0;
    uint32_t EndTick = 0;
};

Song Finish(MidiWriter& writer, uint32_t loopTick, uint32_t endTick) {
    for (MidiTrack& track : writer.Tracks()) track.SetEnd(endTick);
    writer.Tracks().front().Marker(loopTick, "loop");
    return {writer.Build(), loopTick, endTick};
}

// ---------------------------------------------------------------------------------------------
// "Menu": the title. F major, bright and unhurried: ocarina over electric piano, bass, strings.

Song ComposeMenu() {
    MidiWriter writer(Quarter);
    MidiTrack& conductor = writer.AddTrack("Kibbo - Title");
    conductor.TimeSignature(0, 4, 2);
    conductor.Tempo(0, 60000000 / 116);

    const uint32_t loop = 2 * Bar;
    const std::vector<std::string> intro{"F", "Csus4 C"};
    const std::vector<std::string> chords{"F",  "Dm", "Bb", "C",  "F",  "Am", "Bb C",   "F",
                                          "Bb", "C",  "Am", "Dm", "Gm", "C",  "F/A Bb", "C"};
    auto harmony = Progression(intro, 0);
    auto loopHarmony = Progression(chords, loop);
    harmony.insert(harmony.end(), loopHarmony.begin(), loopHarmony.end());
    const uint32_t end = loop + uint32_t(chords.size()) * Bar;

    const std::string melody =
        "C5:4 F5:8 G5:8 A5:4 G5:8 F5:8 | D5:4. E5:8 F5:4 A4:4 | Bb4:8 C5:8 D5:8 F5:8 D5:4 Bb4:4 | C5:2. r:4 |"
        "C5:4 F5:8 G5:8 A5:4 C6:4 | A5:8 G5:8 E5:8 C5:8 E5:2 | D5:4 F5:4 E5:4 G5:4 | F5:2. r:4 |"
        "D6:4. C6:8 Bb5:4 F5:4 | G5:4. A5:8 G5:4 E5:4 | A5:4 G5:8 E5:8 C5:4 E5:4 | F5:2 D5:4 F5:4 |"
        "G5:4 Bb5:4 A5:8 G5:8 F5:8 G5:8 | E5:2. C5:4 | A5:4 G5:8 F5:8 Bb5:4 A5:8 G5:8 | G5:2 E5:4 C5:4";
    // A glockenspiel answers the melody's long notes in the second half.
    const std::string sparkle =
        "r:1 | r:1 | r:1 | r:2 G6:8 A6:8 C7:4 | r:1 | r:1 | r:1 | r:2 A6:8 C7:8 F7:4 |"
        "r:1 | r:1 | r:1 | r:2 A6:4 D7:4 | r:1 | r:2 G6:4 C7:4 | r:1 | r:1";

    MidiTrack& lead = writer.AddTrack("Ocarina");
    SetUp(lead, 0, gm::Ocarina, 100, 64, 50, 10);
    Play(lead, 0, Voice(melody, loop, 16), 96, 20);

    MidiTrack& bells = writer.AddTrack("Glockenspiel");
    SetUp(bells, 1, gm::Glockenspiel, 70, 84, 60);
    Play(bells, 1, Voice(sparkle, loop, 16), 72, 0);
    // The intro's little call.
    Play(bells, 1, Voice("C6:8 F6:8 A6:8 C7:8 r:2 | G6:8 C7:8 E7:4 r:2", 0, 2), 70, 0);

    // Electric piano: broken chords in eighths, low-high-middle-high.
    MidiTrack& keys = writer.AddTrack("Electric piano");
    SetUp(keys, 2, gm::ElectricPiano, 84, 44, 40, 30);
    for (const Harmony& h : harmony) {
        const auto tones = Voicing(h.Value, 53, 4);  // from F3
        static const int order[8] = {0, 2, 1, 3, 0, 2, 1, 2};
        for (uint32_t t = 0, i = 0; t < h.Length; t += Quarter / 2, ++i)
            keys.Note(h.Tick + t, 2, tones[size_t(order[i % 8]) % tones.size()], Humanise(62, h.Tick + t, 2),
                      Quarter / 2 - 10);
    }

    // Strings hold the chord under the second half and the intro.
    MidiTrack& strings = writer.AddTrack("Strings");
    SetUp(strings, 3, gm::Strings, 70, 80, 70);
    for (const Harmony& h : harmony) {
        if (h.Tick >= loop && h.Tick < loop + 8 * Bar) continue;
        for (int pitch : Voicing(h.Value, 60, 3)) strings.Note(h.Tick, 3, pitch, 52, h.Length - 10);
    }

    // Bass: root on the beat, a fifth or a passing note before the next chord.
    MidiTrack& bass = writer.AddTrack("Bass");
    SetUp(bass, 4, gm::FingerBass, 100, 60, 20);
    for (size_t i = 0; i < harmony.size(); ++i) {
        const Harmony& h = harmony[i];
        const int root = BassPitch(h.Value, 36);
        if (h.Length == Bar) {
            bass.Note(h.Tick, 4, root, Humanise(92, h.Tick, 4), Quarter + Quarter / 2 - 20);
            bass.Note(h.Tick + Quarter + Quarter / 2, 4, root, 76, Quarter / 2 - 10);
            bass.Note(h.Tick + 2 * Quarter, 4, root + 7, 84, Quarter - 20);
            bass.Note(h.Tick + 3 * Quarter, 4, root + 12, 78, Quarter - 20);
        } else {
            bass.Note(h.Tick, 4, root, Humanise(90, h.Tick, 4), Quarter - 20);
            bass.Note(h.Tick + Quarter, 4, root + 7, 80, Quarter - 20);
        }
    }

    // Drums: a light kit that enters with the loop.
    MidiTrack& drums = writer.AddTrack("Drums");
    drums.ControlChange(0, DrumChannel, 7, 88);
    drums.ControlChange(0, DrumChannel, 91, 40);
    const int loopBars = int(chords.size());
    Drums(drums, gm::Kick, "x.......x.x.....", loop, loopBars, 92);
    Drums(drums, gm::SideStick, "....x.......x...", loop, loopBars, 70);
    Drums(drums, gm::ClosedHat, "x.o.x.o.x.o.x.oo", loop, loopBars, 60);
    Drums(drums, gm::Tambourine, "........x.......", loop + 8 * Bar, 8, 50);
    drums.Note(loop, DrumChannel, gm::Crash, 80, Quarter);
    drums.Note(loop + 8 * Bar, DrumChannel, gm::Crash, 70, Quarter);
    Drums(drums, gm::Triangle, "x.......x.......", 0, 2, 50);

    return Finish(writer, loop, end);
}

// ---------------------------------------------------------------------------------------------
// "Visual": the story scenes. D minor turning to F, slow: oboe over harp and soft strings.

Song ComposeVisual() {
    MidiWriter writer(Quarter);
    MidiTrack& conductor = writer.AddTrack("Kibbo - Story");
    conductor.TimeSignature(0, 4, 2);
    conductor.Tempo(0, 60000000 / 72);

    const uint32_t loop = Bar;
    const std::vector<std::string> intro{"Dm"};
    const std::vector<std::string> chords{"Dm", "Bb", "F",  "C",  "Dm", "Gm", "Asus4 A", "A",
                                          "Bb", "F",  "Gm", "Dm", "Bb", "C",  "F",       "A"};
    auto harmony = Progression(intro, 0);
    auto loopHarmony = Progression(chords, loop);
    harmony.insert(harmony.end(), loopHarmony.begin(), loopHarmony.end());
    const uint32_t end = loop + uint32_t(chords.size()) * Bar;

    const std::string melody =
        "A4:2 D5:4 E5:4 | F5:2. D5:4 | C5:4 A4:4 C5:4 F5:4 | E5:1 |"
        "A4:2 D5:4 F5:4 | G5:4. F5:8 E5:4 D5:4 | E5:2 C#5:4 A4:4 | A4:1 |"
        "D5:2 F5:4 Bb5:4 | A5:2. F5:4 | G5:4 F5:4 E5:4 D5:4 | F5:2 A4:2 |"
        "Bb4:4 D5:4 F5:4 G5:4 | E5:2 G5:2 | F5:4. E5:8 D5:4 C5:4 | C#5:2 E5:2";

    MidiTrack& lead = writer.AddTrack("Oboe");
    SetUp(lead, 0, gm::Oboe, 92, 70, 70);
    Play(lead, 0, Voice(melody, loop, 16), 84, 40);

    // Harp: rising arpeggio in eighths over two octaves.
    MidiTrack& harp = writer.AddTrack("Harp");
    SetUp(harp, 1, gm::Harp, 96, 50, 80);
    for (const Harmony& h : harmony) {
        const auto tones = Voicing(h.Value, 50, 6);  // from D3
        for (uint32_t t = 0, i = 0; t < h.Length; t += Quarter / 2, ++i) {
            const size_t step = i % 8 < 6 ? i % 8 : 8 - i % 8 + 2;  // up five, then fall back a little
            // Each note rings a quarter, cut at the chord's end so none hangs over into the next.
            harp.Note(h.Tick + t, 1, tones[step % tones.size()], Humanise(58, h.Tick + t, 1),
                      std::min(Quarter, h.Length - t));
        }
    }

    MidiTrack& strings = writer.AddTrack("Strings");
    SetUp(strings, 2, gm::SlowStrings, 72, 84, 90);
    for (const Harmony& h : harmony) {
        const auto tones = Voicing(h.Value, 57, 3);
        for (int pitch : tones) strings.Note(h.Tick, 2, pitch, 48, h.Length - 10);
        strings.Note(h.Tick, 2, BassPitch(h.Value, 38), 54, h.Length - 10);
    }

    // A celesta echoes the end of each phrase.
    MidiTrack& celesta = writer.AddTrack("Celesta");
    SetUp(celesta, 3, gm::Celesta, 64, 96, 90);
    const std::string echo =
        "r:1 | r:1 | r:1 | r:4 E6:4 G6:4 C7:4 | r:1 | r:1 | r:1 | r:4 E6:4 C#6:4 A5:4 |"
        "r:1 | r:1 | r:1 | r:4 F6:4 D6:4 A5:4 | r:1 | r:1 | r:1 | r:4 A6:4 E6:4 C#6:4";
    Play(celesta, 3, Voice(echo, loop, 16), 56, 0);

    return Finish(writer, loop, end);
}

// ---------------------------------------------------------------------------------------------
// "Play": the stages. C major, thinking music: marimba ostinato, vibraphone tune, pizzicato
// bass and a soft shaker; it must bear repeating for as long as a puzzle takes.

Song ComposePlay() {
    MidiWriter writer(Quarter);
    MidiTrack& conductor = writer.AddTrack("Kibbo - Stage");
    conductor.TimeSignature(0, 4, 2);
    conductor.Tempo(0, 60000000 / 104);

    const uint32_t loop = Bar;
    const std::vector<std::string> intro{"C"};
    const std::vector<std::string> chords{"C",  "F",  "Am", "G", "C",  "F",  "Dm G", "C",
                                          "Am", "Em", "F",  "C", "Dm", "Em", "F",    "Gsus4 G"};
    auto harmony = Progression(intro, 0);
    auto loopHarmony = Progression(chords, loop);
    harmony.insert(harmony.end(), loopHarmony.begin(), loopHarmony.end());
    const uint32_t end = loop + uint32_t(chords.size()) * Bar;

    const std::string melody =
        "E5:4 G5:8 E5:8 D5:4 C5:4 | A4:4 C5:8 F5:8 E5:4 C5:4 | E5:4. D5:8 C5:4 A4:4 | B4:4 D5:4 G5:2 |"
        "E5:4 G5:8 E5:8 D5:4 C5:4 | F5:8 G5:8 A5:4 G5:4 F5:4 | D5:4 F5:4 B4:4 D5:4 | C5:2. r:4 |"
        "C6:4. B5:8 A5:4 E5:4 | G5:4. F5:8 E5:4 B4:4 | A5:4 G5:4 F5:4 C5:4 | E5:2 G5:4 r:4 |"
        "F5:4 E5:8 D5:8 A5:4 F5:4 | G5:4 F5:8 E5:8 B5:4 G5:4 | A5:4 C6:4 B5:8 A5:8 G5:8 F5:8 | D5:2 G4:4 B4:4";

    MidiTrack& lead = writer.AddTrack("Vibraphone");
    SetUp(lead, 0, gm::Vibraphone, 92, 72, 60);
    Play(lead, 0, Voice(melody, loop, 16), 88, 20);

    // Marimba: a steady pattern of chord tones in eighths, the thinking clock of the stage.
    MidiTrack& marimba = writer.AddTrack("Marimba");
    SetUp(marimba, 1, gm::Marimba, 86, 46, 40);
    for (const Harmony& h : harmony) {
        const auto tones = Voicing(h.Value, 55, 4);  // from G3
        static const int order[8] = {0, 1, 2, 1, 3, 1, 2, 1};
        for (uint32_t t = 0, i = 0; t < h.Length; t += Quarter / 2, ++i)
            marimba.Note(h.Tick + t, 1, tones[size_t(order[i % 8]) % tones.size()],
                         Humanise(i % 2 == 0 ? 66 : 52, h.Tick + t, 1), Quarter / 2 - 20);
    }

    MidiTrack& bass = writer.AddTrack("Pizzicato bass");
    SetUp(bass, 2, gm::PizzicatoStrings, 100, 60, 40);
    for (const Harmony& h : harmony) {
        const int root = BassPitch(h.Value, 36);
        for (uint32_t t = 0; t < h.Length; t += Quarter) {
            const int pitch = (t / Quarter) % 2 == 0 ? root : root + 7;
            bass.Note(h.Tick + t, 2, pitch, Humanise(84, h.Tick + t, 2), Quarter / 2);
        }
    }

    // A warm pad only in the second half, so the loop breathes.
    MidiTrack& pad = writer.AddTrack("Pad");
    SetUp(pad, 3, gm::WarmPad, 60, 64, 80, 40);
    for (const Harmony& h : harmony)
        if (h.Tick >= loop + 8 * Bar)
            for (int pitch : Voicing(h.Value, 60, 3)) pad.Note(h.Tick, 3, pitch, 50, h.Length - 10);

    MidiTrack& drums = writer.AddTrack("Drums");
    drums.ControlChange(0, DrumChannel, 7, 76);
    drums.ControlChange(0, DrumChannel, 91, 30);
    const int loopBars = int(chords.size());
    Drums(drums, gm::Shaker, "xoooxoooxoooxooo", 0, loopBars + 1, 56);
    Drums(drums, gm::Kick, "x.........x.....", loop, loopBars, 80);
    Drums(drums, gm::SideStick, "....x.......x...", loop + 8 * Bar, 8, 58);
    Drums(drums, gm::Ride, "x...x...x...x...", loop + 8 * Bar, 8, 44);

    return Finish(writer, loop, end);
}

void WriteLoopValue(const std::string& path, uint32_t tick) {
    const uint8_t bytes[4] = {uint8_t(tick), uint8_t(tick >> 8), uint8_t(tick >> 16), uint8_t(tick >> 24)};
    std::string error;
    if (!kibbo::content::WriteWholeFile(path, bytes, error)) throw std::runtime_error(error);
}

void WriteSong(const std::string& folder, const std::string& name, const std::string& loopName, const Song& song) {
    std::string error;
    if (!kibbo::content::WriteWholeFile(folder + "/" + name + ".mid", song.Bytes, error))
        throw std::runtime_error(error);
    WriteLoopValue(folder + "/" + loopName, song.LoopTick);
    std::printf("%s.mid: %zu bytes, loop at tick %u of %u\n", name.c_str(), song.Bytes.size(), song.LoopTick,
                song.EndTick);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    try {
        const std::string folder = argv[1];
        WriteSong(folder, "Menu", "MAINLOOP", ComposeMenu());
        WriteSong(folder, "Visual", "VISLOOP", ComposeVisual());
        WriteSong(folder, "Play", "PLAYLOOP", ComposePlay());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "songs_compose: %s\n", e.what());
        return 1;
    }
    return 0;
}
