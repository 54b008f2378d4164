// .DID recordings: read, then replayed on the rules of a small stage with everything in it.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "board/stage_replay.h"
#include "board/stage_text.h"

namespace {

constexpr const char* StageText =
    "author: Kibbo team\n"
    "centre: yes\n"
    "disguised-exit: no\n"
    "map\n"
    "....................\n"
    "....................\n"
    "....############....\n"
    "....#@    #   R#....\n"
    "....##RB# # ####....\n"
    "....#     #  # #....\n"
    "....# ###l### ##....\n"
    "....#      #   #....\n"
    "....###### # # #....\n"
    "....#R       #E#....\n"
    "....############....\n"
    "....................\n"
    "....................\n"
    "....................\n";

const kibbo::BoardState& StartState() {
    static const kibbo::BoardState state = [] {
        kibbo::StageFile stage;
        std::string error;
        kibbo::BoardState start;
        if (!kibbo::ParseStageText(StageText, stage, error) || !kibbo::StageStartState(stage, start)) std::abort();
        return start;
    }();
    return state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kibbo::Recording recording;
    std::string error;
    const std::span<const uint8_t> bytes(data, size);
    if (kibbo::ParseRecording(bytes, recording, error)) kibbo::ReplayCodes(StartState(), recording.Codes);
    // The game replays a recording byte by byte, whatever stands after the codes.
    kibbo::ReplayCodes(StartState(), bytes.first(std::min<size_t>(size, 4096)));
    return 0;
}
