// Composing the studio's window: the board with its outer ring (the game's pieces, row by row
// from the top as the game draws them), the frame of what the game will show, the palette, the
// side panels, the command rows and the game's own view of the stage.
#include <algorithm>
#include <cstdio>

#include "graphics/fills.h"
#include "graphics/kernels.h"
#include "board/stage_map.h"
#include "studio/studio_window.h"

namespace kibbo::studio {

namespace {

using namespace StudioLayout;

constexpr TColor Background = RGBColor(36, 38, 44);
constexpr TColor PanelText = RGBColor(225, 225, 225);
constexpr TColor DimText = RGBColor(150, 150, 160);
constexpr TColor Lit = RGBColor(255, 220, 90);
constexpr TColor Warning = RGBColor(255, 120, 100);
constexpr TColor ButtonFace = RGBColor(64, 68, 80);
constexpr TColor ButtonLit = RGBColor(110, 96, 40);
constexpr TColor CursorColour = RGBColor(255, 255, 255);
constexpr TColor MarkColour = RGBColor(255, 60, 60);
constexpr TColor RingShade = RGBColor(70, 40, 40);
constexpr TColor ViewFrame = RGBColor(90, 200, 255);

const char* ToolName(Tool tool) {
    switch (tool) {
        case Tool::Paint: return "Paint (P)";
        case Tool::Rectangle: return "Rectangle (R)";
        case Tool::Fill: return "Fill (F)";
        case Tool::Pick: return "Pick (I)";
    }
    return "";
}

// The mask keeps the low byte, so the result has two digits however large the int is: 10 gives
// "0x0A" and 0x1FF gives "0xFF". Four characters and the terminator fit the buffer.
std::string Hex2(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFF);
    return text;
}

// Only for showing: the header keeps its Shift-JIS bytes, and a name that does not convert is
// replaced by the placeholder in the returned copy alone.
std::string AuthorText(const std::string& sjis) {
    std::string utf8;
    if (!ShiftJisToUtf8(sjis, utf8)) utf8 = "(not readable)";
    return utf8;
}

}  // namespace

// Measures with the canvas's current font. Text that fits comes back unchanged; otherwise it is
// shortened from its end until it fits together with the three dots. When nothing of it fits, the
// dots alone come back, even if they are wider than the width asked for.
std::string StudioWindow::Fitted(const std::string& text, int32_t width) {
    raster::Canvas& canvas = StoredBack->GetCanvas();
    if (canvas.TextWidth(text) <= width) return text;
    // Cut at a character, not inside one.
    std::string cut = text;
    while (!cut.empty() && canvas.TextWidth(cut + "...") > width) {
        cut.pop_back();
        while (!cut.empty() && (uint8_t(cut.back()) & 0xC0) == 0x80) cut.pop_back();
    }
    return cut + "...";
}

// The clear brush keeps the text from painting a box behind itself, so button faces and palette
// pieces stay visible around the letters. Brush style and font colour are left as set here, not
// restored.
void StudioWindow::Text(int32_t x, int32_t y, const std::string& text, TColor color) {
    raster::Canvas& canvas = StoredBack->GetCanvas();
    canvas.GetBrush().Style = raster::BrushStyle::Clear;
    canvas.FontColor = color;
    canvas.TextOut(x, y, text);
}

// Paints a button and records its rectangle and actions in one step, so what is clicked is what
// was drawn. The width follows the label with 5 pixels on either side, and the returned rectangle
// lets a caller place the next button: a 50 pixel label at x 10 ends at 70, and a row with a gap
// of 4 goes on at 74. The actions run long after the drawing method has returned, so they must not
// capture its locals by reference.
TRect StudioWindow::AddButton(int32_t x, int32_t y, const std::string& label, std::function<void()> action, bool lit,
                              std::function<void()> rightAction) {
    const int32_t width = StoredBack->GetCanvas().TextWidth(label) + 10;
    const TRect rect = Bounds(x, y, width, 18);
    FillColor(*StoredBack, rect, lit ? ButtonLit : ButtonFace);
    Text(x + 5, y + 3, label, lit ? Lit : PanelText);
    Buttons.push_back({rect, std::move(action), std::move(rightAction)});
    return rect;
}

