// Every pixel kernel over a whole 640x480 frame, beside memcpy of the same 921600 bytes in the
// same run, with the fast set and with the reference set. Keyed kernels run on two sources: a
// sprite (key colour around a solid shape) and one whose key pixels are scattered at random; the
// branch-free key test makes the two cost the same.
#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graphics/bitmap_x.h"
#include "graphics/fills.h"
#include "graphics/kernels.h"

namespace kibbo {
namespace {

// Times drawing calls under interchangeable kernel sets, with a bare memcpy as the yardstick.
// Before main starts, Register wraps the calls in one common signature and registers them for each
// available set, and the keyed ones once per key layout. When a benchmark runs, RunKernel makes
// its set the active one, builds both pictures from fixed seeds, times the draws and puts the
// earlier set back. The active set is state shared by the whole process, so that switch must
// enclose the timed loop.
constexpr int32_t Width = 640;
constexpr int32_t Height = 480;
// 64 bits wide because it is multiplied by the iteration count: 3000 iterations make 2,764,800,000
// bytes, which no longer fits in an int32_t.
constexpr int64_t FrameBytes = int64_t(Width) * 3 * Height;

enum class Keys { Sprite, Scattered };

std::unique_ptr<TBitmapX> RandomFrame(uint32_t seed) {
    auto s = std::make_unique<TBitmapX>(Width, Height, 0);
    std::mt19937 rng(seed);
    for (auto& b : s->Pixels()) b = uint8_t(rng());
    return s;
}

// A source frame with key pixels: outside a central ellipse (a sprite), or every pixel keyed with
// probability one half. The opacity plane mixes every value class the blend tells apart.
std::unique_ptr<TBitmapX> SourceFrame(Keys keys) {
    auto s = RandomFrame(7);
    // Separate from the colour generator, so both layouts start from the same random colours. The
    // scattered layout draws two numbers per pixel and the sprite layout one, so their opacity
    // planes differ.
    std::mt19937 rng(11);
    std::vector<uint8_t> plane(size_t(Width) * Height);
    static const uint8_t values[] = {0, 128, 192, 255, 77};
    for (int32_t y = 0; y < Height; ++y) {
        for (int32_t x = 0; x < Width; ++x) {
            const double dx = (x - Width / 2) / double(Width / 2), dy = (y - Height / 2) / double(Height / 2);
            // With x = 0 and y = 240 the sum is 1, so the pixel is keyed; at the centre it is 0
            // and the random colour stays. The ellipse reaches about 286 pixels to either side of
            // the centre and leaves roughly 63% of the frame solid.
            const bool key = keys == Keys::Sprite ? dx * dx + dy * dy > 0.8 : (rng() & 1) != 0;
            if (key) {
                uint8_t* p = s->PixelPtr(x, y);
                p[0] = 255;
                p[1] = 0;
                p[2] = 255;
            }
            plane[size_t(y) * Width + size_t(x)] = values[rng() % 5];
        }
    }
    s->SetAlphaPlane(std::move(plane));
    return s;
}

void Memcpy(benchmark::State& state) {
    std::vector<uint8_t> from(FrameBytes, 1), to(FrameBytes, 2);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size_t(FrameBytes));
        // Together these two make the copied bytes count as used, so the compiler can't drop the
        // copy as a dead store.
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * FrameBytes);
}

using Draw = std::function<void(TBitmapX& dest, const TBitmapX& source)>;

