// A day of the attract loop on the built content in one process: the title, the demonstration
// and the screens between them, over and over for 24 virtual hours. Memory sampled every
// virtual hour stays flat, and the program leaves no file or timer behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/fixtures.h"
#include "platform/application.h"
#include "shell/program.h"
#include "support/game_run.h"

namespace kibbo {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool UnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool UnderAddressSanitizer = true;
#else
constexpr bool UnderAddressSanitizer = false;
#endif
#else
constexpr bool UnderAddressSanitizer = false;
#endif

int64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * int64_t(::sysconf(_SC_PAGESIZE));
}

int OpenFiles() {
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

TEST(Soak, ADayOfTheAttractLoopKeepsMemoryFlatAndLeavesNothingOpen) {
    // The sanitizer's quarantine of freed memory grows by design: its resident size says
    // nothing about ours.
    if (UnderAddressSanitizer) GTEST_SKIP() << "memory is not measured under AddressSanitizer";
    const fs::path built = fs::path(ExecutableDir());
    if (!fs::exists(built / "KIBBO.QAF")) GTEST_SKIP() << "no built content beside the test program";
    content::TempDir dir;
    for (const char* name : {"KIBBO.QAF", "MDAT.DLL"}) {
        if (fs::exists(built / name)) fs::copy_file(built / name, fs::path(dir.Path()) / name);
    }

    constexpr uint32_t Hour = 3600 * 1000;
    std::vector<int64_t> resident;
    std::vector<int> files;
    testing::GameRunOptions options;
    options.UntilMs = 24 * Hour;
    options.KeepTrace = false;
    options.WatchEveryMs = Hour;
    options.Watch = [&](uint32_t) {
        resident.push_back(ResidentBytes());
        files.push_back(OpenFiles());
    };
    const int filesBefore = OpenFiles();
    const size_t timersBefore = platform::Application::Instance().TimerCount();
    const testing::GameRun run = testing::RunGame(dir.Path() + "/", options);
    EXPECT_TRUE(run.ReachedEnd);

    ASSERT_EQ(resident.size(), 24u);
    const auto [low, high] = std::minmax_element(resident.begin(), resident.end());
    std::string samples;
    for (const int64_t r : resident) samples += std::to_string(r / 1024) + " ";
    EXPECT_LE(double(*high), double(*low) * 1.05) << "resident kB each hour: " << samples;
    EXPECT_EQ(*std::min_element(files.begin(), files.end()), *std::max_element(files.begin(), files.end()));
    EXPECT_EQ(OpenFiles(), filesBefore);
    EXPECT_EQ(platform::Application::Instance().TimerCount(), timersBefore);
}

}  // namespace
}  // namespace kibbo
