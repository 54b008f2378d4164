// What the studio makes of the stage besides the stage file: the replay of its recording with the
// place where it goes wrong, a PNG of the board, the thumbnails sheet of an archive's stages, and
// the stage packed into a content folder's archive.
#include <filesystem>

#include "content/png_io.h"
#include "content/surface_image.h"
#include "platform/trace.h"
#include "board/save_file.h"
#include "board/stage_map.h"
#include "board/stage_replay.h"
#include "shell/program.h"
#include "studio/stage_pack.h"
#include "studio/stage_sheet.h"
#include "studio/studio_window.h"

namespace kibbo::studio {

void StudioWindow::StartReplay() {
    StageDocument& document = session_.Document;
    if (!document.Recording) {
        SetStatus("no recording: test-play the stage (F5) or open a stage with its .DID");
        Refresh();
        return;
    }
    Recording recording;
    std::string error;
    session_.ReplayFault.reset();
    session_.Mode = BoardMode::Replay;
    if (!ParseRecording(*document.Recording, recording, error)) {
        session_.Player.Clear();
        session_.ReplayVerdict = "the recording cannot be read: " + error;
        SetStatus("replay " + session_.ReplayVerdict);
        Refresh();
        return;
    }
    BoardState start;
    if (!session_.Player.Load(document.Stage(), recording.Codes) || !StageStartState(document.Stage(), start)) {
        session_.ReplayVerdict = "the stage has no start cell";
        SetStatus("replay " + session_.ReplayVerdict);
        Refresh();
        return;
    }
    // The verdict is the verifier's: cleared in the recording's own figures, or where it stops.
    const ReplayReport report = ReplayCodes(start, recording.Codes);
    const bool keeps = report.Cleared && report.Steps == recording.Steps && report.StageScore == recording.StageScore;
    std::string verdict = std::string(keeps ? "cleared " : "not-cleared ") + std::to_string(report.Steps) + " " +
                          std::to_string(report.StageScore);
    if (!keeps) {
        if (!report.Problem.empty()) {
            verdict += ": " + report.Problem;
        } else {
            verdict += ": the recording promises " + std::to_string(recording.Steps) + " steps and score " +
                       std::to_string(recording.StageScore);
        }
        // Where: the player's cell at the step that moves nothing, or where the steps run out.
        const int64_t at = report.StuckAt >= 0 ? report.StuckAt : report.Cleared ? -1 : int64_t(recording.Codes.size());
        if (at >= 0) {
            StepPlayer probe;
            probe.Load(document.Stage(), recording.Codes);
            while (probe.Position() < at && probe.Forward()) {
            }
            session_.ReplayFault = CellRef{probe.Board().PlayerX, probe.Board().PlayerY};
            verdict += "; the player stands at (" + std::to_string(session_.ReplayFault->X) + ", " +
                       std::to_string(session_.ReplayFault->Y) + ") after step " + std::to_string(probe.Position());
        }
    }
    session_.ReplayVerdict = verdict;
    SetStatus("replay " + verdict);
    session_.Player.Speed = session_.Speed;
    TogglePlaying();
}

void StudioWindow::ExportPng() {
    const StageDocument& document = session_.Document;
    std::filesystem::path out(document.Path().empty() ? std::string("untitled.png") : document.Path());
    out.replace_extension(".png");
    int32_t scrollX = 0;
    const TBitmapX& view = painter_.DrawGameView(ShownState(scrollX), scrollX);
    std::vector<uint8_t> bytes;
    std::string error;
    if (!content::WritePng(content::SurfaceToImage(view), false, bytes, error) ||
        !ReplaceFile(out.string(), bytes).Written) {
        SetStatus("export-failed " + out.string() + (error.empty() ? "" : ": " + error));
    } else {
        SetStatus("exported " + out.string());
    }
    Refresh();
}

void StudioWindow::WriteSheet() {
    if (!archive_ || !archive_->IsOpen()) {
        SetStatus("sheet-failed: no archive");
        Refresh();
        return;
    }
    const std::string out = session_.ProgramDir + "stage-sheet.png";
    std::string error;
    if (WriteStageSheet(*archive_, painter_, out, error)) {
        SetStatus("sheet " + out);
    } else {
        SetStatus("sheet-failed " + error);
    }
    Refresh();
}

void StudioWindow::PackStage() {
    if (session_.ContentDir.empty()) {
        SetStatus("pack-failed: no content folder (start the studio with --content DIR)");
        Refresh();
        return;
    }
    const PackResult packed = studio::PackStage(session_.Document.Stage(), session_.ContentDir,
                                                session_.ProgramDir + "KIBBO.QAF", ExecutableDir() + "kibbo-qaf");
    if (packed.Packed) {
        SetStatus("packed " + std::to_string(packed.StageNo) + " " + session_.ProgramDir + "KIBBO.QAF");
    } else {
        SetStatus("pack-failed " + packed.Error);
    }
    Refresh();
}

}  // namespace kibbo::studio
