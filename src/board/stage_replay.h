#pragma once
// Running recorded steps on the rules without any window: the start state of a stage file, the
// .DID recording, and replays of direction codes and of the demonstration's action bytes that
// report the first action that would not step.
//
// A .DID recording: one direction code a step (0 right, 1 left, 2 up, 3 down), the end marker
// FF FF FF FF, then Steps and StageScore at the clear as little-endian 32-bit integers.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_state.h"
#include "board/stage_text.h"

namespace kibbo {

// The state of a stage as StartStage leaves it: the map loaded, no key, counters at 0. False
// when the map has no start cell (the player would stand nowhere).
bool StageStartState(const StageFile& stage, BoardState& state);
// The same from a binary stage file's bytes, as test play reads them.
bool MapStartState(std::span<const uint8_t> mapBytes, BoardState& state);

// What keeps a stage from being played as meant: no start cell; a cell of the outer ring that
// the player could enter or a bomb could be pushed onto (the rules look two cells beyond the
// player, so the ring must be solid); more than one start (the last one in column order wins); a
// key without a closed exit or exit block (the exit cell would be the previous stage's).
std::vector<std::string> StageProblems(const StageFile& stage);

std::vector<uint8_t> RecordingBytes(std::span<const uint8_t> codes, int32_t steps, int32_t stageScore);

struct Recording {
    std::vector<uint8_t> Codes;
    int32_t Steps = 0;
    int32_t StageScore = 0;
};

// Reads the codes up to the end marker and the two figures after it; bytes after the trailer (a
// longer earlier attempt) are ignored. Fails on a byte other than a direction code before the
// marker, a missing marker or a short trailer.
bool ParseRecording(std::span<const uint8_t> data, Recording& recording, std::string& error);

// Direction letters for people: R L U D.
char DirectionLetter(uint8_t code);
std::string DirectionLetters(std::span<const uint8_t> codes);

// Action bytes besides the direction codes, read by the demonstration and a replayed test play.
constexpr uint8_t ActionPause = 4;
constexpr uint8_t ActionCaption = 5;

struct ReplayReport {
    bool Cleared = false;
    int32_t Steps = 0;
    int32_t StageScore = 0;
    int32_t Captions = 0;    // demonstration: caption marks met before the clear
    int32_t Pauses = 0;      // demonstration: pause bytes met before the clear
    int64_t ClearedAt = -1;  // index of the action that cleared the stage
    int64_t StuckAt = -1;    // index of the first action the game would read forever
    std::string Problem;     // why the replay did not end cleanly with the clear

    bool Ok() const { return Cleared && Problem.empty(); }
};

// Every code must be a direction that leads to a step; the replay ends at the clear.
ReplayReport ReplayCodes(BoardState state, std::span<const uint8_t> codes);

// The demonstration's action bytes: 0-3 moves, 4 a pause, 5 a caption. The game reads a move
// that does not step, or any other byte, again and again; such a byte before the clear is
// reported as stuck. Bytes after the clear are never read, so they are reported too.
ReplayReport ReplayDemoSteps(BoardState state, std::span<const uint8_t> actions);

// Where a recording goes wrong, replayed as the game's replayed test play reads it (pause bytes
// skipped, anything but a direction or a pause ending it). Step N is the N-th step the player
// would take; X and Y are the player's cell when it goes wrong. In order of the steps, the first
// of: the data ends or holds a byte that is no action before the clear; a step moves nothing;
// the stage is not cleared within the steps the trailer promises; the score can no longer come
// down (a step costs at most 3) or rise (no explosion can come; only the no-bomb bonus) to the
// trailer's; the board can no longer be cleared at all; the clear comes with other steps or
// another score than the trailer's. Without a trailer only the moves are judged.
struct ReplayDivergence {
    bool Found = false;
    int32_t Step = 0;
    int32_t X = 0;
    int32_t Y = 0;
    std::string What;
    // "diverged at step N (x,y): what"
    std::string Line() const;
};
ReplayDivergence FindReplayDivergence(BoardState start, std::span<const uint8_t> recording);

// The demonstration's steps as people write them: R L U D letters (runs like RRUL are one
// token), "pause" and "caption", separated by spaces or lines; ';' starts a comment.
bool ParseDemoScript(std::string_view text, std::vector<uint8_t>& actions, std::string& error);

}  // namespace kibbo
