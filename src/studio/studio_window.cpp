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
    : session_(session), archive_(archive), painter_(archive) {
    using namespace StudioLayout;
    auto& application = platform::Application::Instance();
    application.SetMainForm(&Form);
    back_ = std::make_unique<TBitmapX>(Width, Height, 0);
    Form.OnPaint = [this] {
        auto& target = Form.Framebuffer();
        std::copy(back_->Pixels().begin(), back_->Pixels().end(), target.Pixels().begin());
    };
    Form.OnMouseDown = [this](MouseButton b, TShiftState s, int32_t x, int32_t y) { MouseDown(b, s, x, y); };
    Form.OnMouseUp = [this](MouseButton b, TShiftState s, int32_t x, int32_t y) { MouseUp(b, s, x, y); };
    Form.OnMouseMove = [this](TShiftState s, int32_t x, int32_t y) { MouseMove(s, x, y); };
    Form.OnKeyDown = [this](int key, TShiftState shift) { KeyDown(key, shift); };
    playTimer_.SetEnabled(false);
    playTimer_.OnTimer = [this] { PlayTick(); };
    solverPoll_.SetInterval(SolverPollMs);
    solverPoll_.OnTimer = [this] {
        const SolverAnswer answer = session_.Solver.Current();
        // While it searches, the panel counts the states.
        if (answer.State == SolverPanelState::Searching || answer.State != shownSolverState_ ||
            answer.Revision != shownSolverRevision_)
            Refresh();
    };
    // Nobody watches a headless run: the answers come at once there (see AfterChange), and a
    // timer that never stops would keep the run from ever ending.
    solverPoll_.SetEnabled(platform::PlayerPresent());
    if (session_.Mode != BoardMode::Edit) session_.Player.Playing = false;
    AfterChange();
}

StudioWindow::~StudioWindow() {
    playTimer_.SetEnabled(false);
    solverPoll_.SetEnabled(false);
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
    session_.Status = text;
    platform::Trace("studio", text);
}

void StudioWindow::AfterChange() {
    StageDocument& document = session_.Document;
    if (session_.CheckedRevision != document.Revision()) {
        session_.Checks = CheckStage(document.Stage());
        session_.CheckedRevision = document.Revision();
        platform::Trace("studio", "checks", session_.Checks.size());
    }
    if (session_.SolvedRevision != document.Revision()) {
        session_.Solver.Submit(document.Stage(), document.Revision());
        session_.SolvedRevision = document.Revision();
        if (!platform::PlayerPresent()) session_.Solver.WaitIdle();
    }
    Refresh();
}

