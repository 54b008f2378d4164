// Starting the built programs as a user does, each a real child process: the command line and
// its statuses, a second start on the same and on another display, no display, and save data in
// a program folder that another user cannot write or read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/file_bytes.h"
#include "content/fixtures.h"
#include "platform/instance_lock.h"
#include "board/history.h"
#include "support/child_process.h"
#include "support/test_content.h"

namespace kibbo {
namespace {

namespace fs = std::filesystem;
using testing::BuiltProgram;
using testing::ChildOptions;
using testing::ChildRun;
using testing::FileBytes;
using testing::RunChild;
using testing::WriteBytes;

constexpr uid_t NobodyId = 65534;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The game on its real backend keeps a connection of a system library to the end; in the
// sanitizer build that is no leak of ours.
std::pair<std::string, std::string> SystemLeaksAllowed() {
    return {"LSAN_OPTIONS",
            "suppressions=" + (fs::path(__FILE__).parent_path() / "system_library_leaks.supp").string()};
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : StoredName(name) {
        if (const char* old = std::getenv(name)) Old = old;
        if (value.empty()) {
            ::unsetenv(name);
        } else {
            ::setenv(name, value.c_str(), 1);
        }
    }
    ~ScopedEnv() {
        if (Old) {
            ::setenv(StoredName, Old->c_str(), 1);
        } else {
            ::unsetenv(StoredName);
        }
    }

private:
    const char* StoredName;
    std::optional<std::string> Old;
};

// A folder of fixture content with a stage file and its recording: five steps right.
class StartFolder {
public:
    StartFolder() : StoredDir("kibbo-start") {
        testing::TestContent content;
        content.Stages.push_back(testing::WalledMap(3, 3, 12, 9, {"P"}));
        testing::WriteContent(StoredDir.Path(), content);
        WriteBytes(StoredDir.File("-x"), testing::MapBytes(testing::WalledMap(3, 3, 10, 5, {"P____E"})));
        WriteBytes(StoredDir.File("-x.DID"), {0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0, 0xE8, 3, 0, 0});
        ::chmod(StoredDir.Path().c_str(), 0755);
    }
    std::string Path() const { return StoredDir.Path() + "/"; }
    std::string File(const std::string& name) const { return StoredDir.File(name); }

private:
    content::TempDir StoredDir;
};

TEST(ProgramStart, HelpVersionAndBadCommandLinesOfBothPrograms) {
    struct Case {
        const char* program;
        std::vector<std::string> args;
        int status;
        const char* out;  // the start of standard output
        const char* err;  // a part of standard error
    } cases[] = {
        {"kibbo", {"--help"}, 0, "usage: kibbo [--]", ""},
        {"kibbo", {"--version"}, 0, "Kibbo Engine Version 6.1.1\n", ""},
        {"kibbo", {"-x"}, 2, "", "kibbo: unknown option -x"},
        {"kibbo", {"stage.map", "--bogus"}, 2, "", "unknown option --bogus"},
        {"kibbo", {"a", "b", "c"}, 2, "", "too many arguments"},
        {"kibbo-headless", {"--help"}, 0, "usage: kibbo-headless", ""},
        {"kibbo-headless", {"--version"}, 0, "Kibbo Engine Version 6.1.1\n", ""},
        {"kibbo-headless", {"-x"}, 2, "", "kibbo-headless: unknown option -x"},
        {"kibbo-headless", {"a", "b", "c"}, 2, "", "too many arguments"},
    };
    for (const Case& c : cases) {
        const ChildRun run = RunChild(BuiltProgram(c.program), c.args);
        const std::string what = std::string(c.program) + " " + c.args[0];
        EXPECT_EQ(run.Status, c.status) << what << "\n" << run.Err;
        EXPECT_EQ(run.Out.rfind(c.out, 0), 0u) << what << "\n" << run.Out;
        EXPECT_TRUE(Contains(run.Err, c.err)) << what << "\n" << run.Err;
        if (c.status == 0) {
            EXPECT_EQ(run.Err, "") << what;
        }
    }
}

TEST(ProgramStart, AStageFileNamedLikeAnOptionComesAfterTheDoubleDash) {
    StartFolder folder;
    ChildOptions options;
    options.Folder = folder.Path();
    const ChildRun run = RunChild(BuiltProgram("kibbo-headless"),
                                  {"--dir", folder.Path(), "--trace", "/dev/stdout", "--", "-x", "-x.DID"}, options);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_TRUE(Contains(run.Out, " cleared 5 1000\n")) << run.Out;
}

// The game on a display: a lock held by this test process, as the running game holds it.
class SecondStart : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(BuiltProgram("KIBBO.QAF"))) GTEST_SKIP() << "no built content beside the programs";
    }
    ChildRun StartGame(const std::string& display, std::vector<std::string> args = {}) {
        ChildOptions options;
        options.Env = {{"DISPLAY", display},
                       {"WAYLAND_DISPLAY", ""},
                       {"XDG_RUNTIME_DIR", Runtime.Path()},
                       {"KIBBO_DATA_DIR", StoredData.Path()},
                       {"SDL_AUDIODRIVER", "dummy"},
                       {"SDL_VIDEODRIVER", ""},
                       SystemLeaksAllowed()};
        return RunChild(BuiltProgram("kibbo"), args, options);
    }
    content::TempDir Runtime{"kibbo-runtime"};
    content::TempDir StoredData{"kibbo-data"};
};

