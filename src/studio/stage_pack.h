#pragma once
// Pack: a stage added to a content folder (a folder with the archive manifest qaf-manifest.txt,
// as `kibbo-qaf extract ARCHIVE DIR` writes one) as its next stage, and the archive rebuilt from
// that manifest in one step. The stage's map goes to DIR/stages/, the manifest gains its MapNNN
// line, STAGENUM counts it and VISUALMAP gets its scene byte. If the archive cannot be built,
// every file of the folder is put back as it was.
#include <cstdint>
#include <string>

#include "board/stage_text.h"

namespace kibbo::studio {

struct PackResult {
    bool Packed = false;
    int32_t StageNo = 0;
    std::string Error;
};

// packer: the kibbo-qaf program, run with an argument list (never through a shell); archive:
// the archive to rebuild, replaced as one step.
PackResult PackStage(const StageFile& stage, const std::string& contentDir, const std::string& archive,
                     const std::string& packer);

}  // namespace kibbo::studio