void StudioWindow::FrameCell(CellRef cell, TColor color) {
    DrawFrame(*StoredBack, Bounds(BoardLeft + cell.X * Cell, BoardTop + cell.Y * Cell, Cell, Cell), color, 2);
}

// Builds the whole picture anew. The button list is emptied first because each panel adds its own
// again as it draws; without that, clicks would still meet the rectangles of earlier pictures. The
// background comes before everything else since it covers the full surface.
void StudioWindow::Compose() {
    Buttons.clear();
    FillColor(*StoredBack, StoredBack->BoundsRect(), Background);
    const StageDocument& document = Session.Document;
    std::string title = document.Path().empty() ? std::string("(new stage)") : document.Path();
    if (document.Dirty()) title += " *";
    Text(BoardLeft, 6, title, PanelText);

    // Both conditions are needed: StartReplay sets its mode before it knows whether the player can
    // load the stage, so the mode alone does not promise a board to show.
    if (Session.Mode == BoardMode::Edit || !Session.Player.Loaded()) {
        // The stored cells, start and exit blocks as the designer placed them.
        DrawBoard(document.Stage().Cells, false, 0, 0, PlayerFacing::Down);
    } else {
        const BoardState& state = Session.Player.Board();
        DrawBoard(state.Board, true, state.PlayerX, state.PlayerY, state.Facing);
    }
    DrawPalette();
    DrawHeaderPanel();
    DrawSolverPanel();
    DrawChecks();
    DrawCommandRows();
    DrawGamePreview();
}

// Paints in layers: ground, ring shade, pieces with the player among them, then the frames, which
// must come last to stay visible. The player's position and facing are read only when the flag is
// set, so Compose passes zeros for the stored cells.
void StudioWindow::DrawBoard(const BoardLayer& cells, bool player, int32_t playerX, int32_t playerY,
                             PlayerFacing facing) {
    // Taller than the rows by one front face, so that the lowest row's faces have cleared ground
    // under them too.
    const TRect area = Bounds(BoardLeft, BoardTop, BoardWidth * Cell, BoardHeight * Cell + FrontFace);
    FillColor(*StoredBack, area, 0);
    // The outer ring lies under a shade: it is loaded but never shown by the game.
    for (int32_t x = 0; x < BoardWidth; ++x)
        for (int32_t y = 0; y < BoardHeight; ++y)
            if (!IsInner(x, y))
                FillColor(*StoredBack, Bounds(BoardLeft + x * Cell, BoardTop + y * Cell, Cell, Cell), RingShade);
    // Row by row from the top, as the game does: a lower row covers the front faces of the one above.
    for (int32_t y = 0; y < BoardHeight; ++y) {
        for (int32_t x = 0; x < BoardWidth; ++x) {
            const int32_t px = BoardLeft + x * Cell, py = BoardTop + y * Cell;
            Painter.Drawer().DrawPieceInto(*StoredBack, CellAt(cells, x, y), px, py);
            // Drawn straight after the piece of its own cell, so the player stands on that piece
            // while the row below can still cover the player's lower edge.
            if (player && x == playerX && y == playerY)
                Painter.Drawer().DrawStandingPlayer(*StoredBack, facing, px, py);
        }
    }
    // What the game will show of the board: the inner rows, the columns its centring brings into view.
    const LoadedMap loaded = TranslateMap(ParseStageMap(StageBinary(Session.Document.Stage())));
    // The scroll of the loaded map moves the view against the board: a scroll of 0 puts the left
    // edge 40 pixels inside the board, 40 puts it on the board's edge, and 60 would put it 20
    // pixels outside, where the frame below is held at the board's edge.
    const int32_t viewLeft = BoardLeft + 40 - loaded.ScrollX;
    // Clamped on both sides so the frame never runs into the panels. From one cell below the top
    // to the end of the thirteenth row, it encloses rows 1 to 12 and the front faces of the last.
    DrawFrame(*StoredBack,
              TRect{std::max(viewLeft, BoardLeft), BoardTop + Cell,
                    std::min(viewLeft + 640, BoardLeft + BoardWidth * Cell), BoardTop + 13 * Cell + FrontFace},
              ViewFrame, 1);
    if (Session.Mode == BoardMode::Edit) {
        if (Session.RectangleCorner) {
            // The rectangle as it would be filled now: from its first corner to the cursor.
            const CellRef a = *Session.RectangleCorner, b = Session.Cursor;
            // Taking the smaller and larger coordinates lets the cursor lie on any side of the
            // corner, and the added 1 takes in the far cell. Corner (5, 2) with cursor (3, 4)
            // spans columns 3 to 5 and rows 2 to 4; the same cell twice frames that one cell.
            DrawFrame(*StoredBack,
                      TRect{BoardLeft + std::min(a.X, b.X) * Cell, BoardTop + std::min(a.Y, b.Y) * Cell,
                            BoardLeft + (std::max(a.X, b.X) + 1) * Cell, BoardTop + (std::max(a.Y, b.Y) + 1) * Cell},
                      Lit, 2);
        }
        FrameCell(Session.Cursor, CursorColour);
    }
    // Drawn after the cursor on purpose: a click on a check puts the cursor on the marked cell,
    // and the later frame is the one seen there.
    if (Session.Marked) FrameCell(*Session.Marked, MarkColour);
    // The mode is tested as well, because a fault stays in the session after the replay and would
    // otherwise be framed on a board it does not belong to.
    if (Session.Mode == BoardMode::Replay && Session.ReplayFault) FrameCell(*Session.ReplayFault, MarkColour);
}

