/*
 * Keeps up to ten parsed songs in numbered slots and turns the library calls into steps on one
 * sequencer and one synthesizer, all held in a single static record. A load parses the bytes first
 * and then stores the song under a handle; playing hands that song to the sequencer together with
 * the slot's volume and loop tick. Calls that touch the sequencer take the mixer's lock, and
 * nearly all of them bring it up to the present before acting, so a song that has just run out no
 * longer counts as playing. Until KBGMOpen succeeds, the other KBGM calls only refuse.
 */
#include "platform/midi_library.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/audio_mixer.h"
#include "platform/backend.h"
#include "platform/midi_file.h"
#include "platform/midi_sequencer.h"
#include "platform/midi_synth.h"
#include "platform/module_resources.h"
#include "platform/system.h"

namespace kibbo::platform {
namespace {

constexpr int32_t MinSlots = 5;
constexpr int32_t MaxSlots = 10;
constexpr int32_t DefaultDevice = -1;
constexpr int32_t GeneralMidiOn = 1;
// Songs are small; this keeps a wrong file name from reading something huge.
constexpr std::streamoff MaxSongFileBytes = 16 << 20;
// Bounds the fade so that the seconds times 1000, at most 3,600,000, stay well inside uint32_t.
constexpr int32_t MaxFadeSeconds = 3600;

// A slot is free while Song is null. Volume and LoopTick outlast a play and return to 100 and 0
// when a new song is stored.
struct Slot {
    std::shared_ptr<const MidiSong> Song;
    int32_t Volume = 100;
    uint32_t LoopTick = 0;
};

// The library's state. The sequencer is shared with the audio thread (through the synth's
// pacer), so it is touched only under the audio mixer's lock; the lock does nothing where no
// device pulls.
struct Library {
    bool Open = false;
    // Declared before Sequencer, which holds a reference to it: members are destroyed in reverse
    // order, so the sequencer goes first.
    std::unique_ptr<MidiSynth> Synth;
    std::unique_ptr<MidiSequencer> Sequencer;
    std::vector<Slot> Slots;
    // Keeps its value after the song ends or is stopped, so it does not show by itself that
    // anything plays; IsPlaying asks the sequencer as well.
    int32_t PlayingHandle = 0;
};

Library& Lib() {
    static Library library;
    return library;
}

// Handles count from 1, so handle 3 is Slots[2]. A closed library, a handle out of range and an
// empty slot all give null.
Slot* SlotOf(int32_t handle) {
    Library& lib = Lib();
    if (!lib.Open || handle < 1 || handle > int32_t(lib.Slots.size())) return nullptr;
    Slot& slot = lib.Slots[size_t(handle - 1)];
    return slot.Song ? &slot : nullptr;
}

// Plays the sequencer on to the present; call under the mixer's lock.
void Pace() {
    Library& lib = Lib();
    if (lib.Sequencer) lib.Sequencer->Advance(NowMs());
}

bool IsPlaying(int32_t handle) {
    Library& lib = Lib();
    return lib.Sequencer && lib.PlayingHandle == handle && lib.Sequencer->Playing();
}

int32_t Store(int32_t* songHandle, MidiSong song) {
    Library& lib = Lib();
    size_t index = lib.Slots.size();
    const int32_t wanted = *songHandle;
    // Only a handle whose slot holds a song is reused. Any other value, even the number of an
    // empty slot, gets the first free one: with slots 1 and 2 taken, a wanted 5 that is empty
    // becomes handle 3.
    if (wanted >= 1 && wanted <= int32_t(lib.Slots.size()) && lib.Slots[size_t(wanted - 1)].Song) {
        index = size_t(wanted - 1);
    } else {
        for (size_t i = 0; i < lib.Slots.size(); ++i) {
            if (!lib.Slots[i].Song) {
                index = i;
                break;
            }
        }
    }
    if (index == lib.Slots.size()) return KbgmResult::NoFreeSlot;
    const int32_t handle = int32_t(index + 1);
    {
        AudioMixer::Lock lock;
        Pace();
        // Stopped before the slot changes; otherwise the handle would report the new song as
        // playing while the old one still sounded.
        if (IsPlaying(handle)) lib.Sequencer->Stop();
        lib.Slots[index] = Slot{std::make_shared<const MidiSong>(std::move(song)), 100, 0};
    }
    *songHandle = handle;
    return KbgmResult::Ok;
}

int32_t StoreBytes(int32_t* songHandle, std::span<const uint8_t> bytes) {
    auto song = ParseMidiFile(bytes);
    if (!song) return KbgmResult::NotMidi;
    return Store(songHandle, std::move(*song));
}

void Clear(KBGMInfo* info) {
    if (info) *info = KBGMInfo{};
}

}  // namespace

int32_t MidiOutputDeviceCount() { return HasBackend() ? std::max(0, TheBackend().MidiOutputCount()) : 0; }

int32_t MidiLibrarySlots() { return Lib().Open ? int32_t(Lib().Slots.size()) : 0; }

// The checks run before anything is made, so a refused open leaves the library as it was.
int32_t KBGMOpen(int32_t slots, int32_t device) {
    Library& lib = Lib();
    if (lib.Open) return KbgmResult::AlreadyOpen;
    if (slots < MinSlots || slots > MaxSlots) return KbgmResult::BadArgument;
    if (device != DefaultDevice && device != 0) return KbgmResult::NoDevice;
    if (MidiOutputDeviceCount() <= 0) return KbgmResult::NoDevice;
    // Made outside the mixer's lock: a synthesizer that sounds attaches itself to the mixer.
    auto synth = TheBackend().CreateMidiSynth();
    if (!synth) return KbgmResult::NoDevice;
    // The sequencer keeps a reference to the synthesizer object. Moving the unique_ptr below does
    // not move that object, so the reference stays good.
    auto sequencer = std::make_unique<MidiSequencer>(*synth);
    AudioMixer::Lock lock;
    lib.Synth = std::move(synth);
    lib.Sequencer = std::move(sequencer);
    lib.Slots.assign(size_t(slots), Slot{});
    lib.PlayingHandle = 0;
    // Runs under the mixer's lock, which the synthesizer's caller already holds, and uses the time
    // of the stretch being rendered rather than NowMs().
    lib.Synth->SetPacer([](uint32_t nowMs) {
        if (Library& l = Lib(); l.Sequencer) l.Sequencer->Advance(nowMs);
    });
    lib.Open = true;
    return KbgmResult::Ok;
}

int32_t KBGMClose() {
    Library& lib = Lib();
    if (!lib.Open) return KbgmResult::NotOpen;
    // Declared outside the locked block so that the objects moved into them outlive the lock.
    // After a refusal they are still null and nothing is freed.
    std::unique_ptr<MidiSynth> synth;
    std::unique_ptr<MidiSequencer> sequencer;
    {
        AudioMixer::Lock lock;
        Pace();
        // Asked before Playing(), because a fading song is also playing and would otherwise be
        // answered with StillPlaying.
        if (lib.Sequencer->Fading()) return KbgmResult::StillFading;
        if (lib.Sequencer->Playing()) return KbgmResult::StillPlaying;
        // The pacer is cleared before the sequencer is taken away, so no later stretch of sound
        // calls into a closed library.
        lib.Synth->SetPacer({});
        sequencer = std::move(lib.Sequencer);
        synth = std::move(lib.Synth);
        lib.Slots.clear();
        lib.PlayingHandle = 0;
        lib.Open = false;
    }
    // Freed outside the lock: the synthesizer detaches itself from the mixer.
    sequencer.reset();
    synth.reset();
    return KbgmResult::Ok;
}

int32_t KBGMLoadRes(int32_t* songHandle, const Module* module, std::string_view name, std::string_view type) {
    if (!Lib().Open) return KbgmResult::NotOpen;
    if (!songHandle || !module) return KbgmResult::BadArgument;
    const auto bytes = module->FindResource(type, name);
    if (!bytes) return KbgmResult::NotFound;
    return StoreBytes(songHandle, *bytes);
}

int32_t KBGMLoadFile(int32_t* songHandle, std::string_view fileName) {
    if (!Lib().Open) return KbgmResult::NotOpen;
    if (!songHandle) return KbgmResult::BadArgument;
    if (fileName.empty()) return KbgmResult::NotFound;
    std::string path(fileName);
    if (path.front() != '/') path = ProgramDir() + path;
    std::ifstream in(path, std::ios::binary);
    if (!in) return KbgmResult::NotFound;
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    // tellg gives -1 when the stream has failed, and that must not reach the size_t cast below.
    if (length < 0) return KbgmResult::NotFound;
    // The size is checked before the buffer is allocated. An empty file passes here and is refused
    // by the parser, with the same code.
    if (length > MaxSongFileBytes) return KbgmResult::NotMidi;
    in.seekg(0, std::ios::beg);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), length)) return KbgmResult::NotFound;
    return StoreBytes(songHandle, bytes);
}