void StudioWindow::Refresh() {
    const SolverAnswer answer = session_.Solver.Current();
    if (answer.State != shownSolverState_ || answer.Revision != shownSolverRevision_) {
        shownSolverState_ = answer.State;
        shownSolverRevision_ = answer.Revision;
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
    StageDocument& document = session_.Document;
    session_.Cursor = cell;
    if (erase) {
        if (pressed) document.BeginEdit();
        document.SetCell(cell.X, cell.Y, CellCode::Empty);
        return;
    }
    switch (session_.CurrentTool) {
        case Tool::Paint:
            if (pressed) document.BeginEdit();
            document.SetCell(cell.X, cell.Y, session_.Piece);
            break;
        case Tool::Rectangle:
            if (!pressed) break;
            if (!session_.RectangleCorner) {
                session_.RectangleCorner = cell;
            } else {
                document.FillRectangle(session_.RectangleCorner->X, session_.RectangleCorner->Y, cell.X, cell.Y,
                                       session_.Piece);
                session_.RectangleCorner.reset();
            }
            break;
        case Tool::Fill:
            if (pressed) document.FloodFill(cell.X, cell.Y, session_.Piece);
            break;
        case Tool::Pick:
            if (!pressed) break;
            session_.Piece = CellAt(document.Stage().Cells, cell.X, cell.Y);
            SetStatus(std::string("picked ") + std::to_string(session_.Piece));
            break;
    }
}

void StudioWindow::MouseDown(MouseButton button, TShiftState shift, int32_t x, int32_t y) {
    if (field_ != Field::None) {
        field_ = Field::None;
        Refresh();
    }
    for (const Button& b : buttons_) {
        if (x < b.Rect.Left || x >= b.Rect.Right || y < b.Rect.Top || y >= b.Rect.Bottom) continue;
        const auto action = button == MouseButton::Right ? b.RightAction : b.Action;
        if (action) action();
        return;
    }
    CellRef cell;
    if (session_.Mode != BoardMode::Edit || !CellAtPoint(x, y, cell)) return;
    if (button == MouseButton::Left) leftDown_ = true;
    if (button == MouseButton::Right) rightDown_ = true;
    // A rectangle is drawn from the press to the release.
    if (button == MouseButton::Left && session_.CurrentTool == Tool::Rectangle) session_.RectangleCorner.reset();
    ApplyTool(cell, button == MouseButton::Right, true);
    Refresh();
}

void StudioWindow::MouseMove(TShiftState, int32_t x, int32_t y) {
    CellRef cell;
    if (!(leftDown_ || rightDown_) || !CellAtPoint(x, y, cell)) return;
    session_.Cursor = cell;
    if (rightDown_ || session_.CurrentTool == Tool::Paint) ApplyTool(cell, rightDown_, false);
    Refresh();
}

void StudioWindow::MouseUp(MouseButton button, TShiftState, int32_t x, int32_t y) {
    const bool wasDown = button == MouseButton::Left ? leftDown_ : rightDown_;
    if (button == MouseButton::Left) leftDown_ = false;
    if (button == MouseButton::Right) rightDown_ = false;
    if (!wasDown) return;
    CellRef cell;
    if (button == MouseButton::Left && session_.CurrentTool == Tool::Rectangle && session_.RectangleCorner &&
        CellAtPoint(x, y, cell) && !(cell == *session_.RectangleCorner))
        ApplyTool(cell, false, true);
    session_.Document.CommitEdit();
    AfterChange();
}

void StudioWindow::BeginField(Field field) {
    field_ = field;
    fieldText_.clear();
    if (field == Field::Author) {
        ShiftJisToUtf8(session_.Document.Stage().Author, fieldText_);
    } else {
        // Paths start in the stage's own folder.
        const std::string folder = std::filesystem::path(session_.Document.Path()).parent_path().string();
        if (!folder.empty()) fieldText_ = folder + "/";
    }
    Refresh();
}

void StudioWindow::FieldKey(int key, TShiftState shift) {
    const bool shifted = (shift & Shift::ShiftKey) != 0;
    if (key == Vk::Escape) {
        field_ = Field::None;
        Refresh();
        return;
    }
    if (key == Vk::Return) {
        const Field done = field_;
        field_ = Field::None;
        if (done == Field::OpenPath && !fieldText_.empty()) return OpenStage(fieldText_);
        if (done == Field::SavePath && !fieldText_.empty()) return SaveStageAs(fieldText_);
        Refresh();
        return;
    }
    if (key == Vk::Back) {
        // Drop the last character, not the last byte of one.
        while (!fieldText_.empty() && (uint8_t(fieldText_.back()) & 0xC0) == 0x80) fieldText_.pop_back();
        if (!fieldText_.empty()) fieldText_.pop_back();
    } else if (key >= Vk::A && key <= Vk::Z) {
        fieldText_ += char((shifted ? 'A' : 'a') + (key - Vk::A));
    } else if (key >= '0' && key <= '9') {
        fieldText_ += char(key);
    } else if (key == Vk::Space) {
        fieldText_ += ' ';
    } else if (key == Vk::Period) {
        fieldText_ += '.';
    } else if (key == Vk::Slash) {
        fieldText_ += '/';
    } else if (key == Vk::Minus) {
        fieldText_ += shifted ? '_' : '-';
    } else {
        return;
    }
    if (field_ == Field::Author) {
        std::string sjis;
        if (Utf8ToShiftJis(fieldText_, sjis)) session_.Document.SetAuthor(sjis);
        AfterChange();
        return;
    }
    Refresh();
}

void StudioWindow::KeyDown(int key, TShiftState shift) {
    if (field_ != Field::None) {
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
            if (n < session_.Recent.Paths().size()) OpenStage(session_.Recent.Paths()[n]);
        }
        return;
    }
    if (key == Vk::F5) return RequestTestPlay();
    if (key == Vk::F6) return StartReplay();
    if (key == Vk::F7) return StartSolution();
    if (session_.Mode != BoardMode::Edit) {
        if (key == Vk::Escape) BackToEdit();
        if (key == Vk::Space) TogglePlaying();
        if (key == Vk::Right) StepForward();
        if (key == Vk::Left) StepBack();
        if (key == Vk::Home) {
            session_.Player.Rewind();
            Refresh();
        }
        if (key == '1' || key == '2' || key == '4' || key == '8') SetSpeed(key - '0');
        return;
    }
    CellRef& cursor = session_.Cursor;
    switch (key) {
        case Vk::Left: cursor.X = std::max(0, cursor.X - 1); break;
        case Vk::Right: cursor.X = std::min(BoardWidth - 1, cursor.X + 1); break;
        case Vk::Up: cursor.Y = std::max(0, cursor.Y - 1); break;
        case Vk::Down: cursor.Y = std::min(BoardHeight - 1, cursor.Y + 1); break;
        case Vk::Space:
        case Vk::Return:
            ApplyTool(cursor, false, true);
            session_.Document.CommitEdit();
            break;
        case Vk::Delete:
        case Vk::Back:
            ApplyTool(cursor, true, true);
            session_.Document.CommitEdit();
            break;
        case Vk::Escape: session_.RectangleCorner.reset(); break;
        case 'P': session_.CurrentTool = Tool::Paint; break;
        case 'R': session_.CurrentTool = Tool::Rectangle; break;
        case 'F': session_.CurrentTool = Tool::Fill; break;
        case 'I': session_.CurrentTool = Tool::Pick; break;
        case Vk::PageUp:
        case Vk::PageDown: {
            const auto legend = StageLegend();
            const size_t i = PaletteIndexOf(session_.Piece);
            const size_t next = key == Vk::PageDown ? (i + 1) % legend.size() : (i + legend.size() - 1) % legend.size();
            session_.Piece = legend[next].Code;
            break;
        }
        default: return;
    }
    AfterChange();
}

