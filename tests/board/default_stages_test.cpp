// The default game's stages and demonstration, read from the content sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/file_bytes.h"
#include "board/stage_replay.h"
#include "board/reference_solver.h"
#include "board/stage_solver.h"
#include "board/stage_text.h"

namespace kibbo {
namespace {

namespace fs = std::filesystem;

// A parse error is recorded as a test failure but does not stop the caller, which still receives
// whatever the parser put into the stage.
StageFile ReadStage(const fs::path& path) {
    StageFile stage;
    std::string error;
    EXPECT_TRUE(ParseStageText(testing::FileText(path), stage, error)) << path << ": " << error;
    return stage;
}

// Directory iteration has no defined order, so the paths are sorted. With numbers padded to three
// digits, text order equals number order up to 999, and callers can use the position in the list
// as the stage number.
std::vector<fs::path> StageFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(testing::SourceContentDir() / "stages")) {
        const std::string name = entry.path().filename().string();
        // The extension test matters as well as the prefix, since stages.manifest in the same
        // folder also begins with "stage".
        if (name.rfind("stage", 0) == 0 && entry.path().extension() == ".txt") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(DefaultStages, NumberedFromZeroWithoutGapsAndAllDifferent) {
    const std::vector<fs::path> files = StageFiles();
    // Fatal, because the checks at the end read the first and last file of the list.
    ASSERT_GE(files.size(), 50u);
    std::set<std::vector<uint8_t>> maps;
    char name[32];
    for (size_t n = 0; n < files.size(); ++n) {
        // The precision pads with zeros, so n = 7 gives stage007.txt. Because the list is sorted,
        // one missing number shifts the later files, and the first name reported marks the gap.
        std::snprintf(name, sizeof name, "stage%3.3zu.txt", n);
        EXPECT_EQ(files[n].filename().string(), name);
        const StageFile stage = ReadStage(files[n]);
        for (const std::string& problem : StageProblems(stage)) ADD_FAILURE() << files[n] << ": " << problem;
        // The author line is drawn in the 95-glyph font: printable ASCII only.
        EXPECT_FALSE(stage.Author.empty()) << files[n];
        // Read as unsigned char so that bytes from 0x80 up compare as large values instead of
        // negative ones.
        for (unsigned char c : stage.Author) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << files[n];
        // The set refuses a map it already holds, and the false in second then reports the repeat.
        EXPECT_TRUE(maps.insert(std::vector<uint8_t>(stage.Cells.begin(), stage.Cells.end())).second)
            << files[n] << " repeats an earlier map";
    }
    // The archive takes exactly these stages: a map and a thumbnail each.
    std::set<std::string> listed;
    std::istringstream manifest(testing::FileText(testing::SourceContentDir() / "stages" / "stages.manifest"));
    for (std::string line; std::getline(manifest, line);) {
        std::istringstream fields(line);
        std::string entry;
        // Blank lines yield no field and are skipped, as are lines whose first field starts with
        // #. Only the entry name is kept.
        if (fields >> entry && entry[0] != '#') listed.insert(entry);
    }
    // Runs one number past the last stage. With 50 files, Map050 and MMAP050 must be absent, which
    // catches a manifest that still lists a removed stage.
    for (size_t n = 0; n < files.size() + 1; ++n) {
        std::snprintf(name, sizeof name, "%3.3zu", n);
        const bool expected = n < files.size();
        EXPECT_EQ(listed.count(std::string("Map") + name), expected ? 1u : 0u) << "Map" << name;
        EXPECT_EQ(listed.count(std::string("MMAP") + name), expected ? 1u : 0u) << "MMAP" << name;
    }
    for (const char* entry : {"A_VERSION", "STAGENUM", "VISUALMAP", "DEMOMAP", "DEMOSTEP"})
        EXPECT_EQ(listed.count(entry), 1u) << entry;

    // The story is told before the first stage and after the last.
    EXPECT_NE(ReadStage(files.front()).Scene.value_or(0) & 15, 0);
    // A stage without a Scene counts as 0 and fails both checks. The first stage needs something
    // in the low four bits, the last a value above them.
    EXPECT_GT(ReadStage(files.back()).Scene.value_or(0), 15);
}

TEST(DefaultStages, EverySolutionReplaysToTheClearWithItsOwnFigures) {
    int32_t compared = 0;
    for (const fs::path& file : StageFiles()) {
        BoardState start;
        ASSERT_TRUE(StageStartState(ReadStage(file), start)) << file;
        const SolveResult solved = SolveStage(start);
        ASSERT_EQ(solved.Status, SolveStatus::Solved) << file;
        // The packed search finds exactly what the whole-board search finds, moves included, on
        // every stage the slow reference can finish quickly.
        const testing::ReferenceSolution reference = testing::ReferenceSolve(start, 100'000);
        // A reference search that hit its limit proves nothing, so that stage skips the comparison
        // but still goes through the replay below.
        if (!reference.LimitReached) {
            ++compared;
            ASSERT_TRUE(reference.Solved) << file;
            EXPECT_EQ(solved.Steps, reference.Steps) << file;
            EXPECT_EQ(solved.StageScore, reference.StageScore) << file;
            EXPECT_EQ(solved.Codes, reference.Codes) << file;
        }

        // Through the recording format, as the game's replayed test play reads it.
        Recording recording;
        std::string error;
        // The replay below uses the codes parsed back from these bytes, not the solver's own list,
        // so a move lost or altered by the format would show up there.
        ASSERT_TRUE(ParseRecording(RecordingBytes(solved.Codes, solved.Steps, solved.StageScore), recording, error))
            << file << ": " << error;
        const ReplayReport replay = ReplayCodes(start, recording.Codes);
        EXPECT_TRUE(replay.Ok()) << file << ": " << replay.Problem;
        EXPECT_EQ(replay.Steps, recording.Steps) << file;
        EXPECT_EQ(replay.StageScore, recording.StageScore) << file;
    }
    // Keeps the comparison from quietly fading away: if the reference gave up on nearly every
    // stage, the loop above would still pass.
    EXPECT_GE(compared, 15);
}

TEST(DefaultStages, TheDemonstrationClearsItsMapWithNoBlockedMove) {
    const StageFile map = ReadStage(testing::SourceContentDir() / "demo" / "demomap.txt");
    EXPECT_TRUE(StageProblems(map).empty());
    std::vector<uint8_t> actions;
    std::string error;
    ASSERT_TRUE(
        ParseDemoScript(testing::FileText(testing::SourceContentDir() / "demo" / "demostep.txt"), actions, error))
        << error;
    BoardState start;
    ASSERT_TRUE(StageStartState(map, start));
    const ReplayReport report = ReplayDemoSteps(start, actions);
    EXPECT_TRUE(report.Ok()) << report.Problem;
    // ClearedAt is a zero-based index, so with 12 actions it must be 11: the clear comes on the
    // very last action, with nothing left over behind it.
    EXPECT_EQ(report.ClearedAt, int64_t(actions.size()) - 1);
    // content/demo/README.md describes four captions, DEMO000 to DEMO003.
    EXPECT_EQ(report.Captions, 4);
}

}  // namespace
}  // namespace kibbo
