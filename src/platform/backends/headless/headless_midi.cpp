// The headless backend's synthesizer: it takes every message and makes no sound. The songs
// still play, on the virtual clock, through the sequencer that feeds it.
#include "platform/backends/headless/headless_backend.h"

namespace kibbo::platform::headless {
namespace {

class SilentMidiSynth final : public MidiSynth {
public:
    void NoteOn(int, int, int) override {}
    void NoteOff(int, int) override {}
    void ProgramChange(int, int) override {}
    void ControlChange(int, int, int) override {}
    void PitchBend(int, int) override {}
    void SystemReset() override {}
    void SetLevel(float) override {}
};

}  // namespace

std::unique_ptr<MidiSynth> HeadlessBackend::CreateMidiSynth() {
    if (StoredOptions.MidiDevices <= 0) return nullptr;
    return std::make_unique<SilentMidiSynth>();
}

}  // namespace kibbo::platform::headless
