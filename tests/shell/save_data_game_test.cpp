// The player's save data through the whole game: carried over when the content gains or loses
// stages, never written by the replay verifier, leftovers of dead writers cleaned up without
// writing through anything planted, and a full disk told to the player with the old file kept.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/file_bytes.h"
#include "content/fixtures.h"
#include "board/history.h"
#include "platform/save_file.h"
#include "runtime/save_location.h"
#include "support/game_run.h"
#include "support/test_content.h"

namespace kibbo {
namespace {

namespace fs = std::filesystem;
using testing::FileBytes;
using testing::GameRun;
using testing::GameRunOptions;
using testing::RunGame;
using testing::WriteBytes;

// Goes into the content, into the save data and into the ParseHistory calls alike, so the files in
// these tests differ by stage count or check value and not by data version.
constexpr int32_t Version = 3;

// Save data of stages 0..stageCount with a record of its own in every stage.
HistoryData Played(int32_t stageCount) {
    HistoryData data;
    data.DataVersion = Version;
    data.LastStage = stageCount;
    data.EffectSwitch = 0;
    data.Stages.assign(size_t(stageCount) + 1, StageRecord{});
    for (int32_t i = 0; i <= stageCount; ++i) {
        // Each stage gets values derived from its number, so a record carried to the wrong place
        // shows up. Stage 7 has 17 steps, a score of 1007 and the single move 3 between the start
        // and end marks.
        StageRecord& record = data.Stages[size_t(i)];
        record.BestSteps = 10 + i;
        record.BestScore = 1000 + i;
        record.MoveRecord[0] = MoveRecordStart;
        record.MoveRecord[1] = uint8_t(i % 4);
        record.MoveRecord[2] = MoveRecordEnd;
    }
    for (int32_t i = 0; i < HighScoreCount; ++i) data.HighScores[size_t(i)] = 9000 - 100 * i;
    return data;
}

// A directory iterator promises no order, so the names are sorted; the tests compare the list as a
// whole to catch extra files as well as lost ones.
std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Content and save data share one temporary folder, new for each test because gtest builds a fresh
// fixture. A test may call UseContent again to swap the content under save data that already
// exist.
class SaveDataGame : public ::testing::Test {
protected:
    // A content of stages 0..stageCount.
    void UseContent(int32_t stageCount) {
        testing::TestContent content;
        content.DataVersion = Version;
        content.Stages.assign(size_t(stageCount) + 1, testing::WalledMap(3, 3, 10, 5, {"P____E"}));
        testing::WriteContent(StoredDir.Path(), content);
    }
    // Started and closed again at the title.
    GameRun StartAndQuit(std::vector<std::string> params = {}) {
        // The quit at 3 s brings the save at the end of the game, which several tests rely on;
        // UntilMs is just the upper bound of the run.
        GameRunOptions options;
        options.Script = "3000 quit\n";
        options.UntilMs = 60000;
        options.Params = std::move(params);
        return RunGame(Folder(), options);
    }
    std::string Folder() const { return StoredDir.Path() + "/"; }
    std::string Hist() const { return StoredDir.File("HIST.DAT"); }

