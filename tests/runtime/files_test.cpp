/*
 * Checks the file helpers on a ten-byte file, with a missing path and a directory as failing
 * inputs: reads then give 0, lengths -1.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/files.h"

namespace kibbo {
namespace {

class FileHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory stays behind after a test, so this call may fail because it exists; the
        // result is ignored.
        StoredDir = ::testing::TempDir() + "kibbo_files_test/";
        ::mkdir(StoredDir.c_str(), 0755);
        StoredPath = StoredDir + "ten.bin";
        // The stream is a temporary, so the file is flushed and closed when this statement ends.
        std::ofstream(StoredPath, std::ios::binary) << "0123456789";
    }
    void TearDown() override { std::remove(StoredPath.c_str()); }
    std::string StoredDir, StoredPath;
};

TEST_F(FileHelpers, ReadFileAtReadsWhatIsThere) {
    std::array<uint8_t, 4> buf{};
    EXPECT_EQ(ReadFileAt(StoredPath, buf, 3), 4);
    EXPECT_EQ(std::string(buf.begin(), buf.end()), "3456");
    // The filler exposes stray writes: from offset 8 only two bytes remain, and the rest of the
    // buffer must keep its x.
    buf.fill('x');
    EXPECT_EQ(ReadFileAt(StoredPath, buf, 8), 2);
    EXPECT_EQ(std::string(buf.begin(), buf.end()), "89xx");
    EXPECT_EQ(ReadFileAt(StoredPath, buf, 10), 0);
    EXPECT_EQ(ReadFileAt(StoredPath, buf, 1 << 30), 0);
    EXPECT_EQ(ReadFileAt(StoredPath, buf, -1), 0);
    EXPECT_EQ(ReadFileAt(StoredDir + "missing", buf, 0), 0);
    EXPECT_EQ(ReadFileAt(StoredDir, buf, 0), 0);
}

TEST_F(FileHelpers, LengthAndPlainness) {
    EXPECT_EQ(FileLength(StoredPath), 10);
    EXPECT_EQ(FileLength(StoredDir + "missing"), -1);
    EXPECT_EQ(FileLength(StoredDir), -1);
    EXPECT_TRUE(IsPlainFile(StoredPath));
    EXPECT_FALSE(IsPlainFile(StoredDir));
    EXPECT_FALSE(IsPlainFile(StoredDir + "missing"));
}

}  // namespace
}  // namespace kibbo