int32_t KBGMPlay(int32_t songHandle, int32_t repeat) {
    Library& lib = Lib();
    if (!lib.Open) return KbgmResult::NotOpen;
    Slot* slot = SlotOf(songHandle);
    if (!slot) return KbgmResult::NoSong;
    AudioMixer::Lock lock;
    lib.Sequencer->Play(slot->Song, repeat != 0, slot->Volume, NowMs());
    // Setting the loop tick after Play is early enough: Play starts at position 0, and the tick is
    // first needed when a pass ends.
    lib.Sequencer->SetLoopTick(slot->LoopTick);
    lib.PlayingHandle = songHandle;
    return KbgmResult::Ok;
}

int32_t KBGMStop() {
    Library& lib = Lib();
    if (!lib.Open) return KbgmResult::NotOpen;
    AudioMixer::Lock lock;
    Pace();
    lib.Sequencer->Stop();
    return KbgmResult::Ok;
}

int32_t KBGMFadeOut(int32_t songHandle, int32_t seconds) {
    Library& lib = Lib();
    if (!lib.Open) return KbgmResult::NotOpen;
    if (!SlotOf(songHandle)) return KbgmResult::NoSong;
    AudioMixer::Lock lock;
    Pace();
    // Checked after Pace(), so a song that ended since the last call is answered with NotPlaying.
    // So is a stored song other than the one playing.
    if (!IsPlaying(songHandle)) return KbgmResult::NotPlaying;
    // Negative seconds become 0, which ends the song at once; without the clamp the cast would
    // turn them into a huge unsigned length.
    const int32_t whole = std::clamp(seconds, 0, MaxFadeSeconds);
    lib.Sequencer->FadeOut(uint32_t(whole) * 1000, NowMs());
    return KbgmResult::Ok;
}

