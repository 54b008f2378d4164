// The recording of a recorded test play: a temporary file beside the stage file, one direction
// code a step, and at the clear the trailer (-1, Steps, StageScore) and the move to the stage's
// .DID name.
//
// The old recording is replaced only by a whole new one: every write is checked, the file is
// flushed to the disk, and only then renamed over the .DID. On any failure the old .DID stays,
// the temporary file goes, and the player and the trace are told (`save-failed NAME STEP`).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/file_writes.h"
#include "platform/save_file.h"
#include "platform/system.h"
#include "platform/trace.h"
#include "rules/stage.h"
#include "board/stage_replay.h"

namespace kibbo {

namespace {

constexpr const char* RecordingPrefix = "KD";

std::string StageFilePath() {
    const auto& params = platform::Params();
    return params.empty() ? std::string() : params[0];
}

std::string RecordingPathOf(const std::string& stageFile) {
    std::filesystem::path did(stageFile);
    did.replace_extension(".DID");
    return did.string();
}

std::string FolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

std::string NameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Why no recording can be made beside this stage file, or "" when one can. A stage file named
// like its own recording (STAGE.DID, or stage.did in any letter case) used to be removed and
// replaced by the recording at the clear.
std::string RecordingProblem(const std::string& stageFile, const std::string& did) {
    if (SameNameIgnoringCase(NameOf(stageFile), NameOf(did))) {
        return "its recording " + NameOf(did) + " would replace the stage file " + NameOf(stageFile) + " itself";
    }
    std::error_code error;
    if (std::filesystem::is_directory(did, error)) return NameOf(did) + " is a folder";
    const long longest = ::pathconf(FolderOf(did).c_str(), _PC_NAME_MAX);
    if (longest > 0 && NameOf(did).size() > size_t(longest)) return "the name " + NameOf(did) + " is too long";
    return "";
}

// A game killed during a test play leaves its KDxxxx.tmp beside the stage. Ours are removed when
// the next one starts: only our own names, only plain files of this user, only those older than
// this game (and none that a writer holds).
const int64_t ProgramStartNs = platform::WallClockNs();

void RemoveLeftoverRecordings(const std::string& folder) {
    platform::RemoveReplacementLeftovers(folder, "", ProgramStartNs);
}

std::string RecordingProblemMessage(const std::string& problem) {
    return "このテストプレイは記録されません。\rThe steps of this test play are not recorded: " + problem + ".";
}

std::string RecordingFailedMessage(const std::string& did, const char* step) {
    return "記録を保存できませんでした。\rThe recording " + NameOf(did) + " could not be saved (" + step +
           " failed: " + std::strerror(errno) + "); the earlier recording is kept.";
}

}  // namespace

void TStage::CreateRecording() {
    if (RecordFile.Open) DiscardRecording();
    const std::string stageFile = StageFilePath();
    const std::string did = RecordingPathOf(stageFile);
    std::string problem = RecordingProblem(stageFile, did);
    std::string name;
    if (problem.empty()) {
        RemoveLeftoverRecordings(FolderOf(stageFile));
        name = platform::MakeTempFile(FolderOf(stageFile), RecordingPrefix);
        if (name.empty())
            problem = "the folder " + FolderOf(stageFile) + " cannot be written (" + std::strerror(errno) + ")";
    }
    int fd = -1;
    if (problem.empty()) {
        fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            problem = NameOf(name) + " cannot be opened (" + std::strerror(errno) + ")";
            std::remove(name.c_str());
        }
    }
    if (!problem.empty()) {
        // Nothing is recorded; the play goes on. Told once, not at every restart of the stage.
        if (!RecordFile.ProblemTold) platform::MessageBox(RecordingProblemMessage(problem), "Kibbo");
        RecordFile.ProblemTold = true;
        platform::Trace("record-refused", NameOf(did));
        return;
    }
    RecordFile.Fd = fd;
    RecordFile.FileName = name;
    RecordFile.Open = true;
    RecordFile.WriteError = 0;
}

void TStage::RewindRecording() {
    // Not shortened: a longer earlier attempt may follow the trailer; readers stop at it. The
    // codes are written at their step's offset, so a rewind moves nothing.
}

// The code of step n lies at offset n - 1, so the recording follows the step counter: a step
// taken back with BackOneStep is overwritten by the next step, and the trailer lands right after
// the last step that stands. Every recording thus replays to the end that was played.
void TStage::AppendRecording(uint8_t code) {
    if (!RecordFile.Open) return;
    // Called once the step is counted: MoveIndex already points past it.
    const off_t at = std::max<int32_t>(0, State.MoveIndex - 2);
    if (!platform::WriteAllAt(RecordFile.Fd, std::span<const uint8_t>(&code, 1), at) && RecordFile.WriteError == 0) {
        RecordFile.WriteError = errno != 0 ? errno : EIO;
    }
}

void TStage::DiscardRecording() {
    if (!RecordFile.Open) return;
    ::close(RecordFile.Fd);
    std::remove(RecordFile.FileName.c_str());
    RecordFile.Fd = -1;
    RecordFile.Open = false;
    RecordFile.FileName.clear();
}

void TStage::FinishRecording() {
    if (!RecordFile.Open) return;
    const std::string did = RecordingPathOf(StageFilePath());
    const std::string temp = RecordFile.FileName;
    const int fd = RecordFile.Fd;
    RecordFile.Fd = -1;
    RecordFile.Open = false;
    RecordFile.FileName.clear();

    // The codes are already in the file: only the trailer is written.
    const std::vector<uint8_t> trailer = RecordingBytes({}, State.Steps, State.StageScore);
    const off_t at = std::max<int32_t>(0, State.MoveIndex - 1);
    platform::SaveStep failed = platform::SaveStep::Write;
    bool ok = RecordFile.WriteError == 0 && platform::WriteAllAt(fd, trailer, at);
    if (RecordFile.WriteError != 0) errno = RecordFile.WriteError;
    if (ok && ::fsync(fd) != 0) ok = false, failed = platform::SaveStep::Flush;
    if (::close(fd) != 0 && ok) ok = false, failed = platform::SaveStep::Close;
    // rename replaces the old recording in one step; it is never removed first.
    if (ok && std::rename(temp.c_str(), did.c_str()) != 0) ok = false, failed = platform::SaveStep::Rename;
    if (ok) {
        const int folder = ::open(FolderOf(did).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
        return;
    }
    const int cause = errno;
    std::remove(temp.c_str());
    errno = cause;
    platform::Trace("save-failed", NameOf(did), platform::SaveStepName(failed));
    platform::MessageBox(RecordingFailedMessage(did, platform::SaveStepName(failed)), "Kibbo");
}

}  // namespace kibbo