// Draws one slot for each legend entry, placed by PaletteCentre from the piece's code and not from
// its position in the legend, and below them a line about the chosen piece.
void StudioWindow::DrawPalette() {
    Text(RightLeft, 26, "Pieces (PageUp/PageDown)", DimText);
    const auto legend = StageLegend();
    // One bitmap serves all slots. It has room for a piece's front face, but only the upper square
    // is copied to the window, so the faces do not spill into the slot below.
    TBitmapX scratch(Cell, Cell + FrontFace, 0);
    for (size_t i = 0; i < legend.size(); ++i) {
        const uint8_t code = legend[i].Code;
        const TPoint centre = PaletteCentre(code);
        const int32_t x = centre.X - PaletteSlot / 2, y = centre.Y - PaletteSlot / 2;
        // Refilled for each piece, since the bitmap still holds the one before it, which would
        // show wherever the new piece leaves pixels untouched.
        FillColor(scratch, scratch.BoundsRect(), code == Session.Piece ? ButtonLit : ButtonFace);
        Painter.Drawer().DrawPieceInto(scratch, code, 0, 0);
        BlitCopy(*StoredBack, x + 1, y + 1, Bounds(0, 0, Cell, Cell), scratch);
        if (code == Session.Piece) DrawFrame(*StoredBack, Bounds(x, y, PaletteSlot, PaletteSlot), Lit, 2);
        // The piece's character of the text form, in the slot's corner.
        const std::string character(1, legend[i].Char == ' ' ? '_' : legend[i].Char);
        // Black first and the bright copy one pixel up and left, which gives the character a
        // shadow and keeps it legible on light pieces. A space is shown as an underscore, as it
        // would be invisible.
        Text(x + PaletteSlot - 9, y + PaletteSlot - 15, character, 0);
        Text(x + PaletteSlot - 10, y + PaletteSlot - 16, character, Lit);
        // Added by hand and not through AddButton, which would paint a face and label over the
        // piece. The code is captured by value because the loop variable is gone when the click
        // comes.
        Buttons.push_back({Bounds(x, y, PaletteSlot, PaletteSlot),
                           [this, code] {
                               Session.Piece = code;
                               Refresh();
                           },
                           nullptr});
    }
    // Rounded up so that a partly filled last row counts: with 8 columns, 17 entries would make
    // (17 + 7) / 8 = 3 rows, and the text goes below the third.
    const int32_t rows = int32_t((legend.size() + PaletteColumns - 1) / PaletteColumns);
    const int32_t y = PaletteTop + rows * PaletteSlot + 4;
    // A code without a legend entry makes the search end one past the last entry; the minimum
    // turns that into the last entry so the reference stays valid, and the comparisons of codes
    // below then show '?' in place of its character. The legend must have at least one entry.
    const LegendEntry& chosen = legend[std::min(
        legend.size() - 1, size_t(std::find_if(legend.begin(), legend.end(),
                                               [this](const LegendEntry& e) { return e.Code == Session.Piece; }) -
                                  legend.begin()))];
    const char shown = chosen.Code == Session.Piece ? chosen.Char : '?';
    Text(RightLeft, y,
         std::string("'") + shown + "'  " + std::to_string(Session.Piece) + "  " +
             (chosen.Code == Session.Piece ? chosen.Piece : "a piece the legend lacks"),
         Lit);
}

