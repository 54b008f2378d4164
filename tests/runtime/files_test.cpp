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
        dir_ = ::testing::TempDir() + "kibbo_files_test/";
        ::mkdir(dir_.c_str(), 0755);
        path_ = dir_ + "ten.bin";
        std::ofstream(path_, std::ios::binary) << "0123456789";
    }
    void TearDown() override { std::remove(path_.c_str()); }
    std::string dir_, path_;
};

TEST_F(FileHelpers, ReadFileAtReadsWhatIsThere) {
    std::array<uint8_t, 4> buf{};
    EXPECT_EQ(ReadFileAt(path_, buf, 3), 4);
    EXPECT_EQ(std::string(buf.begin(), buf.end()), "3456");
    buf.fill('x');
    EXPECT_EQ(ReadFileAt(path_, buf, 8), 2);
    EXPECT_EQ(std::string(buf.begin(), buf.end()), "89xx");
    EXPECT_EQ(ReadFileAt(path_, buf, 10), 0);
    EXPECT_EQ(ReadFileAt(path_, buf, 1 << 30), 0);
    EXPECT_EQ(ReadFileAt(path_, buf, -1), 0);
    EXPECT_EQ(ReadFileAt(dir_ + "missing", buf, 0), 0);
    EXPECT_EQ(ReadFileAt(dir_, buf, 0), 0);
}

TEST_F(FileHelpers, LengthAndPlainness) {
    EXPECT_EQ(FileLength(path_), 10);
    EXPECT_EQ(FileLength(dir_ + "missing"), -1);
    EXPECT_EQ(FileLength(dir_), -1);
    EXPECT_TRUE(IsPlainFile(path_));
    EXPECT_FALSE(IsPlainFile(dir_));
    EXPECT_FALSE(IsPlainFile(dir_ + "missing"));
}

}  // namespace
}  // namespace kibbo