// --- Commands ---

void StudioWindow::NewStage() {
    BackToEdit();
    session_.Document.New();
    session_.Marked.reset();
    SetStatus("new stage");
    AfterChange();
}

void StudioWindow::OpenStage(const std::string& path) {
    BackToEdit();
    std::string error;
    if (!session_.Document.Open(path, error)) {
        SetStatus("open-failed " + error);
    } else {
        session_.Recent.Add(path);
        session_.Marked.reset();
        SetStatus("opened " + path);
    }
    AfterChange();
}

void StudioWindow::SaveStage() {
    StageDocument& document = session_.Document;
    std::string path = document.Path();
    // A new stage gets a name of its own in the working folder, never one already there.
    for (int n = 1; path.empty(); ++n) {
        const std::string candidate = "untitled-" + std::to_string(n) + ".txt";
        if (FileLength(candidate) < 0) path = candidate;
    }
    std::string error;
    if (document.Save(path, error)) {
        session_.Recent.Add(path);
        SetStatus("saved " + path);
    } else {
        SetStatus("save-failed " + error);
    }
    Refresh();
}

void StudioWindow::SaveStageAs(const std::string& path) {
    std::string error;
    if (session_.Document.Save(path, error)) {
        session_.Recent.Add(path);
        SetStatus("saved " + path);
    } else {
        SetStatus("save-failed " + error);
    }
    Refresh();
}

void StudioWindow::UndoEdit() {
    if (session_.Document.Undo()) SetStatus("undo");
    AfterChange();
}

void StudioWindow::RedoEdit() {
    if (session_.Document.Redo()) SetStatus("redo");
    AfterChange();
}

void StudioWindow::BackToEdit() {
    session_.Mode = BoardMode::Edit;
    session_.Player.Clear();
    playTimer_.SetEnabled(false);
    Refresh();
}

void StudioWindow::StartSolution() {
    const SolverAnswer answer = session_.Solver.Current();
    if (answer.State != SolverPanelState::Solved || answer.Revision != session_.Document.Revision()) {
        SetStatus("no solution to show yet");
        Refresh();
        return;
    }
    session_.Player.Load(session_.Document.Stage(), answer.Result.Codes);
    session_.Mode = BoardMode::Solution;
    session_.ReplayVerdict.clear();
    session_.ReplayFault.reset();
    SetStatus("showing the solution, " + std::to_string(answer.Result.Steps) + " steps");
    TogglePlaying();
}

void StudioWindow::TracePosition() {
    const StepPlayer& player = session_.Player;
    if (!player.Loaded()) return;
    const BoardState& board = player.Board();
    platform::Trace("studio", "at", player.Position(), board.Steps, board.StageScore,
                    player.Cleared() ? "cleared" : "");
}

void StudioWindow::PlayTick() {
    StepPlayer& player = session_.Player;
    if (!player.Playing || !player.Forward()) {
        player.Playing = false;
        playTimer_.SetEnabled(false);
    } else {
        TracePosition();
    }
    Refresh();
}

void StudioWindow::TogglePlaying() {
    StepPlayer& player = session_.Player;
    if (!player.Loaded()) return;
    player.Playing = !player.Playing && !player.AtEnd();
    player.Speed = session_.Speed;
    playTimer_.SetInterval(player.StepIntervalMs());
    playTimer_.SetEnabled(player.Playing);
    Refresh();
}

void StudioWindow::StepForward() {
    session_.Player.Playing = false;
    playTimer_.SetEnabled(false);
    if (session_.Player.Forward()) TracePosition();
    Refresh();
}

void StudioWindow::StepBack() {
    session_.Player.Playing = false;
    playTimer_.SetEnabled(false);
    if (session_.Player.Back()) TracePosition();
    Refresh();
}

void StudioWindow::SetSpeed(int32_t speed) {
    session_.Speed = speed;
    session_.Player.Speed = speed;
    playTimer_.SetInterval(session_.Player.StepIntervalMs());
    SetStatus("speed " + std::to_string(speed) + "x");
    Refresh();
}

void StudioWindow::RequestTestPlay() {
    session_.Request = StudioRequest::TestPlay;
    Form.Close();
}

}  // namespace kibbo::studio
