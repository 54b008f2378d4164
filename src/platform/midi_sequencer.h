#pragma once
// The sequencer: plays one parsed song into a synthesizer, on the platform clock. It is
// advanced to a clock time (NowMs) by whoever has one: the synthesizer before each stretch of
// sound it renders, and the library before every answer, so that playing and fading are
// exact by the clock even where no sound is ever rendered (the headless backend).
//
// Times run on a 64-bit microsecond clock of the sequencer's own that follows the forward
// steps of NowMs (a step back, as between the audio thread's stretch times and the program's
// clock, is ignored), so the 32-bit wrap of the tick count does no harm.
//
// A repeating song plays to its end and goes on from its loop tick, a position in ticks from
// the song's start; at and after the end (or 0 ticks) it loops from the start. At each loop
// the channels are silenced and reset, and the program changes, controllers and pitch bends
// before the loop tick are sent again, so every pass starts in the state the first pass had.
//
// The level sent to the synthesizer is (volume / 100 x the fade's remaining share) squared:
// the fade sinks evenly to the ear rather than dropping away at its end.
#include <cstdint>
#include <memory>

#include "platform/midi_file.h"
#include "platform/midi_synth.h"

namespace kibbo::platform {

class MidiSequencer {
public:
    explicit MidiSequencer(MidiSynth& synth) : StoredSynth(synth) {}

    // Starts the song from tick 0 at nowMs, at volume 0..100.
    void Play(std::shared_ptr<const MidiSong> song, bool repeat, int volume, uint32_t nowMs);
    // Silences the synthesizer; nothing plays afterwards.
    void Stop();
    // Plays on to nowMs: hands every event due by then to the synthesizer, loops, fades.
    void Advance(uint32_t nowMs);

    void SetLoopTick(uint32_t tick) { StoredLoopTick = tick; }
    void SetVolume(int volume);
    // A fade from the present level to silence over ms, ending the song; 0 stops at once.
    void FadeOut(uint32_t ms, uint32_t nowMs);

    bool Playing() const { return StoredPlaying; }
    bool Fading() const { return StoredPlaying && StoredFading; }
    bool Repeating() const { return Repeat; }
    const MidiSong* Song() const { return StoredSong.get(); }
    // Where the song stands in this pass (0 when nothing plays).
    int64_t PositionMicros() const;
    uint32_t PositionTicks() const;
    // The volume with the fade applied, 0..100.
    int CurrentVolume() const;
    uint32_t LoopTick() const { return StoredLoopTick; }

private:
    void Sync(uint32_t nowMs);
    double FadeShare() const;
    void ApplyLevel();
    // Silences every channel and brings it to its power-on controllers and program.
    void ResetChannels(bool cutSound);
    // Starts the pass at tick: every channel reset, the state before tick sent again.
    void Locate(uint32_t tick);
    void Send(const MidiEvent& event);
    void End();

    MidiSynth& StoredSynth;
    std::shared_ptr<const MidiSong> StoredSong;
    bool ClockStarted = false;
    uint32_t LastMs = 0;
    int64_t ClockUs = 0;
    int64_t OriginUs = 0;  // the clock time of tick 0 in this pass
    size_t Next = 0;       // the next event to send
    bool StoredPlaying = false;
    bool Repeat = false;
    uint32_t StoredLoopTick = 0;
    int StoredVolume = 100;
    bool StoredFading = false;
    double FadeFrom = 1;
    int64_t FadeStartUs = 0;
    int64_t FadeLengthUs = 0;
    float SentLevel = -1;
};

}  // namespace kibbo::platform
