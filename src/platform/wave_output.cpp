#include "platform/wave_output.h"

#include <utility>

#include "platform/audio_mixer.h"
#include "platform/settings.h"
#include "platform/system.h"

namespace kibbo::platform {

// The mixer's source for the one wave: walks the samples at the wave's own rate, converting to
// the device's by linear interpolation, mono heard on both sides.
class WaveVoice final : public AudioSource {
public:
    // Both under the mixer's lock.
    void Start(std::shared_ptr<const DecodedWave> wave, bool loop) {
        Wave = std::move(wave);
        Loop = loop;
        StoredPosition = 0;
    }
    void Clear() { Wave.reset(); }

    void MixInto(int32_t* accum, int frames, int sampleRate) override {
        if (!Wave || sampleRate <= 0) return;
        const DecodedWave& w = *Wave;
        const uint64_t count = uint64_t(w.Frames());
        if (count == 0 || w.SampleRate <= 0) return;
        const size_t ch = size_t(w.Channels);
        const int16_t* s = w.Samples.data();
        // The player's sound volume, in 1/256 steps; full volume leaves the samples as they are.
        const int32_t volume = CurrentSettings().SoundVolume * 256 / 100;
        // Positions in frames of the wave, 32 bits of fraction.
        const uint64_t step = (uint64_t(w.SampleRate) << 32) / uint64_t(sampleRate);
        for (int i = 0; i < frames; ++i) {
            uint64_t index = StoredPosition >> 32;
            if (index >= count) {
                if (!Loop) {
                    // Done: the end of the samples, whatever the clock says about the tail.
                    Wave.reset();
                    return;
                }
                index %= count;
                StoredPosition = (index << 32) | (StoredPosition & 0xFFFFFFFFu);
            }
            const uint64_t next = index + 1 < count ? index + 1 : (Loop ? 0 : index);
            const int64_t fraction = int64_t((StoredPosition >> 16) & 0xFFFF);
            int32_t out[2];
            for (size_t c = 0; c < ch; ++c) {
                const int64_t a = s[index * ch + c];
                const int64_t b = s[next * ch + c];
                out[c] = int32_t(a + (((b - a) * fraction) >> 16));
            }
            if (ch == 1) out[1] = out[0];
            if (volume != 256) {
                out[0] = out[0] * volume / 256;
                out[1] = out[1] * volume / 256;
            }
            accum[2 * i] += out[0];
            accum[2 * i + 1] += out[1];
            StoredPosition += step;
        }
    }

private:
    std::shared_ptr<const DecodedWave> Wave;
    bool Loop = false;
    uint64_t StoredPosition = 0;
};

WaveOutput& WaveOutput::Instance() {
    static WaveOutput output;
    return output;
}

bool WaveOutput::IsPlaying() const {
    if (!StoredCurrent || StoredCurrent->Frames() == 0) return false;
    return Loop || NowMs() - StartMs < StoredLengthMs;
}

void WaveOutput::Stop() {
    if (Voice) {
        AudioMixer::Lock lock;
        Voice->Clear();
    }
    StoredCurrent.reset();
    Loop = false;
}

bool WaveOutput::Play(std::span<const uint8_t> wave, bool loop, bool noStop) {
    if (noStop && IsPlaying()) return false;
    Stop();
    auto decoded = std::make_shared<DecodedWave>();
    if (!DecodeWave(wave, *decoded)) return false;
    StoredCurrent = decoded;
    Loop = loop;
    StartMs = NowMs();
    StoredLengthMs = decoded->LengthMs();
    AudioMixer& mixer = AudioMixer::Instance();
    if (mixer.IsOpen()) {
        if (!Voice) Voice = std::make_shared<WaveVoice>();
        {
            AudioMixer::Lock lock;
            Voice->Start(std::move(decoded), loop);
        }
        mixer.Attach(Voice);
    }
    return true;
}

}  // namespace kibbo::platform
