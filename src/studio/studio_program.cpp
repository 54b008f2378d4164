/*
 * Runs the studio from its command line: it either writes an archive's thumbnail sheet and ends,
 * or opens the editing window in a loop. The session is made once and outlives each window, so the
 * stage, its recording and the chosen tool survive a test play. A closing window leaves its wish
 * in the session's Request; a test play writes the stage to a temporary folder, lets the game play
 * it and takes back the recording, after which a new window opens on the same session. When the
 * loop ends, unsaved edits are written to a file of their own.
 */
#include "studio/studio_program.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/application.h"
#include "platform/trace.h"
#include "platform/save_file.h"
#include "board/stage_replay.h"
#include "shell/program.h"
#include "studio/stage_sheet.h"
#include "studio/studio_window.h"

namespace kibbo::studio {

namespace fs = std::filesystem;

namespace {

// False only when the file cannot be opened, and the caller's bytes are then left as they were. An
// empty file gives true and no bytes.
bool ReadBytes(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// A folder of our own for the stage a test play reads and the recording it writes.
std::string MakeTestPlayFolder() {
    // The error code keeps a missing temporary folder from throwing; the fixed path below is used
    // instead.
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "kibbo-studio-XXXXXX").string();
    if (ec) pattern = "/tmp/kibbo-studio-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer with its own
    // terminator.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    return mkdtemp(name.data()) ? std::string(name.data()) : std::string();
}

// The current stage, unsaved edits included, played by the game's own test play.
void RunTestPlay(StudioSession& session) {
    StageDocument& document = session.Document;
    const std::string folder = MakeTestPlayFolder();
    if (folder.empty()) {
        session.Status = "testplay-failed: no folder for the test play";
        platform::Trace("studio", session.Status);
        return;
    }
    std::string stem = document.Path().empty() ? std::string("untitled") : fs::path(document.Path()).stem().string();
    // A path that ends in a slash has no file name and so no stem.
    if (stem.empty()) stem = "untitled";
    // The copy keeps the stage's own name: "/stages/first.map" is played as "first.map" in the new
    // folder, and the designer's file is not touched.
    const std::string stagePath = (fs::path(folder) / (stem + ".map")).string();
    const std::vector<uint8_t> bytes = StageBinary(document.Stage());
    if (!platform::ReplaceFile(stagePath, bytes).Written) {
        session.Status = "testplay-failed: the stage could not be written for the game";
    } else {
        platform::Trace("studio", "testplay", stem);
        RunGame({stagePath}, session.ProgramDir);
        std::vector<uint8_t> did;
        Recording recording;
        std::string error;
        // The folder was made for this play alone, so a recording found in it can only come from
        // this play. Whether one is there and can be parsed decides the result; if not, the
        // document keeps the recording it had.
        if (ReadBytes(RecordingPathFor(stagePath), did) && ParseRecording(did, recording, error)) {
            document.Recording = did;
            session.Status =
                "testplay cleared " + std::to_string(recording.Steps) + " " + std::to_string(recording.StageScore);
            // Kept with the stage: beside its file at once when the file holds these very cells,
            // else with the next save.
            if (!document.Path().empty() && !document.Dirty()) {
                const std::string beside = RecordingPathFor(document.Path());
                // A failure here is only added to the status, as the document already holds the
                // recording.
                if (!platform::ReplaceFile(beside, did).Written)
                    session.Status += " (" + beside + " could not be written)";
            }
        } else {
            session.Status = "testplay not-cleared";
        }
    }
    platform::Trace("studio", session.Status);
    std::error_code ec;
    // Reached after a failed write as well as after a play. With the error code, a folder that
    // cannot be removed does not throw and end the studio.
    fs::remove_all(folder, ec);
}

// Edits that were never saved are not lost with the window: they go beside the stage.
void KeepUnsaved(StudioSession& session) {
    StageDocument& document = session.Document;
    if (!document.Dirty()) return;
    const std::string base = document.Path().empty() ? std::string("untitled") : document.Path();
    // "/stages/a.map" gives "/stages/a.unsaved.txt", so the stage file itself is not overwritten;
    // a stage without a path goes to "untitled.unsaved.txt" in the current folder.
    const std::string keep = fs::path(base).replace_extension("").string() + ".unsaved.txt";
    std::string text, error;
    if (FormatStageText(document.Stage(), text, error) &&
        platform::ReplaceFile(keep, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())).Written)
        platform::Trace("studio", "kept-unsaved", keep);
}

}  // namespace

