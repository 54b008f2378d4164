// The window's present path: our integer scaler at 1x, 2x and 3x beside memcpy of its output in
// the same run (x_memcpy: the scaler's time over that memcpy's; the target is within 2x), and a
// whole-window and a one-cell present through each SDL path on a real X server (DISPLAY; under
// Xvfb at 2x the one-cell present should stay within 1 ms). Without a display the present
// benchmarks report that they were skipped.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <random>
#include <span>
#include <vector>

#include "platform/backends/sdl/sdl_present.h"
#include "platform/raster/bitmap.h"
#include "platform/raster/scale_blit.h"

namespace kibbo {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int32_t Width = 640;
constexpr int32_t Height = 480;

raster::Bitmap RandomPicture() {
    raster::Bitmap picture(Width, Height);
    std::mt19937 random(7);
    for (auto& byte : picture.Pixels()) byte = uint8_t(random());
    return picture;
}

// The best of a few rounds of memcpy of `bytes`, in microseconds.
double MemcpyMicros(size_t bytes) {
    std::vector<uint8_t> from(bytes, 1), to(bytes, 2);
    double best = 1e9;
    for (int round = 0; round < 10; ++round) {
        const auto start = Clock::now();
        for (int i = 0; i < 20; ++i) {
            std::memcpy(to.data(), from.data(), bytes);
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
        }
        best = std::min(best, std::chrono::duration<double, std::micro>(Clock::now() - start).count() / 20);
    }
    return best;
}

void Scaler(benchmark::State& state) {
    const int32_t scale = int32_t(state.range(0));
    const raster::Bitmap picture = RandomPicture();
    const size_t pitch = size_t(Width) * 4 * size_t(scale);
    std::vector<uint8_t> out(pitch * size_t(Height) * size_t(scale));
    const TRect whole{0, 0, Width, Height};
    const auto start = Clock::now();
    for (auto _ : state) {
        raster::ScaleToPixels32(picture, whole, scale, out.data(), pitch, raster::BgrxLayout);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    const double perFrame = std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
                            double(std::max<int64_t>(int64_t(state.iterations()), 1));
    const double memcpyMicros = MemcpyMicros(out.size());
    state.counters["memcpy_us"] = memcpyMicros;
    // One scaling over memcpy of the same output.
    state.counters["x_memcpy"] = perFrame / memcpyMicros;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(Scaler)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

void Present(benchmark::State& state) {
    const auto path = state.range(0) == 0 ? platform::sdl::PresentPath::Renderer : platform::sdl::PresentPath::Surface;
    const bool oneCell = state.range(1) != 0;
    const int32_t scale = 2;
    if (!std::getenv("DISPLAY") || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no display");
        return;
    }
    SDL_Window* window = SDL_CreateWindow("present", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          (Width + 2) * scale, (Height + 2) * scale, SDL_WINDOW_BORDERLESS);
    {
        platform::sdl::SdlPresenter presenter;
        if (!window || !presenter.Open(window, Width, Height, path) || presenter.Path() != path) {
            state.SkipWithError("the path does not open here");
        } else {
            presenter.Place(scale, scale, scale);
            presenter.Redraw();
            raster::Bitmap picture = RandomPicture();
            const TRect whole{0, 0, Width, Height};
            const TRect cell = Bounds(36 * 5, 48 * 4, 36, 48);
            uint8_t shade = 0;
            for (auto _ : state) {
                // The picture changes where it is said to have changed.
                std::memset(picture.Row(cell.Top) + 3 * size_t(cell.Left), ++shade, 3);
                presenter.Present(picture, std::span<const TRect>(oneCell ? &cell : &whole, 1));
            }
            // Let the server finish what it was sent, so the next benchmark starts clean.
            SDL_Delay(50);
        }
    }
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(Present)
    ->ArgNames({"surface", "one_cell"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace kibbo
