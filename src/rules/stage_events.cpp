// What happens on the board beyond walking and pushing: the key, a bomb sinking into a hole,
// explosions, the stage clear and the end of the stage. The rules have already decided every
// change (rules/stage_clear.h, rules/explosions.h); this is how the game shows them. The
// animations themselves are short for now: the board is brought up to date and shown at once.
#include "archive/qaf.h"
#include "platform/application.h"
#include "platform/form.h"
#include "platform/trace.h"
#include "rules/stage.h"
#include "rules/stage_animator.h"
#include "runtime/clock_waits.h"
#include "runtime/wave_sounds.h"

namespace kibbo {

// --- The key ---

void TStage::AnimateKeyTaken() {
    if (archive_) PlayArchiveWave(*archive_, "GETKEY", false, false, true);
    DrawKeyIcon();
}

// The exit opening frames come with the key animations; the move opens the exit afterwards and
// the board is redrawn when it ends.
void TStage::AnimateExitOpening(int32_t, int32_t) {}

// --- Holes ---

// The sinking block comes with the hole animations; the caller sets the hole to floor and the
// board is redrawn when the move ends.
void TStage::DropBlock(int32_t, int32_t, uint8_t) {
    if (archive_) PlayArchiveWave(*archive_, "DROP", false, false, true);
}

// --- Explosions ---

// Without the explosion frames the board takes each change as the rules make it; it is shown
// once the explosion is over.
void TStage::AnimateExplosionFrame(const ExplosionFrameInfo&) {}

void TStage::AnimateExplosionEnd(const ExplosionResult&) {
    RedrawBoard(true);
    DrawScores(true);
}

// --- The stage clear ---

void TStage::AnimateStageClear() {
    IdleTicks = 0;
    if (!HasWindow()) return;
    window_->SetWaitCursor(GameCursor::Busy, true);
    DrawScores(true);
}

void TStage::AnimateClearBonus(const ClearResult& clear) {
    if (clear.AllBombsCleared) DrawScores(true);
}

// --- The end of the stage ---

void TStage::ShowResultScreen() {}

void TStage::ShowResult(bool discard) {
    if (!HasWindow()) return;
    window_->SetWaitCursor(GameCursor::Busy, true);
    platform::Application::Instance().ProcessMessages();

    if (PlayMode == PlayModeKind::Demonstration) {
        window_->SetGameMode(GameModeKind::Busy);
        window_->SetWaitCursor(GameCursor::Busy, false);
        window_->GoTitle();
        window_->RunIdleHandlerOnce();
        return;
    }
    if (PlayMode == PlayModeKind::TestRecord) {
        if (discard) {
            DiscardRecording();
        } else {
            FinishRecording();
        }
    }
    if (PlayMode == PlayModeKind::TestRecord || PlayMode == PlayModeKind::TestReplay) {
        window_->SetGameMode(GameModeKind::Busy);
        window_->EndGame();
        return;
    }

    RecordStageClear();
    window_->SetGameMode(GameModeKind::Busy);
    window_->SetPopupEnabled(false);
    window_->StopAnimTimer();
    ShowResultScreen();
    window_->SetWaitCursor(GameCursor::Busy, true);
    SaveHistory();
    WaitRelease(true, false, true);
    const uint8_t scenes = SceneFlagsOf(StageNo);
    if (HasAfterScenes(scenes)) window_->ShowScene(StageNo, scenes, true);
    StageNo += 1;
    window_->SetWaitCursor(GameCursor::Busy, false);
    window_->PostPlayLoop(StageNo, 0);
}

// --- Their hooks ---

void StageAnimator::KeyTaken(const BoardState&) { stage_.AnimateKeyTaken(); }

void StageAnimator::ExitOpening(const BoardState&, int32_t exitX, int32_t exitY) {
    stage_.AnimateExitOpening(exitX, exitY);
}

void StageAnimator::Dropping(const BoardState&, int32_t holeX, int32_t holeY, uint8_t code) {
    stage_.DropBlock(holeX, holeY, code);
}

void StageAnimator::ExplosionStarting(const BoardState&, const ExplosionResult&) {
    if (stage_.PlayMode != PlayModeKind::Demonstration && stage_.PlayMode != PlayModeKind::TestReplay)
        stage_.window_->SetWaitCursor(GameCursor::Busy, true);
    if (stage_.archive_) PlayArchiveWave(*stage_.archive_, "BOMB", false, false, true);
}

void StageAnimator::ExplosionFrame(const BoardState&, const ExplosionFrameInfo& frame) {
    stage_.AnimateExplosionFrame(frame);
}

void StageAnimator::ExplosionEnded(const BoardState& state, const ExplosionResult& result) {
    stage_.BlastMarks = result.Marks;
    stage_.AnimateExplosionEnd(result);
    if (stage_.PlayMode != PlayModeKind::Demonstration && stage_.PlayMode != PlayModeKind::TestReplay) {
        stage_.window_->SetPopupEnabled(true);
        stage_.window_->SetWaitCursor(GameCursor::Busy, false);
    }
}

void StageAnimator::StageClearStarting(const BoardState&) { stage_.AnimateStageClear(); }

void StageAnimator::StageClearCounted(const BoardState&, const ClearResult& clear) { stage_.AnimateClearBonus(clear); }

}  // namespace kibbo
