#pragma once
// The stage data of the content: data version, stage count, the scene byte of every stage, and
// where maps come from. The archive is reached through a small source interface so that the
// rules can be run on stages built in memory.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kibbo {

class TQAF;

class IStageSource {
public:
    virtual ~IStageSource() = default;
    virtual bool HasEntry(std::string_view name) const = 0;
    // The entry's whole data; nullopt when there is no such entry.
    virtual std::optional<std::vector<uint8_t>> LoadEntry(std::string_view name) const = 0;
    virtual int32_t EntryCount() const = 0;
};

// The content archive as a stage source.
class ArchiveStageSource final : public IStageSource {
public:
    explicit ArchiveStageSource(const TQAF& archive) : StoredArchive(archive) {}
    bool HasEntry(std::string_view name) const override;
    std::optional<std::vector<uint8_t>> LoadEntry(std::string_view name) const override;
    int32_t EntryCount() const override;

private:
    const TQAF& StoredArchive;
};

constexpr std::string_view VersionEntry = "A_VERSION";
constexpr std::string_view StageCountEntry = "STAGENUM";
constexpr std::string_view SceneMapEntry = "VISUALMAP";

// One little-endian 32-bit integer from at most the first 4 bytes; a shorter entry gives the
// bytes it has (the rest 0).
int32_t EntryInt32(std::span<const uint8_t> data);

struct StageData {
    int32_t DataVersion = 0;
    // The number of the last stage: stages are 0..StageCount.
    int32_t StageCount = 0;
    std::vector<uint8_t> SceneFlags;  // StageCount + 1 entries
    bool StageCountRepaired = false;  // STAGENUM was missing or absurd
};

// A_VERSION (missing: 0), STAGENUM and VISUALMAP (short or missing: the rest 0).
// STAGENUM missing, negative, or naming more stages than the archive has entries cannot be
// used: the stage count then becomes the run of maps Map000, Map001, ... that the archive
// really holds (at least stage 0), so that the game, the stage map and the save data stay
// within the content.
StageData ReadStageData(const IStageSource& source);

// Scene bits: the low four select the scenes before the stage, the high four those after it.
constexpr uint8_t BeforeSceneBits(uint8_t sceneFlags) { return sceneFlags & 15; }
constexpr bool HasAfterScenes(uint8_t sceneFlags) { return sceneFlags > 15; }

// The stage to continue from: LastStage, or 0 when it lies outside 0..StageCount (test play
// and the demonstration leave 9999 and 10000 there; an edited save can hold anything).
constexpr int32_t ContinueStage(int32_t lastStage, int32_t stageCount) {
    return lastStage < 0 || lastStage > stageCount ? 0 : lastStage;
}

}  // namespace kibbo