void StudioWindow::DrawHeaderPanel() {
    const StageFile& stage = Session.Document.Stage();
    Text(RightLeft, HeaderTop, "Header", DimText);
    int32_t y = HeaderRow(0);
    const bool typing = StoredField == Field::Author;
    AddButton(
        RightLeft, y, "author: " + AuthorText(stage.Author) + (typing ? "_" : ""),
        [this] { BeginField(Field::Author); }, typing);
    y = HeaderRow(1);
    // Here 0 means yes, the reverse of the exit word beside it. A click writes only 0 or 1: a word
    // of 5 reads "no" and becomes 0. The action reads the word again when clicked and does not
    // rely on the value drawn.
    AddButton(RightLeft, y, std::string("centre: ") + (stage.Words[0] == 0 ? "yes" : "no"), [this] {
        Session.Document.SetWord(0, Session.Document.Stage().Words[0] == 0 ? 1 : 0);
        AfterChange();
    });
    AddButton(RightLeft + 100, y, std::string("disguised exit: ") + (stage.Words[3] != 0 ? "yes" : "no"), [this] {
        Session.Document.SetWord(3, Session.Document.Stage().Words[3] != 0 ? 0 : 1);
        AfterChange();
    });
    y = HeaderRow(2);
    const int scene = stage.Scene.value_or(0);
    // Steps through one byte and wraps at both ends: 255 + 1 gives 0, and 0 - 1 gives 255. A stage
    // without a scene counts as 0, so its first click stores 1 or 255.
    auto sceneBy = [this](int delta) {
        const int now = Session.Document.Stage().Scene.value_or(0);
        Session.Document.SetScene(uint8_t((now + delta) & 0xFF));
        AfterChange();
    };
    // Both actions copy sceneBy, which itself holds only the window's pointer, since the local is
    // gone once the panel is drawn.
    AddButton(
        RightLeft, y, "scene: " + Hex2(scene) + "  (click +1, right click -1)", [sceneBy] { sceneBy(1); }, false,
        [sceneBy] { sceneBy(-1); });
}

void StudioWindow::DrawSolverPanel() {
    int32_t y = 384;
    Text(RightLeft, y, "Solver", DimText);
    y += LineHeight + 2;
    // Taken once as a copy, so the state and the figures printed with it come from the same
    // answer. Only the count of a running search is asked for separately, through Progress().
    const SolverAnswer answer = Session.Solver.Current();
    const SolveResult& r = answer.Result;
    std::string line;
    TColor colour = PanelText;
    switch (answer.State) {
        case SolverPanelState::Idle: line = "-"; break;
        case SolverPanelState::Searching:
            line = "searching... (" + std::to_string(Session.Solver.Progress()) + " states)";
            colour = DimText;
            break;
        case SolverPanelState::Solved:
            line = "solved in " + std::to_string(r.Steps) + " steps with score " + std::to_string(r.StageScore) + " (" +
                   std::to_string(r.StatesSearched) + " states)";
            colour = Lit;
            break;
        case SolverPanelState::NoSolution:
            line = "no solution (" + std::to_string(r.StatesSearched) + " states)";
            colour = Warning;
            break;
        // Counts the states stored, where the finished results count the states searched, so the
        // figures of the two lines are not to be compared.
        case SolverPanelState::GaveUp:
            line = "gave up at the limit (" + std::to_string(r.StatesStored) + " states, depth " +
                   std::to_string(r.DepthReached) + ")";
            colour = Warning;
            break;
        case SolverPanelState::NoStart:
            line = "no start cell: nothing to solve";
            colour = Warning;
            break;
    }
    Text(RightLeft, y, line, colour);
    y += LineHeight + 4;
    AddButton(
        RightLeft, y, "Show solution (F7)", [this] { StartSolution(); }, Session.Mode == BoardMode::Solution);
}

