// The start of a stage: scenes, the song, the start card with the stage number and the author,
// the player dropping onto the card, the board and the panel, and the hand-over to the play loop.
// Also the two small operations that begin and end a game.
#include <cstdlib>
#include <string>

#include "effects/canvas_effects.h"
#include "effects/reveal_effects.h"
#include "graphics/canvas_helpers.h"
#include "graphics/fills.h"
#include "graphics/fonts.h"
#include "graphics/kernels.h"
#include "platform/form.h"
#include "platform/trace.h"
#include "board/moves.h"
#include "rules/stage.h"
#include "runtime/clock_waits.h"

namespace kibbo {

namespace {

constexpr int32_t Cell = Layout::CellSize;
constexpr int32_t AuthorGlyphWidth = 9;
constexpr int32_t AuthorLineY = 360;

bool ShowsItself(PlayModeKind mode) { return mode == PlayModeKind::Demonstration || mode == PlayModeKind::TestReplay; }

}  // namespace

std::string TStage::AuthorLine(int32_t stageNo, const std::string& author) {
    if (stageNo <= 999) return "Stage constructor is " + author + ".";
    if (stageNo == TestPlayStageNo) return "Now onto the TestPlay " + author + ".";
    return "-DEMO*PLAY-";
}

int32_t TStage::AuthorLineX(const std::string& line) {
    // Centred on 9-pixel glyphs, the final period not counted.
    int32_t length = int32_t(line.size());
    if (!line.empty() && line.back() == '.') --length;
    return (640 - AuthorGlyphWidth * length) / 2;
}

void TStage::ResetCounters() { kibbo::ResetCounters(State); }

void TStage::EndPlay() {
    if (PlayMode == PlayModeKind::TestRecord) DiscardRecording();
    State.TotalScore = 0;
    if (HasWindow()) StoredWindow->StopAnimTimer();
}

void TStage::StartStage(int32_t stage, PlayModeKind mode, bool skipScene) {
    if (!HasWindow()) return;
    IGameWindow& window = *StoredWindow;
    window.SetWaitCursor(GameCursor::Busy, true);

    if (stage == -1) {
        // The stage in play again, with the total it had at its first start.
        State.TotalScore = ScoreAtStart;
        if (mode == PlayModeKind::TestRecord) RewindRecording();
    } else {
        StageNo = stage;
        // Test play and the demonstration have numbers of their own beyond the content; they
        // leave the stage to continue from as the player's own play set it.
        if (mode == PlayModeKind::Normal) LastStage = stage;
        if (stage == 0) State.TotalScore = 0;
        window.SetMenuItemEnabled(GameMenuItem::MapBack, stage != 0);
        ScoreAtStart = State.TotalScore;
        PlayMode = mode;
        const uint8_t before = BeforeSceneBits(SceneFlagsOf(stage));
        if (mode == PlayModeKind::Normal && !skipScene && before != 0) window.ShowScene(stage, before, false);
        window.SetWaitCursor(GameCursor::Busy, true);
        if (mode != PlayModeKind::Demonstration) window.PlaySong(3);
        if (mode == PlayModeKind::TestRecord) {
            window.SetMenuItemEnabled(GameMenuItem::MapBack, false);
            CreateRecording();
        }
    }
    platform::Trace("stage", StageNo, int(PlayMode));

    TBitmapX& back = Back();
    platform::Form& form = window.Window();
    FillColor(back, TRect{0, 0, 640, 480}, 0);
    const int32_t cardSlot = StartTimer(500);
    Author = "Unknown";
    LoadMap();

    // The start card.
    DrawEntryWithEffect(back, 230, 170, StoredArchive, "START", RevealKind::Copy, 0, 0, nullptr);
    DrawBigStageNo(286, 220);
    {
        const TBitmapX font(StoredArchive, "AN915");
        const std::string line = AuthorLine(StageNo, Author);
        DrawFontText(back, font, AuthorLineX(line), AuthorLineY, line, 0, 0, 0);
    }
    form.Repaint();
    WaitTimerOrClick(cardSlot, true);

    DropIn();
    const int32_t boardSlot = StartTimer(300);

    BeginStage(State);
    IdleTicks = 0;
    FillColor(back, TRect{0, 0, 640, Layout::PlayAreaBottom}, 0);
    DrawPanelBackground();
    DrawPanelStageNo();
    DrawSteps();
    DrawScores(false);
    DrawStageScoreField(State.StageScore, 184, 448);
    DrawBestLine();
    SyncMenuItems();
    DrawStage();
    // The start position can be restored by Undo.
    TakeSnapshot(State);

    WaitTimerOrClick(boardSlot, true);
    // The ring draws straight into the window; a control's repaint would show the whole back
    // buffer after the first frame.
    DrawRectOnCanvasWithEffect(RevealKind::Ring, form.Canvas(), 0, 0, TRect{0, 0, 640, 480}, back, 8,
                               window.EffectOn() ? 30 : 2, nullptr);
    form.PresentIfChanged();

    window.SetWaitCursor(GameCursor::Busy, false);
    window.SetGameMode(GameModeKind::Play);
    window.StartAnimTimer();
    if (ShowsItself(PlayMode)) {
        window.SetPopupEnabled(false);
        window.SetWaitCursor(GameCursor::Click, true);
    } else {
        window.SetPopupEnabled(true);
    }
}

void TStage::DropIn() {
    if (!HasWindow()) return;
    const int32_t x = State.PlayerX, y = State.PlayerY;
    if (PlayMode == PlayModeKind::TestRecord) SetLayerAt(VisitedLayer, x, y, uint8_t(1));
    const int32_t px = PictureX(x);
    // The strip above and including the player's cell; the back buffer still shows the start
    // card, so the figure falls over the card.
    const TRect strip = Bounds(px, 0, Cell, y * Cell + Layout::BandHeight);
    const auto clean = Back().CopyOut(strip);
    const auto work = Back().CopyOut(strip);
    if (!clean || !work) return;
    platform::Form& form = StoredWindow->Window();
    const int32_t last = (y * Cell - Cell) / 12;
    // The figure falls from 60 pixels above the top edge in steps of 12, turning as it falls.
    static constexpr PlayerFacing Turns[4] = {PlayerFacing::Down, PlayerFacing::Right, PlayerFacing::Up,
                                              PlayerFacing::Left};
    for (int32_t i = -5; i <= last; ++i) {
        const int32_t slot = StartTimer(StoredWindow->EffectOn() ? 40 : 1);
        const PlayerFacing facing = i == last ? PlayerFacing::Down : Turns[std::abs(i % 4)];
        DrawStandingPlayer(*work, facing, 0, 12 * i);
        DrawOnCanvas(form.Canvas(), px, 0, *work);
        form.PresentIfChanged();
        BlitCopy(*work, 0, 0, clean->BoundsRect(), *clean);
        WaitTimer(slot, false);
    }
}

}  // namespace kibbo
