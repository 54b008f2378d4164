#pragma once
// The platform's wave player: one wave at a time, from memory, asynchronously, once or over and
// over. Whether a wave is still playing is a matter of the clock alone (start time plus the
// wave's length), so the headless backend's virtual clock keeps exact time without a sound,
// and the real device plays the same samples through the mixer.
#include <cstdint>
#include <memory>
#include <span>

#include "platform/wave_decode.h"

namespace kibbo::platform {

class WaveVoice;

class WaveOutput {
public:
    static WaveOutput& Instance();

    // Plays a RIFF wave from memory. The bytes are decoded before it returns, so the caller may
    // let them go. With noStop it answers false and changes nothing while another wave plays;
    // otherwise the wave playing is stopped first, and false means the new one cannot be played
    // (then nothing plays). A looping wave plays until it is stopped.
    bool Play(std::span<const uint8_t> wave, bool loop, bool noStop);
    // A play request with no sound: whatever plays stops.
    void Stop();
    // True from the start of a wave until start + its length in ms; a looping wave until Stop.
    bool IsPlaying() const;

    // The wave last started and when (for tests and the trace); nullptr after Stop.
    const DecodedWave* Current() const { return StoredCurrent.get(); }
    uint32_t StartedAtMs() const { return StartMs; }

private:
    WaveOutput() = default;

    std::shared_ptr<WaveVoice> Voice;  // the mixer's source, made at the first play
    std::shared_ptr<const DecodedWave> StoredCurrent;
    bool Loop = false;
    uint32_t StartMs = 0;
    uint32_t StoredLengthMs = 0;
};

}  // namespace kibbo::platform
