/*
 * Sends a song's events to the synthesizer as its own microsecond clock reaches them. Advance does
 * the work: it moves the clock on, ends a finished fade, updates the level, sends what is due and
 * then loops or ends the song. An event is due once OriginUs plus its time is no later than
 * ClockUs, so a loop is made by shifting OriginUs and repositioning Next. No locking is done here;
 * callers on different threads must keep their calls apart.
 */
#include "platform/midi_sequencer.h"

#include <algorithm>

namespace kibbo::platform {
namespace {

constexpr int ChannelCount = 16;
constexpr int AllSoundOff = 120;
constexpr int ResetAllControllers = 121;
constexpr int AllNotesOff = 123;
constexpr int Sustain = 64;
constexpr int BankSelect = 0;
constexpr int BankSelectLow = 32;
constexpr int ChannelVolume = 7;
constexpr int Pan = 10;

// Key pressure (0xA0) counts too, as it concerns a single held key; Locate leaves out all three
// kinds.
bool IsNote(uint8_t status) {
    const uint8_t kind = status & 0xF0;
    return kind == 0x80 || kind == 0x90 || kind == 0xA0;
}

}  // namespace

void MidiSequencer::Sync(uint32_t nowMs) {
    if (!ClockStarted) {
        ClockStarted = true;
        LastMs = nowMs;
        return;
    }
    // The signed difference carries over the 32-bit wrap: from 0xFFFFFFF0 to 0x10 is a step of 32
    // ms. A step back comes out negative and is dropped.
    const int32_t step = int32_t(nowMs - LastMs);
    if (step <= 0) return;
    ClockUs += int64_t(step) * 1000;
    LastMs = nowMs;
}

void MidiSequencer::Play(std::shared_ptr<const MidiSong> song, bool repeat, int volume, uint32_t nowMs) {
    Sync(nowMs);
    if (StoredPlaying) Stop();
    StoredSong = std::move(song);
    if (!StoredSong) return;
    Repeat = repeat;
    StoredVolume = std::clamp(volume, 0, 100);
    StoredFading = false;
    FadeFrom = 1;
    StoredPlaying = true;
    // Taken after Sync, so tick 0 falls exactly on nowMs and the Advance below sends the first
    // events at once.
    OriginUs = ClockUs;
    ResetChannels(true);
    Next = 0;
    ApplyLevel();
    Advance(nowMs);
}

void MidiSequencer::Stop() {
    if (StoredPlaying) ResetChannels(true);
    StoredPlaying = false;
    StoredFading = false;
}

void MidiSequencer::End() {
    ResetChannels(true);
    StoredPlaying = false;
    StoredFading = false;
}

void MidiSequencer::SetVolume(int volume) {
    StoredVolume = std::clamp(volume, 0, 100);
    if (StoredPlaying) ApplyLevel();
}

// The part of the volume a fade leaves, from FadeFrom down to 0 in a straight line: a quarter of
// the way through a fade from 1 it is 0.75.
double MidiSequencer::FadeShare() const {
    if (!StoredFading) return 1;
    if (FadeLengthUs <= 0) return 0;
    const double done = double(ClockUs - FadeStartUs) / double(FadeLengthUs);
    return std::clamp(FadeFrom * (1 - done), 0.0, 1.0);
}

int MidiSequencer::CurrentVolume() const {
    if (!StoredPlaying) return 0;
    return int(StoredVolume * FadeShare() + 0.5);
}

void MidiSequencer::ApplyLevel() {
    const double share = StoredVolume / 100.0 * FadeShare();
    // Volume 50 without a fade gives 0.5 squared, a level of 0.25.
    const float level = float(share * share);
    // Advance comes here on every call, so an unchanged level is not sent again. SentLevel starts
    // at -1, which no real level equals, so the first one goes out.
    if (level == SentLevel) return;
    SentLevel = level;
    StoredSynth.SetLevel(level);
}

void MidiSequencer::FadeOut(uint32_t ms, uint32_t nowMs) {
    Advance(nowMs);
    if (!StoredPlaying) return;
    if (ms == 0) {
        End();
        return;
    }
    // Read before the fade fields change. A second fade begun halfway through the first starts
    // from 0.5 instead of jumping back to full.
    FadeFrom = FadeShare();
    StoredFading = true;
    FadeStartUs = ClockUs;
    FadeLengthUs = int64_t(ms) * 1000;
}

int64_t MidiSequencer::PositionMicros() const {
    if (!StoredPlaying || !StoredSong) return 0;
    return std::clamp<int64_t>(ClockUs - OriginUs, 0, StoredSong->LengthMicros());
}

uint32_t MidiSequencer::PositionTicks() const {
    if (!StoredPlaying || !StoredSong) return 0;
    return std::min(StoredSong->MicrosToTick(PositionMicros()), StoredSong->LengthTicks);
}

void MidiSequencer::ResetChannels(bool cutSound) {
    for (int ch = 0; ch < ChannelCount; ++ch) {
        // The pedal is lifted first, since a held one would keep notes sounding after All Notes
        // Off.
        StoredSynth.ControlChange(ch, Sustain, 0);
        StoredSynth.ControlChange(ch, cutSound ? AllSoundOff : AllNotesOff, 0);
        StoredSynth.ControlChange(ch, ResetAllControllers, 0);
        // Resetting the controllers leaves volume and pan, and the program is not a controller.
        StoredSynth.ControlChange(ch, ChannelVolume, 100);
        StoredSynth.ControlChange(ch, Pan, 64);
        StoredSynth.ControlChange(ch, BankSelect, 0);
        StoredSynth.ControlChange(ch, BankSelectLow, 0);
        // Follows the bank selects because a synthesizer applies a bank with the next program
        // change.
        StoredSynth.ProgramChange(ch, 0);
        StoredSynth.PitchBend(ch, 8192);
    }
}

void MidiSequencer::Locate(uint32_t tick) {
    ResetChannels(false);
    const auto& events = StoredSong->Events;
    Next = 0;
    while (Next < events.size() && events[Next].Tick < tick) {
        // Notes before the tick are passed over, as they would all sound at once; the rest
        // restores programs, controllers and bends.
        if (!IsNote(events[Next].Status)) Send(events[Next]);
        ++Next;
    }
}

void MidiSequencer::Send(const MidiEvent& e) {
    const int ch = e.Status & 0x0F;
    switch (e.Status & 0xF0) {
        case 0x80: StoredSynth.NoteOff(ch, e.Data1); break;
        case 0x90: StoredSynth.NoteOn(ch, e.Data1, e.Data2); break;
        case 0xA0: StoredSynth.KeyPressure(ch, e.Data1, e.Data2); break;
        case 0xB0: StoredSynth.ControlChange(ch, e.Data1, e.Data2); break;
        case 0xC0: StoredSynth.ProgramChange(ch, e.Data1); break;
        case 0xD0: StoredSynth.ChannelPressure(ch, e.Data1); break;
        // Data1 holds the low seven bits and Data2 the high seven: 0 and 64 make 8192, the centre.
        case 0xE0: StoredSynth.PitchBend(ch, e.Data1 | (e.Data2 << 7)); break;
        default: break;
    }
}

void MidiSequencer::Advance(uint32_t nowMs) {
    Sync(nowMs);
    if (!StoredPlaying || !StoredSong) return;
    // Tested before any event is sent, so nothing more sounds once the fade has run out.
    if (StoredFading && ClockUs >= FadeStartUs + FadeLengthUs) {
        End();
        return;
    }
    ApplyLevel();
    const auto& events = StoredSong->Events;
    const int64_t lengthUs = StoredSong->LengthMicros();
    for (;;) {
        while (Next < events.size() && OriginUs + events[Next].Micros <= ClockUs) Send(events[Next++]);
        if (Next < events.size()) return;
        const int64_t endUs = OriginUs + lengthUs;
        if (ClockUs < endUs) return;
        uint32_t loop = StoredLoopTick < StoredSong->LengthTicks ? StoredLoopTick : 0;
        int64_t span = lengthUs - StoredSong->TickToMicros(loop);
        // A loop tick with no time between it and the end falls back to the whole song. If that
        // has no length either, the song ends, which also keeps the division below from dividing
        // by zero.
        if (span <= 0) {
            loop = 0;
            span = lengthUs;
        }
        if (!Repeat || span <= 0) {
            End();
            return;
        }
        // The next pass starts at the end of this one; passes wholly in the past (a long
        // sleep of the clock) are skipped rather than played through.
        const int64_t skipped = (ClockUs - endUs) / span;
        // With a 10 s song looping to 4 s, span is 6 s. At 23 s, skipped is 13 / 6 = 2 and the
        // origin moves by 18 s, which puts the song at 5 s, inside the pass.
        OriginUs += span * (skipped + 1);
        Locate(loop);
    }
}

}  // namespace kibbo::platform
