#pragma once
// The songs in the page: a General MIDI synthesizer made for the browser (the page's
// Module.kibboSynth, FluidSynth compiled for the web, with the TimGM6mb soundfont the page
// loaded), rendered into our mixer beside the waves like the desktop's.
#include <memory>

#include "platform/midi_synth.h"

namespace kibbo::platform::web {

// 1 when the page has a synthesizer (its soundfont loaded or on the way: the songs are silent
// until it is there), else 0 (the game runs without music).
int WebMidiOutputCount();
// nullptr without a synthesizer or audio.
std::unique_ptr<MidiSynth> CreateWebMidiSynth();

}  // namespace kibbo::platform::web
