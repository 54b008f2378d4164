// The entry of every test program. Each process gets a temporary folder of its own, so tests
// that CTest runs side by side never share a scratch file; it is removed at the end.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kibbo-test-XXXXXX").string();
    const char* dir = mkdtemp(pattern.data());
    if (dir) {
        setenv("TEST_TMPDIR", (std::string(dir) + "/").c_str(), 1);
        setenv("TMPDIR", dir, 1);
    }
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    if (dir) {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    return status;
}
