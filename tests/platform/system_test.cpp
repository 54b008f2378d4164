/*
 * Exercises the system services: the lock that admits one running game, the folder and name of
 * that lock, temporary files, random numbers, the message box trace and the program folder. The
 * lock tests point XDG_RUNTIME_DIR at a throwaway folder, or unset it, and put it back afterwards;
 * other processes are played by forked children that report through their exit status. Environment
 * variables, the random sequence and the program folder are shared by the whole process, so tests
 * that use them can't run side by side in it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/instance_lock.h"
#include "platform/system.h"
#include "platform_fixture.h"

namespace kibbo::platform {
namespace {

namespace fs = std::filesystem;

// A private folder for the test's files, removed afterwards.
class Folder {
public:
    // mkdtemp writes the chosen letters over the X's, so it needs a writable string of our own.
    // The folder it makes is open to its owner alone.
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "kibbo-platform-XXXXXX").string();
        Path = ::mkdtemp(pattern.data());
    }
    ~Folder() { fs::remove_all(Path); }
    std::string Path;
};

// Each test gets a fresh fixture and with it an empty runtime folder, so locks of a real game or
// of another test can't interfere.
class LockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied at once, because the pointer from getenv may not outlive the setenv below. The
        // optional keeps a variable that was unset apart from one that was empty.
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) Saved = old;
        ::setenv("XDG_RUNTIME_DIR", Runtime.Path.c_str(), 1);
    }
    void TearDown() override {
        if (Saved) {
            ::setenv("XDG_RUNTIME_DIR", Saved->c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
    }
    // Runs body in a child process and answers its exit status.
    template <typename Body>
    static int InChild(Body body) {
        const pid_t pid = ::fork();
        // _exit ends the child on the spot, with no exit handlers and no second flush of copied
        // output buffers. If the child returned instead, it would run on through the rest of the
        // test and remove the runtime folder under its parent.
        if (pid == 0) ::_exit(body());
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child killed by a signal has no exit status; -1 can't be mistaken for the 0 or 7 the
        // tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    Folder Runtime;
    std::optional<std::string> Saved;
};

TEST_F(LockTest, OneHolderAtATimeInThisProcessAndOthers) {
    auto first = InstanceLock::TryAcquire("KIBBO_TEST");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(InstanceLock::TryAcquire("KIBBO_TEST"), nullptr);
    // The lock taken here is a temporary and is free again at the end of the statement.
    EXPECT_NE(InstanceLock::TryAcquire("KIBBO_OTHER"), nullptr);
    // The child answers 7 when it is refused. The fork gave it a copy of first, and that copy must
    // not let it in.
    EXPECT_EQ(InChild([] { return InstanceLock::TryAcquire("KIBBO_TEST") ? 0 : 7; }), 7);
    first.reset();
    // The child's own lock goes when its lambda returns, so the parent can take the name again on
    // the next line.
    EXPECT_EQ(InChild([] { return InstanceLock::TryAcquire("KIBBO_TEST") ? 0 : 7; }), 0);
    EXPECT_NE(InstanceLock::TryAcquire("KIBBO_TEST"), nullptr);
}

TEST_F(LockTest, TheKernelReleasesTheLockOfAProcessThatDies) {
    // The child takes the lock and dies without letting go.
    EXPECT_EQ(InChild([] {
                  // lock is still in scope at _exit, which runs no destructors, so its release is
                  // left to the end of the process. Status 1 would mean that the lock was never
                  // taken and the check after it proves nothing.
                  auto lock = InstanceLock::TryAcquire("KIBBO_TEST");
                  if (!lock) return 1;
                  ::_exit(0);
              }),
              0);
    EXPECT_NE(InstanceLock::TryAcquire("KIBBO_TEST"), nullptr);
}

TEST_F(LockTest, TheLockFileStaysInsideTheRuntimeFolder) {
    auto lock = InstanceLock::TryAcquire("../escape/x");
    ASSERT_NE(lock, nullptr);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Runtime.Path)) names.push_back(entry.path().filename().string());
    // Must stop the test on failure, since names[0] is read next. Folders are listed too, so one
    // entry also rules out a subfolder made from the slashes.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].find('/'), std::string::npos);
    EXPECT_NE(names[0][0], '.');
    EXPECT_FALSE(fs::exists(fs::path(Runtime.Path).parent_path() / "escape"));
}

TEST_F(LockTest, ASecondStartIsHeardAndAnsweredByTheHolder) {
    auto lock = InstanceLock::TryAcquire("KIBBO_TEST");
    ASSERT_NE(lock, nullptr);
    EXPECT_FALSE(InstanceLock::AskHolderToRaise("KIBBO_TEST"));  // not listening yet
    int raised = 0;
    lock->ListenForRaise([&] { ++raised; });
    // This thread waits in waitpid until the child has its answer, so the callback has to run
    // outside this thread's normal flow.
    EXPECT_EQ(InChild([] { return InstanceLock::AskHolderToRaise("KIBBO_TEST") ? 0 : 7; }), 0);
    EXPECT_EQ(raised, 1);  // answered only once the window was asked for
    lock.reset();
    // The socket goes with the game.
    EXPECT_FALSE(fs::exists(Runtime.Path + "/KIBBO_TEST.sock"));
    EXPECT_FALSE(InstanceLock::AskHolderToRaise("KIBBO_TEST"));
}

TEST(LockName, OneNameForEachDisplay) {
    // The Wayland name wins when both are set. For X the screen number after the display is
    // dropped, then ':' and '/' become '_': localhost:10.0 loses .0 and ends as localhost_10. Dots
    // without a colon before them stay, as in the last case. With neither variable the bare name
    // is used.
    struct Case {
        const char* wayland;
        const char* x;
        const char* name;
    } cases[] = {
        {"", ":0", "KIBBO-_0"},
        {"", ":0.1", "KIBBO-_0"},  // another screen of the same display
        {"", "localhost:10.0", "KIBBO-localhost_10"},
        {"wayland-1", ":0", "KIBBO-wayland-1"},
        {"", "", "KIBBO"},
        {"", "../../x", "KIBBO-.._.._x"},
    };
    const std::string savedWayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
    const std::string savedX = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    // An empty value stands for an unset variable, both in the cases and when the saved values are
    // put back.
    auto set = [](const char* name, const std::string& value) {
        if (value.empty()) {
            ::unsetenv(name);
        } else {
            ::setenv(name, value.c_str(), 1);
        }
    };
    for (const Case& c : cases) {
        set("WAYLAND_DISPLAY", c.wayland);
        set("DISPLAY", c.x);
        EXPECT_EQ(DisplayLockName("KIBBO"), c.name) << c.wayland << " " << c.x;
    }
    set("WAYLAND_DISPLAY", savedWayland);
    set("DISPLAY", savedX);
}

// Without a runtime folder the locks go in a folder of the user's own under a shared one.
class SharedLockFolder : public ::testing::Test {
protected:
    // mkdtemp made the folder private; mode 01777 opens it to all users with the sticky bit, as
    // /tmp usually is.
    void SetUp() override {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) Saved = old;
        ::unsetenv("XDG_RUNTIME_DIR");
        ::chmod(Shared.Path.c_str(), 01777);
    }
    void TearDown() override {
        // Needs no else: SetUp unset the variable, so one that was missing before is missing
        // still.
        if (Saved) ::setenv("XDG_RUNTIME_DIR", Saved->c_str(), 1);
    }
    // The path LockFolder is expected to choose; for user 1000 it ends in /kibbo-1000.
    std::string Own() const { return Shared.Path + "/kibbo-" + std::to_string(::getuid()); }
    Folder Shared;
    std::optional<std::string> Saved;
};

TEST_F(SharedLockFolder, IsMadePrivateAndMustBeOursAndNoLink) {
    std::string problem;
    EXPECT_EQ(LockFolder(problem, Shared.Path), Own()) << problem;
    struct stat info {};
    // lstat looks at the entry itself and would not follow a link. The mask below keeps just the
    // permission bits.
    ASSERT_EQ(::lstat(Own().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A folder of ours that others could enter is closed first.
    ::chmod(Own().c_str(), 0755);
    EXPECT_EQ(LockFolder(problem, Shared.Path), Own());
    ASSERT_EQ(::lstat(Own().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Someone made the name a link to a folder of their choosing.
    fs::remove(Own());
    // This folder is ours and private as well, so the refusal can come only from the link.
    Folder elsewhere;
    fs::create_directory_symlink(elsewhere.Path, Own());
    EXPECT_EQ(LockFolder(problem, Shared.Path), "");
    EXPECT_NE(problem.find("is not a folder"), std::string::npos) << problem;
    fs::remove(Own());

    // Someone else made it first (only root can stage that here).
    if (::getuid() == 0) {
        ASSERT_EQ(::mkdir(Own().c_str(), 0777), 0);
        ASSERT_EQ(::chown(Own().c_str(), 65534, 65534), 0);
        EXPECT_EQ(LockFolder(problem, Shared.Path), "");
        EXPECT_NE(problem.find("belongs to another user"), std::string::npos) << problem;
    }
}

TEST_F(LockTest, ALockFileOfAnotherUserIsNeverUsed) {
    if (::getuid() != 0) GTEST_SKIP() << "only root can make a file of another user here";
    const std::string path = Runtime.Path + "/KIBBO_TEST.lock";
    { std::ofstream(path).put('x'); }
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    // Not taken, and no proof of another game either: the game runs without a lock.
    auto lock = InstanceLock::TryAcquire("KIBBO_TEST");
    ASSERT_NE(lock, nullptr);
    // A second holder is let in too, which shows that the first lock keeps nobody out; a real one
    // would give 7.
    EXPECT_EQ(InChild([] { return InstanceLock::TryAcquire("KIBBO_TEST") ? 0 : 7; }), 0);
}

TEST(TempFile, CreatesNewEmptyFilesWithUniqueNames) {
    Folder folder;
    std::set<std::string> names;
    // The files stay in place, so each call has to find a name beside all the earlier ones.
    for (int i = 0; i < 20; ++i) {
        const std::string path = MakeTempFile(folder.Path, "KIBBO");
        ASSERT_FALSE(path.empty());
        EXPECT_TRUE(names.insert(path).second);
        const std::string name = fs::path(path).filename().string();
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(folder.Path));
        EXPECT_EQ(name.substr(0, 3), "KIB");
        // Three letters of the prefix, four that vary and .tmp make 11; KIBBO is cut to KIB.
        EXPECT_EQ(name.size(), 3u + 4u + 4u);
        EXPECT_EQ(name.substr(7), ".tmp");
        EXPECT_TRUE(fs::is_regular_file(path));
        EXPECT_EQ(fs::file_size(path), 0u);
    }
}

TEST(TempFile, APrefixCannotLeaveTheFolderAndAMissingFolderFails) {
    Folder folder;
    const std::string path = MakeTempFile(folder.Path + "/", "../");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(folder.Path));
    EXPECT_EQ(MakeTempFile(folder.Path + "/missing", "KB"), "");
    const std::string system = MakeTempFile("", "KB");  // the system's temporary folder
    ASSERT_NE(system, "");
    // This file lies outside folder, so the test deletes it itself; remove also answers false if
    // there was no file.
    EXPECT_TRUE(fs::remove(system));
}

// With 200 even draws from ten values, the chance of missing one is about 7 in a billion, and the
// fixed seed makes the outcome the same on each run.
TEST(Random, OneSeedOneSequenceAndEveryValueInRange) {
    auto draw = [](uint32_t seed) {
        SeedRandom(seed);
        std::vector<int32_t> values;
        for (int i = 0; i < 200; ++i) values.push_back(RandomInt(10));
        return values;
    };
    const auto a = draw(42);
    EXPECT_EQ(draw(42), a);
    EXPECT_NE(draw(43), a);
    std::set<int32_t> seen(a.begin(), a.end());
    EXPECT_EQ(seen, (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (int32_t range : {0, -5, 1}) EXPECT_EQ(RandomInt(range), 0);
    // The largest int32_t range: arithmetic kept in 32 signed bits could overflow here and give a
    // negative result.
    SeedRandom(1);
    for (int i = 0; i < 1000; ++i) {
        const int32_t v = RandomInt(0x7FFFFFFF);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 0x7FFFFFFF);
    }
}

using MessageBoxTest = testing::PlatformTest;

TEST_F(MessageBoxTest, TracedOnOneLineAndReturnsAtOnce) {
    MessageBox("one\rtwo\nthree\r\nfour", "Kibbo");
    // All three kinds of line break are traced as a backslash and an r, which keeps the event on
    // one line.
    EXPECT_EQ(Events(), (std::vector<std::string>{"msgbox one\\rtwo\\rthree\\rfour"}));
    EXPECT_EQ(Backend->Now(), 0u);
}

TEST(ProgramDirTest, AlwaysEndsWithADelimiter) {
    SetProgramDir("/opt/kibbo");
    EXPECT_EQ(ProgramDir(), "/opt/kibbo/");
    SetProgramDir("/opt/kibbo/");
    EXPECT_EQ(ProgramDir(), "/opt/kibbo/");
    SetParams({"stage.map", "stage.did"});
    EXPECT_EQ(Params().size(), 2u);
}

}  // namespace
}  // namespace kibbo::platform
