/*
 * Loads a board into one long-lived TStage and has it draw into GameBack. The bitmap handed out is
 * that same buffer, so the next DrawGameView overwrites what an earlier caller still refers to.
 */
#include "studio/board_painter.h"

#include <stdexcept>

#include "graphics/fills.h"

namespace kibbo::studio {

BoardPainter::BoardPainter(const TQAF* archive) {
    // Made before the TStage, which receives this object as its window and may reach GameBack
    // through Back().
    GameBack = std::make_unique<TBitmapX>(640, 480, 0);
    StoredDrawer = std::make_unique<TStage>(*this, archive, TStage::DrawingOnly{});
    // No next stage lies dimmed behind the board, as in a test play.
    StoredDrawer->PlayMode = PlayModeKind::TestRecord;
}

BoardPainter::~BoardPainter() = default;

void BoardPainter::HaltProgram() { throw std::logic_error("board drawing asked to end the program"); }

const TBitmapX& BoardPainter::DrawGameView(const BoardState& state, int32_t scrollX) {
    FillColor(*GameBack, GameBack->BoundsRect(), 0);
    StoredDrawer->State = state;
    StoredDrawer->ScrollX = scrollX;
    StoredDrawer->RedrawBoard(false);
    StoredDrawer->DrawPanelBackground();
    StoredDrawer->DrawScores(false);
    StoredDrawer->DrawSteps();
    return *GameBack;
}

}  // namespace kibbo::studio