TEST_F(SecondStart, OnTheSameDisplayItAsksTheGameToShowItselfAndEndsWithThree) {
    std::unique_ptr<platform::InstanceLock> game;
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", Runtime.Path());
        ScopedEnv display("DISPLAY", ":91");
        ScopedEnv wayland("WAYLAND_DISPLAY", "");
        game = platform::InstanceLock::TryAcquire(platform::DisplayLockName("VELMOR_KIBBO"));
    }
    ASSERT_NE(game, nullptr);
    std::atomic<int> raised{0};
    game->ListenForRaise([&] { ++raised; });

    // The screen number names the same display; a designer's test play is no exception.
    const std::string stage = StoredData.File("stage.map");
    WriteBytes(stage, testing::MapBytes(testing::WalledMap(3, 3, 10, 5, {"P____E"})));
    for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{stage}}) {
        const int before = raised;
        const ChildRun run = StartGame(":91.0", args);
        EXPECT_EQ(run.Status, 3) << run.Err;
        EXPECT_TRUE(Contains(run.Err, "Kibbo is already running\n")) << run.Err;
        EXPECT_EQ(raised, before + 1);
    }
    EXPECT_FALSE(fs::exists(StoredData.File("HIST.DAT")));
    EXPECT_FALSE(fs::exists(StoredData.File("stage.DID")));

    // Another display is another game: this one starts, finds no display and says so.
    const ChildRun other = StartGame(":92");
    EXPECT_EQ(other.Status, 1) << other.Err;
    EXPECT_TRUE(Contains(other.Err, "cannot open a window: no display is available")) << other.Err;
    EXPECT_FALSE(Contains(other.Err, "already running")) << other.Err;
    EXPECT_EQ(raised, 2);
}

TEST(ProgramStart, NoDisplayEndsWithOne) {
    if (!fs::exists(BuiltProgram("KIBBO.QAF"))) GTEST_SKIP() << "no built content beside the programs";
    content::TempDir runtime("kibbo-runtime");
    content::TempDir data("kibbo-data");
    ChildOptions options;
    options.Env = {{"DISPLAY", ""},
                   {"WAYLAND_DISPLAY", ""},
                   {"SDL_VIDEODRIVER", ""},
                   {"SDL_AUDIODRIVER", "dummy"},
                   {"XDG_RUNTIME_DIR", runtime.Path()},
                   {"KIBBO_DATA_DIR", data.Path()},
                   SystemLeaksAllowed()};
    const ChildRun run = RunChild(BuiltProgram("kibbo"), {}, options);
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_TRUE(Contains(run.Err, "kibbo: cannot open a window: no display is available")) << run.Err;
}

