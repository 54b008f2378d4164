// Waves written by a tool nobody here wrote: each supported kind, mono and stereo, at three
// rates, decoded to the tool's own samples and played for the right time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/file_bytes.h"
#include "platform/audio_mixer.h"
#include "platform/platform_fixture.h"
#include "platform/wave_decode.h"
#include "platform/wave_output.h"

namespace kibbo::platform {
namespace {

using kibbo::testing::FileBytes;

constexpr const char* Sox = "/usr/bin/sox";

// One row of the table: Options tells the tool what to write and Encoding is what the decoder must
// then report, so the two have to name the same format.
struct SoxCase {
    const char* Kind;
    const char* Options;  // the tool's output encoding
    WaveEncoding Encoding;
    int Channels;
    // Has to divide by 5, or a fifth of a second would not be a whole number of frames: 11025
    // gives 2205.
    int Rate;
};

// Serves as the test's name and as part of its temporary file names, so it must be unique for each
// row and keep to letters, digits and underscores, as gtest requires: "ima_stereo_22050".
std::string CaseName(const SoxCase& c) {
    return std::string(c.Kind) + "_" + (c.Channels == 1 ? "mono" : "stereo") + "_" + std::to_string(c.Rate);
}

// True only when the shell command exits with status 0; the tool's messages on stderr are dropped.
bool RunTool(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()) == 0; }

class SoxWaves : public testing::PlatformTest, public ::testing::WithParamInterface<SoxCase> {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so a machine without
        // the tool reports a skip, not a failure.
        if (access(Sox, X_OK) != 0) GTEST_SKIP() << Sox << " is not installed";
        PlatformTest::SetUp();
        // The player is one instance shared by the tests in the process, so a wave left from an
        // earlier one must not make the do-not-stop checks fail.
        WaveOutput::Instance().Stop();
    }
    void TearDown() override {
        WaveOutput::Instance().Stop();
        AudioMixer::Instance().Close();
        PlatformTest::TearDown();
    }

    // A fifth of a second of two tones, written by the tool; its own 16-bit decoding beside it.
    void Make(const SoxCase& c) {
        const std::string base = ::testing::TempDir() + "kibbo-sox-" + CaseName(c);
        // One tone for each channel: in stereo they differ, so swapped channels cannot pass the
        // sample comparison.
        const std::string tones = c.Channels == 1 ? "sine 440" : "sine 440 sine 660";
        const std::string wave = base + ".wav";
        const std::string raw = base + ".raw";
        ASSERT_TRUE(RunTool(std::string(Sox) + " -n -r " + std::to_string(c.Rate) + " -c " +
                            std::to_string(c.Channels) + " " + c.Options + " " + wave + " synth 0.2 " + tones +
                            " vol 0.7"));
        // -D turns off dithering, whose random noise would spoil an exact comparison; -L fixes the
        // low byte first, the order the loop below expects.
        ASSERT_TRUE(RunTool(std::string(Sox) + " -D " + wave + " -t raw -e signed-integer -b 16 -L " + raw));
        StoredFile = FileBytes(wave);
        const std::vector<uint8_t> rawBytes = FileBytes(raw);
        Reference.clear();
        // Joins byte pairs, low byte first: FF FF becomes 65535 and then -1 as int16_t. An odd
        // byte at the end is left out.
        for (size_t i = 0; i + 1 < rawBytes.size(); i += 2)
            Reference.push_back(int16_t(rawBytes[i] | (rawBytes[i + 1] << 8)));
    }

    std::vector<uint8_t> StoredFile;
    std::vector<int16_t> Reference;
};

