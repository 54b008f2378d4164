// The end of a stage: the demonstration goes back to the title, a test play finishes or drops
// its recording and closes the program, and normal play records the stage, shows the result
// screen (its lines, the count-up of the total, the waiting player, the enlargement of the total
// after the last stage), saves, shows the after-stage scenes and posts the next stage.
#include <algorithm>
#include <memory>

#include "archive/qaf.h"
#include "effects/canvas_effects.h"
#include "effects/reveal_effects.h"
#include "graphics/canvas_helpers.h"
#include "graphics/fills.h"
#include "graphics/kernels.h"
#include "platform/application.h"
#include "platform/form.h"
#include "platform/system.h"
#include "platform/trace.h"
#include "rules/anim_table.h"
#include "rules/stage.h"
#include "runtime/clock_waits.h"
#include "runtime/wave_sounds.h"

namespace kibbo {

namespace {

// Where the result screen puts its figures.
constexpr TPoint StageNoAt{330, 80};
constexpr TPoint StepsAt{224, 225};
constexpr TPoint ScoreAt{224, 315};
constexpr TPoint FlagAt{180, 315};
constexpr TPoint TotalAt{224, 410};
constexpr TRect TotalRect{224, 410, 224 + 192, 410 + 40};
constexpr TPoint WaitingPlayerAt{440, 120};
// The count-up runs only for a total of this much or more.
constexpr int32_t CountUpFrom = 3000;
constexpr int32_t WaitingFrames = 51;

}  // namespace

void TStage::ShowResult(bool discard) {
    if (!HasWindow()) return;
    IGameWindow& window = *StoredWindow;
    window.SetWaitCursor(GameCursor::Busy, true);
    platform::Application::Instance().ProcessMessages();
    platform::Trace("result", StageNo, State.Steps, State.StageScore, State.TotalScore);

    if (PlayMode == PlayModeKind::Demonstration) {
        window.SetGameMode(GameModeKind::Busy);
        window.SetWaitCursor(GameCursor::Busy, false);
        window.GoTitle();
        window.RunIdleHandlerOnce();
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
        window.SetGameMode(GameModeKind::Busy);
        window.EndGame();
        return;
    }

    RecordStageClear();
    window.SetGameMode(GameModeKind::Busy);
    window.SetPopupEnabled(false);
    window.StopAnimTimer();
    ShowResultScreen();
    window.SetWaitCursor(GameCursor::Busy, true);
    SaveHistory();
    WaitRelease(true, false, true);
    const uint8_t scenes = SceneFlagsOf(StageNo);
    if (HasAfterScenes(scenes)) window.ShowScene(StageNo, scenes, true);
    StageNo += 1;
    window.SetWaitCursor(GameCursor::Busy, false);
    window.PostPlayLoop(StageNo, 0);
}

void TStage::ShowResultScreen() {
    if (!HasWindow()) return;
    IGameWindow& window = *StoredWindow;
    platform::Form& form = window.Window();
    TBitmapX& back = Back();
    const bool effect = window.EffectOn();
    auto dang = [this] {
        if (StoredArchive) PlayArchiveWave(*StoredArchive, "DANG", false, false, true);
    };

    FillColor(back, back.BoundsRect(), 0);
    DrawEntryWithEffect(back, 160, 35, StoredArchive, "RESULT", RevealKind::Copy, 0, 0, nullptr);
    // Drawn straight into the window with no control, whose repaint would show the finished picture.
    DrawRectOnCanvasWithEffect(RevealKind::LinesFromTop, form.Canvas(), 0, 0, back.BoundsRect(), back, 20,
                               effect ? 20 : 2, nullptr);
    form.PresentIfChanged();

    // Each line comes with its sound and half a second to itself.
    auto line = [&](auto draw) {
        const int32_t slot = StartTimer(500);
        dang();
        draw();
        form.Repaint();
        WaitTimer(slot, true);
    };
    line([&] { DrawBigStageNo(StageNoAt.X, StageNoAt.Y); });
    line([&] { DrawResultNumber(StepsAt.X, StepsAt.Y, State.Steps); });
    line([&] { DrawResultNumber(ScoreAt.X, ScoreAt.Y, State.StageScore); });
    if (State.AllBombsCleared)
        line([&] {
            DrawEntryWithEffect(back, FlagAt.X, FlagAt.Y, StoredArchive, "FLAG", RevealKind::Copy, 0, 0, nullptr);
        });

    // The total counts up through its thousands (ten thousands from 100000 on) in random figures;
    // it cannot be cut short.
    const int32_t total = State.TotalScore;
    if (total >= CountUpFrom) {
        const bool large = total >= 100000;
        const int32_t unit = large ? 10000 : 1000;
        const int32_t frames = total / unit + 1;
        const int32_t frameMs = total > (large ? 150000 : 30000) ? 10 : 20;
        for (int32_t i = 0; i < frames; ++i) {
            const int32_t slot = StartTimer(frameMs);
            // Figures beyond the eight digits show as 99999999 (and must not overflow on the way).
            const int64_t figure = int64_t(platform::RandomInt(unit)) + int64_t(unit) * i;
            DrawResultNumber(TotalAt.X, TotalAt.Y, int32_t(std::min<int64_t>(figure, 99999999)));
            DrawRectOnCanvasWithEffect(RevealKind::Copy, form.Canvas(), TotalRect.Left, TotalRect.Top, TotalRect, back,
                                       1, 0, nullptr);
            form.PresentIfChanged();
            WaitTimer(slot, true);
        }
    }
    dang();
    DrawResultNumber(TotalAt.X, TotalAt.Y, total);
    form.Repaint();
    window.SetWaitCursor(GameCursor::Click, true);
    platform::Application::Instance().ProcessMessages();

    // The player waits beside the figures until a click or a key, ten seconds at most.
    const TRect waitingRect = Bounds(WaitingPlayerAt.X, WaitingPlayerAt.Y, Layout::CellSize, Layout::PictureHeight);
    if (const auto background = back.CopyOut(waitingRect)) {
        TBitmapX work(waitingRect.Width(), waitingRect.Height(), 0);
        const int32_t first = Anim::RowBase + 10 * Anim::WaitingRow;
        int32_t i = 0;
        for (int32_t n = 0; n < WaitingFrames; ++n) {
            const int32_t slot = StartTimer(200);
            BlitCopy(work, 0, 0, background->BoundsRect(), *background);
            DrawActorFrameInto(work, AnimFrameAt(first + i), 0, 0);
            DrawOnCanvas(form.Canvas(), WaitingPlayerAt.X, WaitingPlayerAt.Y, work);
            form.PresentIfChanged();
            i = i >= 9 ? 0 : i + 1;
            if (AnimFrameAt(first + i) == -1) i = 0;
            if (WaitTimerOrClick(slot, true)) break;
        }
    }

    // After the last stage the total fills the screen until a click.
    if (StageNo >= StageCount) {
        if (const auto kept = back.CopyOut(Bounds(160, 360, 320, 100))) {
            FillColor(back, back.BoundsRect(), 0);
            dang();
            back.GetCanvas().StretchDraw(Bounds(0, 140, 640, 200), *kept, kept->BoundsRect());
            DrawRectOnCanvasWithEffect(RevealKind::Dither, form.Canvas(), 0, 0, back.BoundsRect(), back, 9, 50,
                                       nullptr);
            form.PresentIfChanged();
            WaitForClick(false);
        }
    }
}

}  // namespace kibbo
