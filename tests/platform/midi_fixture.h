#pragma once
// Small standard MIDI files built in code, a module of resources held in memory, a synthesizer
// that records what it is sent, a temporary folder, and a way to run the peer tools (python3 with mido, the mingw
// binutils).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_bytes.h"
#include "platform/midi_synth.h"
#include "platform/module_resources.h"

namespace kibbo::testing {

// A module's resources by type and name, for the song and library tests.
class MemoryModule final : public platform::Module {
public:
    std::map<std::pair<std::string, std::string>, std::vector<uint8_t>> Entries;
    std::optional<std::vector<uint8_t>> FindResource(std::string_view type, std::string_view name) const override {
        auto it = Entries.find({std::string(type), std::string(name)});
        if (it == Entries.end()) return std::nullopt;
        return it->second;
    }
};

// One track's bytes: events with their deltas, then an end of track.
class TrackBytes {
public:
    TrackBytes& Raw(uint32_t delta, std::initializer_list<uint8_t> bytes) {
        Number(delta);
        StoredData.insert(StoredData.end(), bytes);
        return *this;
    }
    TrackBytes& Tempo(uint32_t delta, uint32_t microsPerQuarter) {
        return Raw(delta, {0xFF, 0x51, 0x03, uint8_t(microsPerQuarter >> 16), uint8_t(microsPerQuarter >> 8),
                           uint8_t(microsPerQuarter)});
    }
    TrackBytes& Name(uint32_t delta, const std::string& name) {
        Number(delta);
        StoredData.push_back(0xFF);
        StoredData.push_back(0x03);
        Number(uint32_t(name.size()));
        StoredData.insert(StoredData.end(), name.begin(), name.end());
        return *this;
    }
    TrackBytes& On(uint32_t delta, int ch, int key, int velocity = 100) {
        return Raw(delta, {uint8_t(0x90 | ch), uint8_t(key), uint8_t(velocity)});
    }
    TrackBytes& Off(uint32_t delta, int ch, int key) { return Raw(delta, {uint8_t(0x80 | ch), uint8_t(key), 0}); }
    TrackBytes& Program(uint32_t delta, int ch, int program) {
        return Raw(delta, {uint8_t(0xC0 | ch), uint8_t(program)});
    }
    TrackBytes& End(uint32_t delta) { return Raw(delta, {0xFF, 0x2F, 0x00}); }
    const std::vector<uint8_t>& Bytes() const { return StoredData; }

    void Number(uint32_t value) {
        uint8_t groups[5];
        int n = 0;
        do {
            groups[n++] = uint8_t(value & 0x7F);
            value >>= 7;
        } while (value && n < 5);
        while (n > 1) StoredData.push_back(uint8_t(groups[--n] | 0x80));
        StoredData.push_back(groups[0]);
    }

private:
    std::vector<uint8_t> StoredData;
};

inline void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

inline std::vector<uint8_t> MidiFileBytes(int format, uint16_t division, const std::vector<TrackBytes>& tracks) {
    std::vector<uint8_t> out = {'M',
                                'T',
                                'h',
                                'd',
                                0,
                                0,
                                0,
                                6,
                                0,
                                uint8_t(format),
                                0,
                                uint8_t(tracks.size()),
                                uint8_t(division >> 8),
                                uint8_t(division)};
    for (const TrackBytes& t : tracks) {
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        PutBe32(out, uint32_t(t.Bytes().size()));
        out.insert(out.end(), t.Bytes().begin(), t.Bytes().end());
    }
    return out;
}

// A two-second song at 480 ticks a quarter and 120 a minute: a note every quarter on channel
// 0 (keys 60, 61, ... in turn), ending at tick 1920.
inline std::vector<uint8_t> QuarterNoteSong(const std::string& name = "song") {
    TrackBytes t;
    t.Name(0, name).Tempo(0, 500000);
    for (int i = 0; i < 4; ++i) t.On(0, 0, 60 + i).Off(480, 0, 60 + i);
    t.End(0);
    return MidiFileBytes(0, 480, {t});
}

// A synthesizer that keeps what it was sent.
struct RecordingSynth final : platform::MidiSynth {
    struct Message {
        char Kind;  // 'n' on, 'f' off, 'p' program, 'c' control, 'b' bend, 'r' reset
        int Channel, A, B;
        uint32_t AtMs;
    };
    uint32_t NowMs = 0;  // the clock time the test is advancing to, stamped on each message
    std::vector<Message> Messages;
    float Level = -1;

    void NoteOn(int ch, int key, int velocity) override { Messages.push_back({'n', ch, key, velocity, NowMs}); }
    void NoteOff(int ch, int key) override { Messages.push_back({'f', ch, key, 0, NowMs}); }
    void ProgramChange(int ch, int program) override { Messages.push_back({'p', ch, program, 0, NowMs}); }
    void ControlChange(int ch, int control, int value) override {
        Messages.push_back({'c', ch, control, value, NowMs});
    }
    void PitchBend(int ch, int value) override { Messages.push_back({'b', ch, value, 0, NowMs}); }
    void SystemReset() override { Messages.push_back({'r', 0, 0, 0, NowMs}); }
    void SetLevel(float level) override { Level = level; }

    std::vector<Message> Of(char kind) const {
        std::vector<Message> out;
        for (const Message& m : Messages) {
            if (m.Kind == kind) out.push_back(m);
        }
        return out;
    }
};

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kibbo-midi-XXXXXX").string();
        if (mkdtemp(pattern.data())) StoredPath = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!StoredPath.empty()) std::filesystem::remove_all(StoredPath, ignored);
    }
    // With a trailing '/'.
    std::string Dir() const { return StoredPath + "/"; }
    std::string Path(const std::string& name) const { return StoredPath + "/" + name; }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream(Path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void WriteText(const std::string& name, const std::string& text) const { std::ofstream(Path(name)) << text; }

private:
    std::string StoredPath;
};

inline bool CommandWorks(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The system's python with mido, or "" when there is none. A python of the user's own may
// stand first on the path without the system's packages.
inline std::string PythonWithMido() {
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        if (CommandWorks(std::string(python) + " -c 'import mido'")) return python;
    }
    return "";
}

}  // namespace kibbo::testing
