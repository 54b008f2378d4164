#pragma once
// HIST.DAT, the save data, as bytes: the stage records, the high-score table and the check value
// that guards them. N = StageCount; all integers 32-bit little-endian:
//   0 data version, 4 LastStage, 8 effect switch (1 on)
//   12 per stage 0..N: best steps, best stage score
//   12 + 8(N+1) ten high scores
//   52 + 8(N+1) per stage: the 2000-byte move record
//   52 + 2008(N+1) check value; the file is 56 + 2008(N+1) bytes.
#include <array>
#include <optional>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_state.h"

namespace kibbo {

constexpr int32_t MoveRecordBytes = 2000;
constexpr int32_t MaxRecordedSteps = 1998;
constexpr uint8_t MoveRecordStart = 0xFF;
constexpr uint8_t MoveRecordEnd = 0xAA;
constexpr int32_t HighScoreCount = 10;  // stored; one more spare slot lives in memory
constexpr std::string_view HistoryFileName = "HIST.DAT";

// The record of one stage, 2008 bytes in the save data.
struct StageRecord {
    // Byte 0 = 0xFF, then the direction codes of the last clear, then 0xAA; bytes after the end
    // marker keep what an older, longer clear left there.
    std::array<uint8_t, MoveRecordBytes> MoveRecord{};
    int32_t BestSteps = 0;
    int32_t BestScore = 0;  // 0: no record yet
};

// The check value is a wrapping sum from a start value with four 8-bit weights. They are odd so
// that any change of a high score or a header field changes the sum; best steps and scores
// count only through the bits the weights select, and the move records not at all.
struct HistoryCheckKey {
    uint32_t Start;
    uint8_t W[4];
};
constexpr HistoryCheckKey HistoryCheck = {0x6B1D0E35u, {0xB5, 0x6D, 0x2F, 0xD3}};

struct HistoryData {
    int32_t DataVersion = 0;
    int32_t LastStage = 0;
    int32_t EffectSwitch = 1;
    std::vector<StageRecord> Stages;                       // StageCount + 1
    std::array<int32_t, HighScoreCount + 1> HighScores{};  // [10] is the spare slot, not stored
};

constexpr int64_t HistoryFileSize(int32_t stageCount) { return 56 + 2008 * (int64_t(stageCount) + 1); }

uint32_t HistoryCheckValue(const HistoryData& data);
std::vector<uint8_t> SerializeHistory(const HistoryData& data);

enum class HistoryStatus {
    Accepted,
    VersionMismatch,  // the file belongs to another data version
    Damaged,          // wrong check value, or shorter than the layout
};

struct HistoryReadResult {
    HistoryStatus Status = HistoryStatus::Damaged;
    int32_t FileVersion = 0;
    HistoryData Data;       // filled only when accepted
    bool EffectOn = false;  // exactly when the stored switch is 1
};

// Reads the save data of a content with stages 0..stageCount. The version is checked first; the
// stored check value is the file's last 4 bytes, as the reader has always taken it.
HistoryReadResult ParseHistory(std::span<const uint8_t> bytes, int32_t dataVersion, int32_t stageCount);

std::string VersionMismatchMessage(int32_t fileVersion, int32_t dataVersion);
constexpr std::string_view DamagedHistoryMessage =
    "セーブデータが壊れています。\rセーブデータ(HIST.DAT)を一旦消去し、\rゲームを再度始めてください。";
// A file that is there but cannot be read (permissions, a folder in its place): it is not
// damaged, and nothing asks the player to delete it. reason: the system's words.
std::string UnreadableHistoryMessage(std::string_view reason);
// A save that failed (a full disk, permissions); the game goes on, and an old file, when there
// is one, stays as it was.
std::string SaveFailedMessage(std::string_view reason, bool oldFileKept);

// The stage count N whose layout is exactly this long (56 + 2008(N+1) bytes), if any.
std::optional<int32_t> StageCountOfHistorySize(int64_t size);
// Save data of another stage count in the layout of stageCount: the header, the high scores and
// the records of the stages both have are kept; new stages start empty.
HistoryData ResizeHistory(const HistoryData& data, int32_t stageCount);

// The record of a cleared stage in normal play: the move record is written on every clear; the
// best record is replaced by a higher score, or at equal score by fewer steps.
void RecordClear(StageRecord& record, const BoardState& state);

}  // namespace kibbo
