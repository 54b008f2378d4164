// HIST.DAT as the game reads and writes it: the first start, damaged and foreign files refused
// with their messages and left as they are, the effect switch, and saves interrupted at every
// step by injected faults.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/system.h"

#include "common/file_bytes.h"
#include "platform/save_file.h"
#include "stage_window.h"

namespace kibbo {
namespace {

using testing::FileBytes;
using testing::WriteBytes;
constexpr int32_t Stages = 2;  // stages 0..2
constexpr int64_t FileSize = 56 + 2008 * (Stages + 1);
constexpr int64_t HighScoresAt = 12 + 8 * (Stages + 1);
constexpr int64_t MoveRecordsAt = 52 + 8 * (Stages + 1);

class SaveData : public test::StageWindowTest {
protected:
    void SetUp() override {
        StageWindowTest::SetUp();
        UseContent({test::MapFromText({"P_"}), test::MapFromText({"P_"}), test::MapFromText({"P_"})});
    }
    void TearDown() override {
        platform::SetSaveFaultHook({});
        StageWindowTest::TearDown();
    }
    // Files in the program folder besides HIST.DAT and the archive.
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(HistPath()).parent_path())) {
            const std::string name = entry.path().filename().string();
            if (name != "HIST.DAT" && name != "KIBBO.QAF") names.push_back(name);
        }
        return names;
    }
    // Dates a file an hour back, before any game of the test began.
    static void AgeFile(const std::string& path) {
        std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::hours(1));
    }
    // A save data file as the game writes it, with these values.
    std::vector<uint8_t> Saved(int32_t lastStage, int32_t effect, int32_t bestHighScore) {
        HistoryData data;
        data.DataVersion = 3;
        data.LastStage = lastStage;
        data.EffectSwitch = effect;
        data.Stages.assign(Stages + 1, StageRecord{});
        data.HighScores[0] = bestHighScore;
        return SerializeHistory(data);
    }
};

TEST_F(SaveData, FirstStartWritesTheFileAndAcceptsIt) {
    ASSERT_FALSE(std::filesystem::exists(HistPath()));
    TStage& s = MakeStage();
    EXPECT_TRUE(s.HistoryLoaded);
    EXPECT_EQ(s.LastStage, 0);
    EXPECT_EQ(Trace("save"), std::vector<std::string>{"HIST.DAT"});
    const std::vector<uint8_t> bytes = FileBytes(HistPath());
    EXPECT_EQ(int64_t(bytes.size()), FileSize);
    EXPECT_EQ(bytes, Saved(0, 1, 0));
    EXPECT_TRUE(Leftovers().empty());
    EXPECT_TRUE(Trace("msgbox").empty());

    // The destructor writes what the game holds then.
    s.LastStage = 2;
    s.HighScores[0] = 1234;
    Effect = false;
    StoredStage.reset();
    EXPECT_EQ(FileBytes(HistPath()), Saved(2, 0, 1234));
}

TEST_F(SaveData, RefusedFilesGiveTheirMessageAndStayAsTheyAre) {
    struct Case {
        const char* what;
        int64_t offset;
        bool refused;
        std::string message;
    } cases[] = {
        {"a move record", MoveRecordsAt + 10, false, ""},
        {"a high score", HighScoresAt + 4 * 3, true, std::string(DamagedHistoryMessage)},
        {"the version", 0, true, VersionMismatchMessage(3 ^ 0x40, 3)},
        {"the check value", FileSize - 1, true, std::string(DamagedHistoryMessage)},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = Saved(1, 1, 500);
        bytes[size_t(c.offset)] ^= 0x40;
        WriteBytes(HistPath(), bytes);
        const auto before = std::filesystem::last_write_time(HistPath());
        const size_t boxes = Trace("msgbox").size();
        TStage& s = MakeStage();
        EXPECT_EQ(s.HistoryLoaded, !c.refused) << c.what;
        if (c.refused) {
            ASSERT_EQ(Trace("msgbox").size(), boxes + 1) << c.what;
            EXPECT_EQ(Trace("msgbox").back(), AsTraced(MessageAboutFile(c.message, HistPath()))) << c.what;
        } else {
            EXPECT_EQ(s.HighScores[0], 500) << c.what;
        }
        StoredStage.reset();
        // A refused file is not written again, so the player can delete it.
        if (c.refused) {
            EXPECT_EQ(FileBytes(HistPath()), bytes) << c.what;
            EXPECT_EQ(std::filesystem::last_write_time(HistPath()), before) << c.what;
        }
    }

    // A file shorter than the layout reads short and fails the check.
    std::vector<uint8_t> shortened = Saved(1, 1, 0);
    shortened.resize(shortened.size() - 2008);
    WriteBytes(HistPath(), shortened);
    EXPECT_FALSE(MakeStage().HistoryLoaded);
    EXPECT_EQ(Trace("msgbox").back(), AsTraced(MessageAboutFile(DamagedHistoryMessage, HistPath())));
}

