/*
 * Sets up a game around its window and an optional stage archive, and keeps the stage records,
 * scores and map that the rest of the play works on. Construction loads the picture sheets, then
 * the stage data, then the saved history, and each step relies on the one before. LoadMap gathers
 * the bytes of a test play's stage file, if there is one, and hands them with the archive to
 * LoadMapData, which fills State. CollectHistory and TakeHistory copy records and scores out to a
 * save and back in.
 */
#include "rules/engine_texts.h"
#include "rules/stage.h"

#include <algorithm>
#include <filesystem>

#include "archive/qaf.h"
#include "platform/system.h"
#include "platform/trace.h"
#include "rules/stage_animator.h"
#include "board/stage_map.h"
#include "board/stage_text.h"
#include "runtime/files.h"

namespace kibbo {

namespace {

// An archive with no entries, for a game started without one.
class NoStageSource final : public IStageSource {
public:
    bool HasEntry(std::string_view) const override { return false; }
    std::optional<std::vector<uint8_t>> LoadEntry(std::string_view) const override { return std::nullopt; }
    int32_t EntryCount() const override { return 0; }
};

// More than any stage file the editor writes (300 bytes and the author text); a larger file is
// read only this far.
constexpr int64_t StageFileReadLimit = 1 << 20;

std::string FileNameOnly(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

// The history is loaded after the delegated constructor because parsing it needs DataVersion and
// StageCount, and a new player's first file is written from the records sized there.
TStage::TStage(IGameWindow& window, const TQAF* archive) : TStage(window, archive, DrawingOnly{}) {
    HistoryLoaded = LoadHistory();
}

TStage::TStage(IGameWindow& window, const TQAF* archive, DrawingOnly) : StoredWindow(&window), StoredArchive(archive) {
    // The animator receives this object before the sheets exist, so its constructor cannot draw
    // from them.
    Animator = std::make_unique<StageAnimator>(*this);
    StageNo = 1;
    State.TotalScore = 0;
    Sheets.BPARTS = std::make_unique<TBitmapX>(archive, "BPARTS");
    Sheets.AParts = std::make_unique<TBitmapX>(archive, "AParts");
    Sheets.PlayStage = std::make_unique<TBitmapX>(archive, "PlayStage");
    Sheets.Numeric = std::make_unique<TBitmapX>(archive, "Numeric");
    Sheets.Numeric2 = std::make_unique<TBitmapX>(archive, "Numeric2");
    Sheets.Numeric3 = std::make_unique<TBitmapX>(archive, "Numeric3");
    Sheets.Numeric4 = std::make_unique<TBitmapX>(archive, "Numeric4");
    Sheets.Key = std::make_unique<TBitmapX>(archive, "Key");
    if (archive) {
        LoadStageData(ArchiveStageSource(*archive));
    } else {
        LoadStageData(NoStageSource());
    }
}

TStage::~TStage() {
    // A history file that was refused at loading leaves HistoryLoaded false, so it is not
    // overwritten here with blank records.
    if (HistoryLoaded && HasWindow()) SaveHistory();
    if (RecordFile.Open) DiscardRecording();
}

void TStage::LoadStageData(const IStageSource& source) {
    const StageData data = ReadStageData(source);
    DataVersion = data.DataVersion;
    StageCount = data.StageCount;
    // Stages count from 0 to StageCount, so a count of 50 needs 51 records. The assignment blanks
    // earlier records and must therefore come before TakeHistory.
    StageRecords.assign(size_t(StageCount) + 1, StageRecord{});
    SceneFlags = data.SceneFlags;
}

MapLoadResult TStage::LoadMapData(const IStageSource& source, std::span<const uint8_t> stageFile) {
    MapLoadResult result = LoadStageMap(State, source, StageNo, PlayMode, StageCount, stageFile);
    ExitDisguised = result.ExitDisguised;
    ScrollX = result.ScrollX;
    // When no map is found, the author of the previous map stays.
    if (result.MapFound) Author = result.Author;
    if (PlayMode == PlayModeKind::TestRecord || PlayMode == PlayModeKind::TestReplay) VisitedLayer.fill(0);
    return result;
}

void TStage::LoadMap() {
    std::vector<uint8_t> stageFile;
    if (PlayMode == PlayModeKind::TestRecord || PlayMode == PlayModeKind::TestReplay) {
        const auto& params = platform::Params();
        const std::string path = params.empty() ? std::string() : params[0];
        const int64_t length = path.empty() ? -1 : FileLength(path);
        // Refusing leaves LoadMap before LoadMapData, so State still holds what it had when the
        // program is told to halt.
        auto refuse = [&](const std::string& message) {
            platform::MessageBox(MessageAboutFile(message, path), "Kibbo");
            if (StoredWindow) StoredWindow->HaltProgram();
        };
        if (length < 0) {
            // The editor always passes a file it has just saved; one that is not there gets a
            // message of its own instead of a failure deep in the platform.
            return refuse(UnreadableStageFileText(FileNameOnly(path)));
        }
        // The first resize caps the buffer at the read limit; the second cuts it to the count
        // actually read, so unread zero bytes are not taken for stage data.
        stageFile.resize(size_t(std::min(length, StageFileReadLimit)));
        stageFile.resize(size_t(ReadFileAt(path, stageFile, 0)));
        // The designers' text form is read by its content, whatever the file's name: a text
        // stage played as binary would be a random field with no player.
        if (LooksLikeStageText(stageFile)) {
            StageFile stage;
            std::string error;
            if (!ParseStageText(std::string_view(reinterpret_cast<const char*>(stageFile.data()), stageFile.size()),
                                stage, error)) {
                return refuse(TextStageFileText(FileNameOnly(path), error));
            }
            // From here a text stage is the same binary form as any other. The minimum size is
            // checked only for binary files, since the length of a text says nothing about its
            // map.
            stageFile = StageBinary(stage);
        } else if (length < int64_t(MapMinimumBytes)) {
            return refuse(OldStageFileText(FileNameOnly(path)));
        }
    }
    // In the other play modes stageFile is still empty here.
    if (StoredArchive) {
        LoadMapData(ArchiveStageSource(*StoredArchive), stageFile);
    } else {
        LoadMapData(NoStageSource(), stageFile);
    }
}

// The effect switch is passed in because the window holds it, not this object.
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
    // Only the stages both sides have are copied: with 51 records here and 41 in the data, the
    // last 10 keep their values.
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

// With no archive, every stage number counts as having a map.
bool TStage::HasStageMap(int32_t stage) const { return !StoredArchive || StoredArchive->HasEntry(MapEntryName(stage)); }

// The pointer leads into StageRecords itself: it shows later changes and is valid only until
// LoadStageData assigns the records anew. A stage out of range gives null, which callers must
// check.
const StageRecord* TStage::RecordOf(int32_t stage) const {
    if (stage < 0 || size_t(stage) >= StageRecords.size()) return nullptr;
    return &StageRecords[size_t(stage)];
}

}  // namespace kibbo
