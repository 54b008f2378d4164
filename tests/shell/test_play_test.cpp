// Test play for the stage editor through the whole program: a recorded test play writes its
// .DID beside the stage file, and a replay of a recording ends with its verdict.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "common/file_bytes.h"
#include "content/fixtures.h"
#include "board/history.h"
#include "board/stage_replay.h"
#include "platform/file_writes.h"
#include "board/stage_text.h"
#include "support/game_run.h"
#include "support/script_builder.h"
#include "support/test_content.h"

namespace kibbo {
namespace {

using testing::FileBytes;
using testing::GameRun;
using testing::GameRunOptions;
using testing::RunGame;
using testing::TestContent;
using testing::TraceLine;
using testing::WalledMap;
using testing::WriteBytes;

// A room of 16 by 10 with a bomb that is never touched (so no bonus: the stage score stays 0)
// and the exit 37 steps away: 15 right, 9 down, 13 left.
testing::TestMap LongWalk() { return WalledMap(1, 1, 18, 12, {"P", "", "", "", "", "r", "", "", "", "__E"}); }

std::string Taps(uint32_t from, const std::string& key, int count, uint32_t every = 400) {
    std::string out;
    for (int i = 0; i < count; ++i) out += std::to_string(from + uint32_t(i) * every) + " tap " + key + "\n";
    return out;
}

class TestPlay : public ::testing::Test {
protected:
    void SetUp() override {
        StoredDir = std::make_unique<content::TempDir>("kibbo-testplay");
        Content.Stages.push_back(WalledMap(3, 3, 12, 9, {"P"}));
        testing::WriteContent(StoredDir->Path(), Content);
        StoredStageFile = StoredDir->File("LONG.STG");
        WriteBytes(StoredStageFile, testing::MapBytes(LongWalk()));
    }
    GameRun Run(const std::string& script, std::vector<std::string> params, uint32_t until = 120000) {
        GameRunOptions options;
        options.Script = script;
        options.UntilMs = until;
        options.Params = std::move(params);
        return RunGame(StoredDir->Path() + "/", options);
    }

    std::unique_ptr<content::TempDir> StoredDir;
    TestContent Content;
    std::string StoredStageFile;
};

// The 37 steps of LongWalk, spaced so that each begins after the last has ended.
std::string WalkToTheExit(uint32_t from) {
    return Taps(from, "Right", 15) + Taps(from + 6000, "Down", 9) + Taps(from + 9600, "Left", 13);
}
// The walk's codes as the recording holds them.
std::vector<uint8_t> WalkCodes() {
    std::vector<uint8_t> codes(15, 0);
    codes.insert(codes.end(), 9, 3);
    codes.insert(codes.end(), 13, 1);
    return codes;
}
// After the clear a recorded test play shows the visited cells until a click.
const std::string ClickPastTheClear = testing::ClickToGoOn("+2500");
// The popup menu opened with a right click over the board, then an item chosen.
std::string Menu(uint32_t at, const std::string& item) { return testing::ScriptBuilder().At(at).SystemMenu(item); }

// The trace line just before "exit".
std::string Verdict(const GameRun& run) {
    if (run.Trace.size() < 2 || run.Trace.back().Event != "exit") return "";
    const auto& line = run.Trace[run.Trace.size() - 2];
    return line.Event + " " + line.Args;
}

TEST_F(TestPlay, ARecordedClearLeavesItsDidBesideTheStageAndTheVerifierReplaysIt) {
    HistoryData saved;
    saved.DataVersion = 3;
    saved.LastStage = 0;
    saved.Stages.assign(1, StageRecord{});
    WriteBytes(StoredDir->File("HIST.DAT"), SerializeHistory(saved));

    const GameRun run = Run(WalkToTheExit(5000) + testing::ClickToGoOn("22100"), {StoredStageFile});
    EXPECT_FALSE(run.ReachedEnd) << run.Text();
    EXPECT_EQ(run.Args("exit"), std::vector<std::string>{"0"});
    // 37 codes, the end marker, Steps 37 and StageScore 0.
    const std::vector<uint8_t> did = FileBytes(StoredDir->File("LONG.DID"));
    ASSERT_EQ(did.size(), 49u) << run.Text();
    EXPECT_EQ(std::vector<uint8_t>(did.end() - 12, did.end()),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0x25, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(did, RecordingBytes(WalkCodes(), 37, 0));
    // No temporary file stays behind (the single-instance lock is not one of the stage's files).
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(StoredDir->Path())) {
        if (entry.path().filename() != "VELMOR_KIBBO.lock") names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"HIST.DAT", "KIBBO.QAF", "LONG.DID", "LONG.STG"}));
    // HIST.DAT only by the closing program, not by the result, and the stage to continue from
    // is still the player's own.
    const TraceLine* result = run.First("result", "9999 37 0 0");
    ASSERT_NE(result, nullptr) << run.Text();
    EXPECT_EQ(run.Lines("save").size(), 1u) << run.Text();
    const HistoryReadResult after = ParseHistory(FileBytes(StoredDir->File("HIST.DAT")), 3, 0);
    ASSERT_EQ(after.Status, HistoryStatus::Accepted);
    EXPECT_EQ(after.Data.LastStage, 0);

