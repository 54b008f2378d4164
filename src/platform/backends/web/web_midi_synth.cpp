/*
 * Plays music by joining a synthesizer living in the web page to the program's audio mixer. MIDI
 * messages go straight to the page through one JavaScript bridge, while sound is pulled the other
 * way: the mixer calls MixInto, which renders short stretches into a buffer and mixes them in. The
 * pacer, when set, runs before each stretch, so messages it sends are in time for that stretch.
 * Level and pacer are set on the synthesizer object but live in its renderer.
 */
#include "platform/backends/web/web_midi_synth.h"

#include <emscripten.h>

#include <algorithm>

#include "platform/audio_mixer.h"
#include "platform/system.h"
#include "platform/level_glide.h"

namespace kibbo::platform::web {
namespace {

// Frames rendered between two looks at the sequencer, as on the desktop.
constexpr int StretchFrames = 64;

// Also while the page is still loading the soundfont: until then the songs play silently.
// clang-format off
EM_JS(int, KibboWebSynthReady, (), {
    return Module.kibboSynth || Module.kibboSynthComing ? 1 : 0;
});
// clang-format on

// Renders `frames` frames into out, interleaved left and right.
// clang-format off
EM_JS(void, KibboWebSynthRender, (float* out, int frames), {
    var synth = Module.kibboSynth;
    if (!synth) {
        // HEAPF32 counts in four-byte floats, so the byte address is shifted right by two. Silence
        // has to be written, as the caller mixes the buffer in any case.
        HEAPF32.fill(0, out >> 2, (out >> 2) + 2 * frames);
        return;
    }
    var buffers = Module.kibboSynthBuffers;
    if (!buffers || buffers[0].length !== frames) {
        // The two channel arrays are kept between calls and made anew only when the length
        // changes, as when a mix of 100 frames ends with a stretch of 36 after one of 64.
        buffers = Module.kibboSynthBuffers = [new Float32Array(frames), new Float32Array(frames)];
    }
    synth.render(buffers);
    var base = out >> 2;
    for (var i = 0; i < frames; ++i) {
        HEAPF32[base + 2 * i] = buffers[0][i];
        HEAPF32[base + 2 * i + 1] = buffers[1][i];
    }
});
// clang-format on

// One MIDI message: kind 0 note off, 1 note on, 2 key pressure, 3 control, 4 program,
// 5 channel pressure, 6 pitch bend, 7 system reset.
// clang-format off
EM_JS(void, KibboWebSynthSend, (int kind, int channel, int a, int b), {
    var synth = Module.kibboSynth;
    if (!synth) return;
    switch (kind) {
        case 0: synth.midiNoteOff(channel, a); break;
        case 1: synth.midiNoteOn(channel, a, b); break;
        case 2: synth.midiKeyPressure(channel, a, b); break;
        case 3: synth.midiControl(channel, a, b); break;
        case 4: synth.midiProgramChange(channel, a); break;
        case 5: synth.midiChannelPressure(channel, a); break;
        case 6: synth.midiPitchBend(channel, a); break;
        case 7: synth.midiSystemReset(); break;
    }
});
// clang-format on

class SynthRenderer final : public AudioSource {
public:
    float Level = 1;
    MidiSynth::Pacer Pacer;

    void MixInto(int32_t* accum, int frames, int sampleRate) override {
        const uint32_t start = NowMs();
        // A rate of zero or less is replaced, because the time below is divided by it.
        const int rate = sampleRate > 0 ? sampleRate : 48000;
        for (int done = 0; done < frames; done += StretchFrames) {
            const int count = std::min(StretchFrames, frames - done);
            // The moment this stretch begins: at a rate of 48000, frame 960 gives start + 20 ms.
            // The 64-bit product keeps done * 1000 from overflowing.
            if (Pacer) Pacer(start + uint32_t(int64_t(done) * 1000 / rate));
            KibboWebSynthRender(Buffer, count);
            // accum holds two values per frame, hence the doubled offset. Old and new level are
            // both passed so that a change can glide within one stretch.
            MixWithGlide(Buffer, count, LastLevel, Level, accum + 2 * done);
            LastLevel = Level;
        }
    }

private:
    float LastLevel = 1;
    float Buffer[2 * StretchFrames] = {};
};

class WebMidiSynth final : public MidiSynth {
public:
    WebMidiSynth() : StoredRenderer(std::make_shared<SynthRenderer>()) {
        // The destructor detaches this same renderer by address, so the two calls must stay
        // paired.
        AudioMixer::Instance().Attach(StoredRenderer);
    }
    ~WebMidiSynth() override { AudioMixer::Instance().Detach(StoredRenderer.get()); }

    void NoteOn(int channel, int key, int velocity) override { KibboWebSynthSend(1, channel, key, velocity); }
    void NoteOff(int channel, int key) override { KibboWebSynthSend(0, channel, key, 0); }
    void ProgramChange(int channel, int program) override { KibboWebSynthSend(4, channel, program, 0); }
    void ControlChange(int channel, int control, int value) override { KibboWebSynthSend(3, channel, control, value); }
    void PitchBend(int channel, int value) override { KibboWebSynthSend(6, channel, value, 0); }
    void ChannelPressure(int channel, int value) override { KibboWebSynthSend(5, channel, value, 0); }
    void KeyPressure(int channel, int key, int value) override { KibboWebSynthSend(2, channel, key, value); }
    void SystemReset() override { KibboWebSynthSend(7, 0, 0, 0); }
    void SetLevel(float level) override { StoredRenderer->Level = std::clamp(level, 0.0f, 1.0f); }
    void SetPacer(Pacer pacer) override { StoredRenderer->Pacer = std::move(pacer); }

private:
    std::shared_ptr<SynthRenderer> StoredRenderer;
};

}  // namespace

int WebMidiOutputCount() { return KibboWebSynthReady(); }

std::unique_ptr<MidiSynth> CreateWebMidiSynth() {
    // The page is asked first, so the mixer is not opened when there is no synthesizer to play.
    if (!KibboWebSynthReady() || !AudioMixer::Instance().Open()) return nullptr;
    return std::make_unique<WebMidiSynth>();
}

}  // namespace kibbo::platform::web
