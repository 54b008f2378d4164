/*
 * Plays background music through the MIDI library, one song at a time, and blocks the caller
 * during its pauses and fades. Opened guards the library calls, so without a MIDI device the
 * player stays silent and its methods return early. CurrentSong and SongHandle name the song last
 * asked for. Play stops a different running song through Stop before it loads the new one, and the
 * destructor stops the music before it closes the library.
 */
#include "music/bgm.h"

#include <algorithm>

#include "platform/module_resources.h"
#include "platform/system.h"
#include "platform/trace.h"
#include "runtime/flags.h"
#include "runtime/runtime.h"
#include "runtime/runtime_state.h"

namespace kibbo {
namespace {

constexpr int32_t MinOpen = 5;
constexpr int32_t MaxOpen = 10;
constexpr int32_t DefaultDevice = -1;
constexpr int32_t GeneralMidiReset = 1;
constexpr int32_t ResetTries = 5;
constexpr int32_t CloseTries = 20;
constexpr int32_t ChannelCount = 16;
constexpr uint32_t FadePollMs = 50;
constexpr uint32_t NoteMessagePauseMs = 20;
constexpr uint32_t AfterNotesMs = 80;

}  // namespace

void ReadMidiDeviceCount() { Runtime().MidiDeviceCount = platform::MidiOutputDeviceCount(); }

TBGM::TBGM(int32_t n) {
    n = std::clamp(n, MinOpen, MaxOpen);
    CurrentSong.clear();
    StoredVolume = 100;
    // The count must have been read by ReadMidiDeviceCount before this.
    if (Runtime().MidiDeviceCount <= 0) {
        Opened = false;
        return;
    }
    if (platform::KBGMOpen(n, DefaultDevice) == platform::KbgmResult::Ok) {
        Opened = true;
        SendReset(GeneralMidiReset, ResetTries);
    }
}

TBGM::~TBGM() {
    Stop(0);
    // A player that never opened the library must not close it under another's feet.
    if (!Opened) return;
    for (int32_t attempt = 0; attempt < CloseTries; ++attempt) {
        const int32_t answer = platform::KBGMClose();
        if (answer == platform::KbgmResult::Ok) break;
        // Each refusal is answered by its cause: a song still playing is stopped, a fade is given
        // 100 ms. Other answers are simply tried again.
        if (answer == platform::KbgmResult::StillPlaying) {
            Stop(0);
        } else if (answer == platform::KbgmResult::StillFading) {
            platform::SleepMs(100);
        }
    }
    Opened = false;
}

// Blocks in either case. Five refused tries cost 5 * 50 + 100 = 350 ms; a success costs 100 ms
// after the message is taken.
bool TBGM::SendReset(int32_t kind, int32_t tries) {
    if (!Opened) return false;
    for (int32_t attempt = 0; attempt < tries; ++attempt) {
        if (platform::KBGMSendSysx(kind) == platform::KbgmResult::Ok) {
            platform::SleepMs(100);
            return true;
        }
        platform::SleepMs(50);
    }
    platform::SleepMs(100);
    return false;
}

bool TBGM::Play(int32_t repeatValue, const std::string& name, const std::string& resType,
                const platform::Module* module) {
    if (!Opened || Runtime().Flags.IsOn(Flag::MusicOff)) return false;
    // An empty name means there is no song to ask about. A song that has ended by itself has
    // Playing at 0, so asking for it again loads and starts it anew.
    if (!CurrentSong.empty() && platform::KBGMGetInfo(SongHandle, &SongInfo) != platform::KbgmResult::NoSong &&
        SongInfo.Playing != 0) {
        // Exact comparison: the song plays on without restarting.
        if (name == CurrentSong) return true;
        Stop(0);
    }
    if (name.empty()) {
        Stop(0);
        CurrentSong.clear();
        return false;
    }
    CurrentSong = name;
    const int32_t loaded = module && !resType.empty() ? platform::KBGMLoadRes(&SongHandle, module, name, resType)
                                                      : platform::KBGMLoadFile(&SongHandle, name);
    if (loaded != platform::KbgmResult::Ok) return false;
    platform::KBGMGetInfo(SongHandle, &SongInfo);
    // Set before playing starts, so the first notes already have the right volume.
    platform::KBGMSetVolume(SongHandle, Volume());
    if (repeatValue == -1) {
        platform::KBGMPlay(SongHandle, 0);
    } else {
        platform::KBGMPlay(SongHandle, 1);
        platform::KBGMSetRepeat(SongHandle, 0, repeatValue);
    }
    platform::Trace("song", name);
    return true;
}

void TBGM::Stop(int32_t ms) {
    if (!Opened || CurrentSong.empty()) return;
    if (platform::KBGMGetInfo(SongHandle, &SongInfo) == platform::KbgmResult::NoSong) return;
    const bool playing = SongInfo.Playing != 0;
    // The library gets whole seconds: 2500 ms fades for 2, and 999 ms stops at once.
    if (ms >= 1000 && playing) {
        platform::KBGMFadeOut(SongHandle, ms / 1000);
        platform::Trace("song", "fade");
        // The loop ends when the library reports the fade over, not after a counted time.
        do {
            platform::KBGMGetInfo(SongHandle, &SongInfo);
            platform::SleepMs(FadePollMs);
        } while (SongInfo.Fading != 0);
        platform::KBGMStop();
        platform::Trace("song", "stop");
    } else if (playing) {
        platform::KBGMStop();
        platform::Trace("song", "stop");
    }
    // Sent even when the song had already ended by itself. With the pause after it this blocks for
    // about 16 * 20 + 80 = 400 ms.
    for (int32_t channel = 0; channel < ChannelCount; ++channel) {
        platform::KBGMNoteOn(channel, 0, 0);
        platform::SleepMs(NoteMessagePauseMs);
    }
    platform::SleepMs(AfterNotesMs);
    CurrentSong.clear();
}

}  // namespace kibbo