int32_t KBGMGetInfo(int32_t songHandle, KBGMInfo* info) {
    Library& lib = Lib();
    if (!info) return KbgmResult::BadArgument;
    // A caller that reads the record after a refusal sees a song that neither plays nor fades.
    if (!lib.Open) return Clear(info), KbgmResult::NotOpen;
    Slot* slot = SlotOf(songHandle);
    if (!slot) return Clear(info), KbgmResult::NoSong;
    AudioMixer::Lock lock;
    Pace();
    // Starts zeroed, so the position and the flags stay 0 for a song that is not playing, and the
    // title is nul-terminated after the copy below.
    KBGMInfo out;
    const MidiSong& song = *slot->Song;
    out.Handle = songHandle;
    // The record's fields are signed 32-bit, so larger lengths and positions are held at INT32_MAX
    // rather than turning negative.
    out.LengthTicks = int32_t(std::min<uint32_t>(song.LengthTicks, INT32_MAX));
    out.LengthMs = int32_t(std::min<int64_t>(song.LengthMicros() / 1000, INT32_MAX));
    // Leaves room for the closing nul: at most 8191 bytes of the title are copied, and a longer
    // one is cut.
    const size_t titleBytes = std::min(song.Title.size(), sizeof(out.Title) - 1);
    std::memcpy(out.Title, song.Title.data(), titleBytes);
    if (IsPlaying(songHandle)) {
        const MidiSequencer& seq = *lib.Sequencer;
        out.Playing = 1;
        out.Repeating = seq.Repeating() ? 1 : 0;
        out.Fading = seq.Fading() ? 1 : 0;
        out.Volume = seq.CurrentVolume();
        out.PositionTicks = int32_t(std::min<uint32_t>(seq.PositionTicks(), INT32_MAX));
        out.PositionMs = int32_t(std::min<int64_t>(seq.PositionMicros() / 1000, INT32_MAX));
    } else {
        out.Volume = slot->Volume;
    }
    *info = out;
    return KbgmResult::Ok;
}