TEST_F(SaveData, EffectSwitch) {
    struct Case {
        int32_t stored;
        bool on;
    } cases[] = {{1, true}, {0, false}, {7, false}, {-1, false}};
    for (const Case& c : cases) {
        WriteBytes(HistPath(), Saved(1, c.stored, 0));
        Effect = !c.on;
        EXPECT_TRUE(MakeStage().HistoryLoaded) << c.stored;
        EXPECT_EQ(Effect, c.on) << c.stored;
        StoredStage.reset();
        // What is written back is the option as it stands: 1 or 0.
        EXPECT_EQ(FileBytes(HistPath()), Saved(1, c.on ? 1 : 0, 0)) << c.stored;
    }
}

TEST_F(SaveData, InterruptedSavesLeaveTheOldFileOrTheNew) {
    const platform::SaveStep steps[] = {platform::SaveStep::Create, platform::SaveStep::Write,
                                        platform::SaveStep::Flush, platform::SaveStep::Close,
                                        platform::SaveStep::Rename};
    for (const platform::SaveStep step : steps) {
        for (const platform::SaveFault fault : {platform::SaveFault::Fail, platform::SaveFault::Abandon}) {
            const std::string what =
                std::string(platform::SaveStepName(step)) + (fault == platform::SaveFault::Fail ? " fail" : " abandon");
            WriteBytes(HistPath(), Saved(1, 1, 0));
            TStage& s = MakeStage();
            ASSERT_TRUE(s.HistoryLoaded) << what;
            s.LastStage = 2;
            platform::SetSaveFaultHook(
                [step, fault](platform::SaveStep at) { return at == step ? fault : platform::SaveFault::None; });
            EXPECT_FALSE(s.SaveHistory()) << what;
            EXPECT_EQ(Trace("save-failed").back(), std::string("HIST.DAT ") + platform::SaveStepName(step)) << what;
            // The old file, whole, whatever the save left beside it.
            EXPECT_EQ(FileBytes(HistPath()), Saved(1, 1, 0)) << what;
            platform::SetSaveFaultHook({});
            StoredStage.reset();  // the destructor's save goes through
            EXPECT_EQ(FileBytes(HistPath()), Saved(2, 1, 0)) << what;
            // What a dead writer leaves is removed by the next start; a failed one leaves nothing.
            const std::vector<std::string> left = Leftovers();
            EXPECT_EQ(left.size(),
                      fault == platform::SaveFault::Abandon && step != platform::SaveStep::Create ? 1u : 0u)
                << what;
            for (const std::string& name : left) {
                EXPECT_TRUE(platform::IsTempFileName(name, platform::ReplacementPrefix)) << name;
                AgeFile(StoredDir->File(name));
            }
            // And the next start accepts it.
            EXPECT_TRUE(MakeStage().HistoryLoaded) << what;
            EXPECT_TRUE(Leftovers().empty()) << what;
            EXPECT_EQ(StoredStage->LastStage, 2) << what;
            StoredStage.reset();
        }
    }
}

TEST_F(SaveData, FirstStartWhereNothingCanBeWritten) {
    // The very first save fails: the new player still plays, with a fresh record in memory.
    platform::SetSaveFaultHook([](platform::SaveStep at) {
        return at == platform::SaveStep::Create ? platform::SaveFault::Fail : platform::SaveFault::None;
    });
    TStage& s = MakeStage();
    EXPECT_TRUE(s.HistoryLoaded);
    EXPECT_EQ(s.LastStage, 0);
    EXPECT_FALSE(std::filesystem::exists(HistPath()));
    // The player hears of it once, with the file, its folder and the reason; later failures
    // of the run reach only the trace.
    EXPECT_FALSE(s.SaveHistory());
    EXPECT_EQ(Trace("save-failed").size(), 2u);
    EXPECT_EQ(Trace("msgbox"), std::vector<std::string>{AsTraced(
                                   MessageAboutFile(SaveFailedMessage("Input/output error", false), HistPath()))});
    // Once the folder takes files again, the save of the end is written and accepted later.
    platform::SetSaveFaultHook({});
    StoredStage.reset();
    EXPECT_TRUE(MakeStage().HistoryLoaded);
}

}  // namespace
}  // namespace kibbo
