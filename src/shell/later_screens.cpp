// The screens the flow reaches between stages and at the title, in their shortest form: each
// keeps the flow going as its full screen would leave it.
#include "shell/game_form.h"

namespace kibbo {

// The stage-select map: cancelled, so the title menu runs again.
int32_t TGame::ChooseStage(int32_t, int32_t) { return -1; }

// The high-score table leaves the title idle and turns the attract sequence on to its next part.
void TGame::ShowHighScores() {
    GameMode = GameModeKind::TitleIdle;
    SkipHighScores = !SkipHighScores;
}

void TGame::ShowStaffRoll() {}

void TGame::ShowScene(int32_t, uint8_t, bool) {}

void TGame::PlaySong(int32_t) {}

void TGame::StopSong() {}

}  // namespace kibbo
