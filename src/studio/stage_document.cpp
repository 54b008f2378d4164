/*
 * Keeps one stage under edit and moves it between memory and disk. A change runs inside an edit:
 * BeginEdit pushes a snapshot on the undo stack, Changed marks the document dirty and moves the
 * revision, and CommitEdit keeps or drops the snapshot. A setter that finds no edit open makes one
 * of its own, so callers group several changes by putting them between BeginEdit and CommitEdit.
 * Undo and Redo exchange the whole stage with the top of their stacks.
 */
#include "studio/stage_document.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/save_file.h"

namespace kibbo::studio {

namespace {

// More than any stage (300 bytes and the author text); larger files are not stages.
constexpr std::uintmax_t StageFileLimit = 1 << 20;

bool ReadSmallFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // The error code is tested before size is used, because file_size returns the largest
    // uintmax_t when it fails. Directories and devices are refused here as well.
    if (ec || !std::filesystem::is_regular_file(path, ec)) {
        error = path + ": cannot be read";
        return false;
    }
    if (size > StageFileLimit) {
        error = path + ": too large for a stage file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that did not open has failbit set, so it is reported here and not taken for an empty
    // one.
    if (!in.good() && !in.eof()) {
        error = path + ": cannot be read";
        return false;
    }
    return true;
}

}  // namespace

StageForm FormOfPath(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    // Only A to Z are folded, whatever the locale: "A.TXT" is text, while a name with no extension
    // is binary.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return extension == ".txt" ? StageForm::Text : StageForm::Binary;
}

StageFile TemplateStage() {
    StageFile stage;
    for (int32_t x = 0; x < BoardWidth; ++x)
        for (int32_t y = 0; y < BoardHeight; ++y)
            SetCell(stage.Cells, x, y, IsInner(x, y) ? CellCode::Floor : uint8_t(1));
    SetCell(stage.Cells, 2, 2, CellCode::Start);
    SetCell(stage.Cells, 17, 11, CellCode::OpenExit);
    return stage;
}

std::string RecordingPathFor(const std::string& stagePath) {
    std::filesystem::path did(stagePath);
    did.replace_extension(".DID");
    return did.string();
}

// An edit still open is dropped with its snapshot. The revision moves on instead of restarting, so
// an observer that remembers an earlier number still sees a change.
void StageDocument::New() {
    StoredStage = TemplateStage();
    StoredPath.clear();
    StoredDirty = false;
    StoredEditOpen = false;
    StoredUndo.clear();
    StoredRedo.clear();
    Recording.reset();
    ++StoredRevision;
}

bool StageDocument::Open(const std::string& path, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadSmallFile(path, bytes, error)) return false;
    // Parsing fills a local, and members are touched only once it has succeeded; that is what
    // keeps the current stage and history when Open fails.
    StageFile stage;
    if (!ParseStageAny(bytes, stage, error)) {
        error = path + ": " + error;
        return false;
    }
    StoredStage = stage;
    StoredPath = path;
    StoredDirty = false;
    StoredEditOpen = false;
    StoredUndo.clear();
    StoredRedo.clear();
    Recording.reset();
    // A recording beside the stage belongs to it.
    std::vector<uint8_t> did;
    // The recording is optional: when it cannot be read, the stage still opens and the reason is
    // discarded.
    std::string ignored;
    if (std::filesystem::exists(RecordingPathFor(path)) && ReadSmallFile(RecordingPathFor(path), did, ignored))
        Recording = did;
    ++StoredRevision;
    return true;
}

bool StageDocument::Save(const std::string& path, std::string& error) {
    const std::string target = path.empty() ? StoredPath : path;
    if (target.empty()) {
        error = "the stage has no file name yet";
        return false;
    }
    std::vector<uint8_t> bytes;
    if (FormOfPath(target) == StageForm::Text) {
        std::string text;
        if (!FormatStageText(StoredStage, text, error)) return false;
        bytes.assign(text.begin(), text.end());
    } else {
        bytes = StageBinary(StoredStage);
    }
    const platform::ReplaceResult result = platform::ReplaceFile(target, bytes);
    if (!result.Written) {
        error = target + ": could not be written (" + SaveStepName(result.FailedAt) + ")";
        return false;
    }
    // The recording of a test play of these very cells goes beside them.
    if (Recording) {
        const platform::ReplaceResult did = platform::ReplaceFile(RecordingPathFor(target), *Recording);
        if (!did.Written) {
            error = RecordingPathFor(target) + ": could not be written (" + SaveStepName(did.FailedAt) + ")";
            return false;
        }
    }
    // Reached only when every write succeeded. If just the recording fails, the stage file has
    // been replaced already, but the document keeps its former path and dirty flag.
    StoredPath = target;
    StoredDirty = false;
    return true;
}

bool StageDocument::Same(const StageFile& a, const StageFile& b) const {
    return a.Words == b.Words && a.Cells == b.Cells && a.Author == b.Author && a.Scene == b.Scene;
}