TEST_P(SoxWaves, DecodeToTheToolsOwnSamples) {
    const SoxCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Make(c));
    DecodedWave w;
    ASSERT_TRUE(DecodeWave(StoredFile, w));
    EXPECT_EQ(w.Encoding, c.Encoding);
    EXPECT_EQ(w.Channels, c.Channels);
    EXPECT_EQ(w.SampleRate, c.Rate);
    // Exactly the fifth of a second: ADPCM blocks pad the end, the fact chunk does not.
    EXPECT_EQ(w.Frames(), c.Rate / 5);
    // The reference may run longer than the decoded wave, but never shorter, since the loop below
    // indexes it by the wave's own sample count.
    ASSERT_GE(Reference.size(), w.Samples.size());
    // The same decoder arithmetic gives the same samples, not merely close ones.
    size_t differ = 0;
    size_t firstAt = 0;
    for (size_t i = 0; i < w.Samples.size(); ++i) {
        // The count is touched only on a mismatch, so firstAt keeps the first one. It indexes
        // interleaved samples: in stereo, 7 is the right side of frame 3.
        if (w.Samples[i] != Reference[i] && differ++ == 0) firstAt = i;
    }
    EXPECT_EQ(differ, 0u) << "first at sample " << firstAt;
    // Not silence: the tones are there.
    int peak = 0;
    for (int16_t s : w.Samples) peak = std::max(peak, std::abs(int(s)));
    // A tone at volume 0.7 peaks near 0.7 * 32767, about 22900, so 15000 leaves ample room.
    EXPECT_GT(peak, 15000);
}

TEST_P(SoxWaves, PlaysForItsLengthOnTheClock) {
    const SoxCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Make(c));
    Backend->AdvanceTo(1000);
    // Started at 1000 with 200 ms of sound, the wave still plays at 1199 and is over at 1200. The
    // test renders no samples, so the clock alone ends it.
    ASSERT_TRUE(WaveOutput::Instance().Play(StoredFile, false, false));
    Backend->AdvanceTo(1199);
    EXPECT_TRUE(WaveOutput::Instance().IsPlaying());
    EXPECT_FALSE(WaveOutput::Instance().Play(StoredFile, false, true)) << "do-not-stop while it plays";
    Backend->AdvanceTo(1200);
    EXPECT_FALSE(WaveOutput::Instance().IsPlaying());
    EXPECT_TRUE(WaveOutput::Instance().Play(StoredFile, false, true)) << "do-not-stop once it ended";
}

// The PCM kinds take one channel count at each rate, the ADPCM kinds both, as their block layout
// depends on the channels. Each row runs both tests above.
const SoxCase SoxCases[] = {
    {"pcm8", "-b 8 -e unsigned-integer", WaveEncoding::Pcm8, 1, 11025},
    {"pcm8", "-b 8 -e unsigned-integer", WaveEncoding::Pcm8, 2, 22050},
    {"pcm8", "-b 8 -e unsigned-integer", WaveEncoding::Pcm8, 1, 44100},
    {"pcm16", "-b 16 -e signed-integer", WaveEncoding::Pcm16, 2, 11025},
    {"pcm16", "-b 16 -e signed-integer", WaveEncoding::Pcm16, 1, 22050},
    {"pcm16", "-b 16 -e signed-integer", WaveEncoding::Pcm16, 2, 44100},
    {"ima", "-e ima-adpcm", WaveEncoding::ImaAdpcm, 1, 11025},
    {"ima", "-e ima-adpcm", WaveEncoding::ImaAdpcm, 2, 11025},
    {"ima", "-e ima-adpcm", WaveEncoding::ImaAdpcm, 1, 22050},
    {"ima", "-e ima-adpcm", WaveEncoding::ImaAdpcm, 2, 22050},
    {"ima", "-e ima-adpcm", WaveEncoding::ImaAdpcm, 1, 44100},
    {"ima", "-e ima-adpcm", WaveEncoding::ImaAdpcm, 2, 44100},
    {"ms", "-e ms-adpcm", WaveEncoding::MsAdpcm, 1, 11025},
    {"ms", "-e ms-adpcm", WaveEncoding::MsAdpcm, 2, 11025},
    {"ms", "-e ms-adpcm", WaveEncoding::MsAdpcm, 1, 22050},
    {"ms", "-e ms-adpcm", WaveEncoding::MsAdpcm, 2, 22050},
    {"ms", "-e ms-adpcm", WaveEncoding::MsAdpcm, 1, 44100},
    {"ms", "-e ms-adpcm", WaveEncoding::MsAdpcm, 2, 44100},
};

INSTANTIATE_TEST_SUITE_P(Kinds, SoxWaves, ::testing::ValuesIn(SoxCases),
                         [](const ::testing::TestParamInfo<SoxCase>& info) { return CaseName(info.param); });

}  // namespace
}  // namespace kibbo::platform