    content::TempDir StoredDir{"kibbo-savegame"};
};

TEST_F(SaveDataGame, AContentThatGainedOrLostStagesKeepsTheRecordsOfTheSharedStages) {
    // Saved with stages 0..29; the content now has 0..30, or 0..28.
    for (const int32_t now : {30, 28}) {
        const std::vector<uint8_t> old = SerializeHistory(Played(29));
        WriteBytes(Hist(), old);
        UseContent(now);
        ::testing::internal::CaptureStderr();
        const GameRun run = StartAndQuit();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(run.Status, 0) << now << "\n" << run.Text();
        EXPECT_TRUE(run.Args("msgbox").empty()) << now << "\n" << run.Text();
        // The message counts stages while the code passes highest numbers: 29 becomes "held 30
        // stages", and a content of 0..30 becomes "has 31".
        EXPECT_NE(said.find("HIST.DAT held 30 stages and the content has " + std::to_string(now + 1)),
                  std::string::npos)
            << said;

        // The backup's name ends in the old file's highest stage number, and its bytes must be the
        // old file untouched.
        EXPECT_EQ(FileBytes(StoredDir.File("HIST.DAT.bak-29")), old) << now;
        const HistoryReadResult read = ParseHistory(FileBytes(Hist()), Version, now);
        ASSERT_EQ(read.Status, HistoryStatus::Accepted) << now;
        const HistoryData before = Played(29);
        EXPECT_EQ(read.Data.LastStage, 29) << now;  // Continue clamps it to the content
        EXPECT_EQ(read.Data.EffectSwitch, 0) << now;
        EXPECT_EQ(read.Data.HighScores, before.HighScores) << now;
        // With 30, stages 0..29 are compared and stage 30 must be empty. With 28 the loop ends
        // inside the shared stages, and the record of stage 29 survives in the backup alone.
        for (int32_t i = 0; i <= now; ++i) {
            const StageRecord& record = read.Data.Stages[size_t(i)];
            if (i <= 29) {
                EXPECT_EQ(record.BestScore, 1000 + i) << now << " stage " << i;
                EXPECT_EQ(record.BestSteps, 10 + i) << now << " stage " << i;
                EXPECT_EQ(record.MoveRecord, before.Stages[size_t(i)].MoveRecord) << now << " stage " << i;
            } else {
                EXPECT_EQ(record.BestScore, 0) << "a new stage starts empty";
            }
        }
        // Both rounds use the same backup name, so the first one's file must go or it could
        // satisfy the check of the second.
        fs::remove(StoredDir.File("HIST.DAT.bak-29"));
    }
}

TEST_F(SaveDataGame, AFileOfAnotherStageCountWithAWrongCheckValueIsRefusedAsBefore) {
    std::vector<uint8_t> old = SerializeHistory(Played(29));
    // Flipping one bit keeps the length of a 30-stage file. It would be carried over to the
    // 31-stage content like the one in the test above, were it not for the check value.
    old[4] ^= 1;  // LastStage, which the check value covers
    WriteBytes(Hist(), old);
    UseContent(30);
    const GameRun run = StartAndQuit();
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Args("msgbox").size(), 1u) << run.Text();
    EXPECT_EQ(run.Args("msgbox")[0].rfind("セーブデータが壊れています。", 0), 0u) << run.Text();
    // A refused file stays byte for byte as it was and gets no backup, so the refusal itself costs
    // the player nothing.
    EXPECT_EQ(FileBytes(Hist()), old);
    EXPECT_FALSE(fs::exists(StoredDir.File("HIST.DAT.bak-29")));
}

TEST_F(SaveDataGame, TheVerifierReadsTheSaveDataButNeverWritesThem) {
    UseContent(0);
    const std::string stage = StoredDir.File("SHORT.STG");
    const std::string did = StoredDir.File("SHORT.DID");
    WriteBytes(stage, testing::MapBytes(testing::WalledMap(3, 3, 10, 5, {"P____E"})));
    // Five steps of code 0 (right) lead from P to E. After the four 0xFF bytes come two
    // little-endian numbers, 5 steps and 1000 points (0xE8 + 3 * 256), which the "cleared" line
    // must repeat.
    WriteBytes(did, {0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0, 0xE8, 3, 0, 0});
    struct Case {
        const char* what;
        // Empty means that no HIST.DAT exists before the run, and the folder listing then proves
        // that none was created.
        std::optional<std::vector<uint8_t>> saved;
    } cases[] = {
        {"no save data", std::nullopt},
        {"the game's own", SerializeHistory(Played(0))},
        {"of a content with more stages", SerializeHistory(Played(3))},
    };
    for (const Case& c : cases) {
        fs::remove(Hist());
        if (c.saved) WriteBytes(Hist(), *c.saved);
        const std::vector<std::string> before = FolderNames(StoredDir.Path());
        // Rewriting the file with equal bytes would pass the content comparison, so the write time
        // is kept as well.
        const auto written = c.saved ? fs::last_write_time(Hist()) : fs::file_time_type{};
        GameRunOptions options;
        // A stage together with a recording starts the verifier; the stage alone, as in
        // StartAndQuit({stage}), starts a test play.
        options.Params = {stage, did};
        options.UntilMs = 60000;
        const GameRun run = RunGame(Folder(), options);
        EXPECT_TRUE(run.Has("cleared", "5 1000")) << c.what << "\n" << run.Text();
        EXPECT_TRUE(run.Lines("save").empty() && run.Lines("save-failed").empty()) << c.what;
        EXPECT_EQ(FolderNames(StoredDir.Path()), before) << c.what;
        if (c.saved) {
            EXPECT_EQ(FileBytes(Hist()), *c.saved) << c.what;
            EXPECT_EQ(fs::last_write_time(Hist()), written) << c.what;
        }
    }
}

TEST_F(SaveDataGame, LeftoversOfDeadWritersGoAndNothingPlantedIsWrittenThrough) {
    UseContent(0);
    WriteBytes(Hist(), SerializeHistory(Played(0)));
    // A file of someone else's, with a hard link planted at the old fixed temporary name.
    const std::string victim = StoredDir.File("victim");
    // Both names lead to the same file, so a save that opened HIST.DAT.new for writing would
    // change these four bytes. Removing that name leaves the victim alone.
    WriteBytes(victim, {'k', 'e', 'e', 'p'});
    fs::create_hard_link(victim, StoredDir.File("HIST.DAT.new"));
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    const auto inAnHour = fs::file_time_type::clock::now() + std::chrono::hours(1);
    for (const char* name : {"KD1A2B.tmp", "KD00FF.tmp"}) WriteBytes(StoredDir.File(name), {1, 2, 3});
    // Age and name must both fit before a leftover is removed: this one is an hour old with four
    // hex digits, while the next is too new and KD12.tmp has too few digits.
    fs::last_write_time(StoredDir.File("KD1A2B.tmp"), hourAgo);
    fs::last_write_time(StoredDir.File("KD00FF.tmp"), inAnHour);  // another game's, still being written
    WriteBytes(StoredDir.File("KD12.tmp"), {1});                  // not one of our names
    fs::last_write_time(StoredDir.File("KD12.tmp"), hourAgo);

    const GameRun run = StartAndQuit();
    EXPECT_EQ(run.Status, 0) << run.Text();
    // Without a save in this run, the unchanged victim would prove nothing.
    EXPECT_FALSE(run.Lines("save").empty()) << run.Text();
    EXPECT_EQ(FileBytes(victim), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(FolderNames(StoredDir.Path()),
              (std::vector<std::string>{"HIST.DAT", "KD00FF.tmp", "KD12.tmp", "KIBBO.QAF", "victim"}));
    EXPECT_EQ(ParseHistory(FileBytes(Hist()), Version, 0).Status, HistoryStatus::Accepted);
}

TEST_F(SaveDataGame, ATestPlayKilledBeforeItsClearLeavesNoTemporaryFileForGood) {
    UseContent(0);
    // The levels lie outside the program's folder, so the cleanup has to look beside the stage
    // file, where the recording is written.
    content::TempDir levels("kibbo-levels");
    const std::string stage = levels.File("SHORT.STG");
    WriteBytes(stage, testing::MapBytes(testing::WalledMap(3, 3, 10, 5, {"P____E"})));
    WriteBytes(levels.File("KD0A0B.tmp"), {0, 0, 0});  // the recording of a killed test play
    fs::last_write_time(levels.File("KD0A0B.tmp"), fs::file_time_type::clock::now() - std::chrono::hours(1));
    WriteBytes(levels.File("SHORT.DID"), {0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0});

    // The verifier touches nothing; the next test play cleans up.
    GameRunOptions verify;
    verify.Params = {stage, levels.File("SHORT.DID")};
    verify.UntilMs = 60000;
    RunGame(Folder(), verify);
    EXPECT_TRUE(fs::exists(levels.File("KD0A0B.tmp")));
    const GameRun play = StartAndQuit({stage});
    EXPECT_TRUE(play.Has("stage", "9999 2")) << play.Text();
    // The run quits before the exit is reached, so SHORT.DID is still the file written above and
    // the test play's own temporary file must be gone too.
    EXPECT_EQ(FolderNames(levels.Path()), (std::vector<std::string>{"SHORT.DID", "SHORT.STG"}));
}

// A full disk: a small file system of its own where the test may mount one (a private mount
// namespace, in a child process), else the platform's write hook failing as a full disk does.
// The child answers 0 when all was well, or the number of the first check that failed.
int FullDiskRun(const std::string& saveFolder, const std::string& programDir, bool mount) {
    if (mount) {
        // Making the mounts private first keeps the tmpfs from spreading to the parent's
        // namespace; it disappears with the child. The answer 100 lies outside the check numbers 1
        // to 6 and is given before anything is written.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", saveFolder.c_str(), "tmpfs", 0, "size=128k") != 0) {
            return 100;
        }
    }
    // The old save must be in place before the disk is filled, while there is still room for it.
    const std::vector<uint8_t> old = SerializeHistory(Played(0));
    WriteBytes(saveFolder + "/HIST.DAT", old);
    if (mount) {
        // Fill what is left.
        std::ofstream filler(saveFolder + "/filler", std::ios::binary);
        const std::vector<char> block(4096, 'x');
        // The stream turns false at the first write that fails, which ends the loop; 128k has room
        // for at most 32 blocks of 4096 bytes.
        while (filler.write(block.data(), std::streamsize(block.size()))) {
        }
    } else {
        // Failing the write step alone lets the steps before it run, so the save breaks off where
        // a full disk would stop it and both ways must give the same trace and message.
        platform::SetSaveFaultHook([](platform::SaveStep at) {
            return at == platform::SaveStep::Write ? platform::SaveFault::Fail : platform::SaveFault::None;
        });
    }
    ::setenv("KIBBO_DATA_DIR", saveFolder.c_str(), 1);
    GameRunOptions options;
    // The end of the game saves; the disk has no room for it.
    options.Script = "3000 quit\n";
    options.UntilMs = 60000;
    // The content is read from programDir while the variable set above points the save data to
    // saveFolder, so the content takes no room on the small disk.
    const GameRun run = RunGame(programDir, options);
    platform::SetSaveFaultHook({});
    ::unsetenv("KIBBO_DATA_DIR");
    const std::vector<std::string> boxes = run.Args("msgbox");
    if (run.Status != 0) return 1;
    // Comparing the whole list also demands that the failed save is reported once and at the write
    // step.
    if (run.Args("save-failed") != std::vector<std::string>{"HIST.DAT write"}) return 2;
    if (boxes.size() != 1) return 3;
    const std::string expected =
        MessageAboutFile(SaveFailedMessage("No space left on device", true), saveFolder + "/HIST.DAT");
    std::string traced;
    // The trace keeps an entry on one line by showing a carriage return as a backslash and an r,
    // so the expected text is put in the same form before comparing.
    for (char c : expected) traced += c == '\r' ? std::string("\\r") : std::string(1, c);
    if (boxes[0] != traced) {
        std::fprintf(stderr, "box: %s\nwanted: %s\n", boxes[0].c_str(), traced.c_str());
        return 4;
    }
    if (FileBytes(saveFolder + "/HIST.DAT") != old) return 5;
    // A temporary file left by the failed save would be a third name here; the filler exists in
    // the mounted case alone.
    for (const auto& entry : fs::directory_iterator(saveFolder)) {
        const std::string name = entry.path().filename().string();
        if (name != "HIST.DAT" && name != "filler") return 6;
    }
    return 0;
}

TEST_F(SaveDataGame, AFullDiskIsToldOnceAndTheOldFileStays) {
    UseContent(0);
    content::TempDir save("kibbo-full");
    // The mount, the environment variable and the write hook all stay inside the child, so the
    // second try starts from a clean process.
    const auto inChild = [&](bool mount) {
        // Text still in the stdio buffers would be copied by fork and could be printed twice.
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        // Leaving through _exit skips the destructors, so the child does not delete the temporary
        // folders the parent still uses, nor run on into gtest.
        if (pid == 0) ::_exit(FullDiskRun(save.Path(), Folder(), mount));
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child killed by a signal gives -1, which is neither success nor the 100 that asks for
        // the second try.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    int result = inChild(true);
    if (result == 100) {
        std::printf("no file system of its own can be mounted here: the write hook stands in for a full disk\n");
        result = inChild(false);
    }
    EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace kibbo
