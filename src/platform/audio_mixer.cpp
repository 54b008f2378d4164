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
    if (open_) return true;
    if (!HasBackend()) return false;
    accum_.reserve(2 * ReservedFrames);
    const int rate = TheBackend().OpenAudio([this](int16_t* stereo, int frames) { Render(stereo, frames); });
    if (rate <= 0) return false;
    rate_ = rate;
    open_ = true;
    return true;
}

void AudioMixer::Attach(std::shared_ptr<AudioSource> source) {
    if (!source) return;
    Lock lock;
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(std::move(source));
}

void AudioMixer::Detach(const AudioSource* source) {
    std::shared_ptr<AudioSource> last;  // released after the lock, away from the audio thread's reach
    {
        Lock lock;
        auto it = std::find_if(sources_.begin(), sources_.end(), [&](const auto& s) { return s.get() == source; });
        if (it == sources_.end()) return;
        last = std::move(*it);
        sources_.erase(it);
    }
}

void AudioMixer::Close() {
    std::vector<std::shared_ptr<AudioSource>> last;
    {
        Lock lock;
        last.swap(sources_);
        open_ = false;
        rate_ = 0;
    }
}

AudioMixer::Lock::Lock() {
    if (AudioMixer::Instance().open_ && HasBackend()) {
        TheBackend().LockAudio();
        locked_ = true;
    }
}

AudioMixer::Lock::~Lock() {
    if (locked_ && HasBackend()) TheBackend().UnlockAudio();
}

void AudioMixer::Render(int16_t* stereo, int frames) {
    if (frames <= 0) return;
    const size_t count = 2 * size_t(frames);
    if (!open_ || sources_.empty()) {
        std::memset(stereo, 0, count * sizeof(int16_t));
        return;
    }
    if (accum_.size() < count) accum_.resize(count);
    std::fill_n(accum_.begin(), count, 0);
    for (const auto& source : sources_) source->MixInto(accum_.data(), frames, rate_);
    for (size_t i = 0; i < count; ++i) {
        stereo[i] = int16_t(std::clamp<int32_t>(accum_[i], std::numeric_limits<int16_t>::min(),
                                                std::numeric_limits<int16_t>::max()));
    }
}

}  // namespace kibbo::platform