    // The verifier: the same program with the stage and the recording, on its own.
    const GameRun replay = Run("", {StoredStageFile, StoredDir->File("LONG.DID")});
    EXPECT_FALSE(replay.ReachedEnd) << replay.Text();
    EXPECT_EQ(Verdict(replay), "cleared 37 0") << replay.Text();
    EXPECT_EQ(replay.Args("exit"), std::vector<std::string>{"0"});
}

TEST_F(TestPlay, StepsTakenBackAreTakenOutOfTheRecording) {
    struct Case {
        const char* what;
        std::string prelude;  // before the walk to the exit from 8000
    } cases[] = {
        // Two steps right, one taken back; the walk's last step right then only turns the
        // player at the wall, so 37 steps stand, and the next step overwrites the taken-back one.
        {"BackOne", Taps(5000, "Right", 2) + Menu(6000, "BackOne")},
        // A longer attempt given up: the recording starts again from its beginning.
        {"ReTry", Taps(4000, "Down", 3) + Menu(5500, "ReTry")},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(StoredDir->File("LONG.DID"));
        const GameRun run = Run(c.prelude + WalkToTheExit(11000) + testing::ClickToGoOn("28100"), {StoredStageFile});
        EXPECT_TRUE(run.Has("menu", c.what)) << c.what << "\n" << run.Text();
        Recording recording;
        std::string error;
        ASSERT_TRUE(ParseRecording(FileBytes(StoredDir->File("LONG.DID")), recording, error))
            << c.what << ": " << error;
        EXPECT_EQ(recording.Codes, WalkCodes()) << c.what;
        EXPECT_EQ(recording.Steps, 37) << c.what;
        const GameRun replay = Run("", {StoredStageFile, StoredDir->File("LONG.DID")});
        EXPECT_EQ(Verdict(replay), "cleared 37 0") << c.what << "\n" << replay.Text();
    }
}

