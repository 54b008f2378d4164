#include "studio/studio_window.h"

#include <algorithm>
#include <filesystem>

#include "platform/keys.h"
#include "platform/system.h"
#include "platform/trace.h"
#include "runtime/files.h"

namespace kibbo::studio {

namespace {

// How often a window with someone at it looks for the solver's answer.
constexpr uint32_t SolverPollMs = 100;

const char* SolverStateWord(SolverPanelState state) {
    switch (state) {
        case SolverPanelState::Idle: return "idle";
        case SolverPanelState::Searching: return "searching";
        case SolverPanelState::Solved: return "solved";
        case SolverPanelState::NoSolution: return "no-solution";
        case SolverPanelState::GaveUp: return "gave-up";
        case SolverPanelState::NoStart: return "no-start";
    }
    return "idle";
}

// The palette's order: the legend's.
size_t PaletteIndexOf(uint8_t code) {
    const auto legend = StageLegend();
    for (size_t i = 0; i < legend.size(); ++i)
        if (legend[i].Code == code) return i;
    return 0;
}

}  // namespace

TPoint StudioLayout::CellCentre(int32_t x, int32_t y) {
    return {BoardLeft + x * Cell + Cell / 2, BoardTop + y * Cell + Cell / 2};
}

TPoint StudioLayout::PaletteCentre(uint8_t code) {
    const auto legend = StageLegend();
    const size_t i = PaletteIndexOf(code);
    if (legend[i].Code != code) return {-1, -1};
    return {RightLeft + int32_t(i % PaletteColumns) * PaletteSlot + PaletteSlot / 2,
            PaletteTop + int32_t(i / PaletteColumns) * PaletteSlot + PaletteSlot / 2};
}

StudioWindow::StudioWindow(StudioSession& session, const TQAF* archive)
    : Session(session), StoredArchive(archive), Painter(archive) {
    using namespace StudioLayout;
    auto& application = platform::Application::Instance();
    application.SetMainForm(&Form);
    StoredBack = std::make_unique<TBitmapX>(Width, Height, 0);
    Form.OnPaint = [this] {
        auto& target = Form.Framebuffer();
        std::copy(StoredBack->Pixels().begin(), StoredBack->Pixels().end(), target.Pixels().begin());
    };
    Form.OnMouseDown = [this](MouseButton b, TShiftState s, int32_t x, int32_t y) { MouseDown(b, s, x, y); };
    Form.OnMouseUp = [this](MouseButton b, TShiftState s, int32_t x, int32_t y) { MouseUp(b, s, x, y); };
    Form.OnMouseMove = [this](TShiftState s, int32_t x, int32_t y) { MouseMove(s, x, y); };
    Form.OnKeyDown = [this](int key, TShiftState shift) { KeyDown(key, shift); };
    PlayTimer.SetEnabled(false);
    PlayTimer.OnTimer = [this] { PlayTick(); };
    SolverPoll.SetInterval(SolverPollMs);
    SolverPoll.OnTimer = [this] {
        const SolverAnswer answer = Session.Solver.Current();
        // While it searches, the panel counts the states.
        if (answer.State == SolverPanelState::Searching || answer.State != ShownSolverState ||
            answer.Revision != ShownSolverRevision)
            Refresh();
    };
    // Nobody watches a headless run: the answers come at once there (see AfterChange), and a
    // timer that never stops would keep the run from ever ending.
    SolverPoll.SetEnabled(platform::PlayerPresent());
    if (Session.Mode != BoardMode::Edit) Session.Player.Playing = false;
    AfterChange();
}

StudioWindow::~StudioWindow() {
    PlayTimer.SetEnabled(false);
    SolverPoll.SetEnabled(false);
    auto& application = platform::Application::Instance();
    if (application.MainForm() == &Form) application.SetMainForm(nullptr);
}

void StudioWindow::Show() {
    const int32_t left = std::max(0, (platform::ScreenWidth() - Form.ClientWidth()) / 2 - 1);
    const int32_t top = std::max(0, (platform::ScreenHeight() - Form.ClientHeight()) / 2 - 1);
    Form.SetPosition(left, top);
    Form.Show("Kibbo Stage Studio");
}

void StudioWindow::SetStatus(const std::string& text) {
    Session.Status = text;
    platform::Trace("studio", text);
}

void StudioWindow::AfterChange() {
    StageDocument& document = Session.Document;
    if (Session.CheckedRevision != document.Revision()) {
        Session.Checks = CheckStage(document.Stage());
        Session.CheckedRevision = document.Revision();
        platform::Trace("studio", "checks", Session.Checks.size());
    }
    if (Session.SolvedRevision != document.Revision()) {
        Session.Solver.Submit(document.Stage(), document.Revision());
        Session.SolvedRevision = document.Revision();
        if (!platform::PlayerPresent()) Session.Solver.WaitIdle();
    }
    Refresh();
}

void StudioWindow::Refresh() {
    const SolverAnswer answer = Session.Solver.Current();
    if (answer.State != ShownSolverState || answer.Revision != ShownSolverRevision) {
        ShownSolverState = answer.State;
        ShownSolverRevision = answer.Revision;
        if (answer.State != SolverPanelState::Searching)
            platform::Trace("studio", "solver", SolverStateWord(answer.State), answer.Result.Steps,
                            answer.Result.StageScore, answer.Result.StatesSearched);
    }
    Compose();
    Form.Invalidate();
}

bool StudioWindow::CellAtPoint(int32_t x, int32_t y, CellRef& cell) const {
    using namespace StudioLayout;
    if (x < BoardLeft || y < BoardTop) return false;
    const int32_t cx = (x - BoardLeft) / Cell, cy = (y - BoardTop) / Cell;
    if (!InBoard(cx, cy)) return false;
    cell = {cx, cy};
    return true;
}

void StudioWindow::ApplyTool(CellRef cell, bool erase, bool pressed) {
    StageDocument& document = Session.Document;
    Session.Cursor = cell;
    if (erase) {
        if (pressed) document.BeginEdit();
        document.SetCell(cell.X, cell.Y, CellCode::Empty);
        return;
    }
    switch (Session.CurrentTool) {
        case Tool::Paint:
            if (pressed) document.BeginEdit();
            document.SetCell(cell.X, cell.Y, Session.Piece);
            break;
        case Tool::Rectangle:
            if (!pressed) break;
            if (!Session.RectangleCorner) {
                Session.RectangleCorner = cell;
            } else {
                document.FillRectangle(Session.RectangleCorner->X, Session.RectangleCorner->Y, cell.X, cell.Y,
                                       Session.Piece);
                Session.RectangleCorner.reset();
            }
            break;
        case Tool::Fill:
            if (pressed) document.FloodFill(cell.X, cell.Y, Session.Piece);
            break;
        case Tool::Pick:
            if (!pressed) break;
            Session.Piece = CellAt(document.Stage().Cells, cell.X, cell.Y);
            SetStatus(std::string("picked ") + std::to_string(Session.Piece));
            break;
    }
}

void StudioWindow::MouseDown(MouseButton button, TShiftState shift, int32_t x, int32_t y) {
    if (StoredField != Field::None) {
        StoredField = Field::None;
        Refresh();
    }
    for (const Button& b : Buttons) {
        if (x < b.Rect.Left || x >= b.Rect.Right || y < b.Rect.Top || y >= b.Rect.Bottom) continue;
        const auto action = button == MouseButton::Right ? b.RightAction : b.Action;
        if (action) action();
        return;
    }
    CellRef cell;
    if (Session.Mode != BoardMode::Edit || !CellAtPoint(x, y, cell)) return;
    if (button == MouseButton::Left) LeftDown = true;
    if (button == MouseButton::Right) RightDown = true;
    // A rectangle is drawn from the press to the release.
    if (button == MouseButton::Left && Session.CurrentTool == Tool::Rectangle) Session.RectangleCorner.reset();
    ApplyTool(cell, button == MouseButton::Right, true);
    Refresh();
}

void StudioWindow::MouseMove(TShiftState, int32_t x, int32_t y) {
    CellRef cell;
    if (!(LeftDown || RightDown) || !CellAtPoint(x, y, cell)) return;
    Session.Cursor = cell;
    if (RightDown || Session.CurrentTool == Tool::Paint) ApplyTool(cell, RightDown, false);
    Refresh();
}

void StudioWindow::MouseUp(MouseButton button, TShiftState, int32_t x, int32_t y) {
    const bool wasDown = button == MouseButton::Left ? LeftDown : RightDown;
    if (button == MouseButton::Left) LeftDown = false;
    if (button == MouseButton::Right) RightDown = false;
    if (!wasDown) return;
    CellRef cell;
    if (button == MouseButton::Left && Session.CurrentTool == Tool::Rectangle && Session.RectangleCorner &&
        CellAtPoint(x, y, cell) && !(cell == *Session.RectangleCorner))
        ApplyTool(cell, false, true);
    Session.Document.CommitEdit();
    AfterChange();
}

void StudioWindow::BeginField(Field field) {
    StoredField = field;
    FieldText.clear();
    if (field == Field::Author) {
        ShiftJisToUtf8(Session.Document.Stage().Author, FieldText);
    } else {
        // Paths start in the stage's own folder.
        const std::string folder = std::filesystem::path(Session.Document.Path()).parent_path().string();
        if (!folder.empty()) FieldText = folder + "/";
    }
    Refresh();
}

void StudioWindow::FieldKey(int key, TShiftState shift) {
    const bool shifted = (shift & Shift::ShiftKey) != 0;
    if (key == Vk::Escape) {
        StoredField = Field::None;
        Refresh();
        return;
    }
    if (key == Vk::Return) {
        const Field done = StoredField;
        StoredField = Field::None;
        if (done == Field::OpenPath && !FieldText.empty()) return OpenStage(FieldText);
        if (done == Field::SavePath && !FieldText.empty()) return SaveStageAs(FieldText);
        Refresh();
        return;
    }
    if (key == Vk::Back) {
        // Drop the last character, not the last byte of one.
        while (!FieldText.empty() && (uint8_t(FieldText.back()) & 0xC0) == 0x80) FieldText.pop_back();
        if (!FieldText.empty()) FieldText.pop_back();
    } else if (key >= Vk::A && key <= Vk::Z) {
        FieldText += char((shifted ? 'A' : 'a') + (key - Vk::A));
    } else if (key >= '0' && key <= '9') {
        FieldText += char(key);
    } else if (key == Vk::Space) {
        FieldText += ' ';
    } else if (key == Vk::Period) {
        FieldText += '.';
    } else if (key == Vk::Slash) {
        FieldText += '/';
    } else if (key == Vk::Minus) {
        FieldText += shifted ? '_' : '-';
    } else {
        return;
    }
    if (StoredField == Field::Author) {
        std::string sjis;
        if (Utf8ToShiftJis(FieldText, sjis)) Session.Document.SetAuthor(sjis);
        AfterChange();
        return;
    }
    Refresh();
}

void StudioWindow::KeyDown(int key, TShiftState shift) {
    if (StoredField != Field::None) {
        FieldKey(key, shift);
        return;
    }
    const bool ctrl = (shift & Shift::Ctrl) != 0;
    if (ctrl) {
        if (key == 'N') NewStage();
        if (key == 'O') BeginField(Field::OpenPath);
        if (key == 'S' && (shift & Shift::ShiftKey)) {
            BeginField(Field::SavePath);
        } else if (key == 'S') {
            SaveStage();
        }
        if (key == 'Z') UndoEdit();
        if (key == 'Y') RedoEdit();
        if (key == 'E') ExportPng();
        if (key == 'P') PackStage();
        if (key == 'T') WriteSheet();
        if (key >= '1' && key <= '8') {
            const size_t n = size_t(key - '1');
            if (n < Session.Recent.Paths().size()) OpenStage(Session.Recent.Paths()[n]);
        }
        return;
    }
    if (key == Vk::F5) return RequestTestPlay();
    if (key == Vk::F6) return StartReplay();
    if (key == Vk::F7) return StartSolution();
    if (Session.Mode != BoardMode::Edit) {
        if (key == Vk::Escape) BackToEdit();
        if (key == Vk::Space) TogglePlaying();
        if (key == Vk::Right) StepForward();
        if (key == Vk::Left) StepBack();
        if (key == Vk::Home) {
            Session.Player.Rewind();
            Refresh();
        }
        if (key == '1' || key == '2' || key == '4' || key == '8') SetSpeed(key - '0');
        return;
    }
    CellRef& cursor = Session.Cursor;
    switch (key) {
        case Vk::Left: cursor.X = std::max(0, cursor.X - 1); break;
        case Vk::Right: cursor.X = std::min(BoardWidth - 1, cursor.X + 1); break;
        case Vk::Up: cursor.Y = std::max(0, cursor.Y - 1); break;
        case Vk::Down: cursor.Y = std::min(BoardHeight - 1, cursor.Y + 1); break;
        case Vk::Space:
        case Vk::Return:
            ApplyTool(cursor, false, true);
            Session.Document.CommitEdit();
            break;
        case Vk::Delete:
        case Vk::Back:
            ApplyTool(cursor, true, true);
            Session.Document.CommitEdit();
            break;
        case Vk::Escape: Session.RectangleCorner.reset(); break;
        case 'P': Session.CurrentTool = Tool::Paint; break;
        case 'R': Session.CurrentTool = Tool::Rectangle; break;
        case 'F': Session.CurrentTool = Tool::Fill; break;
        case 'I': Session.CurrentTool = Tool::Pick; break;
        case Vk::PageUp:
        case Vk::PageDown: {
            const auto legend = StageLegend();
            const size_t i = PaletteIndexOf(Session.Piece);
            const size_t next = key == Vk::PageDown ? (i + 1) % legend.size() : (i + legend.size() - 1) % legend.size();
            Session.Piece = legend[next].Code;
            break;
        }
        default: return;
    }
    AfterChange();
}

// --- Commands ---

void StudioWindow::NewStage() {
    BackToEdit();
    Session.Document.New();
    Session.Marked.reset();
    SetStatus("new stage");
    AfterChange();
}

void StudioWindow::OpenStage(const std::string& path) {
    BackToEdit();
    std::string error;
    if (!Session.Document.Open(path, error)) {
        SetStatus("open-failed " + error);
    } else {
        Session.Recent.Add(path);
        Session.Marked.reset();
        SetStatus("opened " + path);
    }
    AfterChange();
}

void StudioWindow::SaveStage() {
    StageDocument& document = Session.Document;
    std::string path = document.Path();
    // A new stage gets a name of its own in the working folder, never one already there.
    for (int n = 1; path.empty(); ++n) {
        const std::string candidate = "untitled-" + std::to_string(n) + ".txt";
        if (FileLength(candidate) < 0) path = candidate;
    }
    std::string error;
    if (document.Save(path, error)) {
        Session.Recent.Add(path);
        SetStatus("saved " + path);
    } else {
        SetStatus("save-failed " + error);
    }
    Refresh();
}

void StudioWindow::SaveStageAs(const std::string& path) {
    std::string error;
    if (Session.Document.Save(path, error)) {
        Session.Recent.Add(path);
        SetStatus("saved " + path);
    } else {
        SetStatus("save-failed " + error);
    }
    Refresh();
}

void StudioWindow::UndoEdit() {
    if (Session.Document.Undo()) SetStatus("undo");
    AfterChange();
}

void StudioWindow::RedoEdit() {
    if (Session.Document.Redo()) SetStatus("redo");
    AfterChange();
}

void StudioWindow::BackToEdit() {
    Session.Mode = BoardMode::Edit;
    Session.Player.Clear();
    PlayTimer.SetEnabled(false);
    Refresh();
}

void StudioWindow::StartSolution() {
    const SolverAnswer answer = Session.Solver.Current();
    if (answer.State != SolverPanelState::Solved || answer.Revision != Session.Document.Revision()) {
        SetStatus("no solution to show yet");
        Refresh();
        return;
    }
    Session.Player.Load(Session.Document.Stage(), answer.Result.Codes);
    Session.Mode = BoardMode::Solution;
    Session.ReplayVerdict.clear();
    Session.ReplayFault.reset();
    SetStatus("showing the solution, " + std::to_string(answer.Result.Steps) + " steps");
    TogglePlaying();
}

void StudioWindow::TracePosition() {
    const StepPlayer& player = Session.Player;
    if (!player.Loaded()) return;
    const BoardState& board = player.Board();
    platform::Trace("studio", "at", player.Position(), board.Steps, board.StageScore,
                    player.Cleared() ? "cleared" : "");
}

void StudioWindow::PlayTick() {
    StepPlayer& player = Session.Player;
    if (!player.Playing || !player.Forward()) {
        player.Playing = false;
        PlayTimer.SetEnabled(false);
    } else {
        TracePosition();
    }
    Refresh();
}

void StudioWindow::TogglePlaying() {
    StepPlayer& player = Session.Player;
    if (!player.Loaded()) return;
    player.Playing = !player.Playing && !player.AtEnd();
    player.Speed = Session.Speed;
    PlayTimer.SetInterval(player.StepIntervalMs());
    PlayTimer.SetEnabled(player.Playing);
    Refresh();
}

void StudioWindow::StepForward() {
    Session.Player.Playing = false;
    PlayTimer.SetEnabled(false);
    if (Session.Player.Forward()) TracePosition();
    Refresh();
}

void StudioWindow::StepBack() {
    Session.Player.Playing = false;
    PlayTimer.SetEnabled(false);
    if (Session.Player.Back()) TracePosition();
    Refresh();
}

void StudioWindow::SetSpeed(int32_t speed) {
    Session.Speed = speed;
    Session.Player.Speed = speed;
    PlayTimer.SetInterval(Session.Player.StepIntervalMs());
    SetStatus("speed " + std::to_string(speed) + "x");
    Refresh();
}

void StudioWindow::RequestTestPlay() {
    Session.Request = StudioRequest::TestPlay;
    Form.Close();
}

}  // namespace kibbo::studio
