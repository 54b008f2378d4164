// Every default stage, played by its shortest solution through the whole program: the stage file
// and the recording on the command line, replayed by the headless runner on the built content,
// must end with the stage cleared in the solution's own steps and score.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "common/file_bytes.h"
#include "content/fixtures.h"
#include "board/stage_replay.h"
#include "board/stage_solver.h"
#include "board/stage_text.h"
#include "shell/program.h"
#include "support/game_run.h"

namespace kibbo {
namespace {

namespace fs = std::filesystem;
using testing::FileBytes;
using testing::WriteBytes;

TEST(DefaultStagesReplay, EverySolutionClearsItsStageInTheHeadlessRunner) {
    const fs::path archive = fs::path(ExecutableDir()) / "KIBBO.QAF";
    if (!fs::exists(archive)) GTEST_SKIP() << "no built content beside the test program";

    std::vector<fs::path> stages;
    for (const auto& entry : fs::directory_iterator(testing::SourceContentDir() / "stages")) {
        if (entry.path().extension() == ".txt") stages.push_back(entry.path());
    }
    std::sort(stages.begin(), stages.end());
    ASSERT_GE(stages.size(), 50u);

    for (const fs::path& text : stages) {
        const std::vector<uint8_t> source = FileBytes(text);
        StageFile stage;
        std::string error;
        ASSERT_TRUE(ParseStageAny(source, stage, error)) << text << ": " << error;
        BoardState start;
        ASSERT_TRUE(StageStartState(stage, start)) << text;
        const SolveResult solved = SolveStage(start);
        ASSERT_EQ(solved.Status, SolveStatus::Solved) << text;

        // A program folder of the stage's own: the built archive, the stage file, its recording.
        content::TempDir dir;
        const fs::path folder(dir.Path());
        fs::copy_file(archive, folder / "KIBBO.QAF");
        const fs::path map = folder / (text.stem().string() + ".STG");
        const fs::path did = folder / (text.stem().string() + ".DID");
        WriteBytes(map, StageBinary(stage));
        WriteBytes(did, RecordingBytes(solved.Codes, solved.Steps, solved.StageScore));

        testing::GameRunOptions options;
        options.Params = {map.string(), did.string()};
        options.UntilMs = 3600000;
        std::string programDir = folder.string();
        if (programDir.back() != '/') programDir += '/';
        const testing::GameRun run = testing::RunGame(programDir, options);
        const std::string expected = std::to_string(solved.Steps) + " " + std::to_string(solved.StageScore);
        EXPECT_EQ(run.Args("cleared"), std::vector<std::string>{expected}) << text << "\n" << run.Text();
        EXPECT_TRUE(run.Args("not-cleared").empty()) << text;
        EXPECT_EQ(run.Status, 0) << text;
    }
}

}  // namespace
}  // namespace kibbo
