// The real backend's synthesizer on SDL's silent dummy audio device: a song played through the
// library is heard in the mixer's output; without a soundfont there is no MIDI device.
#include "platform/backends/sdl/sdl_midi_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "platform/audio_mixer.h"
#include "platform/backend.h"
#include "platform/backends/sdl/sdl_backend.h"
#include "platform/midi_fixture.h"
#include "platform/midi_library.h"
#include "platform/module_resources.h"

namespace kibbo::platform::sdl {
namespace {

class OneSong final : public Module {
public:
    std::optional<std::vector<uint8_t>> FindResource(std::string_view type, std::string_view name) const override {
        if (type != "MIDI" || name != "Menu") return std::nullopt;
        return testing::QuarterNoteSong();
    }
};

class FluidSynthTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("KIBBO_SOUNDFONT");
        InstallBackend(CreateSdlBackend());
    }
    void TearDown() override {
        KBGMStop();
        KBGMClose();
        AudioMixer::Instance().Close();
        InstallBackend(nullptr);
        unsetenv("KIBBO_SOUNDFONT");
    }
    // The loudest sample of the last `tail` frames of a pull of `frames`.
    static int Peak(int frames, int tail) {
        std::vector<int16_t> out(2 * size_t(frames));
        {
            AudioMixer::Lock lock;
            AudioMixer::Instance().Render(out.data(), frames);
        }
        int peak = 0;
        for (size_t i = out.size() - 2 * size_t(tail); i < out.size(); ++i)
            peak = std::max(peak, std::abs(int(out[i])));
        return peak;
    }
};

TEST_F(FluidSynthTest, ASongPlayedThroughTheLibraryIsHeardAtItsVolume) {
    if (FluidMidiOutputCount() == 0) GTEST_SKIP() << "no soundfont at " << SoundfontPath();
    ASSERT_EQ(TheBackend().MidiOutputCount(), 1);
    ASSERT_EQ(KBGMOpen(10, -1), KbgmResult::Ok);
    OneSong module;
    int32_t handle = 0;
    ASSERT_EQ(KBGMLoadRes(&handle, &module, "Menu", "MIDI"), KbgmResult::Ok);
    ASSERT_EQ(KBGMPlay(handle, 1), KbgmResult::Ok);
    EXPECT_GT(Peak(4410, 2205), 300);
    // Volume 0: after the glide of the first stretch, nothing at all.
    ASSERT_EQ(KBGMSetVolume(handle, 0), KbgmResult::Ok);
    EXPECT_EQ(Peak(4410, 4000), 0);
    ASSERT_EQ(KBGMSetVolume(handle, 100), KbgmResult::Ok);
    EXPECT_GT(Peak(4410, 2205), 300);
}

TEST_F(FluidSynthTest, WithoutASoundfontThereIsNoMidiDevice) {
    testing::TempFolder dir;
    dir.WriteText("not.sf2", "RIFF....nothing");
    for (const std::string& path : {std::string("/nonexistent/font.sf2"), dir.Path("not.sf2")}) {
        SCOPED_TRACE(path);
        setenv("KIBBO_SOUNDFONT", path.c_str(), 1);
        EXPECT_EQ(SoundfontPath(), path);
        EXPECT_EQ(FluidMidiOutputCount(), 0);
        EXPECT_EQ(CreateFluidMidiSynth(), nullptr);
        EXPECT_EQ(MidiOutputDeviceCount(), 0);
        EXPECT_EQ(KBGMOpen(10, -1), KbgmResult::NoDevice);
    }
}

}  // namespace
}  // namespace kibbo::platform::sdl