TEST_F(TestPlay, TheVerifierEndsWithTheVerdictAndItsStatus) {
    // Five steps right to the exit; no bomb, so the clear adds 1000 to the stage score.
    const std::string stage = StoredDir->File("SHORT.STG");
    WriteBytes(stage, testing::MapBytes(WalledMap(3, 3, 10, 5, {"P____E"})));
    const std::vector<uint8_t> trailer = {0xFF, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0, 0xE8, 3, 0, 0};
    auto with = [&](std::vector<uint8_t> codes, bool marked) {
        if (marked) codes.insert(codes.end(), trailer.begin(), trailer.end());
        return codes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> recording;
        std::string verdict;
        int status;
        std::string why;  // the line after the verdict with --why
    } cases[] = {
        {"complete", with({0, 0, 0, 0, 0}, true), "cleared 5 1000", 0, ""},
        {"a pause on the way", with({0, 4, 0, 0, 0, 0}, true), "cleared 5 1000", 0, ""},
        {"the marker too early", with({0, 0}, true), "not-cleared 2 0", 1,
         "diverged at step 3 (6,4): the end marker comes before the stage is cleared"},
        {"no marker, the file ends", with({0, 4, 0}, false), "not-cleared 2 0", 1,
         "diverged at step 3 (6,4): the recording ends before the stage is cleared"},
        {"a step into the wall", with({0, 2, 0, 0, 0}, true), "not-cleared 1 0", 1,
         "diverged at step 2 (5,4): U moves nothing: (5,3) holds '#' stone wall"},
        {"a byte that is no action", with({0, 9, 0, 0, 0}, true), "not-cleared 1 0", 1,
         "diverged at step 2 (5,4): byte 1 (9) is no action"},
        {"empty", {}, "not-cleared 0 0", 1, "diverged at step 1 (4,4): the recording ends before the stage is cleared"},
        {"a trailer that promises more",
         with({0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0, 0xE9, 3, 0, 0}, false), "cleared 5 1000", 0,
         "diverged at step 5 (8,4): the stage is cleared with 5 steps and score 1000; the trailer "
         "promises 5 steps and score 1001"},
    };
    for (const Case& c : cases) {
        const std::string did = StoredDir->File("SHORT.DID");
        WriteBytes(did, c.recording);
        const GameRun run = Run("", {stage, did});
        EXPECT_FALSE(run.ReachedEnd) << c.what << "\n" << run.Text();
        EXPECT_EQ(Verdict(run), c.verdict) << c.what << "\n" << run.Text();
        EXPECT_EQ(run.Status, c.status) << c.what;
        EXPECT_EQ(run.Args("exit"), std::vector<std::string>{std::to_string(c.status)}) << c.what;
        // Ended at once: no waiting for a player who is not there.
        EXPECT_LT(run.EndMs, 20000u) << c.what;

        // --why: the same verdict, then where the recording goes wrong, just before the exit.
        GameRunOptions options;
        options.UntilMs = 120000;
        options.Params = {stage, did};
        options.ExplainReplays = true;
        const GameRun why = RunGame(StoredDir->Path() + "/", options);
        std::vector<std::string> tail;
        for (size_t i = why.Trace.size() >= 3 ? why.Trace.size() - 3 : 0; i < why.Trace.size(); ++i)
            tail.push_back(why.Trace[i].Event + " " + why.Trace[i].Args);
        const std::string exitLine = "exit " + std::to_string(c.status);
        const std::vector<std::string> expected =
            c.why.empty() ? std::vector<std::string>{tail.empty() ? "" : tail.front(), c.verdict, exitLine}
                          : std::vector<std::string>{c.verdict, c.why, exitLine};
        EXPECT_EQ(tail, expected) << c.what << "\n" << why.Text();
        EXPECT_EQ(why.Status, c.status) << c.what;
    }
}

TEST_F(TestPlay, WithAPlayerAReplayThatRanOutStandsStillUntilTheWindowCloses) {
    const std::string stage = StoredDir->File("SHORT.STG");
    WriteBytes(stage, testing::MapBytes(WalledMap(3, 3, 10, 5, {"P____E"})));
    const std::string did = StoredDir->File("SHORT.DID");
    WriteBytes(did, {0, 4, 0});
    GameRunOptions options;
    options.Script = testing::ClickToGoOn("5000") + "6000 tap Right\n30000 quit\n";
    options.UntilMs = 60000;
    options.Params = {stage, did};
    options.PlayerPresent = true;
    const GameRun run = RunGame(StoredDir->Path() + "/", options);
    EXPECT_FALSE(run.ReachedEnd) << run.Text();
    // Two steps and then nothing, neither from the file's end nor from the player's keys and
    // clicks; the window closes when the player closes it.
    EXPECT_EQ(run.Args("score"), (std::vector<std::string>{"0 0 1", "0 0 2"})) << run.Text();
    EXPECT_GE(run.EndMs, 30000u);
    EXPECT_EQ(Verdict(run), "not-cleared 2 0") << run.Text();
    EXPECT_EQ(run.Status, 0);
}