void StageDocument::BeginEdit() {
    // Edits do not nest: a second Begin adds no snapshot, and the first Commit closes the edit.
    if (StoredEditOpen) return;
    StoredUndo.push_back(StoredStage);
    StoredEditOpen = true;
    EditChanged = false;
}

void StageDocument::CommitEdit() {
    if (!StoredEditOpen) return;
    StoredEditOpen = false;
    // Same catches changes that cancel out, such as a cell painted and then painted back. Dropping
    // the snapshot here also leaves the redo steps alone.
    if (!EditChanged || Same(StoredUndo.back(), StoredStage)) {
        StoredUndo.pop_back();
        return;
    }
    StoredRedo.clear();
}

void StageDocument::Changed() {
    EditChanged = true;
    StoredDirty = true;
    ++StoredRevision;
}

bool StageDocument::SetCell(int32_t x, int32_t y, uint8_t code) {
    if (!InBoard(x, y) || CellAt(StoredStage.Cells, x, y) == code) return false;
    // True only when this call opens the edit. Inside a fill or a drag it is false, and the commit
    // is left to whoever opened the edit.
    const bool own = !StoredEditOpen;
    if (own) BeginEdit();
    // The qualified name is needed because this member function hides the board's SetCell.
    kibbo::SetCell(StoredStage.Cells, x, y, code);
    Changed();
    if (own) CommitEdit();
    return true;
}

void StageDocument::SetAuthor(const std::string& author) {
    if (StoredStage.Author == author) return;
    const bool own = !StoredEditOpen;
    if (own) BeginEdit();
    StoredStage.Author = author;
    Changed();
    if (own) CommitEdit();
}

void StageDocument::SetWord(int index, int32_t value) {
    if (index < 0 || index > 3 || StoredStage.Words[size_t(index)] == value) return;
    const bool own = !StoredEditOpen;
    if (own) BeginEdit();
    StoredStage.Words[size_t(index)] = value;
    Changed();
    if (own) CommitEdit();
}

void StageDocument::SetScene(std::optional<uint8_t> scene) {
    if (StoredStage.Scene == scene) return;
    const bool own = !StoredEditOpen;
    if (own) BeginEdit();
    StoredStage.Scene = scene;
    Changed();
    if (own) CommitEdit();
}

bool StageDocument::FillRectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t code) {
    const bool own = !StoredEditOpen;
    if (own) BeginEdit();
    // SetCell stands to the left of || below so that it still runs for the remaining cells once
    // any is true.
    bool any = false;
    // The corners are sorted and clipped to the board: x0 = 25 and x1 = 17 give columns 17 to 19
    // on a board 20 wide.
    for (int32_t x = std::max(0, std::min(x0, x1)); x <= std::min(BoardWidth - 1, std::max(x0, x1)); ++x)
        for (int32_t y = std::max(0, std::min(y0, y1)); y <= std::min(BoardHeight - 1, std::max(y0, y1)); ++y)
            any = SetCell(x, y, code) || any;
    if (own) CommitEdit();
    return any;
}

bool StageDocument::FloodFill(int32_t x, int32_t y, uint8_t code) {
    if (!InBoard(x, y)) return false;
    const uint8_t from = CellAt(StoredStage.Cells, x, y);
    // The loop below relies on this: a painted cell must stop matching from, or the fill would
    // never end.
    if (from == code) return false;
    const bool own = !StoredEditOpen;
    if (own) BeginEdit();
    // Cells still to look at. A cell can be pushed by several neighbours; once painted, it is
    // skipped when it comes up again.
    std::vector<std::pair<int32_t, int32_t>> pending{{x, y}};
    while (!pending.empty()) {
        const auto [cx, cy] = pending.back();
        pending.pop_back();
        if (!InBoard(cx, cy) || CellAt(StoredStage.Cells, cx, cy) != from) continue;
        SetCell(cx, cy, code);
        pending.push_back({cx + 1, cy});
        pending.push_back({cx - 1, cy});
        pending.push_back({cx, cy + 1});
        pending.push_back({cx, cy - 1});
    }
    if (own) CommitEdit();
    return true;
}

bool StageDocument::Undo() {
    // Closing the open edit first makes its changes the step that is undone. If it changed
    // nothing, its snapshot is gone and the step before it is undone.
    if (StoredEditOpen) CommitEdit();
    if (StoredUndo.empty()) return false;
    StoredRedo.push_back(StoredStage);
    StoredStage = StoredUndo.back();
    StoredUndo.pop_back();
    StoredDirty = true;
    ++StoredRevision;
    return true;
}

bool StageDocument::Redo() {
    // If the open edit changed something, this commit clears the redo stack and Redo returns
    // false.
    if (StoredEditOpen) CommitEdit();
    if (StoredRedo.empty()) return false;
    // Pushed directly, since going through BeginEdit and CommitEdit would clear the redo steps
    // that remain.
    StoredUndo.push_back(StoredStage);
    StoredStage = StoredRedo.back();
    StoredRedo.pop_back();
    StoredDirty = true;
    ++StoredRevision;
    return true;
}

}  // namespace kibbo::studio
