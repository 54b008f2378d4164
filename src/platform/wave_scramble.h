#pragma once
// The scrambled header of stored waves: the archive builder replaces "RIFF" by the marker and
// combines bytes 4 to 15 with the fixed byte; the wave player undoes both before playing.
// Any values serve, as long as both sides use these.
#include <cstddef>
#include <cstdint>

namespace kibbo::platform {

constexpr uint8_t WaveScrambleMarker[4] = {0x4B, 0xB6, 0x57, 0x1D};
constexpr uint8_t WaveScrambleXor = 0xA7;
// Bytes combined with WaveScrambleXor: the RIFF length, the "WAVE" tag and the "fmt " tag.
constexpr size_t WaveScrambleFirst = 4;
constexpr size_t WaveScrambleEnd = 16;

}  // namespace kibbo::platform
