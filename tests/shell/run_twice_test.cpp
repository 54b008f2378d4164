// Two whole games one after the other in one process: everything the first leaves behind (flags,
// slots, the mouse, the display, the archive, the songs, the queue) must be rebuilt by the next
// start, so the second run is the first again, line for line and pixel for pixel.
#include <gtest/gtest.h>

#include <string>

#include "content/fixtures.h"
#include "support/game_run.h"
#include "support/script_builder.h"
#include "support/test_content.h"

namespace kibbo {
namespace {

using testing::GameRun;
using testing::GameRunOptions;
using testing::ScriptBuilder;
using testing::TestContent;
using testing::TitleItem;
using testing::WalledMap;

GameRun PlayOnce(const TestContent& content, const std::string& script) {
    content::TempDir dir("kibbo-twice");
    testing::WriteContent(dir.Path(), content);
    GameRunOptions options;
    options.Script = script;
    options.UntilMs = 90000;
    return testing::RunGame(dir.Path() + "/", options);
}

TEST(RunTwice, TheSecondGameInOneProcessIsTheFirstAgain) {
    TestContent content;
    content.Stages.push_back(WalledMap(3, 3, 9, 5, {"P_E"}));
    content.Stages.push_back(WalledMap(3, 3, 12, 8, {"P_r_r", "__r"}));
    content.Demo = WalledMap(3, 3, 12, 6, {"P"});
    content.DemoSteps = {0, 0, 4, 1, 0xFF};
    content.Songs = true;
    // A new game: stage 0 cleared, a few moves on stage 1, the system menu back to the title,
    // then the title left alone long enough for its attract sequence, and a key to end it.
    const std::string script = ScriptBuilder()
                                   .At(testing::TitleMenuReady)
                                   .ChooseTitle(TitleItem::NewGame)
                                   .At(11000)
                                   .Tap("Right")
                                   .At(11400)
                                   .Tap("Right")
                                   .At(18000)
                                   .Click(testing::MiddleOfTheWindow)
                                   .At(24000)
                                   .Tap("Right")
                                   .At(24600)
                                   .Tap("Down")
                                   .At(26000)
                                   .SystemMenu("GoTitle")
                                   .At(60000)
                                   .Tap("Space")
                                   .At(70000)
                                   .Quit();
    const GameRun first = PlayOnce(content, script);
    const GameRun second = PlayOnce(content, script);
    ASSERT_TRUE(first.Has("stage", "1 0")) << first.Text();
    ASSERT_TRUE(first.Has("stage", "10000 1")) << first.Text();  // the attract sequence ran
    EXPECT_EQ(first.Text(), second.Text());
    EXPECT_EQ(first.Status, second.Status);
    ASSERT_EQ(first.LastFrame.Width(), second.LastFrame.Width());
    ASSERT_EQ(first.LastFrame.Height(), second.LastFrame.Height());
    bool same = true;
    for (int32_t y = 0; y < first.LastFrame.Height() && same; ++y)
        for (int32_t x = 0; x < first.LastFrame.Width() && same; ++x)
            same = first.LastFrame.GetPixel(x, y) == second.LastFrame.GetPixel(x, y);
    EXPECT_TRUE(same) << "the last frames differ";
}

}  // namespace
}  // namespace kibbo
