#include "platform/audio_mixer.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/backend.h"

namespace kibbo::platform {
namespace {

// The device pulls 1024 frames at a time; room for more is made on the audio thread only if a
// device ever asks for it.
constexpr size_t ReservedFrames = 4096;

}  // namespace

AudioMixer& AudioMixer::Instance() {
    // Never destroyed: the device's thread may pull until the backend closes it, and the
    // backend outlives every other static of the program.
    static AudioMixer* const mixer = new AudioMixer();
    return *mixer;
}

bool AudioMixer::Open() {
    if (StoredOpen) return true;
    if (!HasBackend()) return false;
    Accum.reserve(2 * ReservedFrames);
    const int rate = TheBackend().OpenAudio([this](int16_t* stereo, int frames) { Render(stereo, frames); });
    if (rate <= 0) return false;
    Rate = rate;
    StoredOpen = true;
    return true;
}

void AudioMixer::Attach(std::shared_ptr<AudioSource> source) {
    if (!source) return;
    Lock lock;
    if (std::find(Sources.begin(), Sources.end(), source) == Sources.end()) Sources.push_back(std::move(source));
}

void AudioMixer::Detach(const AudioSource* source) {
    std::shared_ptr<AudioSource> last;  // released after the lock, away from the audio thread's reach
    {
        Lock lock;
        auto it = std::find_if(Sources.begin(), Sources.end(), [&](const auto& s) { return s.get() == source; });
        if (it == Sources.end()) return;
        last = std::move(*it);
        Sources.erase(it);
    }
}

void AudioMixer::Close() {
    std::vector<std::shared_ptr<AudioSource>> last;
    {
        Lock lock;
        last.swap(Sources);
        StoredOpen = false;
        Rate = 0;
    }
}

AudioMixer::Lock::Lock() {
    if (AudioMixer::Instance().StoredOpen && HasBackend()) {
        TheBackend().LockAudio();
        Locked = true;
    }
}

AudioMixer::Lock::~Lock() {
    if (Locked && HasBackend()) TheBackend().UnlockAudio();
}

void AudioMixer::Render(int16_t* stereo, int frames) {
    if (frames <= 0) return;
    const size_t count = 2 * size_t(frames);
    if (!StoredOpen || Sources.empty()) {
        std::memset(stereo, 0, count * sizeof(int16_t));
        return;
    }
    if (Accum.size() < count) Accum.resize(count);
    std::fill_n(Accum.begin(), count, 0);
    for (const auto& source : Sources) source->MixInto(Accum.data(), frames, Rate);
    for (size_t i = 0; i < count; ++i) {
        stereo[i] = int16_t(
            std::clamp<int32_t>(Accum[i], std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
    }
}

}  // namespace kibbo::platform