// Where the recording cannot be made, the play goes on unrecorded and the player hears it once,
// in words that name the files; the stage file is never touched.
TEST_F(TestPlay, NoRecordingCanBeMadeThePlayerIsToldOnceAndTheStageFileStays) {
    const std::string longName(253, 'A');  // with ".DID" beyond what a name may hold
    std::filesystem::create_directory(StoredDir->File("FOLDER.DID"));
    struct Case {
        const char* what;
        std::string stage;
        std::vector<std::string> named;  // in the message
    } cases[] = {
        {"the stage file is its own recording", "OWN.DID", {"OWN.DID"}},
        {"the same in other letters", "own.did", {"own.did", "own.DID"}},
        {"the recording's name is a folder", "FOLDER.STG", {"FOLDER.DID"}},
        {"the recording's name is too long", longName, {longName + ".DID"}},
    };
    for (const Case& c : cases) {
        const std::string stage = StoredDir->File(c.stage);
        const std::vector<uint8_t> bytes = testing::MapBytes(LongWalk());
        WriteBytes(stage, bytes);
        // A restart of the stage on the way does not repeat the message.
        const GameRun run = Run(Menu(4000, "ReTry") + WalkToTheExit(7500) + "26000 click 320 240\n", {stage});
        EXPECT_TRUE(run.Has("menu", "ReTry")) << c.what << "\n" << run.Text();
        EXPECT_NE(run.First("result", "9999 37 0 0"), nullptr) << c.what << "\n" << run.Text();
        ASSERT_EQ(run.Args("msgbox").size(), 1u) << c.what << "\n" << run.Text();
        for (const std::string& name : c.named) {
            EXPECT_NE(run.Args("msgbox")[0].find(name), std::string::npos) << c.what << ": " << name;
        }
        EXPECT_EQ(FileBytes(stage), bytes) << c.what;
        EXPECT_TRUE(std::filesystem::is_directory(StoredDir->File("FOLDER.DID"))) << c.what;
        for (const auto& entry : std::filesystem::directory_iterator(StoredDir->Path())) {
            EXPECT_NE(entry.path().extension(), ".tmp") << c.what << ": " << entry.path();
        }
        std::filesystem::remove(stage);
    }
}

// A full disk during the play or at the clear used to leave an empty .DID in place of the good
// one: the old recording stays, the temporary file goes, and player and trace are told.
TEST_F(TestPlay, ARecordingThatCannotBeWrittenKeepsTheOldOne) {
    const std::vector<uint8_t> oldCodes = {0, 0, 3};
    const std::vector<uint8_t> old = RecordingBytes(oldCodes, 3, 0);
    // The recording's writes fail from the nth on; the save data's do not.
    // Both temporary files are KDxxxx.tmp; the save data go out in one write of the whole file,
    // a recording's writes are a step or its 12-byte trailer.
    auto isRecording = [](int fd, std::span<const uint8_t> bytes) {
        std::error_code error;
        const auto target = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
        return target.filename().string().rfind("KD", 0) == 0 && bytes.size() <= 12;
    };
    for (const int failFrom : {1, 20, 38}) {
        WriteBytes(StoredDir->File("LONG.DID"), old);
        int writes = 0;
        platform::SetWriteHook(
            [&](int fd, std::span<const uint8_t> bytes) { return !isRecording(fd, bytes) || ++writes < failFrom; });
        const GameRun run = Run(WalkToTheExit(5000) + "22100 click 320 240\n", {StoredStageFile});
        platform::SetWriteHook({});
        EXPECT_NE(run.First("result", "9999 37 0 0"), nullptr) << failFrom << "\n" << run.Text();
        const std::string step = "LONG.DID write";
        EXPECT_EQ(run.Args("save-failed"), std::vector<std::string>{step}) << failFrom << "\n" << run.Text();
        ASSERT_EQ(run.Args("msgbox").size(), 1u) << failFrom << "\n" << run.Text();
        EXPECT_NE(run.Args("msgbox")[0].find("LONG.DID"), std::string::npos);
        EXPECT_EQ(FileBytes(StoredDir->File("LONG.DID")), old) << failFrom;
        for (const auto& entry : std::filesystem::directory_iterator(StoredDir->Path())) {
            EXPECT_NE(entry.path().extension(), ".tmp") << failFrom << ": " << entry.path();
        }
    }
}

