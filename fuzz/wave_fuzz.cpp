// RIFF waves: PCM of 8 and 16 bits, IMA ADPCM and MS ADPCM.
#include <cstdint>
#include <span>

#include "platform/wave_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kibbo::platform::DecodedWave wave;
    if (kibbo::platform::DecodeWave(std::span<const uint8_t>(data, size), wave)) wave.LengthMs();
    return 0;
}
