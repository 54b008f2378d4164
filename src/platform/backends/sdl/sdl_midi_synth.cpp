#include "platform/backends/sdl/sdl_midi_synth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/audio_mixer.h"
#include "platform/settings.h"
#include "platform/system.h"
#include "platform/level_glide.h"

namespace kibbo::platform::sdl {
namespace {

constexpr const char* DefaultSoundfont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// FluidSynth's own 0.2 is faint beside full-scale waves. With this one note of the General MIDI
// piano peaks near -20 dB and a full arrangement stays under the waves, with headroom before
// the mixer clamps.
constexpr double SynthGain = 0.8;
// Frames rendered between two looks at the sequencer: about 1.5 ms at 44.1 kHz.
constexpr int StretchFrames = 64;

// Renders the synthesizer into the mixer. Everything but FluidSynth itself (which has its own
// lock) is touched only under the mixer's lock.
class FluidRenderer final : public AudioSource {
public:
    FluidRenderer(fluid_settings_t* settings, fluid_synth_t* synth) : Settings(settings), StoredSynth(synth) {}
    ~FluidRenderer() override {
        delete_fluid_synth(StoredSynth);
        delete_fluid_settings(Settings);
    }
    FluidRenderer(const FluidRenderer&) = delete;
    FluidRenderer& operator=(const FluidRenderer&) = delete;

    fluid_synth_t* Synth() const { return StoredSynth; }
    float Level = 1;
    MidiSynth::Pacer Pacer;

    void MixInto(int32_t* accum, int frames, int sampleRate) override {
        const uint32_t start = NowMs();
        const int rate = sampleRate > 0 ? sampleRate : 44100;
        for (int done = 0; done < frames; done += StretchFrames) {
            const int count = std::min(StretchFrames, frames - done);
            if (Pacer) Pacer(start + uint32_t(int64_t(done) * 1000 / rate));
            fluid_synth_write_float(StoredSynth, count, Buffer, 0, 2, Buffer, 1, 2);
            MixWithGlide(Buffer, count, LastLevel, Level, accum + 2 * done);
            LastLevel = Level;
        }
    }

private:
    fluid_settings_t* Settings;
    fluid_synth_t* StoredSynth;
    float LastLevel = 1;
    float Buffer[2 * StretchFrames] = {};
};

class FluidMidiSynth final : public MidiSynth {
public:
    explicit FluidMidiSynth(std::shared_ptr<FluidRenderer> renderer) : StoredRenderer(std::move(renderer)) {
        AudioMixer::Instance().Attach(StoredRenderer);
    }
    ~FluidMidiSynth() override { AudioMixer::Instance().Detach(StoredRenderer.get()); }

    void NoteOn(int channel, int key, int velocity) override {
        fluid_synth_noteon(StoredRenderer->Synth(), channel, key, velocity);
    }
    void NoteOff(int channel, int key) override { fluid_synth_noteoff(StoredRenderer->Synth(), channel, key); }
    void ProgramChange(int channel, int program) override {
        fluid_synth_program_change(StoredRenderer->Synth(), channel, program);
    }
    void ControlChange(int channel, int control, int value) override {
        fluid_synth_cc(StoredRenderer->Synth(), channel, control, value);
    }
    void PitchBend(int channel, int value) override { fluid_synth_pitch_bend(StoredRenderer->Synth(), channel, value); }
    void ChannelPressure(int channel, int value) override {
        fluid_synth_channel_pressure(StoredRenderer->Synth(), channel, value);
    }
    void KeyPressure(int channel, int key, int value) override {
        fluid_synth_key_pressure(StoredRenderer->Synth(), channel, key, value);
    }
    void SystemReset() override { fluid_synth_system_reset(StoredRenderer->Synth()); }
    void SetLevel(float level) override { StoredRenderer->Level = std::clamp(level, 0.0f, 1.0f); }
    void SetPacer(Pacer pacer) override { StoredRenderer->Pacer = std::move(pacer); }

private:
    std::shared_ptr<FluidRenderer> StoredRenderer;
};

bool LooksLikeSoundfont(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[12] = {};
    if (!in.read(head, sizeof head)) return false;
    return std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "sfbk", 4) == 0;
}

}  // namespace

std::string SoundfontPath() {
    // The variable wins over the settings file.
    const char* setting = std::getenv("KIBBO_SOUNDFONT");
    if (setting && *setting) return setting;
    const std::string& chosen = CurrentSettings().SoundFont;
    return chosen.empty() ? std::string(DefaultSoundfont) : chosen;
}

int FluidMidiOutputCount() { return LooksLikeSoundfont(SoundfontPath()) ? 1 : 0; }

std::unique_ptr<MidiSynth> CreateFluidMidiSynth() {
    const std::string soundfont = SoundfontPath();
    if (!LooksLikeSoundfont(soundfont)) return nullptr;
    AudioMixer& mixer = AudioMixer::Instance();
    if (!mixer.Open()) return nullptr;
    // The library's chatter about presets and drivers is of no use to a player.
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    fluid_settings_t* settings = new_fluid_settings();
    if (!settings) return nullptr;
    // More than one core makes its worker threads spin, for no gain on a few voices.
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fluid_settings_setnum(settings, "synth.sample-rate", double(mixer.SampleRate()));
    fluid_settings_setnum(settings, "synth.gain", SynthGain * CurrentSettings().MusicVolume / 100.0);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (!synth) {
        delete_fluid_settings(settings);
        return nullptr;
    }
    auto renderer = std::make_shared<FluidRenderer>(settings, synth);
    if (fluid_synth_sfload(synth, soundfont.c_str(), 1) == FLUID_FAILED) return nullptr;
    return std::make_unique<FluidMidiSynth>(std::move(renderer));
}

}  // namespace kibbo::platform::sdl
