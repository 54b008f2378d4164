#include "studio/board_painter.h"

#include <stdexcept>

#include "graphics/fills.h"

namespace kibbo::studio {

BoardPainter::BoardPainter(const TQAF* archive) {
    gameBack_ = std::make_unique<TBitmapX>(640, 480, 0);
    drawer_ = std::make_unique<TStage>(*this, archive, TStage::DrawingOnly{});
    // No next stage lies dimmed behind the board, as in a test play.
    drawer_->PlayMode = PlayModeKind::TestRecord;
}

BoardPainter::~BoardPainter() = default;

void BoardPainter::HaltProgram() { throw std::logic_error("board drawing asked to end the program"); }

const TBitmapX& BoardPainter::DrawGameView(const BoardState& state, int32_t scrollX) {
    FillColor(*gameBack_, gameBack_->BoundsRect(), 0);
    drawer_->State = state;
    drawer_->ScrollX = scrollX;
    drawer_->RedrawBoard(false);
    drawer_->DrawPanelBackground();
    drawer_->DrawScores(false);
    drawer_->DrawSteps();
    return *gameBack_;
}

}  // namespace kibbo::studio
