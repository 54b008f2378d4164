// kibbo-solve: a shortest solution of a stage, found with the game's own rules.
//
//   kibbo-solve STAGE [--out FILE.DID] [--max-states N] [--show] [--any]
//   kibbo-solve --table ARCHIVE.QAF|STAGE... [--max-states N] [--any]
//
// STAGE is a text or a binary stage file. The solution has the fewest steps; among those the
// highest stage score. It is printed as R L U D letters and, with --out, written as a recording
// that the game's replayed test play can show (the stage file and the recording as its two
// arguments). --show prints the board after every step of the solution. --any searches best
// first for some solution, for stages too big for the shortest search; it says so.
//
// --table solves every stage of the archives (Map000 up to the stage count that STAGENUM gives;
// an argument ending in .QAF, in any case) and stage files named, and prints a Markdown table of
// steps, score, pushes, explosions, states searched and time per stage.
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/qaf.h"

#include "content/png_io.h"
#include "board/moves.h"
#include "board/stage_replay.h"
#include "board/stage_data.h"
#include "board/stage_map.h"
#include "board/stage_solver.h"
#include "board/stage_text.h"

namespace {

using namespace kibbo;

constexpr const char* Usage =
    "usage: kibbo-solve STAGE [--out FILE.DID] [--max-states N] [--show] [--any]\n"
    "       kibbo-solve --table ARCHIVE.QAF|STAGE... [--max-states N] [--any]\n";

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
                    : moved.Outcome == MoveOutcome::TookKey      ? ", key taken"
                                                                 : "");
        if (moved.Outcome != MoveOutcome::Walked) PrintBoard(state);
    }
}

// One stage of a table: where it comes from and its start, or why it has none.
struct TableStage {
    std::string Name;
    BoardState Start;
    std::string Error;
};

bool EndsWithQaf(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail) c = char(std::toupper(static_cast<unsigned char>(c)));
    return tail == ".QAF";
}

TableStage StageFrom(const std::string& name, const std::vector<uint8_t>& bytes) {
    TableStage entry;
    entry.Name = name;
    StageFile stage;
    if (!ParseStageAny(bytes, stage, entry.Error)) return entry;
    if (!StageStartState(stage, entry.Start)) entry.Error = "the map has no start cell";
    return entry;
}

// The archive's stages 0..StageCount as the game reads them; false when it cannot be opened.
bool ArchiveStages(const std::string& path, std::vector<TableStage>& out, std::string& error) {
    const TQAF archive(path);
    if (!archive.IsOpen()) {
        error = path + ": " + (archive.OpenError().empty() ? "no such file" : archive.OpenError());
        return false;
    }
    const ArchiveStageSource source(archive);
    const StageData data = ReadStageData(source);
    for (int32_t n = 0; n <= data.StageCount; ++n) {
        const std::string name = MapEntryName(n);
        const std::optional<std::vector<uint8_t>> bytes = archive.LoadEntry(name);
        if (!bytes) {
            TableStage missing;
            missing.Name = name;
            missing.Error = "not in the archive";
            out.push_back(missing);
            continue;
        }
        out.push_back(StageFrom(name, *bytes));
    }
    return true;
}

int Table(const std::vector<std::string>& paths, const SolveOptions& options) {
    std::vector<TableStage> stages;
    for (const std::string& path : paths) {
        std::string error;
        if (EndsWithQaf(path)) {
            if (!ArchiveStages(path, stages, error)) return Fail(error);
            continue;
        }
        std::vector<uint8_t> bytes;
        if (!content::ReadWholeFile(path, bytes, error)) return Fail(error);
        stages.push_back(StageFrom(path, bytes));
    }
    int status = 0;
    std::printf("| stage | steps | score | pushes | explosions | states | time (ms) |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
    for (const TableStage& stage : stages) {
        if (!stage.Error.empty()) {
            std::printf("| %s | %s | | | | | |\n", stage.Name.c_str(), stage.Error.c_str());
            status = 1;
            continue;
        }
        const auto began = std::chrono::steady_clock::now();
        const SolveResult result = SolveStage(stage.Start, options);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
        const long long states = static_cast<long long>(result.StatesSearched);
        if (result.Status != SolveStatus::Solved) {
            std::printf("| %s | %s | | | | %lld | %lld |\n", stage.Name.c_str(),
                        result.Status == SolveStatus::NoSolution ? "no solution" : "gave up at the limit", states,
                        static_cast<long long>(ms.count()));
            status = 1;
            continue;
        }
        const SolutionFigures figures = CountSolution(stage.Start, result.Codes);
        std::printf("| %s | %d%s | %d | %d | %d | %lld | %lld |\n", stage.Name.c_str(), result.Steps,
                    result.Shortest ? "" : " (not the shortest)", result.StageScore, figures.Pushes, figures.Explosions,
                    states, static_cast<long long>(ms.count()));
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::string stagePath, outPath;
    SolveOptions options;
    bool show = false, table = false;
    std::vector<std::string> tablePaths;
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
        } else if (a == "--any") {
            options.Order = SolveOrder::Any;
        } else if (a == "--table") {
            table = true;
        } else if (table && (a.empty() || a[0] != '-')) {
            tablePaths.push_back(a);
        } else if (stagePath.empty() && (a.empty() || a[0] != '-')) {
            stagePath = a;
        } else {
            std::fputs(Usage, stderr);
            return 2;
        }
    }
    if (table) {
        // Stage files named before --table belong to the table too.
        if (!stagePath.empty()) tablePaths.insert(tablePaths.begin(), stagePath);
        if (tablePaths.empty() || !outPath.empty() || show) {
            std::fputs(Usage, stderr);
            return 2;
        }
        return Table(tablePaths, options);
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
            return Fail(stagePath + ": no solution within " + std::to_string(result.StatesStored) + " states (depth " +
                        std::to_string(result.DepthReached) + "); raise --max-states");
        case SolveStatus::Cancelled:
        case SolveStatus::Solved: break;
    }

    // The recording must replay to the same end on the rules, or it is not written.
    const ReplayReport replay = ReplayCodes(start, result.Codes);
    if (!replay.Ok() || replay.Steps != result.Steps || replay.StageScore != result.StageScore)
        return Fail(stagePath + ": the solution does not replay to its own end: " + replay.Problem);

    std::printf("%s: %d steps, stage score %d, %lld states searched (%lld stored)%s\n", stagePath.c_str(), result.Steps,
                result.StageScore, static_cast<long long>(result.StatesSearched),
                static_cast<long long>(result.StatesStored),
                result.Shortest ? "" : "; found best first, not the shortest");
    std::printf("moves: %s\n", DirectionLetters(result.Codes).c_str());
    if (show) Show(start, result.Codes);
    if (!outPath.empty()) {
        if (!content::WriteWholeFile(outPath, RecordingBytes(result.Codes, result.Steps, result.StageScore), error))
            return Fail(error);
    }
    return 0;
}
