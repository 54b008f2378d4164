// The stages' difficulty table: the one the build makes from the solver's figures is the one in
// content/stages/README.md, and the stage set climbs evenly by it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/file_bytes.h"
#include "board/board.h"
#include "board/stage_text.h"
#include "shell/program.h"

namespace kibbo {
namespace {

namespace fs = std::filesystem;

struct Row {
    int32_t Stage = 0, Steps = 0, Score = 0, Pushes = 0, Explosions = 0;
    int64_t States = 0;
};

// The table's data rows: "| 12 | 33 | 394 | 11 | 1 | 9566 |".
std::vector<Row> ParseTable(const std::string& table) {
    std::vector<Row> rows;
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);) {
        Row row;
        long long states = 0;
        if (std::sscanf(line.c_str(), "| %d | %d | %d | %d | %d | %lld |", &row.Stage, &row.Steps, &row.Score,
                        &row.Pushes, &row.Explosions, &states) == 6) {
            row.States = states;
            rows.push_back(row);
        }
    }
    return rows;
}

// Inner cells the rules give a meaning to: everything but walls, decorations and empty cells.
int32_t OpenCells(const StageFile& stage) {
    int32_t count = 0;
    for (int32_t x = InnerLeft; x <= InnerRight; ++x)
        for (int32_t y = InnerTop; y <= InnerBottom; ++y) {
            const uint8_t code = stage.Cells[size_t(CellIndex(x, y))];
            switch (code) {
                case CellCode::Hole:
                case CellCode::OpenExit:
                case CellCode::Floor:
                case CellCode::Start:
                case CellCode::ClosedExit:
                case CellCode::Key:
                case CellCode::BreakableWallA:
                case CellCode::BreakableWallB:
                case CellCode::Block:
                case CellCode::ExitBlock:
                case CellCode::KeyBlock: ++count; break;
                default: count += IsBomb(code) ? 1 : 0;
            }
        }
    return count;
}

class StageTable : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path made = fs::path(ExecutableDir()) / "stage-table.md";
        if (!fs::exists(made)) GTEST_SKIP() << "no stage-table.md beside the test program: build the default target";
        Table = testing::FileText(made);
        StoredRows = ParseTable(Table);
    }
    std::string Table;
    std::vector<Row> StoredRows;
};

TEST_F(StageTable, TheReadmeHoldsTheTableTheBuildMade) {
    const std::string readme = testing::FileText(testing::SourceContentDir() / "stages" / "README.md");
    EXPECT_NE(readme.find(Table), std::string::npos)
        << "content/stages/README.md has another table: cmake --build BUILD --target stage-table-update";
}

// The teaching run is stages 0-19; the second act starts where the act-change scenes are shown.
constexpr int32_t TeachingRun = 20;

TEST_F(StageTable, TheStagesClimbEvenly) {
    ASSERT_GE(StoredRows.size(), 50u);
    for (size_t n = 0; n < StoredRows.size(); ++n) {
        const Row& row = StoredRows[n];
        ASSERT_EQ(row.Stage, int32_t(n));
        EXPECT_GT(row.Score, 0) << "stage " << n << ": its best score is 0";

        // Within a factor of 3 of the trend of its neighbours: the geometric mean of the two
        // stages before it and the two after it (fewer at the ends).
        double logSum = 0;
        int count = 0;
        for (size_t m = n >= 2 ? n - 2 : 0; m <= n + 2 && m < StoredRows.size(); ++m) {
            if (m == n) continue;
            logSum += std::log(double(std::max<int64_t>(StoredRows[m].States, 1)));
            ++count;
        }
        const double trend = std::exp(logSum / count);
        EXPECT_GE(double(row.States), trend / 3) << "stage " << n << " is a dip: " << row.States << " states";
        EXPECT_LE(double(row.States), trend * 3) << "stage " << n << " is a spike: " << row.States << " states";
        if (int32_t(n) >= TeachingRun) {
            EXPECT_GE(row.States, 5000) << "stage " << n << " falls back to a teaching stage's size";
        }
    }
}

TEST_F(StageTable, TheLastTenNeedThreeExplosionsOnHalfTheBoard) {
    ASSERT_GE(StoredRows.size(), 10u);
    for (size_t n = StoredRows.size() - 10; n < StoredRows.size(); ++n) {
        EXPECT_GE(StoredRows[n].Explosions, 3) << "stage " << n;
        char name[32];
        std::snprintf(name, sizeof name, "stage%3.3zu.txt", n);
        StageFile stage;
        std::string error;
        ASSERT_TRUE(ParseStageText(testing::FileText(testing::SourceContentDir() / "stages" / name), stage, error))
            << name << ": " << error;
        // Half of the 18 x 12 playing board.
        EXPECT_GE(OpenCells(stage), (InnerRight - InnerLeft + 1) * (InnerBottom - InnerTop + 1) / 2) << name;
    }
}

}  // namespace
}  // namespace kibbo
