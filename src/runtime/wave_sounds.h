#pragma once
// Wave sound effects: archive entries played one at a time by the platform's wave player. A
// sound that is not forced never cuts into one still playing; the silent NONOWAV probe of the
// program's own resources tells whether the player is busy.
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kibbo {

// The probe wave among the program's own resources.
inline constexpr std::string_view WaveResourceType = "WAVE";
inline constexpr std::string_view ProbeWaveName = "NONOWAV";

// What the wave routines need of the archive, which lives in a layer above this one.
class WaveArchive {
public:
    virtual ~WaveArchive() = default;
    // The entry's stated length, or -1 when there is no such entry.
    virtual int32_t EntryLength(std::string_view name) const = 0;
    // The entry's data as far as the archive file holds it; nullopt when there is no entry.
    virtual std::optional<std::vector<uint8_t>> EntryData(std::string_view name) const = 0;
};

// Reads the entry, restores a scrambled header and plays it. Without force nothing happens
// while another wave plays. With wait it returns when the wave's estimated time (5000 bytes a
// second) has passed or a click or game key cut it short, and the wave is stopped; without, it
// returns at once and the wave's buffer is held until the next StopWave. A missing entry, no
// device or a wave the player cannot play: nothing is heard. Traces "sound NAME" for every wave
// that starts.
void PlayArchiveWave(const WaveArchive& archive, std::string_view name, bool loop, bool wait, bool force);

// The same on the archive itself (TQAF, or anything with its EntryInfo and LoadEntry).
template <typename Archive>
requires requires(const Archive& a, std::string_view n, std::string& t, int32_t& i) {
    { a.EntryInfo(n, t, i, i) } -> std::convertible_to<int32_t>;
    { a.LoadEntry(n) } -> std::convertible_to<std::optional<std::vector<uint8_t>>>;
}
void PlayArchiveWave(const Archive& archive, std::string_view name, bool loop, bool wait, bool force) {
    class Adapter final : public WaveArchive {
    public:
        explicit Adapter(const Archive& a) : StoredArchive(a) {}
        int32_t EntryLength(std::string_view n) const override {
            std::string tag;
            int32_t offset = 0;
            int32_t length = 0;
            return StoredArchive.EntryInfo(n, tag, offset, length) < 0 ? -1 : length;
        }
        std::optional<std::vector<uint8_t>> EntryData(std::string_view n) const override {
            return StoredArchive.LoadEntry(n);
        }

    private:
        const Archive& StoredArchive;
    };
    PlayArchiveWave(Adapter(archive), name, loop, wait, force);
}

// True when no wave plays: also when there is no device or no usable probe. Otherwise the
// probe is played with do-not-stop, which answers false exactly while another wave plays (and
// leaves the probe playing when it answers true).
bool SoundChannelFree();
// Asks the player to stop whatever plays.
void StopSound();
// StopSound, then frees the playing buffer when one is held.
void StopWave();
// StopWave when there is a wave device; at the window's end.
void ReleaseWave();
// Undoes the scrambled header: when the first four bytes are the marker they become "RIFF"
// and bytes 4 to 15 are combined with the fixed byte. Any other buffer is left alone.
void RestoreWaveHeader(std::span<uint8_t> buffer);

// Opens the audio device for the waves (WaveDeviceCount 1, or 0 without a device) and makes
// sure the program's resources hold a probe. Called once at start-up, after StartRuntime.
void OpenSound();
// Stops and frees the wave, closes the device; WaveDeviceCount 0.
void CloseSound();

// The wave buffer held while a wave started without wait plays; empty when none.
std::span<const uint8_t> PlayingBuffer();
// The silent probe registered when the program's resources lack one.
std::vector<uint8_t> BuiltInProbeWave();
// A wave file of 8-bit mono PCM samples; an odd count gets the pad byte of an even chunk.
std::vector<uint8_t> MonoWave8(std::span<const uint8_t> samples, uint32_t sampleRate);

}  // namespace kibbo