void StudioWindow::DrawChecks() {
    int32_t y = 444;
    const auto& checks = Session.Checks;
    Text(RightLeft, y, checks.empty() ? "Checks: nothing keeps this stage from being played" : "Checks (click one)",
         checks.empty() ? DimText : Warning);
    y += LineHeight + 2;
    for (size_t i = 0; i < checks.size() && i < 3; ++i) {
        // Copied into the action, because the list of checks may have been rebuilt by the time the
        // button is clicked.
        const StageCheck check = checks[i];
        // The panel is narrow: long reports are cut, the cell mark says the rest.
        const std::string text = Fitted(check.Text, Width - RightLeft - 18);
        // A check without a cell clears the earlier mark and leaves the cursor where it is. The
        // status line gets the uncut text, having more room than the panel.
        AddButton(RightLeft, y, text, [this, check] {
            Session.Marked = check.Cell;
            if (check.Cell) Session.Cursor = *check.Cell;
            SetStatus("check " + check.Text);
            Refresh();
        });
        y += 20;
    }
    // With five checks, three are buttons and this line says "and 2 more".
    if (checks.size() > 3) Text(RightLeft, y, "and " + std::to_string(checks.size() - 3) + " more", Warning);
}

// Lays the rows out from a fixed top, each row running from left to right by the right edge
// AddButton returns, so a longer label pushes the later buttons along and needs no other change.
void StudioWindow::DrawCommandRows() {
    int32_t y = 556;
    int32_t x = BoardLeft;
    for (Tool tool : {Tool::Paint, Tool::Rectangle, Tool::Fill, Tool::Pick}) {
        x = AddButton(
                x, y, ToolName(tool),
                [this, tool] {
                    Session.CurrentTool = tool;
                    // A rectangle begun before is dropped with the change of tool; DrawBoard
                    // frames it for as long as the corner is set, whichever tool is chosen.
                    Session.RectangleCorner.reset();
                    Refresh();
                },
                Session.CurrentTool == tool)
                .Right +
            4;
    }
    Text(x + 10, y + 3, "cursor (" + std::to_string(Session.Cursor.X) + ", " + std::to_string(Session.Cursor.Y) + ")",
         DimText);
    y += 24;
    x = BoardLeft;
    x = AddButton(x, y, "New (Ctrl+N)", [this] { NewStage(); }).Right + 4;
    x = AddButton(
            x, y, "Open (Ctrl+O)", [this] { BeginField(Field::OpenPath); }, StoredField == Field::OpenPath)
            .Right +
        4;
    x = AddButton(x, y, "Save (Ctrl+S)", [this] { SaveStage(); }).Right + 4;
    x = AddButton(
            x, y, "Save as (Ctrl+Shift+S)", [this] { BeginField(Field::SavePath); }, StoredField == Field::SavePath)
            .Right +
        4;
    x = AddButton(x, y, "Undo (Ctrl+Z)", [this] { UndoEdit(); }).Right + 4;
    AddButton(x, y, "Redo (Ctrl+Y)", [this] { RedoEdit(); });
    y += 24;
    x = BoardLeft;
    x = AddButton(x, y, "Test play (F5)", [this] { RequestTestPlay(); }).Right + 4;
    x = AddButton(
            x, y, "Replay (F6)", [this] { StartReplay(); }, Session.Mode == BoardMode::Replay)
            .Right +
        4;
    x = AddButton(x, y, "PNG (Ctrl+E)", [this] { ExportPng(); }).Right + 4;
    x = AddButton(x, y, "Sheet (Ctrl+T)", [this] { WriteSheet(); }).Right + 4;
    AddButton(x, y, "Pack (Ctrl+P)", [this] { PackStage(); });
    y += 24;
    x = BoardLeft;
    if (Session.Mode != BoardMode::Edit && Session.Player.Loaded()) {
        const StepPlayer& player = Session.Player;
        x = AddButton(x, y, "|<",
                      [this] {
                          Session.Player.Rewind();
                          Refresh();
                      })
                .Right +
            4;
        x = AddButton(x, y, "<", [this] { StepBack(); }).Right + 4;
        x = AddButton(
                x, y, player.Playing ? "pause" : "play", [this] { TogglePlaying(); }, player.Playing)
                .Right +
            4;
        x = AddButton(x, y, ">", [this] { StepForward(); }).Right + 4;
        for (int32_t speed : {1, 2, 4, 8})
            x = AddButton(
                    x, y, std::to_string(speed) + "x", [this, speed] { SetSpeed(speed); }, Session.Speed == speed)
                    .Right +
                4;
        AddButton(x, y, "edit (Esc)", [this] { BackToEdit(); });
        y += 22;
        // The position and length belong to the list of steps being played; the steps and score
        // come from the board as it stands at that position.
        const BoardState& board = player.Board();
        Text(BoardLeft, y,
             "step " + std::to_string(player.Position()) + " / " + std::to_string(player.Length()) + "  steps " +
                 std::to_string(board.Steps) + "  score " + std::to_string(board.StageScore) +
                 (player.Cleared() ? "  cleared" : ""),
             PanelText);
    }
    // The playing controls add 22 pixels above this point, so the verdict's line lies at 652 while
    // editing and at 674 while a solution or replay is shown, and everything below moves with it.
    y += 24;
    if (Session.Mode == BoardMode::Replay && !Session.ReplayVerdict.empty())
        Text(BoardLeft, y, Fitted(Session.ReplayVerdict, BoardWidth * Cell), Session.ReplayFault ? Warning : Lit);
    y += LineHeight + 4;
    // The typed path and the status share one line, so a status set while a path is being typed is
    // seen only after the field closes.
    if (StoredField == Field::OpenPath || StoredField == Field::SavePath) {
        Text(BoardLeft, y,
             Fitted(std::string(StoredField == Field::OpenPath ? "open: " : "save as: ") + FieldText + "_",
                    BoardWidth * Cell),
             Lit);
    } else {
        Text(BoardLeft, y, Fitted(Session.Status, BoardWidth * Cell), DimText);
    }
    y += LineHeight + 6;
    const auto& recent = Session.Recent.Paths();
    Text(BoardLeft, y, recent.empty() ? "Recent files: none yet" : "Recent files (Ctrl+1..8)", DimText);
    y += LineHeight + 2;
    // Stops where another button of 18 pixels would no longer fit above the window's lower edge,
    // so fewer files may be listed while the playing controls are shown.
    for (size_t i = 0; i < recent.size() && y < Height - 18; ++i) {
        // The action keeps its own copy of the path, as opening a stage can reorder the list it
        // was taken from.
        const std::string path = recent[i];
        AddButton(BoardLeft, y, std::to_string(i + 1) + "  " + path, [this, path] { OpenStage(path); });
        y += 20;
    }
}

