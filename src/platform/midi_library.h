#pragma once
// The MIDI playback library: the twelve KBGM operations the music player calls, over the MIDI
// file parser, the sequencer and the backend's synthesizer. One song plays at a time.
//
// - KBGMOpen(slots, device) opens the library with room for `slots` songs (5..10) on output
//   device -1 (the default) or 0, the backend's synthesizer. Loading into a handle that already
//   names a song replaces that song in its slot; a load into any other handle takes a free
//   slot, so a caller that keeps loading into one handle never runs out.
// - Songs are standard MIDI files, from a module resource or a file. A relative file name is
//   taken from the program's folder.
// - KBGMPlay(handle, repeat) starts a song from its start; with repeat it loops at its end to
//   the loop position KBGMSetRepeat(handle, 0, ticks) set: a position in ticks from the
//   song's start (at or after the end: from the start).
// - KBGMFadeOut(handle, seconds) fades the playing song to silence over whole seconds; the
//   song ends with the fade.
// - Every operation first plays the sequencer on to the clock's present (NowMs), so what
//   KBGMGetInfo reports is exact by the clock whether or not any sound is rendered.
//
// Every operation answers 0 on success or one of the codes below.
#include <cstdint>
#include <string_view>

namespace kibbo::platform {

class Module;

namespace KbgmResult {
constexpr int32_t Ok = 0;
constexpr int32_t AlreadyOpen = 0x1001;
constexpr int32_t NotOpen = 0x1002;
constexpr int32_t StillPlaying = 0x1003;  // close: stop the song and try again
constexpr int32_t StillFading = 0x1004;   // close: a fade-out runs; wait and try again
constexpr int32_t BadArgument = 0x1005;
constexpr int32_t NotFound = 0x1006;  // no such file or resource
constexpr int32_t NotMidi = 0x1007;   // not a MIDI file this library plays
constexpr int32_t NoFreeSlot = 0x1008;
constexpr int32_t NoDevice = 0x1009;  // no such output device, or no synthesizer
constexpr int32_t UnknownSysx = 0x100A;
constexpr int32_t NoSong = 0x100B;  // the handle names no playable song
constexpr int32_t NotPlaying = 0x100C;
}  // namespace KbgmResult

// What KBGMGetInfo fills in: 8228 bytes, playing at offset 4 and fading at offset 12.
struct KBGMInfo {
    int32_t Handle = 0;
    int32_t Playing = 0;  // non-zero while the song plays (also while it fades)
    int32_t Repeating = 0;
    int32_t Fading = 0;         // non-zero while a fade-out runs
    int32_t Volume = 0;         // 0..100, with the fade applied
    int32_t PositionTicks = 0;  // in the present pass; 0 when not playing
    int32_t LengthTicks = 0;
    int32_t PositionMs = 0;
    int32_t LengthMs = 0;
    char Title[8192] = {};  // the song's name from the file, nul-terminated
};
static_assert(sizeof(KBGMInfo) == 8228);

// The number of MIDI output devices: 1 when the backend has a synthesizer that can play (for
// the real backend: its soundfont is there), else 0.
int32_t MidiOutputDeviceCount();

int32_t KBGMOpen(int32_t slots, int32_t device);
int32_t KBGMClose();
int32_t KBGMLoadRes(int32_t* songHandle, const Module* module, std::string_view name, std::string_view type);
int32_t KBGMLoadFile(int32_t* songHandle, std::string_view fileName);
int32_t KBGMPlay(int32_t songHandle, int32_t repeat);
int32_t KBGMStop();
int32_t KBGMFadeOut(int32_t songHandle, int32_t seconds);
int32_t KBGMGetInfo(int32_t songHandle, KBGMInfo* info);
int32_t KBGMSetVolume(int32_t songHandle, int32_t volume);
int32_t KBGMSetRepeat(int32_t songHandle, int32_t unit, int32_t position);
int32_t KBGMSendSysx(int32_t number);  // 1: General MIDI system on
int32_t KBGMNoteOn(int32_t channel, int32_t note, int32_t velocity);

// Song slots of the open library; 0 while closed.
int32_t MidiLibrarySlots();

}  // namespace kibbo::platform
