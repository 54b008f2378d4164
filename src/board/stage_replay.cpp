/*
 * Builds the state a stage starts from, lists what is wrong with a stage's layout, and plays
 * recorded moves on the rules to tell whether and where they fail to clear it. A start state comes
 * first; each replay takes it by value and plays on its own copy, so one start can serve many
 * runs. The two replays that answer with a report share StepOnce, while the divergence search
 * calls Move itself because it needs the details of a blocked move and judges the score and board
 * after each step. The parsers and the start state functions write to the caller's objects only on
 * success.
 */
#include "board/stage_replay.h"

#include <optional>
#include <utility>

#include "board/moves.h"
#include "board/stage_clear.h"
#include "board/stage_solver.h"
#include "board/stage_map.h"
#include "base/buffer_access.h"

namespace kibbo {

namespace {

// The scans for the trailer stop at the first byte of this value. That works because direction and
// action codes are small numbers; whether the full four-byte marker stands there is tested
// afterwards by reading a word and comparing it with -1.
constexpr uint8_t EndMarkerByte = 0xFF;

// Appends the low byte first. The cast to unsigned makes the shifts bring in zeros for negative
// values too: -1 becomes FF FF FF FF, the end marker, and 258 becomes 02 01 00 00.
void PutWord(std::vector<uint8_t>& out, int32_t value) {
    for (int k = 0; k < 4; ++k) out.push_back(uint8_t(uint32_t(value) >> (8 * k)));
}

// One move that must step; false (with the problem told) when it only turns the player.
bool StepOnce(BoardState& state, uint8_t code, int64_t index, ReplayReport& report) {
    const MoveResult result = Move(state, Direction(code));
    // Returning before the figures are copied leaves the report with the steps and score of the
    // last move that did step.
    if (result.Outcome == MoveOutcome::Turned) {
        report.StuckAt = index;
        report.Problem = "action " + std::to_string(index) + " (" + DirectionLetter(code) + ") from (" +
                         std::to_string(result.FromX) + ", " + std::to_string(result.FromY) +
                         ") is blocked and would be read forever";
        return false;
    }
    // Copied after each step, not just at the clear, so that a replay that fails later still tells
    // how far it came.
    report.Steps = state.Steps;
    report.StageScore = state.StageScore;
    if (result.Outcome == MoveOutcome::ClearedStage) {
        report.Cleared = true;
        report.ClearedAt = index;
    }
    return true;
}

}  // namespace

// Goes through the binary form, so that a stage in memory and a stage file's bytes get the same
// translation and the same start.
bool StageStartState(const StageFile& stage, BoardState& state) { return MapStartState(StageBinary(stage), state); }

bool MapStartState(std::span<const uint8_t> mapBytes, BoardState& state) {
    const LoadedMap loaded = TranslateMap(ParseStageMap(mapBytes));
    if (!loaded.HasStart) return false;
    // ApplyMap leaves the exit position alone when the map has no exit cell. Starting from a new
    // BoardState keeps the caller's old exit from leaking into this stage, and leaves the caller's
    // state untouched when there is no start.
    BoardState fresh;
    ApplyMap(fresh, loaded);
    BeginStage(fresh);
    TakeSnapshot(fresh);
    state = fresh;
    return true;
}

// Ring cells are reported first, in column order, then the faults of the map as a whole. An empty
// list means none of these tests found anything.
std::vector<std::string> StageProblems(const StageFile& stage) {
    std::vector<std::string> problems;
    int32_t starts = 0;
    bool keys = false, exitCell = false;
    for (int32_t x = 0; x < BoardWidth; ++x) {
        for (int32_t y = 0; y < BoardHeight; ++y) {
            const uint8_t code = CellAt(stage.Cells, x, y);
            if (code == CellCode::Start) ++starts;
            // A key block counts as a key because breaking it leaves a key behind.
            if (code == CellCode::Key || code == CellCode::KeyBlock) keys = true;
            if (code == CellCode::ClosedExit || code == CellCode::ExitBlock) exitCell = true;
            const bool ring = !IsInner(x, y);
            const bool open = code == CellCode::Start || code == CellCode::Floor || code == CellCode::Hole ||
                              code == CellCode::OpenExit || code == CellCode::ClosedExit || code == CellCode::Key ||
                              IsBomb(code);
            if (ring && open)
                problems.push_back("cell (" + std::to_string(x) + ", " + std::to_string(y) +
                                   ") of the outer ring holds " + PieceName(code) +
                                   ", which the player or a bomb could reach");
        }
    }
    if (starts == 0) problems.push_back("the map has no start cell");
    // The exit cell is only known from a closed exit or an exit block; without one it stays where
    // the stage before had it, and taking a key puts an exit block there.
    if (keys && !exitCell)
        problems.push_back(
            "the map has a key but no closed exit or exit block: taking the key would put an exit "
            "block where the previous stage's exit was");
    if (starts > 1)
        problems.push_back("the map has " + std::to_string(starts) +
                           " start cells; the last one in column order is used");
    return problems;
}

// The codes are copied unchecked, so the caller must pass direction codes only: an FF among them
// would be taken for the end marker by ParseRecording. The trailer adds 12 bytes, so three codes
// give 15.
std::vector<uint8_t> RecordingBytes(std::span<const uint8_t> codes, int32_t steps, int32_t stageScore) {
    std::vector<uint8_t> out(codes.begin(), codes.end());
    PutWord(out, -1);
    PutWord(out, steps);
    PutWord(out, stageScore);
    return out;
}

bool ParseRecording(std::span<const uint8_t> data, Recording& recording, std::string& error) {
    Recording parsed;
    size_t i = 0;
    // On leaving the loop i is both the number of codes and the offset of the marker, or the size
    // of the data when no FF was met, as with empty data.
    for (; i < data.size() && data[i] != EndMarkerByte; ++i) {
        if (data[i] > 3) {
            error = "byte " + std::to_string(i) + " (" + std::to_string(data[i]) + ") is not a direction code";
            return false;
        }
        parsed.Codes.push_back(data[i]);
    }
    if (i == data.size()) {
        error = "the end marker FF FF FF FF is missing";
        return false;
    }
    // The 12 bytes are the marker, the steps and the score, four each. Here i is below the size,
    // so the subtraction cannot wrap. With three codes the marker is at byte 3 and at least 15
    // bytes are needed.
    if (data.size() - i < 12 || PeekLong(data, int64_t(i)) != -1) {
        error = "the end marker at byte " + std::to_string(i) + " is not followed by the steps and the score";
        return false;
    }
    parsed.Steps = PeekLong(data, int64_t(i) + 4);
    parsed.StageScore = PeekLong(data, int64_t(i) + 8);
    recording = std::move(parsed);
    return true;
}

char DirectionLetter(uint8_t code) {
    // The order must match the direction codes, since the code is the index; ParseDemoScript maps
    // the same letters back.
    static constexpr char Letters[4] = {'R', 'L', 'U', 'D'};
    return code < 4 ? Letters[code] : '?';
}

std::string DirectionLetters(std::span<const uint8_t> codes) {
    std::string letters;
    letters.reserve(codes.size());
    for (uint8_t code : codes) letters += DirectionLetter(code);
    return letters;
}

ReplayReport ReplayCodes(BoardState state, std::span<const uint8_t> codes) {
    ReplayReport report;
    for (size_t i = 0; i < codes.size(); ++i) {
        // Tested before StepOnce, which casts the byte to a Direction without checking it.
        if (codes[i] > 3) {
            report.StuckAt = int64_t(i);
            report.Problem = "code " + std::to_string(i) + " (" + std::to_string(codes[i]) + ") is not a direction";
            return report;
        }
        if (!StepOnce(state, codes[i], int64_t(i), report)) return report;
        if (report.Cleared) {
            // Leftover codes set Problem while Cleared stays true, so Ok() is false though the
            // stage was cleared. A clear at index 4 of 7 codes leaves 7 - 4 - 1 = 2.
            if (i + 1 < codes.size())
                report.Problem = "the stage is cleared at code " + std::to_string(i) + " with " +
                                 std::to_string(codes.size() - i - 1) + " codes left";
            return report;
        }
    }
    // Also reached with no codes at all. StuckAt stays -1, which tells running out of codes from a
    // blocked move.
    report.Problem = "the codes end before the stage is cleared";
    return report;
}

ReplayReport ReplayDemoSteps(BoardState state, std::span<const uint8_t> actions) {
    ReplayReport report;
    for (size_t i = 0; i < actions.size(); ++i) {
        const uint8_t a = actions[i];
        // Pauses and captions take no step but do take an index, so StuckAt and ClearedAt are
        // positions in the action bytes, not step numbers. In R, pause, R the second move has
        // index 2.
        if (a == ActionPause) {
            ++report.Pauses;
            continue;
        }
        if (a == ActionCaption) {
            ++report.Captions;
            continue;
        }
        if (a > 3) {
            report.StuckAt = int64_t(i);
            report.Problem = "action " + std::to_string(i) + " (" + std::to_string(a) +
                             ") is no action: the demonstration would stand still";
            return report;
        }
        if (!StepOnce(state, a, int64_t(i), report)) return report;
        if (report.Cleared) {
            if (i + 1 < actions.size())
                report.Problem = "the stage is cleared at action " + std::to_string(i) + "; the " +
                                 std::to_string(actions.size() - i - 1) + " actions after it are never read";
            return report;
        }
    }
    report.Problem = "the actions end before the stage is cleared";
    return report;
}

std::string ReplayDivergence::Line() const {
    return "diverged at step " + std::to_string(Step) + " (" + std::to_string(X) + "," + std::to_string(Y) +
           "): " + What;
}

ReplayDivergence FindReplayDivergence(BoardState state, std::span<const uint8_t> recording) {
    // The trailer: the first FF FF FF FF with the steps and the score after it.
    std::optional<std::pair<int32_t, int32_t>> promise;
    size_t end = 0;
    while (end < recording.size() && recording[end] != EndMarkerByte) ++end;
    // Without an FF, end equals the size and the difference is 0, so nothing is read. A cut-off
    // trailer gives no promise, but its first FF still ends the replay below.
    if (recording.size() - end >= 12 && PeekLong(recording, int64_t(end)) == -1)
        promise = std::make_pair(PeekLong(recording, int64_t(end) + 4), PeekLong(recording, int64_t(end) + 8));

    ReplayDivergence divergence;
    auto diverge = [&](int32_t step, int32_t x, int32_t y, std::string what) {
        divergence.Found = true;
        divergence.Step = step;
        divergence.X = x;
        divergence.Y = y;
        divergence.What = std::move(what);
        return divergence;
    };
    const std::string promised =
        promise ? std::to_string(promise->first) + " steps and score " + std::to_string(promise->second) : "";
    for (size_t i = 0;; ++i) {
        // Step and cell are taken before the move, so a report names the step being tried and
        // where the player stood. Pauses leave state.Steps alone and so do not use up a number.
        const int32_t step = state.Steps + 1;
        const int32_t x = state.PlayerX, y = state.PlayerY;
        // Tested before the next byte is read, so with a trailer this message comes ahead of the
        // one for the end marker. If 12 steps are promised and the stage is still not cleared
        // after them, the divergence is at step 13.
        if (promise && state.Steps >= promise->first)
            return diverge(step, x, y,
                           "the stage is not cleared within the " + std::to_string(promise->first) +
                               " steps the trailer promises");
        if (i >= recording.size()) return diverge(step, x, y, "the recording ends before the stage is cleared");
        const uint8_t action = recording[i];
        // Only pauses are skipped. A caption byte, which ReplayDemoSteps accepts, falls through to
        // the test for bytes above 3 and ends the replay here.
        if (action == ActionPause) continue;
        if (action == EndMarkerByte && i == end)
            return diverge(step, x, y, "the end marker comes before the stage is cleared");
        if (action > 3)
            return diverge(step, x, y, "byte " + std::to_string(i) + " (" + std::to_string(action) + ") is no action");
        const MoveResult moved = Move(state, Direction(action));
        const std::string letter(1, DirectionLetter(action));
        if (moved.Outcome == MoveOutcome::Turned) {
            std::string what = letter + " moves nothing: (" + std::to_string(moved.TargetX) + "," +
                               std::to_string(moved.TargetY) + ") holds " + PieceName(moved.TargetCode);
            // A bomb in the way could have been pushed, so the cell beyond it is what explains the
            // blocked move.
            if (IsBomb(moved.TargetCode))
                what += ", and (" + std::to_string(moved.BeyondX) + "," + std::to_string(moved.BeyondY) +
                        ") beyond it " + PieceName(moved.BeyondCode);
            return diverge(step, x, y, what);
        }
        if (moved.Outcome == MoveOutcome::ClearedStage) {
            // Both figures must match the trailer. Without one any clear is accepted, and the
            // untouched divergence returned below has Found false.
            if (promise && (state.Steps != promise->first || state.StageScore != promise->second))
                return diverge(step, x, y,
                               "the stage is cleared with " + std::to_string(state.Steps) + " steps and score " +
                                   std::to_string(state.StageScore) + "; the trailer promises " + promised);
            return divergence;
        }
        if (!promise) continue;
        const int32_t left = promise->first - state.Steps;
        // The promised score must still be within reach if each remaining step costs the full 3.
        // From a score of 100 with 10 steps left the lowest is 70, so a promise of 70 passes and
        // 69 diverges; from 20 it would be -10, which counts as 0.
        const int32_t lowest = std::max(0, state.StageScore - 3 * left);
        if (lowest > promise->second)
            return diverge(step, x, y,
                           "the score " + std::to_string(state.StageScore) + " can come down to no less than " +
                               std::to_string(lowest) + " in the " + std::to_string(left) +
                               " steps left; the trailer promises " + promised);
        // A walk moves the player and leaves the pieces as they were, so the board tests below
        // would learn nothing new from it.
        if (moved.Outcome == MoveOutcome::Walked) continue;
        const bool explosions = ExplosionPossible(state);
        if (ClearImpossible(state))
            return diverge(step, x, y,
                           explosions ? "the board can no longer be cleared: the pieces in every way out can no longer "
                                        "be destroyed"
                                      : "the board can no longer be cleared: no explosion can come, and every way out "
                                        "needs one");
        // Without explosions the bonus is the one gain left, so a promise above the present score
        // plus NoBombBonus is out of reach. While an explosion is possible no upper limit is
        // tested.
        if (!explosions) {
            if (promise->second > state.StageScore + NoBombBonus)
                return diverge(step, x, y,
                               "the score " + std::to_string(state.StageScore) +
                                   " can no longer rise to the trailer's " + std::to_string(promise->second) +
                                   ": no explosion can come");
        }
    }
}

bool ParseDemoScript(std::string_view text, std::vector<uint8_t>& actions, std::string& error) {
    std::vector<uint8_t> out;
    size_t line = 1;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == ',') {
            ++i;
            continue;
        }
        // Stops in front of the line break and leaves it to the branch above, which keeps the line
        // count right for error messages.
        if (c == ';') {
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        // The character at i is no separator here, so the token has at least one character and the
        // loop always moves on. A ';' also ends a token: "RR;note" gives RR and a comment.
        size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\r' && text[end] != '\n' &&
               text[end] != ',' && text[end] != ';')
            ++end;
        const std::string_view token = text.substr(i, end - i);
        i = end;
        if (token == "pause") {
            out.push_back(ActionPause);
            continue;
        }
        if (token == "caption") {
            out.push_back(ActionCaption);
            continue;
        }
        // What is not one of the two words must consist of capital move letters throughout: RRUL
        // gives 0, 0, 2, 1, while "Rx" fails and the error quotes the whole token. Codes already
        // added from it are dropped with the local list.
        for (char letter : token) {
            switch (letter) {
                case 'R': out.push_back(0); break;
                case 'L': out.push_back(1); break;
                case 'U': out.push_back(2); break;
                case 'D': out.push_back(3); break;
                default:
                    error = "line " + std::to_string(line) + ": \"" + std::string(token) +
                            "\" is neither moves (R L U D), pause nor caption";
                    return false;
            }
        }
    }
    // Text that is empty or holds only comments succeeds with an empty list, so the caller must
    // expect one.
    actions = std::move(out);
    return true;
}

}  // namespace kibbo
