#pragma once
// The background-music player: one song at a time through the MIDI playback library, opened
// once, songs loaded by name from a module's "MIDI" resources or from files, started
// repeating from a loop point, faded out, and followed on every stop by a note message with
// zero note and velocity on each of the sixteen channels.
//
// Its pauses (the resets, the fade's polling, the note messages) are the platform's sleep:
// they block without pumping messages, and on the headless backend they move its virtual
// clock. The trace gets "song NAME" when a song starts, "song fade" when a fade-out begins and
// "song stop" when a song is stopped.
#include <cstdint>
#include <string>

#include "platform/midi_library.h"

namespace kibbo {

// Reads the MIDI output device count into MidiDeviceCount (0: the game runs without music).
// Called once at start-up, after StartRuntime and before the player is made.
void ReadMidiDeviceCount();

class TBGM {
public:
    // Create: n clamped to 5..10. Opens the library only when there is a MIDI device.
    explicit TBGM(int32_t n);
    // Destroy: stops the song and closes the library, retrying the close up to 20 times.
    ~TBGM();
    TBGM(const TBGM&) = delete;
    TBGM& operator=(const TBGM&) = delete;

    // Sends system-exclusive message `kind` up to `tries` times until one is taken.
    bool SendReset(int32_t kind, int32_t tries);
    // Starts the named song (repeatValue -1: once; otherwise repeating from repeatValue,
    // a position in ticks), or lets it play on when it is the song already playing. False
    // when not opened, the music is switched off (flag 4), the name is empty or the song
    // cannot be loaded. module nullptr or an empty resType: the name is a file's.
    bool Play(int32_t repeatValue, const std::string& name, const std::string& resType, const platform::Module* module);
    // Ms >= 1000 fades out over whole seconds first, blocking until the fade ends; less
    // stops at once. Then the sixteen note messages.
    void Stop(int32_t ms);

    // 100 from creation on; read back as 0 whenever it lies above 100.
    int32_t Volume() const { return StoredVolume > 100 ? 0 : StoredVolume; }
    void SetVolume(int32_t volume) { StoredVolume = volume; }

    int32_t SongHandle = 0;
    platform::KBGMInfo SongInfo{};
    bool Opened = false;
    std::string CurrentSong;

private:
    int32_t StoredVolume = 100;
};

}  // namespace kibbo
