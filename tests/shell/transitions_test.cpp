// The window transitions seen through the whole program: the title's line cascade, the ring of a
// stage start and the result screen's cascade draw straight into the window, so screenshots on
// the virtual clock inside each show a picture that grows frame by frame to the complete one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/fixtures.h"
#include "content/png_io.h"
#include "shell/game_form.h"
#include "support/game_run.h"
#include "support/script_builder.h"
#include "support/test_content.h"

namespace kibbo {
namespace {

using testing::GameRun;
using testing::GameRunOptions;
using testing::ScriptBuilder;
using testing::TitleItem;

// The lengths of the three transitions with the effect switch on: the title's cascade (steps 14,
// 30 ms a frame), the stage start's ring (steps 8, 30 ms) and the result's cascade (steps 20,
// 20 ms), each on the 640x480 window.
constexpr uint32_t CascadeFrames(uint32_t steps) { return steps + (steps + 480 - 1) / steps; }
constexpr uint32_t TitleRevealMs = CascadeFrames(14) * 30;
constexpr uint32_t RingMs = (50 + 1) * 30;  // round(sqrt(40^2 + 30^2)) + 1 rings
constexpr uint32_t ResultRevealMs = CascadeFrames(20) * 20;

constexpr uint32_t Stage0 = 11000;
constexpr uint32_t RunEnd = 17000;

class Transitions : public ::testing::Test {
protected:
    void SetUp() override {
        StoredDir = std::make_unique<content::TempDir>("kibbo-transitions");
        testing::TestContent content;
        content.Stages.push_back(testing::WalledMap(3, 3, 8, 5, {"P_E"}));
        testing::WriteContent(StoredDir->Path(), content);
    }
    GameRun Run(std::vector<std::pair<uint32_t, std::string>> shots) {
        GameRunOptions options;
        // A new game, the stage cleared by two steps right: its result screen follows.
        options.Script = ScriptBuilder()
                             .At(testing::TitleMenuReady)
                             .ChooseTitle(TitleItem::NewGame)
                             .At(Stage0)
                             .Tap("Right")
                             .At(Stage0 + 400)
                             .Tap("Right");
        options.UntilMs = RunEnd;
        options.Shots = std::move(shots);
        return testing::RunGame(StoredDir->Path() + "/", options);
    }
    content::RgbaImage Shot(const std::string& name) {
        content::RgbaImage image;
        std::string error;
        EXPECT_TRUE(content::ReadPngFile(StoredDir->File(name), image, error)) << error;
        return image;
    }
    // How many pixels of the shot are those of the complete picture.
    static int64_t SameAs(const content::RgbaImage& shot, const content::RgbaImage& complete) {
        if (shot.Width != complete.Width || shot.Height != complete.Height) return -1;
        int64_t same = 0;
        for (int32_t y = 0; y < shot.Height; ++y) {
            for (int32_t x = 0; x < shot.Width; ++x) {
                const uint8_t* a = shot.Pixel(x, y);
                const uint8_t* b = complete.Pixel(x, y);
                same += a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
            }
        }
        return same;
    }
    // Three instants inside a transition ending at `end` and lasting `length`, then its end.
    void ExpectGrowing(const std::string& name, uint32_t end, uint32_t length, uint32_t completeAt) {
        SCOPED_TRACE(name);
        const uint32_t start = end - length;
        std::vector<std::pair<uint32_t, std::string>> shots;
        for (int i = 1; i <= 3; ++i)
            shots.push_back({start + length * i / 4, StoredDir->File(name + std::to_string(i))});
        shots.push_back({completeAt, StoredDir->File(name + "-complete")});
        Run(shots);
        const content::RgbaImage complete = Shot(name + "-complete");
        const int64_t all = int64_t(complete.Width) * complete.Height;
        ASSERT_GT(all, 0);
        int64_t before = 0;
        for (int i = 1; i <= 3; ++i) {
            const int64_t same = SameAs(Shot(name + std::to_string(i)), complete);
            EXPECT_GT(same, before) << "instant " << i;
            EXPECT_LT(same, all) << "instant " << i << " already shows the whole picture";
            before = same;
        }
    }

    std::unique_ptr<content::TempDir> StoredDir;
};

TEST_F(Transitions, TitleStageStartAndResultAreRevealedFrameByFrame) {
    // A first run finds when each transition ends: the title posts its loop, play begins, the
    // result is announced (its cascade starts at once).
    const GameRun probe = Run({});
    const testing::TraceLine* title = probe.First("post", testing::PostArgs(WmTitleLoop, 0, 0));
    ASSERT_NE(title, nullptr) << probe.Text();
    const testing::TraceLine* play = probe.First("mode", std::to_string(int(GameModeKind::Play)));
    ASSERT_NE(play, nullptr) << probe.Text();
    const auto results = probe.Lines("result");
    ASSERT_FALSE(results.empty()) << probe.Text();

    // The title's last line is drawn in frame 37 of 49; the last ring at the end of the start.
    ExpectGrowing("title", title->At, TitleRevealMs, title->At - 30);
    ExpectGrowing("start", play->At, RingMs, play->At);
    const uint32_t resultStart = results.front().At;
    ExpectGrowing("result", resultStart + ResultRevealMs, ResultRevealMs, resultStart + ResultRevealMs - 10);
}

}  // namespace
}  // namespace kibbo
