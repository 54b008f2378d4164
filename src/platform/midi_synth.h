#pragma once
// What the MIDI sequencer plays into: a General MIDI synthesizer of the backend. The real
// backend renders it into the audio mixer; the headless one makes no sound. Channels are
// 0..15, data values 0..127, pitch bend 0..16383 with 8192 the centre.
#include <cstdint>
#include <functional>

namespace kibbo::platform {

class MidiSynth {
public:
    virtual ~MidiSynth() = default;

    virtual void NoteOn(int channel, int key, int velocity) = 0;
    virtual void NoteOff(int channel, int key) = 0;
    virtual void ProgramChange(int channel, int program) = 0;
    virtual void ControlChange(int channel, int control, int value) = 0;
    virtual void PitchBend(int channel, int value) = 0;
    virtual void ChannelPressure(int channel, int value) {}
    virtual void KeyPressure(int channel, int key, int value) {}
    // The General MIDI system-on message: every channel back to its power-on state, silent.
    virtual void SystemReset() = 0;
    // Output level 0..1 on top of the synthesizer's own gain; volume and fade-out go here.
    virtual void SetLevel(float level) = 0;

    // A synthesizer that renders sound calls the pacer, before each short stretch it renders,
    // with the clock time (NowMs) that stretch stands for, so that the sequencer feeding it
    // hands over its events in step with the sound. Set and cleared under the audio mixer's
    // lock; called under it too.
    using Pacer = std::function<void(uint32_t nowMs)>;
    virtual void SetPacer(Pacer pacer) {}
};

}  // namespace kibbo::platform
