#pragma once
// The one audio device of the program. The wave player and the MIDI synthesizer each attach a
// source; the device's pull sums them in 32 bits and clamps the sum to 16.
//
// Sources are called on the audio thread with the mixer locked; anything the program's thread
// shares with a source is changed under a Lock. The headless backend answers a rate but never
// pulls, so nothing may depend on being pulled: time is the clock's, not the device's.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace kibbo::platform {

class AudioSource {
public:
    virtual ~AudioSource() = default;
    // Adds `frames` stereo frames at sampleRate into accum (interleaved L, R); called on the
    // audio thread with the mixer locked.
    virtual void MixInto(int32_t* accum, int frames, int sampleRate) = 0;
};

class AudioMixer {
public:
    static AudioMixer& Instance();

    // Opens the backend's audio once; false when there is no device.
    bool Open();
    bool IsOpen() const { return StoredOpen; }
    // 0 while closed.
    int SampleRate() const { return Rate; }
    // A source attached twice is mixed once.
    void Attach(std::shared_ptr<AudioSource> source);
    // After it returns the source is never called again.
    void Detach(const AudioSource* source);
    // Detaches every source and stops mixing; the device plays silence until the next Open.
    void Close();

    // Keeps the device from pulling while held. Does nothing while the mixer is closed.
    class Lock {
    public:
        Lock();
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        bool Locked = false;
    };

    // The device's pull: fills `frames` interleaved stereo frames. Called with the audio lock
    // held (the backend does that); a test may call it by hand to hear what would be played.
    void Render(int16_t* stereo, int frames);

private:
    AudioMixer() = default;

    // Read by the audio thread's pull; changed by the program's thread.
    std::atomic<bool> StoredOpen = false;
    std::atomic<int> Rate = 0;
    std::vector<std::shared_ptr<AudioSource>> Sources;
    std::vector<int32_t> Accum;
};

}  // namespace kibbo::platform
