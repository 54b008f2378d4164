#pragma once
// The real backend's MIDI synthesizer: FluidSynth with a General MIDI soundfont, rendered into
// the audio mixer beside the waves. KIBBO_SOUNDFONT names the soundfont; without it the one
// of the timgm6mb-soundfont package is used.
#include <memory>
#include <string>

#include "platform/midi_synth.h"

namespace kibbo::platform::sdl {

// The soundfont file in use (the setting or the default path), whether or not it exists.
std::string SoundfontPath();
// 1 when the soundfont is there and looks like one, else 0.
int FluidMidiOutputCount();
// nullptr when there is no soundfont, no audio device, or FluidSynth refuses.
std::unique_ptr<MidiSynth> CreateFluidMidiSynth();

}  // namespace kibbo::platform::sdl
