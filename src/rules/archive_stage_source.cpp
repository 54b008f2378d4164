/*
 * Answers a stage source's questions from an archive: each call goes straight to StoredArchive and
 * its answer comes back unchanged.
 */
#include "archive/qaf.h"
#include "board/stage_data.h"

namespace kibbo {

bool ArchiveStageSource::HasEntry(std::string_view name) const { return StoredArchive.HasEntry(name); }

std::optional<std::vector<uint8_t>> ArchiveStageSource::LoadEntry(std::string_view name) const {
    return StoredArchive.LoadEntry(name);
}

int32_t ArchiveStageSource::EntryCount() const { return StoredArchive.EntryCount(); }

}  // namespace kibbo
