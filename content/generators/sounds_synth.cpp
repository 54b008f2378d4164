// Synthesizes the game's wave sounds as mono PCM at 22050 Hz: the push of a block ("Move"), a
// block falling into a hole ("DROP"), the key ("GETKEY"), an explosion ("BOMB"), the stage
// clear ("clear") and the tick of each result line ("DANG").
//
//   sounds_synth OUTPUT_FOLDER
//
// The push, short and noisy, is 8-bit; the rest, with ringing tails, 16-bit. Noise comes from a seeded generator,
// so every run writes the same files. Two of the sounds are also written with the scrambled
// header the game undoes before playing (NAME.scrambled), which the archive stores, so that the
// game's restoring path is exercised by the content itself.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/archive_writer.h"
#include "content/png_io.h"

namespace {

constexpr int Rate = 22050;
constexpr double Pi = 3.14159265358979323846;

using Signal = std::vector<double>;

Signal Silence(double seconds) { return Signal(size_t(std::lround(seconds * Rate)), 0.0); }

// A small generator of white noise in -1..1 (xorshift), the same on every run.
class Noise {
public:
    explicit Noise(uint32_t seed) : StoredState(seed ? seed : 1) {}
    double Next() {
        StoredState ^= StoredState << 13;
        StoredState ^= StoredState >> 17;
        StoredState ^= StoredState << 5;
        return (StoredState & 0xFFFFFF) / double(0x7FFFFF) - 1.0;
    }

private:
    uint32_t StoredState;
};

// One-pole low-pass with a cutoff that may change per sample.
class LowPass {
public:
    double Step(double in, double cutoffHz) {
        const double a = 1.0 - std::exp(-2.0 * Pi * cutoffHz / Rate);
        Value += a * (in - Value);
        return Value;
    }

private:
    double Value = 0;
};

// Attack to full, then an exponential fall with the given half-life; 0 after length.
double Envelope(double t, double attack, double halfLife, double length) {
    if (t < 0 || t >= length) return 0;
    const double rise = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    const double fall = std::pow(0.5, std::max(0.0, t - attack) / halfLife);
    // A short fade at the very end so no sound stops with a click.
    const double tail = std::min(1.0, (length - t) / 0.01);
    return rise * fall * tail;
}

// A bell-like tone: a few inharmonic partials, each fading at its own speed.
void AddBell(Signal& s, double start, double frequency, double level, double halfLife, double length) {
    struct Partial {
        double Ratio, Level, Decay;
    };
    static const Partial partials[] = {{1.0, 1.0, 1.0}, {2.0, 0.45, 0.7}, {2.76, 0.28, 0.45}, {5.4, 0.12, 0.25}};
    const size_t from = size_t(start * Rate);
    for (size_t i = 0; i < size_t(length * Rate) && from + i < s.size(); ++i) {
        const double t = double(i) / Rate;
        double v = 0;
        for (const Partial& p : partials) {
            // A partial above the highest frequency the rate can carry would fold back as a
            // stray, out-of-tune tone.
            if (frequency * p.Ratio > Rate * 0.45) continue;
            v += p.Level * std::sin(2 * Pi * frequency * p.Ratio * t) * Envelope(t, 0.002, halfLife * p.Decay, length);
        }
        s[from + i] += level * v / 1.85;
    }
}

// A soft square-ish tone (odd harmonics, gently rolled off) with a little vibrato.
void AddPulse(Signal& s, double start, double frequency, double level, double length, double attack, double halfLife,
              double vibrato = 0) {
    const size_t from = size_t(start * Rate);
    double phase = 0;
    for (size_t i = 0; i < size_t(length * Rate) && from + i < s.size(); ++i) {
        const double t = double(i) / Rate;
        const double f = frequency * (1 + vibrato * std::sin(2 * Pi * 5.5 * t) * std::min(1.0, t / 0.15));
        phase += 2 * Pi * f / Rate;
        double v = 0;
        for (int h = 1; h <= 7; h += 2) v += std::sin(phase * h) / (h * h * 0.6 + 0.4 * h);
        s[from + i] += level * v * Envelope(t, attack, halfLife, length);
    }
}

// A sine whose pitch glides from f0 to f1 (exponentially) over length.
void AddGlide(Signal& s, double start, double f0, double f1, double level, double length, double attack,
              double halfLife) {
    const size_t from = size_t(start * Rate);
    double phase = 0;
    for (size_t i = 0; i < size_t(length * Rate) && from + i < s.size(); ++i) {
        const double t = double(i) / Rate;
        const double f = f0 * std::pow(f1 / f0, t / length);
        phase += 2 * Pi * f / Rate;
        s[from + i] += level * std::sin(phase) * Envelope(t, attack, halfLife, length);
    }
}

// Noise through a low-pass whose cutoff moves from c0 to c1.
void AddNoise(Signal& s, double start, double c0, double c1, double level, double length, double attack,
              double halfLife, uint32_t seed) {
    Noise noise(seed);
    LowPass filter, second;
    const size_t from = size_t(start * Rate);
    for (size_t i = 0; i < size_t(length * Rate) && from + i < s.size(); ++i) {
        const double t = double(i) / Rate;
        const double cutoff = c0 * std::pow(c1 / c0, t / length);
        const double v = second.Step(filter.Step(noise.Next(), cutoff), cutoff);
        s[from + i] += level * v * Envelope(t, attack, halfLife, length);
    }
}

// Scales the loudest sample to peak; a sound that is all silence stays so.
void Normalise(Signal& s, double peak) {
    double most = 0;
    for (double v : s) most = std::max(most, std::abs(v));
    if (most <= 0) return;
    for (double& v : s) v *= peak / most;
}

// ---------------------------------------------------------------------------------------------
// The sounds.

// A stone block shoved one cell: a soft scrape and a low knock, over in a moment.
Signal Move() {
    Signal s = Silence(0.16);
    AddNoise(s, 0.0, 1800, 500, 1.0, 0.12, 0.004, 0.03, 11);
    AddGlide(s, 0.0, 150, 80, 0.8, 0.14, 0.002, 0.035);
    Normalise(s, 0.6);
    return s;
}

// A block slides into a hole: a falling whistle, then a muffled thump as it settles.
Signal Drop() {
    Signal s = Silence(0.55);
    AddGlide(s, 0.0, 880, 180, 0.45, 0.30, 0.01, 0.25);
    AddGlide(s, 0.28, 95, 50, 1.0, 0.25, 0.002, 0.06);
    AddNoise(s, 0.28, 900, 200, 0.7, 0.22, 0.002, 0.05, 23);
    Normalise(s, 0.75);
    return s;
}

// The key: two bright bell notes a fifth apart and a shimmer of the octave above.
Signal GetKey() {
    Signal s = Silence(0.9);
    AddBell(s, 0.00, 1318.5, 0.8, 0.16, 0.5);   // E6
    AddBell(s, 0.09, 1975.5, 0.8, 0.20, 0.8);   // B6
    AddBell(s, 0.18, 2637.0, 0.35, 0.15, 0.7);  // E7
    Normalise(s, 0.8);
    return s;
}

// An explosion: a burst of noise closing from bright to dark over a deep boom, with crackle.
Signal Bomb() {
    Signal s = Silence(1.1);
    AddNoise(s, 0.0, 5000, 150, 1.0, 1.05, 0.003, 0.16, 37);
    AddGlide(s, 0.0, 70, 32, 1.2, 0.7, 0.004, 0.16);
    Noise sparks(41);
    for (int i = 0; i < 28; ++i) {
        const double at = 0.03 + 0.6 * (i / 28.0) + 0.01 * sparks.Next();
        AddNoise(s, at, 3500, 1500, 0.35 * (1 - i / 30.0), 0.012, 0.0005, 0.003, uint32_t(100 + i));
    }
    Normalise(s, 0.9);
    return s;
}

// The stage is cleared: a quick climb up a major chord and a held, shining chord on top.
Signal Clear() {
    Signal s = Silence(1.7);
    const double climb[] = {523.25, 659.25, 783.99, 1046.5};  // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i) AddPulse(s, 0.09 * i, climb[i], 0.5, 0.2, 0.005, 0.08);
    const double chord[] = {1046.5, 1318.5, 1568.0};  // C6 E6 G6
    for (double f : chord) AddPulse(s, 0.36, f, 0.32, 1.3, 0.02, 0.45, 0.006);
    AddBell(s, 0.36, 2093.0, 0.35, 0.3, 1.2);  // C7
    Normalise(s, 0.8);
    return s;
}

// One line of the result screen: a short metallic "dang".
Signal Dang() {
    Signal s = Silence(0.32);
    AddBell(s, 0.0, 880.0, 1.0, 0.06, 0.3);
    AddPulse(s, 0.0, 440.0, 0.35, 0.12, 0.001, 0.03);
    AddNoise(s, 0.0, 6000, 2000, 0.3, 0.02, 0.0005, 0.006, 53);
    Normalise(s, 0.7);
    return s;
}

// ---------------------------------------------------------------------------------------------
// RIFF wave output.

void Le16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Le32(std::vector<uint8_t>& out, uint32_t v) {
    Le16(out, v & 0xFFFF);
    Le16(out, v >> 16);
}
void Tag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

std::vector<uint8_t> Wave(const Signal& s, int bits) {
    std::vector<uint8_t> data;
    for (double v : s) {
        const double c = std::clamp(v, -1.0, 1.0);
        if (bits == 8) {
            data.push_back(uint8_t(std::clamp(std::lround(128 + c * 127), 0L, 255L)));
        } else {
            const int16_t sample = int16_t(std::lround(c * 32767));
            Le16(data, uint16_t(sample));
        }
    }
    if (data.size() % 2) data.push_back(bits == 8 ? 128 : 0);  // chunks are padded to even sizes
    const uint16_t blockAlign = uint16_t(bits / 8);
    std::vector<uint8_t> out;
    Tag(out, "RIFF");
    Le32(out, uint32_t(4 + 8 + 16 + 8 + data.size()));
    Tag(out, "WAVE");
    Tag(out, "fmt ");
    Le32(out, 16);
    Le16(out, 1);  // PCM
    Le16(out, 1);  // mono
    Le32(out, Rate);
    Le32(out, uint32_t(Rate) * blockAlign);
    Le16(out, blockAlign);
    Le16(out, uint16_t(bits));
    Tag(out, "data");
    Le32(out, uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

void Write(const std::string& folder, const std::string& name, const Signal& s, int bits, bool scrambled = false) {
    auto bytes = Wave(s, bits);
    std::string error;
    if (!kibbo::content::WriteWholeFile(folder + "/" + name + ".wav", bytes, error)) throw std::runtime_error(error);
    if (scrambled) {
        if (!kibbo::content::ScrambleWaveHeader(bytes)) throw std::runtime_error(name + ": cannot scramble the header");
        if (!kibbo::content::WriteWholeFile(folder + "/" + name + ".scrambled", bytes, error))
            throw std::runtime_error(error);
    }
    std::printf("%s.wav: %d-bit, %.2f s, %zu bytes\n", name.c_str(), bits, double(s.size()) / Rate, bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    try {
        const std::string folder = argv[1];
        Write(folder, "Move", Move(), 8);
        Write(folder, "DROP", Drop(), 16);
        Write(folder, "GETKEY", GetKey(), 16, true);
        Write(folder, "BOMB", Bomb(), 16, true);
        Write(folder, "clear", Clear(), 16);
        Write(folder, "DANG", Dang(), 16);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sounds_synth: %s\n", e.what());
        return 1;
    }
    return 0;
}
