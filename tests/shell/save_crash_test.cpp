// Saving survives being killed: a real child process runs a recorded test play to its clear
// (which writes the .DID) and to its end (which writes HIST.DAT), and is killed with SIGKILL
// after the nth byte of whichever file it is writing. The file-size limit of the child picks the
// byte: the write that would pass it raises SIGXFSZ, whose handler kills the process outright.
// After every kill the next start must accept the save data, and each file must be either the
// old one or the whole new one.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "board/history.h"
#include "board/stage_replay.h"
#include "common/file_bytes.h"
#include "content/fixtures.h"
#include "support/game_run.h"
#include "support/test_content.h"

namespace kibbo {
namespace {

using testing::FileBytes;
using testing::WriteBytes;

// Five steps right to the exit, then a click past the clear; the program then ends by itself.
constexpr const char* ClearScript =
    "4000 tap Right\n+400 tap Right\n+400 tap Right\n+400 tap Right\n+400 tap Right\n+2500 click 320 240\n";

class SaveCrash : public ::testing::Test {
protected:
    void SetUp() override {
        StoredDir = std::make_unique<content::TempDir>("kibbo-crash");
        Content.Stages.push_back(testing::WalledMap(3, 3, 12, 9, {"P"}));
        testing::WriteContent(StoredDir->Path(), Content);
        StoredStage = StoredDir->File("SHORT.STG");
        WriteBytes(StoredStage, testing::MapBytes(testing::WalledMap(3, 3, 10, 5, {"P____E"})));
        // The old save data hold a record and a high score that must never be lost.
        HistoryData old;
        old.DataVersion = 3;
        old.LastStage = 0;
        old.Stages.assign(1, StageRecord{});
        old.Stages[0].BestSteps = 12;
        old.Stages[0].BestScore = 3400;
        old.HighScores[0] = 98765;
        OldHistory = SerializeHistory(old);
        const std::vector<uint8_t> oldCodes = {0, 0, 3, 0, 2, 0, 0};
        OldRecording = RecordingBytes(oldCodes, 7, 0);
    }

    void ResetFiles() const {
        WriteBytes(StoredDir->File("HIST.DAT"), OldHistory);
        WriteBytes(StoredDir->File("SHORT.DID"), OldRecording);
    }

    // The recorded test play in a child process whose writes stop dead at `limit` bytes of a
    // file (none: no limit). The child's wait status.
    int PlayInChild(rlim_t limit) const {
        const pid_t child = ::fork();
        if (child == 0) {
            if (limit != RLIM_INFINITY) {
                ::signal(SIGXFSZ, [](int) { ::raise(SIGKILL); });
                const rlimit size{limit, limit};
                ::setrlimit(RLIMIT_FSIZE, &size);
            }
            testing::GameRunOptions options;
            options.Script = ClearScript;
            options.UntilMs = 60000;
            options.Params = {StoredStage};
            testing::RunGame(StoredDir->Path() + "/", options);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return status;
    }

    std::unique_ptr<content::TempDir> StoredDir;
    testing::TestContent Content;
    std::string StoredStage;
    std::vector<uint8_t> OldHistory;
    std::vector<uint8_t> OldRecording;
};

TEST_F(SaveCrash, TwoHundredKillsWhileSavingLoseNothingButTheWriteInProgress) {
    // The files a whole run writes.
    ResetFiles();
    const int clean = PlayInChild(RLIM_INFINITY);
    ASSERT_TRUE(WIFEXITED(clean) && WEXITSTATUS(clean) == 0);
    const std::vector<uint8_t> newHistory = FileBytes(StoredDir->File("HIST.DAT"));
    const std::vector<uint8_t> newRecording = FileBytes(StoredDir->File("SHORT.DID"));
    ASSERT_EQ(newRecording, RecordingBytes(std::vector<uint8_t>(5, 0), 5, 1000));
    ASSERT_EQ(ParseHistory(newHistory, 3, 0).Status, HistoryStatus::Accepted);
    // A test play leaves the records as they were, so HIST.DAT is written again with the same
    // bytes: anything else after a kill (empty, torn, missing) is a loss.

    // Every byte of the recording, and byte points spread over HIST.DAT: 200 kills in all.
    std::vector<rlim_t> points;
    for (size_t n = 0; n < newRecording.size(); ++n) points.push_back(rlim_t(n));
    const size_t historyPoints = 200 - points.size();
    for (size_t i = 0; i < historyPoints; ++i) {
        points.push_back(rlim_t(newRecording.size() + i * (newHistory.size() - newRecording.size()) / historyPoints));
    }

    int kills = 0;
    for (const rlim_t limit : points) {
        SCOPED_TRACE("killed after byte " + std::to_string(limit));
        ResetFiles();
        const int status = PlayInChild(limit);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        ++kills;
        const std::vector<uint8_t> history = FileBytes(StoredDir->File("HIST.DAT"));
        const std::vector<uint8_t> recording = FileBytes(StoredDir->File("SHORT.DID"));
        ASSERT_TRUE(history == OldHistory || history == newHistory);
        ASSERT_TRUE(recording == OldRecording || recording == newRecording);
        // The recording is written first: once HIST.DAT is being written, it stands whole.
        if (limit >= rlim_t(newRecording.size())) {
            ASSERT_EQ(recording, newRecording);
        }

        // The next start takes the save data without a word.
        testing::GameRunOptions next;
        next.UntilMs = 3000;
        const testing::GameRun run = testing::RunGame(StoredDir->Path() + "/", next);
        ASSERT_TRUE(run.Args("msgbox").empty()) << run.Text();
        ASSERT_EQ(ParseHistory(FileBytes(StoredDir->File("HIST.DAT")), 3, 0).Status, HistoryStatus::Accepted);
    }
    EXPECT_EQ(kills, 200);
}

}  // namespace
}  // namespace kibbo
