// Every effect kind on a 640x480 picture, each frame computed without its wait, beside memcpy of
// a frame in the same run. An effect runs whole with a wait of 0 on the headless backend's virtual
// clock and a window that is never shown (its repaint costs nothing); the frame observer counts
// the frames and times each one.
//
// Counters: frame_us the mean time of a frame, max_frame_us the slowest frame, x_memcpy the mean
// frame against one memcpy of 921600 bytes measured in this run. The table fades (kinds 4, 21, 22
// and the fades of the back-buffer transitions) should stay within 20x, every other kind within 10x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "effects/canvas_effects.h"
#include "effects/clear_effects.h"
#include "effects/effect_frame.h"
#include "effects/fade_kernels.h"
#include "effects/reveal_effects.h"
#include "graphics/bitmap_x.h"
#include "platform/backend.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/form.h"
#include "platform/system.h"
#include "runtime/runtime.h"

namespace kibbo {
namespace {

constexpr int32_t Width = 640;
constexpr int32_t Height = 480;
constexpr size_t FrameBytes = size_t(Width) * 3 * Height;

using Clock = std::chrono::steady_clock;

void EnsurePlatform() {
    static bool ready = false;
    if (ready) return;
    ready = true;
    platform::InstallBackend(
        std::make_unique<platform::headless::HeadlessBackend>(platform::headless::HeadlessOptions{}));
    StartRuntime("/nonexistent/");
    platform::SeedRandom(1);
}

std::unique_ptr<TBitmapX> RandomFrame(uint32_t seed) {
    auto s = std::make_unique<TBitmapX>(Width, Height, TColor(0));
    std::mt19937 rng(seed);
    for (auto& b : s->Pixels()) b = uint8_t(rng());
    return s;
}

// One memcpy of a frame, timed over many rounds in this process.
double MemcpyMicroseconds() {
    static const double micros = [] {
        std::vector<uint8_t> from(FrameBytes, 1), to(FrameBytes, 2);
        double best = 1e9;
        for (int round = 0; round < 20; ++round) {
            const auto t0 = Clock::now();
            for (int i = 0; i < 50; ++i) {
                std::memcpy(to.data(), from.data(), FrameBytes);
                benchmark::DoNotOptimize(to.data());
                benchmark::ClobberMemory();
            }
            best = std::min(best, std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / 50);
        }
        return best;
    }();
    return micros;
}

void Memcpy(benchmark::State& state) {
    std::vector<uint8_t> from(FrameBytes, 1), to(FrameBytes, 2);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), FrameBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FrameBytes));
}
BENCHMARK(Memcpy);

// Runs `effect` once per iteration (after `reset`, untimed) and reports its frames.
void MeasureFrames(benchmark::State& state, const std::function<void()>& reset, const std::function<void()>& effect) {
    EnsurePlatform();
    std::vector<double> frameMicros;
    Clock::time_point last;
    effects::ScopedFrameObserver observer([&] {
        const auto now = Clock::now();
        frameMicros.push_back(std::chrono::duration<double, std::micro>(now - last).count());
        last = now;
    });
    double total = 0;
    double slowest = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        reset();
        frameMicros.clear();
        state.ResumeTiming();
        last = Clock::now();
        effect();
        for (double f : frameMicros) {
            total += f;
            slowest = std::max(slowest, f);
        }
        frames += int64_t(frameMicros.size());
    }
    const double mean = frames > 0 ? total / double(frames) : 0;
    state.counters["frames"] = double(frames) / double(std::max<int64_t>(state.iterations(), 1));
    state.counters["frame_us"] = mean;
    state.counters["max_frame_us"] = slowest;
    state.counters["x_memcpy"] = mean / MemcpyMicroseconds();
}

struct Pictures {
    std::unique_ptr<TBitmapX> Target = RandomFrame(3);
    std::unique_ptr<TBitmapX> Start = RandomFrame(3);
    std::unique_ptr<TBitmapX> Picture = RandomFrame(5);
    platform::Form Window{Width, Height};  // never shown: its repaint is free
    void Reset() { std::memcpy(Target->Pixels().data(), Start->Pixels().data(), Target->Pixels().size()); }
};

int32_t StepsFor(RevealKind kind) { return kind == RevealKind::Translucent ? 50 : 8; }

void SurfaceKind(benchmark::State& state) {
    EnsurePlatform();
    const RevealKind kind = RevealKind(state.range(0));
    static Pictures pictures;
    MeasureFrames(
        state, [] { pictures.Reset(); },
        [kind] { RunReveal(kind, *pictures.Target, 0, 0, *pictures.Picture, StepsFor(kind), 1, &pictures.Window); });
}
BENCHMARK(SurfaceKind)->DenseRange(4, 22)->DenseRange(24, 35)->Unit(benchmark::kMicrosecond);

void CanvasKind(benchmark::State& state) {
    EnsurePlatform();
    const RevealKind kind = RevealKind(state.range(0));
    static Pictures pictures;
    MeasureFrames(
        state, [] { pictures.Reset(); },
        [kind] {
            RunCanvasReveal(kind, pictures.Target->GetCanvas(), 0, 0, *pictures.Picture, StepsFor(kind), 1,
                            &pictures.Window);
        });
}
BENCHMARK(CanvasKind)->DenseRange(4, 8)->DenseRange(10, 22)->DenseRange(24, 28)->Arg(31)->Unit(benchmark::kMicrosecond);

void ClearKind(benchmark::State& state) {
    EnsurePlatform();
    const uint8_t kind = uint8_t(state.range(0));
    static Pictures pictures;
    MeasureFrames(
        state, [] { pictures.Reset(); },
        [kind] { ClearWithEffect(*pictures.Target, kind, 8, 1, 0x204080, &pictures.Window); });
}
BENCHMARK(ClearKind)->DenseRange(0, 16)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kibbo

namespace kibbo {
namespace {

// The byte kernels of the table fades alone, fast and reference.
void FadeKernel(benchmark::State& state) {
    const bool fast = state.range(0) != 0;
    const auto from = RandomFrame(8), to = RandomFrame(9);
    std::vector<uint8_t> out(from->Pixels().size());
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (fast) {
            effects::MixLevel(out, from->Pixels(), to->Pixels(), 7);
        } else {
            effects::MixLevelReference(out, from->Pixels(), to->Pixels(), 7);
        }
        benchmark::DoNotOptimize(out.data());
        total += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    }
    state.counters["x_memcpy"] = total / double(std::max<int64_t>(state.iterations(), 1)) / MemcpyMicroseconds();
}
BENCHMARK(FadeKernel)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kibbo