// A game killed during a test play leaves its temporary recording behind; the next test play
// removes such leftovers of ours, and nothing else.
TEST_F(TestPlay, LeftoverTemporaryRecordingsAreRemoved) {
    const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const char* name : {"KD12AB.tmp", "KDNOTE.tmp", "KD12AB.txt", "OTHER.tmp"}) {
        WriteBytes(StoredDir->File(name), {1, 2, 3});
        std::filesystem::last_write_time(StoredDir->File(name), past);
    }
    Run(WalkToTheExit(5000) + "22100 click 320 240\n", {StoredStageFile});
    EXPECT_FALSE(std::filesystem::exists(StoredDir->File("KD12AB.tmp")));
    for (const char* name : {"KDNOTE.tmp", "KD12AB.txt", "OTHER.tmp"}) {
        EXPECT_TRUE(std::filesystem::exists(StoredDir->File(name))) << name;
    }
    EXPECT_EQ(FileBytes(StoredDir->File("LONG.DID")), RecordingBytes(WalkCodes(), 37, 0));
}

TEST_F(TestPlay, ATextStageFileIsPlayedRecordedAndVerifiedAsItsBinaryForm) {
    // LongWalk in the designers' text form, under a name that says nothing of its form.
    StageFile stage;
    std::string error;
    ASSERT_TRUE(ParseStageBinary(testing::MapBytes(LongWalk()), stage, error)) << error;
    std::string text;
    ASSERT_TRUE(FormatStageText(stage, text, error)) << error;
    const std::string textStage = StoredDir->File("walk.txt");
    WriteBytes(textStage, std::vector<uint8_t>(text.begin(), text.end()));

    const GameRun run = Run(WalkToTheExit(5000) + "22100 click 320 240\n", {textStage});
    EXPECT_TRUE(run.Has("result", "9999 37 0 0")) << run.Text();
    EXPECT_EQ(FileBytes(StoredDir->File("walk.DID")), RecordingBytes(WalkCodes(), 37, 0));
    const GameRun replay = Run("", {textStage, StoredDir->File("walk.DID")});
    EXPECT_EQ(Verdict(replay), "cleared 37 0") << replay.Text();
    EXPECT_EQ(replay.Status, 0);
}

TEST_F(TestPlay, AStageFileInNeitherFormIsRefusedWithItsMessage) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;  // the start of the message box
    } cases[] = {
        {"text with a fault",
         {'a', 'u', 't', 'h', 'o', 'r', ':', ' ', 'x', '\n', 'm', 'a', 'p', '\n'},
         "ステージファイル BAD.STG は正しいステージの形式ではありません。\\rThe stage file BAD.STG is not a stage: the "
         "map has 0 rows"},
        {"binary, too short", std::vector<uint8_t>(120, 0), "BAD.STGは、Version４以前のファイルです。"},
    };
    for (const Case& c : cases) {
        WriteBytes(StoredDir->File("BAD.STG"), c.bytes);
        WriteBytes(StoredDir->File("BAD.DID"), {0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0});
        const GameRun run = Run("", {StoredDir->File("BAD.STG"), StoredDir->File("BAD.DID")});
        ASSERT_EQ(run.Args("msgbox").size(), 1u) << c.what << "\n" << run.Text();
        const std::string box = run.Args("msgbox")[0];
        EXPECT_EQ(box.rfind(c.message, 0), 0u) << c.what << "\n" << box;
        EXPECT_NE(box.find("\\rFile: BAD.STG\\rFolder: " + StoredDir->Path() + "/"), std::string::npos) << box;
        EXPECT_EQ(run.Status, 1) << c.what;
        EXPECT_TRUE(run.Args("cleared").empty() && run.Args("not-cleared").empty()) << c.what;
    }
}

}  // namespace
}  // namespace kibbo
