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

bool IsNote(uint8_t status) {
    const uint8_t kind = status & 0xF0;
    return kind == 0x80 || kind == 0x90 || kind == 0xA0;
}

}  // namespace

void MidiSequencer::Sync(uint32_t nowMs) {
    if (!clockStarted_) {
        clockStarted_ = true;
        lastMs_ = nowMs;
        return;
    }
    const int32_t step = int32_t(nowMs - lastMs_);
    if (step <= 0) return;
    clockUs_ += int64_t(step) * 1000;
    lastMs_ = nowMs;
}

void MidiSequencer::Play(std::shared_ptr<const MidiSong> song, bool repeat, int volume, uint32_t nowMs) {
    Sync(nowMs);
    if (playing_) Stop();
    song_ = std::move(song);
    if (!song_) return;
    repeat_ = repeat;
    volume_ = std::clamp(volume, 0, 100);
    fading_ = false;
    fadeFrom_ = 1;
    playing_ = true;
    originUs_ = clockUs_;
    ResetChannels(true);
    next_ = 0;
    ApplyLevel();
    Advance(nowMs);
}

void MidiSequencer::Stop() {
    if (playing_) ResetChannels(true);
    playing_ = false;
    fading_ = false;
}

void MidiSequencer::End() {
    ResetChannels(true);
    playing_ = false;
    fading_ = false;
}

void MidiSequencer::SetVolume(int volume) {
    volume_ = std::clamp(volume, 0, 100);
    if (playing_) ApplyLevel();
}

double MidiSequencer::FadeShare() const {
    if (!fading_) return 1;
    if (fadeLengthUs_ <= 0) return 0;
    const double done = double(clockUs_ - fadeStartUs_) / double(fadeLengthUs_);
    return std::clamp(fadeFrom_ * (1 - done), 0.0, 1.0);
}

int MidiSequencer::CurrentVolume() const {
    if (!playing_) return 0;
    return int(volume_ * FadeShare() + 0.5);
}

void MidiSequencer::ApplyLevel() {
    const double share = volume_ / 100.0 * FadeShare();
    const float level = float(share * share);
    if (level == sentLevel_) return;
    sentLevel_ = level;
    synth_.SetLevel(level);
}

void MidiSequencer::FadeOut(uint32_t ms, uint32_t nowMs) {
    Advance(nowMs);
    if (!playing_) return;
    if (ms == 0) {
        End();
        return;
    }
    fadeFrom_ = FadeShare();
    fading_ = true;
    fadeStartUs_ = clockUs_;
    fadeLengthUs_ = int64_t(ms) * 1000;
}

int64_t MidiSequencer::PositionMicros() const {
    if (!playing_ || !song_) return 0;
    return std::clamp<int64_t>(clockUs_ - originUs_, 0, song_->LengthMicros());
}

uint32_t MidiSequencer::PositionTicks() const {
    if (!playing_ || !song_) return 0;
    return std::min(song_->MicrosToTick(PositionMicros()), song_->LengthTicks);
}

void MidiSequencer::ResetChannels(bool cutSound) {
    for (int ch = 0; ch < ChannelCount; ++ch) {
        synth_.ControlChange(ch, Sustain, 0);
        synth_.ControlChange(ch, cutSound ? AllSoundOff : AllNotesOff, 0);
        synth_.ControlChange(ch, ResetAllControllers, 0);
        // Resetting the controllers leaves volume and pan, and the program is not a controller.
        synth_.ControlChange(ch, ChannelVolume, 100);
        synth_.ControlChange(ch, Pan, 64);
        synth_.ControlChange(ch, BankSelect, 0);
        synth_.ControlChange(ch, BankSelectLow, 0);
        synth_.ProgramChange(ch, 0);
        synth_.PitchBend(ch, 8192);
    }
}

void MidiSequencer::Locate(uint32_t tick) {
    ResetChannels(false);
    const auto& events = song_->Events;
    next_ = 0;
    while (next_ < events.size() && events[next_].Tick < tick) {
        if (!IsNote(events[next_].Status)) Send(events[next_]);
        ++next_;
    }
}

void MidiSequencer::Send(const MidiEvent& e) {
    const int ch = e.Status & 0x0F;
    switch (e.Status & 0xF0) {
        case 0x80: synth_.NoteOff(ch, e.Data1); break;
        case 0x90: synth_.NoteOn(ch, e.Data1, e.Data2); break;
        case 0xA0: synth_.KeyPressure(ch, e.Data1, e.Data2); break;
        case 0xB0: synth_.ControlChange(ch, e.Data1, e.Data2); break;
        case 0xC0: synth_.ProgramChange(ch, e.Data1); break;
        case 0xD0: synth_.ChannelPressure(ch, e.Data1); break;
        case 0xE0: synth_.PitchBend(ch, e.Data1 | (e.Data2 << 7)); break;
        default: break;
    }
}

void MidiSequencer::Advance(uint32_t nowMs) {
    Sync(nowMs);
    if (!playing_ || !song_) return;
    if (fading_ && clockUs_ >= fadeStartUs_ + fadeLengthUs_) {
        End();
        return;
    }
    ApplyLevel();
    const auto& events = song_->Events;
    const int64_t lengthUs = song_->LengthMicros();
    for (;;) {
        while (next_ < events.size() && originUs_ + events[next_].Micros <= clockUs_) Send(events[next_++]);
        if (next_ < events.size()) return;
        const int64_t endUs = originUs_ + lengthUs;
        if (clockUs_ < endUs) return;
        uint32_t loop = loopTick_ < song_->LengthTicks ? loopTick_ : 0;
        int64_t span = lengthUs - song_->TickToMicros(loop);
        if (span <= 0) {
            loop = 0;
            span = lengthUs;
        }
        if (!repeat_ || span <= 0) {
            End();
            return;
        }
        // The next pass starts at the end of this one; passes wholly in the past (a long
        // sleep of the clock) are skipped rather than played through.
        const int64_t skipped = (clockUs_ - endUs) / span;
        originUs_ += span * (skipped + 1);
        Locate(loop);
    }
}

}  // namespace kibbo::platform
