// The game's flow: the idle handler (the test-play starts, the opening logo, the title screen
// and the play pass), the title loop (message 3024) and the play starter (message 3025).
#include <algorithm>
#include <cstdio>
#include <span>
#include <string>

#include "archive/qaf.h"
#include "effects/canvas_effects.h"
#include "effects/clear_effects.h"
#include "effects/reveal_effects.h"
#include "graphics/canvas_helpers.h"
#include "platform/module_resources.h"
#include "platform/system.h"
#include "platform/trace.h"
#include "board/stage_replay.h"
#include "runtime/clock_waits.h"
#include "runtime/files.h"
#include "runtime/flags.h"
#include "base/numbers.h"
#include "runtime/input.h"
#include "runtime/runtime.h"
#include "shell/game_form.h"
#include "shell/shell_state.h"
#include "runtime/runtime_state.h"

namespace kibbo {

namespace {

constexpr int32_t LogoWidth = 640;
constexpr int32_t LogoHeight = 144;
constexpr TColor Black = 0x000000;

// Play kinds of message 3025.
constexpr intptr_t KindPlain = 0;
constexpr intptr_t KindTestRecord = 1;
constexpr intptr_t KindSkipScenes = 2;
constexpr intptr_t KindTestReplay = 3;

// The logo picture among the program's own resources: a bitmap resource, or one of its own type.
std::unique_ptr<TBitmapX> LoadLogo() {
    const platform::Module& module = platform::ProgramModule();
    for (const char* type : {"#2", "LOGO"}) {
        if (!module.FindResource(type, "LOGO")) continue;
        auto logo = std::make_unique<TBitmapX>(module, "LOGO", type);
        if (!logo->Empty()) return logo;
    }
    return nullptr;
}

// The cursor that shows which way a click would move the player.
int DirectionCursor(int32_t direction) {
    switch (direction) {
        case 0: return 3;  // right
        case 1: return 4;  // left
        case 2: return 5;  // up
        case 3: return 6;  // down
        default: return 0;
    }
}

}  // namespace

// --- The idle handler ---

void TGame::MyIdleHandler(bool& done) {
    // 1. A replayed test play starts at once, without logo or title.
    if (StoredParams.size() == 2 && GameMode == GameModeKind::TitleIdle && IsPlainFile(StoredParams[1])) {
        LogoShown = true;
        PostPlayLoop(0, KindTestReplay);
        return;
    }
    // 2. So does a recorded one.
    if (StoredParams.size() == 1 && GameMode == GameModeKind::TitleIdle) {
        LogoShown = true;
        PostPlayLoop(0, KindTestRecord);
        return;
    }
    // 3. The opening logo, once.
    if (!LogoShown) ShowOpeningLogo();
    // 4. The title screen.
    if (GameMode == GameModeKind::TitleIdle) {
        ShowTitleScreen();
        return;
    }
    // 5. Undo is never offered while a test play is recorded.
    if (StoredParams.size() == 1) SysMenu["UnDo"].Enabled = false;
    // 6. Nothing runs until the next message.
    if (GameMode != GameModeKind::Play) return;
    // 7. One pass of play.
    PlayPass();
    done = false;
}

void TGame::ShowOpeningLogo() {
    SetWaitCursor(2, true);
    SysMenu["UnDo"].Enabled = false;
    {
        // Without a logo picture the scratch stays black and the opening keeps its time.
        TBitmapX scratch(LogoWidth, LogoHeight, Black);
        if (auto logo = LoadLogo()) DrawOnCanvas(scratch.GetCanvas(), 0, 0, *logo);
        RevealCrossFade(*BackBuffer, 0, 168, scratch, 8, 70, &Form);
        WaitForInput(1000);
        ClearWithEffect(*BackBuffer, 1, 8, 10, Black, &Form);
    }
    LogoShown = true;
}

std::string TGame::VersionText() const {
    return "Ver." + std::to_string(Stage->DataVersion) + " " + std::to_string(Stage->StageCount + 1) + "stgs.";
}

void TGame::ShowTitleScreen() {
    SetWaitCursor(2, true);
    SysMenu["UnDo"].Enabled = false;
    PlaySong(1);
    DrawEntryWithEffect(*BackBuffer, 0, 0, Archive.get(), "MVTEST", RevealKind::Copy, 0, 0, nullptr);
    raster::Canvas& canvas = BackBuffer->GetCanvas();
    const raster::Brush brush = canvas.GetBrush();
    const TColor fontColor = canvas.FontColor;
    canvas.GetBrush().Style = raster::BrushStyle::Clear;
    const std::string text = VersionText();
    canvas.FontColor = Black;
    canvas.TextOut(561, 465, text);
    canvas.FontColor = 0xFFFFFF;
    canvas.TextOut(560, 464, text);
    canvas.GetBrush() = brush;
    canvas.FontColor = fontColor;
    if (EffectOn()) {
        // No control: its repaint would copy the finished back buffer over the frames.
        DrawRectOnCanvasWithEffect(RevealKind::LinesFromTop, Form.Canvas(), 0, 0, BackBuffer->BoundsRect(), *BackBuffer,
                                   14, 30, nullptr);
        Form.PresentIfChanged();
    }
    platform::Application::Instance().PostMessage(WmTitleLoop, 0, 0);
}

void TGame::RunMove(int32_t code) {
    switch (code) {
        case 0: Stage->MoveRight(); break;
        case 1: Stage->MoveLeft(); break;
        case 2: Stage->MoveUp(); break;
        case 3: Stage->MoveDown(); break;
        default: break;
    }
}

void TGame::PlayPass() {
    // A command chosen while the last move still animated comes before the next move.
    if (RunPendingCommand()) return;
    if (Stage->PlayMode == PlayModeKind::TestReplay) {
        ReplayStep();
        GameMode = GameModeKind::Play;
        return;
    }
    if (DemoRunning) {
        DemoStep();
        return;
    }
    ReadKeys();
    TakeBufferedTap();
    if (Runtime().Flags.IsOn(Flag::LeftButton)) {
        GameMode = GameModeKind::Busy;
        RunPlayerMove(&TStage::MoveToPointer);
        GameMode = GameModeKind::Play;
    } else if (Runtime().Flags.IsOn(Flag::KeyUp)) {
        // Up first: holding Up and Right together moves up only.
        Runtime().Flags.SetOff(Flag::KeyUp);
        RunPlayerMove(&TStage::MoveUp);
    } else if (Runtime().Flags.IsOn(Flag::KeyDown)) {
        Runtime().Flags.SetOff(Flag::KeyDown);
        RunPlayerMove(&TStage::MoveDown);
    } else if (Runtime().Flags.IsOn(Flag::KeyLeft)) {
        Runtime().Flags.SetOff(Flag::KeyLeft);
        RunPlayerMove(&TStage::MoveLeft);
    } else if (Runtime().Flags.IsOn(Flag::KeyRight)) {
        Runtime().Flags.SetOff(Flag::KeyRight);
        RunPlayerMove(&TStage::MoveRight);
    } else {
        platform::SleepMs(9);
    }
    Form.SetCursor(DirectionCursor(Stage->PointerDirection()));
}

void TGame::ReplayStep() {
    // The recording is read where the next step goes. Its end reads like the end marker: the
    // replay stands still, whether the marker is there or the file simply stops.
    uint8_t action = 0xFF;
    const int64_t offset = int64_t(Stage->State.MoveIndex) - 1;
    const bool read = ReadFileAt(StoredParams[1], std::span<uint8_t>(&action, 1), offset) == 1;
    if (read && action == ActionPause) {
        Pause(300, true);
        Stage->State.MoveIndex += 1;
        return;
    }
    if (read && action <= 3) {
        const int32_t before = Stage->State.MoveIndex;
        RunMove(action);
        // A move that only turns the player is read again on every pass, as the end marker is.
        if (Stage->State.MoveIndex != before) return;
    }
    ReplayRanOut();
}

void TGame::ReplayRanOut() {
    if (ReplayVerdict.empty()) {
        ReplayVerdict = "not-cleared";
        ReplayVerdictArgs = std::to_string(Stage->State.Steps) + " " + std::to_string(Stage->State.StageScore);
    }
    // With a player the replay stands still until the window is closed; without one nothing
    // would ever close it, so the program ends here and its status says the stage was not
    // cleared.
    if (!platform::PlayerPresent()) throw ProgramHalt{1};
}

namespace {

// Whole small files for the replay's explanation; a stage file is refused by the game past
// 1 MiB of map anyway, and a recording's steps are bytes.
constexpr int64_t ExplainReadLimit = 16 << 20;

std::vector<uint8_t> ReadSmallFile(const std::string& path) {
    const int64_t length = FileLength(path);
    if (length <= 0) return {};
    std::vector<uint8_t> bytes(size_t(std::min(length, ExplainReadLimit)));
    bytes.resize(size_t(std::max<int64_t>(0, ReadFileAt(path, bytes, 0))));
    return bytes;
}

}  // namespace

void TGame::TraceReplayDivergence() const {
    if (StoredParams.size() != 2) return;
    BoardState start;
    if (!MapStartState(ReadSmallFile(StoredParams[0]), start)) return;
    const ReplayDivergence divergence = FindReplayDivergence(start, ReadSmallFile(StoredParams[1]));
    if (divergence.Found) platform::Trace("diverged", divergence.Line().substr(std::string_view("diverged ").size()));
}

void TGame::EndGame() {
    // The rules end a test play here once its stage is cleared.
    if (Stage && Stage->PlayMode == PlayModeKind::TestReplay && ReplayVerdict.empty()) {
        ReplayVerdict = "cleared";
        ReplayVerdictArgs = std::to_string(Stage->State.Steps) + " " + std::to_string(Stage->State.StageScore);
    }
    EndGameClick();
}

void TGame::DemoStep() {
    // Only the DEMOSTEP entry's own bytes are actions: past its end the demonstration stands
    // still instead of reading whatever the archive holds next.
    const int64_t index = int64_t(Stage->State.MoveIndex) - 1;
    if (index < 0 || index >= DemoStepLength) return;
    uint8_t action = 0xFF;
    if (ReadFileAt(ProgramDir() + "KIBBO.QAF", std::span<uint8_t>(&action, 1), int64_t(DemoStepBase) + index) != 1)
        return;
    if (action == ActionPause) {
        Pause(300, true);
        Stage->State.MoveIndex += 1;
        return;
    }
    if (action == ActionCaption) {
        char name[16];
        std::snprintf(name, sizeof name, "DEMO%3.3d", int(DemoPictureCounter));
        if (Archive && Archive->HasEntry(name)) {
            DrawEntryKeyedWithEffect(*BackBuffer, 0, 0, Archive.get(), name, RevealKind::LinesFromTop, 8, 10, &Form);
            DemoPictureCounter += 1;
            Pause(300, true);
        }
        Stage->State.MoveIndex += 1;
        return;
    }
    RunMove(action);
}

// --- The title loop (3024) ---

void TGame::TitleLoop() {
    // 1. Save data that were not accepted end the program here.
    if (!Stage->HistoryLoaded) {
        Form.Close();
        return;
    }
    // 2.
    GameMode = GameModeKind::TitleMenu;
    WaitRelease(true, true, true);
    SetWaitCursor(2, false);
    // 3. The menu, again for the answers that come back to it.
    auto clearToPlay = [this] {
        ArmSkip();
        ClearWithEffect(*BackBuffer, 7, 30, 10, Black, &Form);
    };
    for (;;) {
        const int32_t answer = RunMenuScreen(*BackBuffer, 200, 37, TitleMenu, &Form, 0);
        // The window was closed while the menu ran: the menu answers as cancelled, and the
        // high-score table that a cancel shows would keep a closing program up for its ten
        // seconds.
        if (platform::Application::Instance().Terminated()) return;
        switch (answer) {
            case 0:
                clearToPlay();
                PostPlayLoop(0, KindPlain);
                return;
            case 1:
                Stage->ResetCounters();
                clearToPlay();
                PostPlayLoop(-1, KindSkipScenes);
                return;
            case 3: {
                const int32_t chosen = ChooseStage(224, 180);
                if (chosen >= 0 && chosen <= Stage->StageCount) {
                    Stage->ResetCounters();
                    clearToPlay();
                    PostPlayLoop(chosen, KindSkipScenes);
                    return;
                }
                WaitRelease(false, true, false);
                continue;
            }
            case 4:
                Stage->SaveHistory();
                Form.Close();
                return;
            case 5:
                WaitRelease(true, false, true);
                SwitchDisplay();
                GameMode = GameModeKind::TitleMenu;
                continue;
            case MenuTimedOut:
                if (!SkipHighScores && Stage->HighScores[0] != 0) {
                    ShowHighScores();
                    return;
                }
                if (StaffNext) {
                    ShowStaffRoll();
                    GameMode = GameModeKind::TitleIdle;
                } else {
                    ArmSkip();
                    if (EffectOn()) ClearWithEffect(*BackBuffer, 1, 16, 70, Black, &Form);
                    GameMode = GameModeKind::DemoStarting;
                    DemoPictureCounter = 0;
                    PostPlayLoop(DemonstrationStageNo, KindPlain);
                }
                StaffNext = !StaffNext;
                SkipHighScores = !SkipHighScores;
                return;
            default:
                // Cancelled (and the unused 2): the high-score table, even with no score yet.
                ShowHighScores();
                return;
        }
    }
}

// --- The play starter (3025) ---

void TGame::PlayLoopStarter(intptr_t stage, intptr_t kind) {
    GameMode = GameModeKind::Busy;
    // A command chosen during the move that ended the last stage is not for the next one,
    // nor a tap kept from it.
    PendingCommand = nullptr;
    KeptTaps.clear();
    TapPressed.fill(false);
    if (kind == KindTestRecord) {
        Stage->StartStage(TestPlayStageNo, PlayModeKind::TestRecord, false);
        return;
    }
    if (kind == KindTestReplay) {
        Stage->StartStage(TestPlayStageNo, PlayModeKind::TestReplay, false);
        return;
    }
    if (stage == DemonstrationStageNo) {
        DemoRunning = true;
        Stage->StartStage(DemonstrationStageNo, PlayModeKind::Demonstration, false);
        return;
    }
    const int32_t target = stage == -1 ? ContinueStage(Stage->LastStage, Stage->StageCount) : int32_t(stage);
    // A stage that STAGENUM promises but the archive does not hold ends the game as the last
    // stage does; its empty board would leave the player stuck with nothing to do.
    const bool missing = stage <= Stage->StageCount && !Stage->HasStageMap(target);
    if ((stage > Stage->StageCount && kind == KindPlain) || missing) {
        // The game was finished: the total takes its place among the ten best, the smallest of
        // the eleven drops to the spare slot.
        Stage->HighScores[HighScoreCount] = Stage->State.TotalScore;
        SortValues(std::span<int32_t>(Stage->HighScores), HighScoreCount, HighScoreCount + 1, false);
        GameMode = GameModeKind::TitleIdle;
        SkipHighScores = false;
        return;
    }
    Stage->StartStage(target, PlayModeKind::Normal, stage == -1 || kind == KindSkipScenes);
}

}  // namespace kibbo