// Save data where the program's folder cannot be written: as another user when the tests run as
// root (root writes anywhere), else in a folder made read-only.
class ReadOnlyProgramFolder : public ::testing::Test {
protected:
    void SetUp() override {
        HistoryData saved;
        saved.DataVersion = 3;
        saved.LastStage = 0;
        saved.EffectSwitch = 0;
        saved.Stages.assign(1, StageRecord{});
        saved.Stages[0].BestScore = 700;
        saved.HighScores[0] = 1234;
        Original = SerializeHistory(saved);
        WriteBytes(StoredFolder.File("HIST.DAT"), Original);
        ::chmod(StoredFolder.File("HIST.DAT").c_str(), 0644);
        ::chmod(StoredData.Path().c_str(), 0755);
        if (::getuid() == 0) {
            StoredUser = std::make_pair(NobodyId, gid_t(NobodyId));
            // The other user passes through the test's own temporary folder, and sees no more.
            for (const std::string& path : {StoredFolder.Path(), StoredData.Path()}) {
                ::chmod(fs::path(path).parent_path().parent_path().c_str(), 0711);
                ::chmod(fs::path(path).parent_path().c_str(), 0711);
            }
            ASSERT_EQ(::chown(StoredData.Path().c_str(), NobodyId, NobodyId), 0);
        } else {
            ::chmod(StoredFolder.Path().c_str(), 0555);
        }
    }
    void TearDown() override { ::chmod(StoredFolder.Path().c_str(), 0755); }
    ChildRun Run() {
        ChildOptions options;
        options.User = StoredUser;
        options.Env = {{"XDG_DATA_HOME", StoredData.Path()}, {"KIBBO_DATA_DIR", ""}, {"HOME", StoredData.Path()}};
        return RunChild(BuiltProgram("kibbo-headless"),
                        {"--dir", StoredFolder.Path(), "--trace", "/dev/stdout", "--script", Quit()}, options);
    }
    std::string Quit() {
        const std::string script = StoredData.File("quit.txt");
        WriteBytes(script, std::vector<uint8_t>{'3', '0', '0', '0', ' ', 'q', 'u', 'i', 't', '\n'});
        ::chmod(script.c_str(), 0644);
        return script;
    }
    std::string Own() const { return StoredData.File("kibbo/HIST.DAT"); }

    StartFolder StoredFolder;
    content::TempDir StoredData{"kibbo-xdg"};
    std::optional<std::pair<uid_t, gid_t>> StoredUser;
    std::vector<uint8_t> Original;
};

TEST_F(ReadOnlyProgramFolder, RecordsAreKeptInTheUsersDataFolderAcrossRuns) {
    // The first run reads the copy beside the program and saves into a private folder of the user.
    const ChildRun first = Run();
    EXPECT_EQ(first.Status, 0) << first.Err << first.Out;
    EXPECT_TRUE(Contains(first.Out, " save HIST.DAT\n")) << first.Out;
    EXPECT_FALSE(Contains(first.Out, "save-failed")) << first.Out;
    ASSERT_TRUE(fs::exists(Own())) << first.Out;
    EXPECT_EQ(FileBytes(Own()), Original);
    struct stat info {};
    ASSERT_EQ(::stat(StoredData.File("kibbo").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // The player's progress lives there now; the next run takes it, not the old copy.
    HistoryData later = ParseHistory(FileBytes(Own()), 3, 0).Data;
    later.HighScores[0] = 5678;
    later.LastStage = 1;
    WriteBytes(Own(), SerializeHistory(later));
    if (StoredUser) {
        ASSERT_EQ(::chown(Own().c_str(), NobodyId, NobodyId), 0);
    }
    const ChildRun second = Run();
    EXPECT_EQ(second.Status, 0) << second.Err << second.Out;
    const HistoryReadResult kept = ParseHistory(FileBytes(Own()), 3, 0);
    ASSERT_EQ(kept.Status, HistoryStatus::Accepted);
    EXPECT_EQ(kept.Data.HighScores[0], 5678);
    EXPECT_EQ(kept.Data.LastStage, 1);
    EXPECT_EQ(FileBytes(StoredFolder.File("HIST.DAT")), Original);
}

TEST_F(ReadOnlyProgramFolder, SaveDataThatCannotBeReadAreNamedAndLeftAlone) {
    ::chmod(StoredFolder.File("HIST.DAT").c_str(), StoredUser ? 0600 : 0);
    const ChildRun run = Run();
    ::chmod(StoredFolder.File("HIST.DAT").c_str(), 0644);
    EXPECT_EQ(run.Status, 1) << run.Err << run.Out;
    EXPECT_TRUE(Contains(run.Out,
                         " msgbox セーブデータ(HIST.DAT)を読み込めません。\\rThe save data cannot be read: "
                         "Permission denied.\\rFile: HIST.DAT\\rFolder: " +
                             StoredFolder.Path() + "\n"))
        << run.Out;
    EXPECT_FALSE(Contains(run.Out, "壊れています")) << run.Out;
    EXPECT_FALSE(Contains(run.Out, " save HIST.DAT")) << run.Out;
    EXPECT_EQ(FileBytes(StoredFolder.File("HIST.DAT")), Original);
    EXPECT_FALSE(fs::exists(Own()));
}

}  // namespace
}  // namespace kibbo
