#pragma once
// The stage being edited in the studio: the stage itself, where it lives on disk, whether it has
// changed since, and the undo and redo history as whole snapshots of the stage (a stage is a few
// hundred bytes, so a snapshot per edit costs nothing and undo has no limit).
//
// Every edit is one snapshot: a drag that paints many cells is one step back, as the designer
// sees it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/stage_text.h"

namespace kibbo::studio {

// The two forms of a stage file, told apart by the name: ".txt" is the text form, anything else
// the editor's binary stage file.
enum class StageForm { Text, Binary };
StageForm FormOfPath(const std::string& path);

// A new stage: the 18x12 inner area floor, the outer ring of stone wall, a start cell at (2, 2)
// and an open exit at (17, 11), the board centred, author "".
StageFile TemplateStage();

class StageDocument {
public:
    StageDocument() : StoredStage(TemplateStage()) {}

    const StageFile& Stage() const { return StoredStage; }
    const std::string& Path() const { return StoredPath; }
    bool Dirty() const { return StoredDirty; }

    // A new stage from the template; the history is cleared.
    void New();
    // The same, to be saved as path.
    void NewAt(const std::string& path) {
        New();
        StoredPath = path;
    }
    // Reads a stage of either form (by its content); false with the reason, the document unchanged.
    bool Open(const std::string& path, std::string& error);
    // Writes the stage in the form its name asks for, in place of the old file as one step (a
    // crash leaves the old file or the new one). An empty path saves to the document's own.
    bool Save(const std::string& path, std::string& error);

    // One edit: Begin takes the snapshot the edit would go back to; the changes follow through
    // the setters. A Begin whose edit changes nothing leaves no step behind (see Commit).
    void BeginEdit();
    void CommitEdit();
    bool EditOpen() const { return StoredEditOpen; }
    // Single changes, each a whole edit unless an edit is open.
    bool SetCell(int32_t x, int32_t y, uint8_t code);
    void SetAuthor(const std::string& author);
    void SetWord(int index, int32_t value);
    void SetScene(std::optional<uint8_t> scene);
    // The cells of the rectangle between two corners (in any order) set to one code.
    bool FillRectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t code);
    // The cells joined to (x, y) by sides that hold its code, set to code (the whole 20x14 board).
    bool FloodFill(int32_t x, int32_t y, uint8_t code);

    bool CanUndo() const { return !StoredUndo.empty(); }
    bool CanRedo() const { return !StoredRedo.empty(); }
    bool Undo();
    bool Redo();
    size_t UndoDepth() const { return StoredUndo.size(); }

    // Counts every change, undo and redo included: whoever shows the stage (checks, solver)
    // looks again when it moves.
    uint64_t Revision() const { return StoredRevision; }

    // The recording of the last test play that cleared this stage (a .DID's bytes), kept with it.
    std::optional<std::vector<uint8_t>> Recording;

private:
    void Changed();
    bool Same(const StageFile& a, const StageFile& b) const;

    StageFile StoredStage;
    std::string StoredPath;
    bool StoredDirty = false;
    bool StoredEditOpen = false;
    bool EditChanged = false;
    std::vector<StageFile> StoredUndo;
    std::vector<StageFile> StoredRedo;
    uint64_t StoredRevision = 0;
};

// The .DID beside a stage file: the same name with the extension ".DID".
std::string RecordingPathFor(const std::string& stagePath);

}  // namespace kibbo::studio