// Chooses what the preview and the PNG export draw: the player's board outside editing, else the
// stage's start state, else the bare board. The scroll is set before the first return because
// callers need it in every case, and it comes from the stored stage even while the player's board
// is shown.
BoardState StudioWindow::ShownState(int32_t& scrollX) const {
    const StageFile& stage = Session.Document.Stage();
    const LoadedMap loaded = TranslateMap(ParseStageMap(StageBinary(stage)));
    scrollX = loaded.ScrollX;
    if (Session.Mode != BoardMode::Edit && Session.Player.Loaded()) return Session.Player.Board();
    BoardState start;
    if (StageStartState(stage, start)) return start;
    // Without a start cell the board is shown without a player.
    start.Board = loaded.Board;
    // A column outside the board, so no cell matches the player's position.
    start.PlayerX = -1;
    return start;
}

// Drawn from the board's state and not from the picture of the board beside it, so it follows each
// step of a solution or replay through ShownState.
void StudioWindow::DrawGamePreview() {
    int32_t scrollX = 0;
    const TBitmapX& view = Painter.DrawGameView(ShownState(scrollX), scrollX);
    Text(RightLeft, PreviewTop - 16, "As the game shows it", DimText);
    StoredBack->GetCanvas().StretchDraw(Bounds(RightLeft, PreviewTop, 304, 228), view, view.BoundsRect());
}

}  // namespace kibbo::studio
