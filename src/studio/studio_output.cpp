// What the studio makes of the stage besides the stage file: the replay of its recording with the
// place where it goes wrong, a PNG of the board, the thumbnails sheet of an archive's stages, and
// the stage packed into a content folder's archive.
#include <filesystem>

#include "content/png_io.h"
#include "content/surface_image.h"
#include "platform/trace.h"
#include "platform/save_file.h"
#include "board/stage_map.h"
#include "board/stage_replay.h"
#include "shell/program.h"
#include "studio/stage_pack.h"
#include "studio/stage_sheet.h"
#include "studio/studio_window.h"

namespace kibbo::studio {

void StudioWindow::StartReplay() {
    StageDocument& document = Session.Document;
    if (!document.Recording) {
        SetStatus("no recording: test-play the stage (F5) or open a stage with its .DID");
        Refresh();
        return;
    }
    Session.ReplayFault.reset();
    Session.Mode = BoardMode::Replay;
    const std::vector<uint8_t>& bytes = *document.Recording;
    // The steps as the game's replay reads them: pause bytes skipped, anything else that is no
    // direction ends them.
    std::vector<uint8_t> codes;
    for (uint8_t byte : bytes) {
        if (byte == ActionPause) continue;
        if (byte > 3) break;
        codes.push_back(byte);
    }
    BoardState start;
    if (!Session.Player.Load(document.Stage(), codes) || !StageStartState(document.Stage(), start)) {
        Session.ReplayVerdict = "the stage has no start cell";
        SetStatus("replay " + Session.ReplayVerdict);
        Refresh();
        return;
    }
    // The verdict is the verifier's: cleared in the recording's own figures, or not, and then
    // where it goes wrong, found by the board rules.
    Recording recording;
    std::string error;
    const bool readable = ParseRecording(bytes, recording, error);
    const ReplayReport report = ReplayCodes(start, codes);
    const bool keeps =
        readable && report.Cleared && report.Steps == recording.Steps && report.StageScore == recording.StageScore;
    std::string verdict = std::string(keeps ? "cleared " : "not-cleared ") + std::to_string(report.Steps) + " " +
                          std::to_string(report.StageScore);
    if (!keeps) {
        const ReplayDivergence divergence = FindReplayDivergence(start, bytes);
        if (divergence.Found) {
            verdict += ": " + divergence.Line();
            Session.ReplayFault = CellRef{divergence.X, divergence.Y};
        } else if (!readable) {
            verdict += ": " + error;
        }
    }
    Session.ReplayVerdict = verdict;
    SetStatus("replay " + verdict);
    Session.Player.Speed = Session.Speed;
    TogglePlaying();
}

void StudioWindow::ExportPng() {
    const StageDocument& document = Session.Document;
    std::filesystem::path out(document.Path().empty() ? std::string("untitled.png") : document.Path());
    out.replace_extension(".png");
    int32_t scrollX = 0;
    const TBitmapX& view = Painter.DrawGameView(ShownState(scrollX), scrollX);
    std::vector<uint8_t> bytes;
    std::string error;
    if (!content::WritePng(content::SurfaceToImage(view), false, bytes, error) ||
        !platform::ReplaceFile(out.string(), bytes).Written) {
        SetStatus("export-failed " + out.string() + (error.empty() ? "" : ": " + error));
    } else {
        SetStatus("exported " + out.string());
    }
    Refresh();
}

void StudioWindow::WriteSheet() {
    if (!StoredArchive || !StoredArchive->IsOpen()) {
        SetStatus("sheet-failed: no archive");
        Refresh();
        return;
    }
    const std::string out = Session.ProgramDir + "stage-sheet.png";
    std::string error;
    if (WriteStageSheet(*StoredArchive, Painter, out, error)) {
        SetStatus("sheet " + out);
    } else {
        SetStatus("sheet-failed " + error);
    }
    Refresh();
}

void StudioWindow::PackStage() {
    if (Session.ContentDir.empty()) {
        SetStatus("pack-failed: no content folder (start the studio with --content DIR)");
        Refresh();
        return;
    }
    const PackResult packed = studio::PackStage(Session.Document.Stage(), Session.ContentDir,
                                                Session.ProgramDir + "KIBBO.QAF", ExecutableDir() + "kibbo-qaf");
    if (packed.Packed) {
        SetStatus("packed " + std::to_string(packed.StageNo) + " " + Session.ProgramDir + "KIBBO.QAF");
    } else {
        SetStatus("pack-failed " + packed.Error);
    }
    Refresh();
}

}  // namespace kibbo::studio
