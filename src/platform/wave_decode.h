#pragma once
// The RIFF wave reader of the wave player: PCM of 8 and 16 bits, IMA ADPCM and MS ADPCM, mono
// and stereo, at the file's own rate. Everything else, and every damaged file, is refused; the
// reader never looks outside the bytes it is given.
#include <cstdint>
#include <span>
#include <vector>

namespace kibbo::platform {

enum class WaveEncoding { Pcm8, Pcm16, ImaAdpcm, MsAdpcm };

struct DecodedWave {
    WaveEncoding Encoding = WaveEncoding::Pcm16;
    int32_t SampleRate = 0;
    int32_t Channels = 0;          // 1 or 2
    std::vector<int16_t> Samples;  // interleaved, Frames() * Channels

    int64_t Frames() const { return Channels > 0 ? int64_t(Samples.size()) / Channels : 0; }
    // The playing time in whole milliseconds, rounded up: a wave is heard until start + this.
    uint32_t LengthMs() const;
};

// The rates a wave may state; beyond them the file is taken as damaged.
constexpr int32_t MinWaveRate = 100;
constexpr int32_t MaxWaveRate = 384000;

// False (out left empty) for anything that is not a whole, sound wave of a supported kind. The
// length of an ADPCM wave is its "fact" chunk's frame count when it has one (the last block is
// padded), never more than its blocks hold.
bool DecodeWave(std::span<const uint8_t> bytes, DecodedWave& out);

}  // namespace kibbo::platform
