#pragma once
// The studio's window: the 20x14 board drawn with the game's own pieces, the palette, the header
// fields, the live solver and checks, the play controls, and a miniature of the game's own view of
// the stage (its centring as the game will show it). Mouse and keyboard edit the session's stage.
//
// The methods live in one file per topic:
//   studio_window.cpp   creation, input, commands
//   studio_drawing.cpp  composing the window
//   studio_output.cpp   test play, replay, PNG export, the thumbnails sheet, packing
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/qaf.h"
#include "graphics/bitmap_x.h"
#include "platform/application.h"
#include "platform/form.h"
#include "studio/board_painter.h"
#include "studio/studio_session.h"

namespace kibbo::studio {

namespace StudioLayout {
constexpr int32_t Width = 1060;
constexpr int32_t Height = 800;
constexpr int32_t BoardLeft = 10;  // the square of cell (0, 0)
constexpr int32_t BoardTop = 40;
constexpr int32_t Cell = 36;
constexpr int32_t FrontFace = 12;  // a piece's picture reaches this far below its square
constexpr int32_t RightLeft = 744;
constexpr int32_t PaletteTop = 44;
constexpr int32_t PaletteColumns = 8;
constexpr int32_t PaletteSlot = 38;
constexpr int32_t PreviewTop = 556;
constexpr int32_t LineHeight = 16;
constexpr int32_t HeaderTop = 300;
// The top of the header panel's row n: author, then centring and disguised exit, then the scene.
constexpr int32_t HeaderRow(int32_t n) { return HeaderTop + LineHeight + 2 + 20 * n; }

// The middle of a board cell's square, and of a piece's palette slot ({-1, -1} for a code the
// palette lacks): where a click picks them.
TPoint CellCentre(int32_t x, int32_t y);
TPoint PaletteCentre(uint8_t code);
}  // namespace StudioLayout

class StudioWindow {
public:
    StudioWindow(StudioSession& session, const TQAF* archive);
    ~StudioWindow();
    StudioWindow(const StudioWindow&) = delete;
    StudioWindow& operator=(const StudioWindow&) = delete;

    void Show();

    platform::Form Form{StudioLayout::Width, StudioLayout::Height};

    // Input, public so that tests can drive them directly.
    void MouseDown(MouseButton button, TShiftState shift, int32_t x, int32_t y);
    void MouseUp(MouseButton button, TShiftState shift, int32_t x, int32_t y);
    void MouseMove(TShiftState shift, int32_t x, int32_t y);
    void KeyDown(int key, TShiftState shift);

    // Commands (the buttons and the shortcuts).
    void NewStage();
    void OpenStage(const std::string& path);
    void SaveStage();
    void SaveStageAs(const std::string& path);
    void UndoEdit();
    void RedoEdit();
    void RequestTestPlay();
    void StartReplay();
    void StartSolution();
    void BackToEdit();
    void ExportPng();
    void WriteSheet();
    void PackStage();

    // The composed window (what the next paint shows).
    const TBitmapX& Composed() const { return *StoredBack; }
    // The game's own 640x480 view of the stage as it would start (or of the step played).
    const TBitmapX& GameView() const { return Painter.GameView(); }

private:
    struct Button {
        TRect Rect;
        std::function<void()> Action;
        std::function<void()> RightAction;
    };

    // studio_window.cpp
    void AfterChange();
    void Refresh();
    void SetStatus(const std::string& text);
    bool CellAtPoint(int32_t x, int32_t y, CellRef& cell) const;
    void ApplyTool(CellRef cell, bool erase, bool pressed);
    void PlayTick();
    // "studio at POSITION STEPS SCORE [cleared]" in the trace, for scripts.
    void TracePosition();
    void StepForward();
    void StepBack();
    void SetSpeed(int32_t speed);
    void TogglePlaying();
    // A typed line: the author, or the path to open or to save as.
    enum class Field { None, Author, OpenPath, SavePath };
    void BeginField(Field field);
    void FieldKey(int key, TShiftState shift);

    // studio_drawing.cpp
    void Compose();
    void DrawBoard(const BoardLayer& cells, bool player, int32_t playerX, int32_t playerY, PlayerFacing facing);
    void DrawPalette();
    void DrawHeaderPanel();
    void DrawSolverPanel();
    void DrawChecks();
    void DrawCommandRows();
    void DrawGamePreview();
    // The board state the game's view shows: the step played, or the stage as it starts.
    BoardState ShownState(int32_t& scrollX) const;
    void Text(int32_t x, int32_t y, const std::string& text, TColor color);
    // The text, cut with "..." to fit the width.
    std::string Fitted(const std::string& text, int32_t width);
    // A text button; answers its rectangle.
    TRect AddButton(int32_t x, int32_t y, const std::string& label, std::function<void()> action, bool lit = false,
                    std::function<void()> rightAction = nullptr);
    void FrameCell(CellRef cell, TColor color);

    StudioSession& Session;
    const TQAF* StoredArchive;
    std::unique_ptr<TBitmapX> StoredBack;
    BoardPainter Painter;
    std::vector<Button> Buttons;
    platform::Timer PlayTimer;
    platform::Timer SolverPoll;
    bool LeftDown = false;
    bool RightDown = false;
    Field StoredField = Field::None;
    std::string FieldText;  // UTF-8
    SolverPanelState ShownSolverState = SolverPanelState::Idle;
    uint64_t ShownSolverRevision = 0;
};

}  // namespace kibbo::studio
