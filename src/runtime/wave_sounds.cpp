#include "runtime/wave_sounds.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/audio_mixer.h"
#include "base/byte_order.h"
#include "platform/module_resources.h"
#include "platform/trace.h"
#include "platform/wave_output.h"
#include "platform/wave_scramble.h"
#include "runtime/clock_waits.h"
#include "runtime/runtime.h"
#include "runtime/runtime_state.h"

namespace kibbo {
namespace {

// The estimate the waiting form of PlayArchiveWave waits for: it takes 5000 bytes a second.
int32_t DurationEstimateMs(int32_t length) { return int32_t(std::min<int64_t>(int64_t(length) * 10 / 50, INT32_MAX)); }

void AppendTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}

}  // namespace

std::vector<uint8_t> MonoWave8(std::span<const uint8_t> samples, uint32_t sampleRate) {
    std::vector<uint8_t> out;
    out.reserve(44 + samples.size() + 1);
    AppendTag(out, "RIFF");
    AppendLe32(out, uint32_t(36 + samples.size()));
    AppendTag(out, "WAVE");
    AppendTag(out, "fmt ");
    AppendLe32(out, 16);
    AppendLe16(out, 1);  // PCM
    AppendLe16(out, 1);  // mono
    AppendLe32(out, sampleRate);
    AppendLe32(out, sampleRate);  // bytes a second
    AppendLe16(out, 1);           // block align
    AppendLe16(out, 8);           // bits a sample
    AppendTag(out, "data");
    AppendLe32(out, uint32_t(samples.size()));
    out.insert(out.end(), samples.begin(), samples.end());
    if (samples.size() % 2 != 0) out.push_back(0);  // chunks are padded to an even size
    return out;
}

std::vector<uint8_t> BuiltInProbeWave() {
    // Eight frames of 8-bit silence at 8000 Hz: a millisecond, stopped again at once anyway.
    return MonoWave8(std::vector<uint8_t>(8, 0x80), 8000);
}

void RestoreWaveHeader(std::span<uint8_t> buffer) {
    using namespace platform;
    if (buffer.size() < sizeof WaveScrambleMarker ||
        std::memcmp(buffer.data(), WaveScrambleMarker, sizeof WaveScrambleMarker) != 0) {
        return;
    }
    std::memcpy(buffer.data(), "RIFF", 4);
    const size_t end = std::min(buffer.size(), WaveScrambleEnd);
    for (size_t i = WaveScrambleFirst; i < end; ++i) buffer[i] ^= WaveScrambleXor;
}

bool SoundChannelFree() {
    if (Runtime().WaveDeviceCount == 0) return true;
    const auto probe = platform::ProgramModule().FindResource(WaveResourceType, ProbeWaveName);
    if (!probe || probe->empty()) return true;
    // The player decodes before it answers, so the probe's bytes may go right after.
    return platform::WaveOutput::Instance().Play(*probe, false, true);
}

void StopSound() { platform::WaveOutput::Instance().Stop(); }

void StopWave() {
    StopSound();
    if (Runtime().PlayingWaveHeld) {
        Runtime().PlayingWave = {};
        Runtime().PlayingWaveHeld = false;
    }
}

void ReleaseWave() {
    if (Runtime().WaveDeviceCount > 0) StopWave();
}

std::span<const uint8_t> PlayingBuffer() { return Runtime().PlayingWave; }

void PlayArchiveWave(const WaveArchive& archive, std::string_view name, bool loop, bool wait, bool force) {
    if (!SoundChannelFree() && !force) return;
    StopWave();
    if (Runtime().WaveDeviceCount == 0) return;
    const int32_t length = archive.EntryLength(name);
    if (length < 0) return;
    // An empty block cannot be had; the data themselves are only what the archive file holds,
    // so a damaged table cannot make us allocate far beyond it.
    if (length == 0) return;
    auto data = archive.EntryData(name);
    if (!data || data->empty()) return;
    Runtime().PlayingWave = std::move(*data);
    Runtime().PlayingWaveHeld = true;
    const int32_t estimate = DurationEstimateMs(length);
    RestoreWaveHeader(Runtime().PlayingWave);

    auto play = [&] {
        if (platform::WaveOutput::Instance().Play(Runtime().PlayingWave, loop, false)) platform::Trace("sound", name);
    };
    if (wait) {
        const int32_t slot = StartTimer(estimate);
        play();
        WaitTimerOrClick(slot, true);
        StopWave();
    } else {
        play();
    }
}

void OpenSound() {
    Runtime().WaveDeviceCount = platform::AudioMixer::Instance().Open() ? 1 : 0;
    if (!platform::ProgramModule().FindResource(WaveResourceType, ProbeWaveName)) {
        const std::vector<uint8_t> probe = BuiltInProbeWave();
        platform::RegisterProgramResource(WaveResourceType, ProbeWaveName, probe);
    }
}

void CloseSound() {
    StopWave();
    platform::AudioMixer::Instance().Close();
    Runtime().WaveDeviceCount = 0;
}

}  // namespace kibbo
