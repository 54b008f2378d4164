// The solver on the default stages and on open rooms made here, of growing size and bomb count.
// Each room is walled, the player starts top left, and the open exit in the right wall sits
// behind a block: the two red bombs must enclose it (from above and below) before the way is
// free. The other bombs come in pairs of further colours (an odd one alone), at seeded places.
//
// Counters: steps of the solution, states stored, bytes of one packed state, bytes of the whole
// search per stored state, and the megabytes the search held at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/stage_replay.h"
#include "board/stage_solver.h"
#include "board/stage_text.h"

namespace kibbo {
namespace {

constexpr uint8_t StoneWall = 1;  // a solid piece of the legend

BoardState OpenRoom(int32_t width, int32_t height, int32_t bombs, uint32_t seed) {
    StageFile stage;
    stage.Author = "bench";
    const int32_t right = width + 1, bottom = height + 1;
    for (int32_t x = 0; x <= right; ++x)
        for (int32_t y = 0; y <= bottom; ++y)
            SetCell(stage.Cells, x, y, x == 0 || y == 0 || x == right || y == bottom ? StoneWall : CellCode::Floor);
    const int32_t exitY = (height + 1) / 2;
    SetCell(stage.Cells, right, exitY, CellCode::OpenExit);
    SetCell(stage.Cells, width, exitY, CellCode::Block);
    SetCell(stage.Cells, 1, 1, CellCode::Start);
    // Bombs away from the walls and from the block, so that each can still be pushed.
    std::vector<std::pair<int32_t, int32_t>> cells;
    for (int32_t x = 2; x < width; ++x)
        for (int32_t y = 2; y < height; ++y)
            if (std::abs(x - width) + std::abs(y - exitY) > 1) cells.emplace_back(x, y);
    std::mt19937 random(seed);
    std::shuffle(cells.begin(), cells.end(), random);
    for (int32_t b = 0; b < bombs && b < int32_t(cells.size()); ++b)
        SetCell(stage.Cells, cells[size_t(b)].first, cells[size_t(b)].second, uint8_t(CellCode::FirstBomb + b / 2));
    BoardState start;
    StageStartState(stage, start);
    return start;
}

void Report(benchmark::State& state, const SolveResult& result) {
    state.counters["steps"] = result.Status == SolveStatus::Solved ? result.Steps : -1;
    state.counters["states"] = double(result.StatesStored);
    state.counters["state_bytes"] = result.StateBytes;
    state.counters["bytes_per_state"] = double(result.MemoryBytes) / double(std::max<int64_t>(1, result.StatesStored));
    state.counters["MB"] = double(result.MemoryBytes) / 1e6;
    if (result.Status != SolveStatus::Solved)
        state.SetLabel(result.Status == SolveStatus::NoSolution ? "no solution" : "gave up at the limit");
}

void Solve(benchmark::State& state, const BoardState& start, SolveOrder order) {
    SolveOptions options;
    options.Order = order;
    SolveResult result;
    for (auto _ : state) {
        result = SolveStage(start, options);
        benchmark::DoNotOptimize(result.Steps);
    }
    Report(state, result);
}

void DefaultStage(benchmark::State& state) {
    char name[32];
    std::snprintf(name, sizeof name, "/content/stages/stage%3.3d.txt", int(state.range(0)));
    std::ifstream in(std::string(KIBBO_SOURCE_DIR) + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    StageFile stage;
    std::string error;
    BoardState start;
    if (!ParseStageText(text.str(), stage, error) || !StageStartState(stage, start)) {
        state.SkipWithError("no such stage");
        return;
    }
    Solve(state, start, SolveOrder::Shortest);
}
BENCHMARK(DefaultStage)->DenseRange(0, 49)->Unit(benchmark::kMillisecond);

void Room(benchmark::State& state) {
    const BoardState start =
        OpenRoom(int32_t(state.range(0)), int32_t(state.range(1)), int32_t(state.range(2)), uint32_t(state.range(3)));
    Solve(state, start, SolveOrder::Shortest);
}
// Width, height, bombs, seed.
BENCHMARK(Room)
    ->ArgsProduct({{6, 8, 10, 12}, {6, 8}, {2, 3}, {1, 2, 3}})
    ->ArgNames({"w", "h", "bombs", "seed"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(Room)
    ->Args({14, 10, 2, 1})
    ->Args({16, 10, 2, 1})
    ->Args({14, 10, 3, 1})
    ->ArgNames({"w", "h", "bombs", "seed"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Rooms too big for the shortest search: some solution, best first.
void RoomAny(benchmark::State& state) {
    const BoardState start =
        OpenRoom(int32_t(state.range(0)), int32_t(state.range(1)), int32_t(state.range(2)), uint32_t(state.range(3)));
    Solve(state, start, SolveOrder::Any);
}
BENCHMARK(RoomAny)
    ->Args({12, 8, 3, 1})
    ->Args({14, 10, 3, 1})
    ->Args({16, 10, 4, 1})
    ->Args({16, 10, 9, 1})
    ->Args({18, 12, 9, 1})
    ->ArgNames({"w", "h", "bombs", "seed"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace kibbo