int32_t KBGMSetVolume(int32_t songHandle, int32_t volume) {
    Library& lib = Lib();
    if (!lib.Open) return KbgmResult::NotOpen;
    Slot* slot = SlotOf(songHandle);
    if (!slot) return KbgmResult::NoSong;
    AudioMixer::Lock lock;
    Pace();
    // Kept in the slot even when the song is silent, so the next KBGMPlay starts at this volume.
    slot->Volume = std::clamp(volume, 0, 100);
    if (IsPlaying(songHandle)) lib.Sequencer->SetVolume(slot->Volume);
    return KbgmResult::Ok;
}

int32_t KBGMSetRepeat(int32_t songHandle, int32_t unit, int32_t position) {
    Library& lib = Lib();
    if (!lib.Open) return KbgmResult::NotOpen;
    Slot* slot = SlotOf(songHandle);
    if (!slot) return KbgmResult::NoSong;
    if (unit != 0) return KbgmResult::BadArgument;  // 0: ticks, the one unit there is
    AudioMixer::Lock lock;
    Pace();
    // A negative position means the start. For the playing song the new tick counts from the end
    // of the present pass, since the sequencer reads it only there.
    slot->LoopTick = uint32_t(std::max(position, 0));
    if (IsPlaying(songHandle)) lib.Sequencer->SetLoopTick(slot->LoopTick);
    return KbgmResult::Ok;
}

int32_t KBGMSendSysx(int32_t number) {
    Library& lib = Lib();
    if (!lib.Open) return KbgmResult::NotOpen;
    if (number != GeneralMidiOn) return KbgmResult::UnknownSysx;
    AudioMixer::Lock lock;
    // Song events already due are sent before the reset, not after it.
    Pace();
    lib.Synth->SystemReset();
    return KbgmResult::Ok;
}

// Sounds a note straight on the synthesizer, outside any song. It shares the channels with the
// song, so the reset when a song starts or ends cuts it off.
int32_t KBGMNoteOn(int32_t channel, int32_t note, int32_t velocity) {
    Library& lib = Lib();
    if (!lib.Open) return KbgmResult::NotOpen;
    if (channel < 0 || channel > 15 || note < 0 || note > 127 || velocity < 0 || velocity > 127) {
        return KbgmResult::BadArgument;
    }
    AudioMixer::Lock lock;
    Pace();
    // By MIDI convention a note-on of velocity 0 releases the key.
    if (velocity == 0) {
        lib.Synth->NoteOff(channel, note);
    } else {
        lib.Synth->NoteOn(channel, note, velocity);
    }
    return KbgmResult::Ok;
}

}  // namespace kibbo::platform
