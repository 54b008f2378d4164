#include "archive/qaf.h"
#include "board/stage_data.h"

namespace kibbo {

bool ArchiveStageSource::HasEntry(std::string_view name) const { return archive_.HasEntry(name); }

std::optional<std::vector<uint8_t>> ArchiveStageSource::LoadEntry(std::string_view name) const {
    return archive_.LoadEntry(name);
}

int32_t ArchiveStageSource::EntryCount() const { return archive_.EntryCount(); }

}  // namespace kibbo
