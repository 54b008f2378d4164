// The screens the flow reaches between stages and at the title, and the songs: the window's
// side of each, the screens themselves live in their own files.
#include <span>

#include "platform/trace.h"
#include "shell/game_form.h"
#include "shell/high_scores.h"
#include "shell/scenes.h"
#include "shell/shell_state.h"
#include "shell/staff_roll.h"
#include "shell/stage_select.h"

namespace kibbo {

int32_t TGame::ChooseStage(int32_t x, int32_t y) {
    return kibbo::ChooseStage(*this, x, y, Stage->StageCount, LastMapStage);
}

void TGame::ShowHighScores() {
    platform::Trace("screen", "high-scores");
    kibbo::ShowHighScores(*this, std::span<const int32_t>(Stage->HighScores).first(HighScoreCount), SkipHighScores);
}

void TGame::ShowStaffRoll() {
    platform::Trace("screen", "staff-roll");
    kibbo::ShowStaffRoll(*this);
}

void TGame::ShowScene(int32_t stage, uint8_t bits, bool after) { kibbo::ShowScene(*this, stage, bits, after); }

void TGame::PlaySong(int32_t index) {
    if (MusicPlayer) kibbo::PlaySong(*MusicPlayer, SongTable, index, MusicModule.get());
}

void TGame::StopSong() {
    if (MusicPlayer) kibbo::StopSong(*MusicPlayer);
}

}  // namespace kibbo
