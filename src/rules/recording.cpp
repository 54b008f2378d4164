// The recording of a recorded test play: a temporary file beside the stage file, one direction
// code a step, and at the clear the trailer (-1, Steps, StageScore) and the move to the stage's
// .DID name.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/system.h"
#include "rules/stage.h"
#include "board/stage_replay.h"

namespace kibbo {

namespace {

constexpr const char* RecordingPrefix = "KD";

std::string StageFilePath() {
    const auto& params = platform::Params();
    return params.empty() ? std::string() : params[0];
}

}  // namespace

void TStage::CreateRecording() {
    if (RecordFile.Open) DiscardRecording();
    const std::string stageFile = StageFilePath();
    const std::string folder = std::filesystem::path(stageFile).parent_path().string();
    const std::string name = platform::MakeTempFile(folder.empty() ? std::string_view(".") : folder, RecordingPrefix);
    if (name.empty()) return;  // nothing is recorded
    RecordFile.Stream.open(name, std::ios::binary | std::ios::trunc);
    RecordFile.FileName = name;
    RecordFile.Open = RecordFile.Stream.is_open();
    if (!RecordFile.Open) std::remove(name.c_str());
}

void TStage::RewindRecording() {
    // Not shortened: a longer earlier attempt may follow the trailer; readers stop at it.
    if (RecordFile.Open) RecordFile.Stream.seekp(0);
}

// The code of step n lies at offset n - 1, so the recording follows the step counter: a step
// taken back with BackOneStep is overwritten by the next step, and the trailer lands right after
// the last step that stands. Every recording thus replays to the end that was played.
void TStage::AppendRecording(uint8_t code) {
    if (!RecordFile.Open) return;
    // Called once the step is counted: MoveIndex already points past it.
    RecordFile.Stream.seekp(std::max<int32_t>(0, State.MoveIndex - 2));
    RecordFile.Stream.put(char(code));
    RecordFile.Stream.flush();
}

void TStage::DiscardRecording() {
    if (!RecordFile.Open) return;
    RecordFile.Stream.close();
    std::remove(RecordFile.FileName.c_str());
    RecordFile.Open = false;
    RecordFile.FileName.clear();
}

void TStage::FinishRecording() {
    if (!RecordFile.Open) return;
    RecordFile.Stream.seekp(std::max<int32_t>(0, State.MoveIndex - 1));
    // The codes are already in the file: only the trailer is written.
    const std::vector<uint8_t> trailer = RecordingBytes({}, State.Steps, State.StageScore);
    RecordFile.Stream.write(reinterpret_cast<const char*>(trailer.data()), std::streamsize(trailer.size()));
    RecordFile.Stream.close();
    RecordFile.Open = false;
    std::filesystem::path did(StageFilePath());
    did.replace_extension(".DID");
    std::error_code error;
    std::filesystem::remove(did, error);
    std::filesystem::rename(RecordFile.FileName, did, error);
    RecordFile.FileName.clear();
}

}  // namespace kibbo
