// kibbo-solve: a shortest solution of a stage, found with the game's own rules.
//
//   kibbo-solve STAGE [--out FILE.DID] [--max-states N] [--show]
//
// STAGE is a text or a binary stage file. The solution has the fewest steps; among those the
// highest stage score. It is printed as R L U D letters and, with --out, written as a recording
// that the game's replayed test play can show (the stage file and the recording as its two
// arguments). --show prints the board after every step of the solution.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/png_io.h"
#include "board/moves.h"
#include "board/stage_replay.h"
#include "board/stage_solver.h"
#include "board/stage_text.h"

namespace {

using namespace kibbo;

constexpr const char* Usage = "usage: kibbo-solve STAGE [--out FILE.DID] [--max-states N] [--show]\n";

int Fail(const std::string& message) {
    std::fprintf(stderr, "kibbo-solve: %s\n", message.c_str());
    return 1;
}

// The board in the legend's characters, the player as '@'.
void PrintBoard(const BoardState& state) {
    for (int32_t y = InnerTop - 1; y <= InnerBottom + 1; ++y) {
        std::string row;
        for (int32_t x = InnerLeft - 1; x <= InnerRight + 1; ++x) {
            const char c = LegendChar(state.At(x, y));
            row += (x == state.PlayerX && y == state.PlayerY) ? '@' : (c != 0 ? c : '?');
        }
        std::printf("  |%s|\n", row.c_str());
    }
}

void Show(BoardState state, const std::vector<uint8_t>& codes) {
    PrintBoard(state);
    for (size_t i = 0; i < codes.size(); ++i) {
        const MoveResult moved = Move(state, Direction(codes[i]));
        std::printf("step %zu %c: steps %d, stage score %d%s%s\n", i + 1, DirectionLetter(codes[i]), state.Steps,
                    state.StageScore, moved.Explosion ? ", explosion" : "",
                    moved.Outcome == MoveOutcome::PushedIntoHole ? ", into the hole"
                    : moved.Outcome == MoveOutcome::TookKey     ? ", key taken"
                                                                : "");
        if (moved.Outcome != MoveOutcome::Walked) PrintBoard(state);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string stagePath, outPath;
    SolveOptions options;
    bool show = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) {
            outPath = argv[++i];
        } else if (a == "--max-states" && i + 1 < argc) {
            char* end = nullptr;
            const long long n = std::strtoll(argv[++i], &end, 10);
            if (*end != 0 || n < 1 || n > 2000000000) return Fail("--max-states takes a number from 1 to 2000000000");
            options.MaxStates = n;
        } else if (a == "--show") {
            show = true;
        } else if (stagePath.empty() && (a.empty() || a[0] != '-')) {
            stagePath = a;
        } else {
            std::fputs(Usage, stderr);
            return 2;
        }
    }
    if (stagePath.empty()) {
        std::fputs(Usage, stderr);
        return 2;
    }

    std::vector<uint8_t> bytes;
    std::string error;
    if (!content::ReadWholeFile(stagePath, bytes, error)) return Fail(error);
    StageFile stage;
    if (!ParseStageAny(bytes, stage, error)) return Fail(stagePath + ": " + error);
    BoardState start;
    if (!StageStartState(stage, start)) return Fail(stagePath + ": the map has no start cell");

    const SolveResult result = SolveStage(start, options);
    switch (result.Status) {
    case SolveStatus::NoSolution:
        return Fail(stagePath + ": no solution (" + std::to_string(result.StatesStored) + " states searched)");
    case SolveStatus::LimitReached:
        return Fail(stagePath + ": no solution within " + std::to_string(result.StatesStored) +
                    " states (depth " + std::to_string(result.DepthReached) + "); raise --max-states");
    case SolveStatus::Cancelled:
    case SolveStatus::Solved:
        break;
    }

    // The recording must replay to the same end on the rules, or it is not written.
    const ReplayReport replay = ReplayCodes(start, result.Codes);
    if (!replay.Ok() || replay.Steps != result.Steps || replay.StageScore != result.StageScore)
        return Fail(stagePath + ": the solution does not replay to its own end: " + replay.Problem);

    std::printf("%s: %d steps, stage score %d, %lld states searched (%lld stored)\n", stagePath.c_str(), result.Steps,
                result.StageScore, static_cast<long long>(result.StatesSearched),
                static_cast<long long>(result.StatesStored));
    std::printf("moves: %s\n", DirectionLetters(result.Codes).c_str());
    if (show) Show(start, result.Codes);
    if (!outPath.empty()) {
        if (!content::WriteWholeFile(outPath, RecordingBytes(result.Codes, result.Steps, result.StageScore), error))
            return Fail(error);
    }
    return 0;
}