void RunKernel(benchmark::State& state, const kernels::KernelSet* set, Keys keys, const Draw& draw) {
    const kernels::KernelSet& saved = kernels::ActiveKernels();
    kernels::SetActiveKernels(*set);
    // Both pictures are built before the loop and stay out of the timing. The destination is not
    // refilled between iterations, so each draw works on what the one before it left.
    auto dest = RandomFrame(3);
    auto source = SourceFrame(keys);
    for (auto _ : state) {
        draw(*dest, *source);
        benchmark::DoNotOptimize(dest->Pixels().data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * FrameBytes);
    kernels::SetActiveKernels(saved);
}

void Register() {
    benchmark::RegisterBenchmark("memcpy", Memcpy)->Unit(benchmark::kMicrosecond);

    using Blit = void (*)(TBitmapX&, int32_t, int32_t, const TRect&, const TBitmapX&);
    struct Named {
        const char* Name;
        Draw Run;
        bool Keyed;
    };
    // The function pointer is captured by value, since the returned wrapper is called long after
    // this helper has gone.
    auto blit = [](Blit b) { return [b](TBitmapX& d, const TBitmapX& s) { b(d, 0, 0, s.BoundsRect(), s); }; };
    auto alpha = [](int32_t level) {
        return [level](TBitmapX& d, const TBitmapX& s) { BlitAlpha(d, 0, 0, s.BoundsRect(), s, level); };
    };
    const std::vector<Named> kernelsToRun = {
        {"BlitCopy", blit(BlitCopy), false},
        {"BlitHalf", blit(BlitHalf), false},
        {"BlitKeyed", blit(BlitKeyed), true},
        {"BlitAddKeyed", blit(BlitAddKeyed), true},
        {"BlitXorKeyed", blit(BlitXorKeyed), true},
        {"BlitHalfKeyed", blit(BlitHalfKeyed), true},
        {"BlitMulKeyed", blit(BlitMulKeyed), true},
        {"BlitAlpha/full", alpha(100), false},
        {"BlitAlpha/quarter", alpha(20), false},
        {"HalveBrightness", [](TBitmapX& d, const TBitmapX&) { HalveBrightness(d, d.BoundsRect(), false, nullptr); },
         false},
        {"ScaleBrightness/40",
         [](TBitmapX& d, const TBitmapX&) { ScaleBrightness(d, d.BoundsRect(), 40, false, nullptr); }, false},
        {"ScaleBrightness/150",
         [](TBitmapX& d, const TBitmapX&) { ScaleBrightness(d, d.BoundsRect(), 150, false, nullptr); }, false},
        {"FillColor/colour", [](TBitmapX& d, const TBitmapX&) { FillColor(d, d.BoundsRect(), 0x3366CC, nullptr); },
         false},
        {"FillColor/black", [](TBitmapX& d, const TBitmapX&) { FillColor(d, d.BoundsRect(), 0, nullptr); }, false},
    };
    std::vector<std::pair<std::string, const kernels::KernelSet*>> sets;
    for (const kernels::KernelSet* fast : kernels::AvailableFastKernels()) sets.emplace_back(fast->Name, fast);
    sets.emplace_back("reference", &kernels::ReferenceKernels());
    for (const auto& [setName, set] : sets) {
        for (const Named& k : kernelsToRun) {
            for (Keys keys : {Keys::Sprite, Keys::Scattered}) {
                // A kernel without a key test runs once, on the sprite source, and its name gets
                // no layout suffix.
                if (!k.Keyed && keys == Keys::Scattered) continue;
                std::string name = std::string(k.Name) + "/" + setName;
                if (k.Keyed) name += keys == Keys::Sprite ? "/sprite" : "/scattered";
                // Plain copies for the lambda to capture by value: it runs after Register has
                // returned, when the local lists are gone. The set itself is held by pointer and
                // must live on.
                const kernels::KernelSet* chosen = set;
                const Draw run = k.Run;
                benchmark::RegisterBenchmark(name.c_str(), [chosen, keys, run](benchmark::State& state) {
                    RunKernel(state, chosen, keys, run);
                })->Unit(benchmark::kMicrosecond);
            }
        }
    }
}

// Initialising this constant runs Register before main; the comma operator drops its void result
// and yields 0.
const int registered = (Register(), 0);

}  // namespace
}  // namespace kibbo
