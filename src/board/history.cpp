/*
 * Turns save data into bytes and back, and updates a stage's record after a clear.
 * SerializeHistory and ParseHistory walk the same fields in the same order and both call
 * HistoryCheckValue, so a change to the layout must reach all three together. ParseHistory hands
 * the data over only when the sum agrees. The message functions just build text.
 */
#include "board/history.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "base/buffer_access.h"

namespace kibbo {

namespace {

void PutWord(std::vector<uint8_t>& out, int32_t value) {
    // The lowest byte goes first: 258 is written as 2, 1, 0, 0.
    const uint32_t v = uint32_t(value);
    for (int k = 0; k < 4; ++k) out.push_back(uint8_t(v >> (8 * k)));
}

// The running check value, fed term by term in file order.
class CheckSum {
public:
    void Weighted(int32_t value, uint8_t weight) { Sum += uint32_t(value) * weight; }
    // Only the bits set in mask count: 300 with mask 0xB5 adds 36.
    void Masked(int32_t value, uint8_t mask) { Sum += uint32_t(value) & mask; }
    uint32_t Value() const { return Sum; }

private:
    uint32_t Sum = HistoryCheck.Start;
};

}  // namespace

uint32_t HistoryCheckValue(const HistoryData& data) {
    const uint8_t* w = HistoryCheck.W;
    CheckSum sum;
    sum.Weighted(data.DataVersion, w[2]);
    sum.Weighted(data.LastStage, w[3]);
    sum.Weighted(data.EffectSwitch, w[2]);
    for (const StageRecord& stage : data.Stages) {
        sum.Masked(stage.BestSteps, w[0]);
        sum.Masked(stage.BestScore, w[1]);
    }
    // The weights repeat every four scores, so scores 0, 4 and 8 share w[0]; the spare slot stays
    // out because it is not stored.
    for (int32_t i = 0; i < HighScoreCount; ++i) sum.Weighted(data.HighScores[size_t(i)], w[i % 4]);
    return sum.Value();
}

std::vector<uint8_t> SerializeHistory(const HistoryData& data) {
    std::vector<uint8_t> out;
    // HistoryFileSize takes the highest stage number, hence the - 1: two records need 56 + 2 *
    // 2008 = 4072 bytes.
    out.reserve(size_t(HistoryFileSize(int32_t(data.Stages.size()) - 1)));
    PutWord(out, data.DataVersion);
    PutWord(out, data.LastStage);
    PutWord(out, data.EffectSwitch);
    for (const StageRecord& stage : data.Stages) {
        PutWord(out, stage.BestSteps);
        PutWord(out, stage.BestScore);
    }
    for (int32_t i = 0; i < HighScoreCount; ++i) PutWord(out, data.HighScores[size_t(i)]);
    // Move records need a loop of their own, since the layout puts the high scores between them
    // and the best values.
    for (const StageRecord& stage : data.Stages)
        out.insert(out.end(), stage.MoveRecord.begin(), stage.MoveRecord.end());
    PutWord(out, int32_t(HistoryCheckValue(data)));
    return out;
}

HistoryReadResult ParseHistory(std::span<const uint8_t> bytes, int32_t dataVersion, int32_t stageCount) {
    HistoryReadResult result;
    // result starts out as Damaged, so a return that sets no other status reports that.
    if (bytes.size() < 4 || stageCount < 0) return result;
    result.FileVersion = PeekLong(bytes, 0);
    if (result.FileVersion != dataVersion) {
        result.Status = HistoryStatus::VersionMismatch;
        return result;
    }
    // A file shorter than the layout (the content gained stages under the same version) cannot
    // hold what the check value covers.
    if (int64_t(bytes.size()) < HistoryFileSize(stageCount)) return result;

    HistoryData data;
    data.DataVersion = result.FileVersion;
    data.LastStage = PeekLong(bytes, 4);
    data.EffectSwitch = PeekLong(bytes, 8);
    data.Stages.resize(size_t(stageCount) + 1);
    size_t offset = 12;
    for (StageRecord& stage : data.Stages) {
        stage.BestSteps = PeekLong(bytes, int64_t(offset));
        stage.BestScore = PeekLong(bytes, int64_t(offset) + 4);
        offset += 8;
    }
    for (int32_t i = 0; i < HighScoreCount; ++i, offset += 4)
        data.HighScores[size_t(i)] = PeekLong(bytes, int64_t(offset));
    for (StageRecord& stage : data.Stages) {
        std::copy_n(bytes.begin() + ptrdiff_t(offset), MoveRecordBytes, stage.MoveRecord.begin());
        offset += MoveRecordBytes;
    }
    const uint32_t stored = uint32_t(PeekLong(bytes, int64_t(bytes.size()) - 4));
    if (HistoryCheckValue(data) != stored) return result;

    result.Status = HistoryStatus::Accepted;
    result.EffectOn = data.EffectSwitch == 1;
    result.Data = std::move(data);
    return result;
}

std::string VersionMismatchMessage(int32_t fileVersion, int32_t dataVersion) {
    return "セーブデータのバージョンが違います。\rHDのデータは Version " + std::to_string(fileVersion) + " 用で、\r" +
           "プログラムは Version " + std::to_string(dataVersion) + " です。\r" +
           "HIST.DAT を削除してから、もう一度始めてください。";
}

// The full stop is added here, so a reason ending in one would show two.
std::string UnreadableHistoryMessage(std::string_view reason) {
    return "セーブデータ(HIST.DAT)を読み込めません。\r"
           "The save data cannot be read: " +
           std::string(reason) + ".";
}

std::string SaveFailedMessage(std::string_view reason, bool oldFileKept) {
    if (!oldFileKept) {
        return "セーブデータを保存できませんでした。ゲームはこのまま続けられます。\r"
               "The save data could not be written: " +
               std::string(reason) + ". The game goes on.";
    }
    return "セーブデータを保存できませんでした。前回保存した記録はそのまま残っています。\r"
           "The save data could not be written: " +
           std::string(reason) + ". The game goes on; the file keeps what was saved before.";
}

std::optional<int32_t> StageCountOfHistorySize(int64_t size) {
    // Fixed is 56 and PerStage 2008. A size of 4072 leaves 4016, which is two records, so the
    // answer is 1; below 2064 not even stage 0 fits.
    constexpr int64_t Fixed = HistoryFileSize(-1);
    constexpr int64_t PerStage = HistoryFileSize(0) - Fixed;
    if (size < HistoryFileSize(0) || (size - Fixed) % PerStage != 0) return std::nullopt;
    const int64_t stages = (size - Fixed) / PerStage;
    if (stages > INT32_MAX) return std::nullopt;
    return int32_t(stages - 1);
}

HistoryData ResizeHistory(const HistoryData& data, int32_t stageCount) {
    HistoryData resized = data;
    // Records beyond the new count are dropped. A negative count is taken as 0, so stage 0
    // remains.
    resized.Stages.resize(size_t(std::max(stageCount, 0)) + 1);
    return resized;
}

void RecordClear(StageRecord& record, const BoardState& state) {
    // At most 1998 codes fit between the markers, as the end marker of a full record lands on
    // index 1999, the last byte. Three steps give 0xFF, three codes, then 0xAA at index 4.
    const int32_t n = std::clamp(state.Steps, 0, MaxRecordedSteps);
    record.MoveRecord[0] = MoveRecordStart;
    for (int32_t i = 1; i <= n; ++i) record.MoveRecord[size_t(i)] = state.MoveLog[size_t(i)];
    record.MoveRecord[size_t(n) + 1] = MoveRecordEnd;
    if (record.BestScore < state.StageScore) {
        record.BestSteps = state.Steps;
        record.BestScore = state.StageScore;
    }
    // This serves equal scores: 500 in 40 steps followed by 500 in 35 leaves 35. Right after a
    // higher score was stored above, the steps are equal and nothing changes.
    if (record.BestScore == state.StageScore && state.Steps < record.BestSteps) record.BestSteps = state.Steps;
}

}  // namespace kibbo