const char* StudioUsage() {
    return "usage: kibbo-studio [--dir DIR] [--content DIR] [--sheet OUT.png] [STAGE [RECORDING]]\n"
           "       kibbo-studio --headless [kibbo-headless options] -- [studio options] [STAGE [RECORDING]]\n";
}

bool ParseStudioArguments(const std::vector<std::string>& args, StudioOptions& options, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--dir" || a == "--content" || a == "--sheet") {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            // The next argument is taken as the value whatever it looks like, even if it starts
            // with a dash. An option given twice keeps its last value.
            std::string value = args[++i];
            if (a == "--dir") {
                // The folder is later joined to file names by plain concatenation, so it needs its
                // slash. An empty value stays empty, since a slash alone would mean the root
                // folder and not the current one.
                if (!value.empty() && value.back() != '/') value += '/';
                options.ProgramDir = value;
            }
            if (a == "--content") options.ContentDir = value;
            if (a == "--sheet") options.SheetOut = value;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            error = "unknown option " + a;
            return false;
        } else {
            options.Files.push_back(a);
        }
    }
    if (options.Files.size() > 2) {
        error = "at most a stage file and a recording";
        return false;
    }
    return true;
}

int RunStudio(const StudioOptions& options) {
    // Opened once and declared before the session and the windows that use it, so it outlives
    // them. Only the sheet needs it to be open; the window is started either way.
    const auto archive = std::make_unique<TQAF>(options.ProgramDir + "KIBBO.QAF");
    if (!options.SheetOut.empty()) {
        BoardPainter painter(archive.get());
        std::string error;
        if (!archive->IsOpen() || !WriteStageSheet(*archive, painter, options.SheetOut, error)) {
            std::fprintf(stderr, "kibbo-studio: %s\n",
                         archive->IsOpen() ? error.c_str() : "no KIBBO.QAF in the folder");
            return 1;
        }
        return 0;
    }
    StudioSession session(RecentFiles::DefaultListPath());
    session.ProgramDir = options.ProgramDir;
    session.ContentDir = options.ContentDir;
    session.Recent.Load();
    if (!options.Files.empty()) {
        const std::string& path = options.Files[0];
        std::string error;
        // A path that does not exist yet is no error: it names a new stage, which does not enter
        // the recent files here.
        if (!fs::exists(path)) {
            session.Document.NewAt(path);
            session.Status = "new stage " + path;
        } else if (session.Document.Open(path, error)) {
            session.Recent.Add(path);
            session.Status = "opened " + path;
        } else {
            session.Status = "open-failed " + error;
        }
        std::vector<uint8_t> did;
        // Set after the stage is opened, so the recording named on the command line is the one
        // that stays. Its bytes are not parsed here; StartReplay does that.
        if (options.Files.size() == 2) {
            if (ReadBytes(options.Files[1], did)) {
                session.Document.Recording = did;
            } else {
                session.Status = "the recording " + options.Files[1] + " cannot be read";
            }
        }
        platform::Trace("studio", session.Status);
    }
    auto& application = platform::Application::Instance();
    for (;;) {
        application.Reset();
        {
            // The inner block destroys the window before the application is reset and before the
            // game opens its own.
            StudioWindow window(session, archive.get());
            window.Show();
            application.Run();
        }
        application.Reset();
        if (session.Request != StudioRequest::TestPlay) break;
        // Put back before the play, so that simply closing the next window ends the loop and does
        // not start another test play.
        session.Request = StudioRequest::Quit;
        RunTestPlay(session);
    }
    KeepUnsaved(session);
    return 0;
}

}  // namespace kibbo::studio
