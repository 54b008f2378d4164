#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/audio_mixer.h"
#include "platform/platform_fixture.h"
#include "platform/wave_fixtures.h"
#include "platform/wave_output.h"

namespace kibbo::platform {
namespace {

using kibbo::testing::Pcm16Wave;
using kibbo::testing::Pcm8Wave;

class Sound : public testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        WaveOutput::Instance().Stop();
        AudioMixer::Instance().Close();
    }
    void TearDown() override {
        WaveOutput::Instance().Stop();
        AudioMixer::Instance().Close();
        PlatformTest::TearDown();
    }

    static std::vector<int16_t> Pull(int frames) {
        std::vector<int16_t> out(2 * size_t(frames), 12345);
        AudioMixer::Instance().Render(out.data(), frames);
        return out;
    }

    WaveOutput& Player() { return WaveOutput::Instance(); }
};

// Adds the same value to every sample; counts its calls.
class Constant final : public AudioSource {
public:
    explicit Constant(int32_t value) : Value(value) {}
    void MixInto(int32_t* accum, int frames, int sampleRate) override {
        ++Calls;
        LastRate = sampleRate;
        for (int i = 0; i < 2 * frames; ++i) accum[i] += Value;
    }
    int Calls = 0;
    int LastRate = 0;

private:
    int32_t Value;
};

TEST_F(Sound, MixerSumsItsSourcesAndClampsTo16Bits) {
    AudioMixer& mixer = AudioMixer::Instance();
    EXPECT_EQ(mixer.SampleRate(), 0);
    EXPECT_EQ(Pull(2), std::vector<int16_t>(4, 0)) << "closed: silence";
    ASSERT_TRUE(mixer.Open());
    EXPECT_TRUE(mixer.IsOpen());
    EXPECT_EQ(mixer.SampleRate(), 44100);

    auto a = std::make_shared<Constant>(20000);
    auto b = std::make_shared<Constant>(15000);
    auto c = std::make_shared<Constant>(-70000);
    mixer.Attach(a);
    mixer.Attach(a);  // once only
    EXPECT_EQ(Pull(3), std::vector<int16_t>(6, 20000));
    EXPECT_EQ(a->Calls, 1);
    EXPECT_EQ(a->LastRate, 44100);
    mixer.Attach(b);
    EXPECT_EQ(Pull(1), std::vector<int16_t>(2, 32767));
    mixer.Attach(c);
    EXPECT_EQ(Pull(1), std::vector<int16_t>(2, -32768));
    mixer.Detach(a.get());
    mixer.Detach(c.get());
    EXPECT_EQ(Pull(1), std::vector<int16_t>(2, 15000));
    mixer.Close();
    EXPECT_FALSE(mixer.IsOpen());
    EXPECT_EQ(Pull(1), std::vector<int16_t>(2, 0));
    EXPECT_EQ(b->Calls, 3) << "closed: no source is called";
}

TEST_F(Sound, TheDeviceHearsTheWavesSamplesAtItsOwnRate) {
    ASSERT_TRUE(AudioMixer::Instance().Open());
    // At the device's rate: the samples themselves, then silence after the last.
    ASSERT_TRUE(Player().Play(Pcm16Wave(44100, 2, {100, -100, 200, -200, 300, -300}), false, false));
    EXPECT_EQ(Pull(4), (std::vector<int16_t>{100, -100, 200, -200, 300, -300, 0, 0}));
    EXPECT_EQ(Pull(2), std::vector<int16_t>(4, 0));

    // Half the rate, mono: each sample on both sides, the frames between them interpolated.
    ASSERT_TRUE(Player().Play(Pcm16Wave(22050, 1, {0, 1000, -1000}), false, false));
    EXPECT_EQ(Pull(7), (std::vector<int16_t>{0, 0, 500, 500, 1000, 1000, 0, 0, -1000, -1000, -1000, -1000, 0, 0}));

    // Looping: round and round, the last frame leading back to the first.
    ASSERT_TRUE(Player().Play(Pcm16Wave(22050, 1, {0, 1000}), true, false));
    EXPECT_EQ(Pull(5), (std::vector<int16_t>{0, 0, 500, 500, 1000, 1000, 500, 500, 0, 0}));

    // A stopped wave is not heard any more.
    Player().Stop();
    EXPECT_EQ(Pull(2), std::vector<int16_t>(4, 0));
}

TEST_F(Sound, OneWaveAtATimeWithDoNotStop) {
    const std::vector<uint8_t> long100 = Pcm8Wave(8000, 1, 800);  // 100 ms
    const std::vector<uint8_t> short10 = Pcm8Wave(8000, 2, 80);   // 10 ms
    Backend->AdvanceTo(500);
    ASSERT_TRUE(Player().Play(long100, false, false));
    EXPECT_EQ(Player().StartedAtMs(), 500u);
    Backend->AdvanceTo(550);
    EXPECT_FALSE(Player().Play(short10, false, true));
    EXPECT_EQ(Player().Current()->Channels, 1) << "do-not-stop leaves the wave playing";
    // A plain request cuts in: the new wave's clock starts now.
    ASSERT_TRUE(Player().Play(short10, false, false));
    EXPECT_EQ(Player().Current()->Channels, 2);
    Backend->AdvanceTo(559);
    EXPECT_TRUE(Player().IsPlaying());
    Backend->AdvanceTo(560);
    EXPECT_FALSE(Player().IsPlaying());

    // A request the player cannot play still ends what played, and nothing plays.
    ASSERT_TRUE(Player().Play(long100, false, false));
    const std::vector<uint8_t> broken(long100.begin(), long100.end() - 1);
    EXPECT_FALSE(Player().Play(broken, false, false));
    EXPECT_FALSE(Player().IsPlaying());
    EXPECT_EQ(Player().Current(), nullptr);

    // A looping wave plays until it is stopped.
    ASSERT_TRUE(Player().Play(short10, true, false));
    Backend->AdvanceTo(100000);
    EXPECT_TRUE(Player().IsPlaying());
    EXPECT_FALSE(Player().Play(long100, false, true));
    Player().Stop();
    EXPECT_FALSE(Player().IsPlaying());

    // A wave of no samples starts and is over at once, looping or not.
    EXPECT_TRUE(Player().Play(Pcm8Wave(8000, 1, 0), true, false));
    EXPECT_FALSE(Player().IsPlaying());
}

TEST_F(Sound, TimeIsTheClocksEvenWhenTheDeviceNeverPulls) {
    // The headless device answers a rate and never asks for a sample: time alone ends a wave.
    ASSERT_TRUE(AudioMixer::Instance().Open());
    Backend->AdvanceTo(10);
    ASSERT_TRUE(Player().Play(Pcm16Wave(11025, 1, std::vector<int16_t>(1103, 7)), false, false));  // 100.04 ms
    Backend->AdvanceTo(110);
    EXPECT_TRUE(Player().IsPlaying());
    Backend->AdvanceTo(111);
    EXPECT_FALSE(Player().IsPlaying());
}

}  // namespace
}  // namespace kibbo::platform
