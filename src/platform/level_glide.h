#pragma once
// A synth's rendered stretch added into the mix at a level that glides from one value to the next
// over the stretch, so a fade has no steps. Shared by every backend's General MIDI synth.
#include <cstdint>

namespace kibbo::platform {

// stereo: count interleaved frames of floats in -1..1; accum: count interleaved frames of the mix.
inline void MixWithGlide(const float* stereo, int count, float from, float to, int32_t* accum) {
    for (int i = 0; i < count; ++i) {
        const float gain = (from + (to - from) * float(i + 1) / float(count)) * 32767.0f;
        accum[2 * i] += int32_t(stereo[2 * i] * gain);
        accum[2 * i + 1] += int32_t(stereo[2 * i + 1] * gain);
    }
}

}  // namespace kibbo::platform
