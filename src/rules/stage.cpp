#include "rules/stage.h"

#include <algorithm>

namespace kibbo {

TStage::~TStage() = default;

void TStage::LoadStageData(const IStageSource& source) {
    const StageData data = ReadStageData(source);
    DataVersion = data.DataVersion;
    StageCount = data.StageCount;
    StageRecords.assign(size_t(StageCount) + 1, StageRecord{});
    SceneFlags = data.SceneFlags;
}

MapLoadResult TStage::LoadMapData(const IStageSource& source, std::span<const uint8_t> stageFile) {
    MapLoadResult result = LoadStageMap(State, source, StageNo, PlayMode, StageCount, stageFile);
    ExitDisguised = result.ExitDisguised;
    ScrollX = result.ScrollX;
    if (result.MapFound) Author = result.Author;
    if (PlayMode == PlayModeKind::TestRecord || PlayMode == PlayModeKind::TestReplay) VisitedLayer.fill(0);
    return result;
}

HistoryData TStage::CollectHistory(bool effectOn) const {
    HistoryData data;
    data.DataVersion = DataVersion;
    data.LastStage = LastStage;
    data.EffectSwitch = effectOn ? 1 : 0;
    data.Stages = StageRecords;
    data.HighScores = HighScores;
    return data;
}

void TStage::TakeHistory(const HistoryData& data) {
    LastStage = data.LastStage;
    const size_t n = std::min(StageRecords.size(), data.Stages.size());
    std::copy_n(data.Stages.begin(), n, StageRecords.begin());
    // The spare slot is not saved; it keeps what it had.
    std::copy_n(data.HighScores.begin(), HighScoreCount, HighScores.begin());
}

void TStage::RecordStageClear() {
    if (StageNo < 0 || size_t(StageNo) >= StageRecords.size()) return;
    RecordClear(StageRecords[size_t(StageNo)], State);
}

uint8_t TStage::SceneFlagsOf(int32_t stage) const {
    if (stage < 0 || size_t(stage) >= SceneFlags.size()) return 0;
    return SceneFlags[size_t(stage)];
}

}  // namespace kibbo
