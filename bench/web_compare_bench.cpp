// The same work timed natively and in the browser build (under Node), so a test run can set the
// two side by side: the pixel kernels with the fast set and with the plain reference set, a
// table-fade effect frame, and DecodeVX of a picture from the archive.
//
//   bench-web-compare [PICTURE.vxc]     prints "NAME SET MICROSECONDS" lines
//
// Each figure is the best of several rounds, so a busy machine shows less in it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "effects/fade_kernels.h"
#include "graphics/bitmap_x.h"
#include "graphics/fills.h"
#include "graphics/kernels.h"

namespace kibbo {
namespace {

constexpr int32_t Width = 640;
constexpr int32_t Height = 480;

using Clock = std::chrono::steady_clock;

volatile uint8_t Sink = 0;

// Microseconds of one run of work: the best of several rounds of several runs.
double Time(const std::function<void()>& work) {
    double best = 1e18;
    for (int round = 0; round < 5; ++round) {
        constexpr int Runs = 10;
        const auto start = Clock::now();
        for (int i = 0; i < Runs; ++i) work();
        best = std::min(best, std::chrono::duration<double, std::micro>(Clock::now() - start).count() / Runs);
    }
    return best;
}

std::unique_ptr<TBitmapX> RandomFrame(uint32_t seed, bool keyed) {
    auto s = std::make_unique<TBitmapX>(Width, Height, TColor(0));
    std::mt19937 rng(seed);
    for (auto& b : s->Pixels()) b = uint8_t(rng());
    if (keyed) {
        // An opacity plane of every value class the blend tells apart.
        std::vector<uint8_t> plane(size_t(Width) * Height);
        static const uint8_t values[] = {0, 128, 192, 255, 77};
        for (auto& value : plane) value = values[rng() % 5];
        s->SetAlphaPlane(std::move(plane));
        // A sprite: key colour outside a central ellipse.
        for (int32_t y = 0; y < Height; ++y) {
            for (int32_t x = 0; x < Width; ++x) {
                const double dx = (x - Width / 2) / double(Width / 2), dy = (y - Height / 2) / double(Height / 2);
                if (dx * dx + dy * dy <= 0.8) continue;
                uint8_t* p = s->PixelPtr(x, y);
                p[0] = 255;
                p[1] = 0;
                p[2] = 255;
            }
        }
    }
    return s;
}

void Print(const char* name, const char* set, double micros) { std::printf("%s %s %.1f\n", name, set, micros); }

}  // namespace
}  // namespace kibbo

int main(int argc, char** argv) {
    using namespace kibbo;
    auto dest = RandomFrame(3, false);
    auto source = RandomFrame(7, true);
    using Blit = void (*)(TBitmapX&, int32_t, int32_t, const TRect&, const TBitmapX&);
    const std::pair<const char*, Blit> blits[] = {{"BlitCopy", BlitCopy},
                                                  {"BlitKeyed", BlitKeyed},
                                                  {"BlitHalfKeyed", BlitHalfKeyed},
                                                  {"BlitAddKeyed", BlitAddKeyed}};
    // The narrowest fast set, the one both builds have (SSE4.1, on WebAssembly SIMD in the
    // browser build), so the two columns time the same code.
    const auto available = kernels::AvailableFastKernels();
    const kernels::KernelSet* fast = available.empty() ? nullptr : available.back();
    std::vector<std::pair<const char*, const kernels::KernelSet*>> sets = {{"plain", &kernels::ReferenceKernels()}};
    if (fast) sets.insert(sets.begin(), {"fast", fast});
    for (const auto& [setName, set] : sets) {
        kernels::SetActiveKernels(*set);
        for (const auto& [name, blit] : blits) {
            Print(name, setName, Time([&, blit = blit] { blit(*dest, 0, 0, source->BoundsRect(), *source); }));
        }
        Print("BlitAlpha", setName, Time([&] { BlitAlpha(*dest, 0, 0, source->BoundsRect(), *source, 100); }));
        Print("FillColor", setName, Time([&] { FillColor(*dest, dest->BoundsRect(), 0x3366CC, nullptr); }));
    }
    // One frame of a table fade between two whole pictures.
    std::vector<uint8_t> out(dest->Pixels().size());
    Print("FadeFrame", "fast", Time([&] {
              effects::MixLevel(out, dest->Pixels(), source->Pixels(), 7);
              Sink = out[0];
          }));
    Print("FadeFrame", "plain", Time([&] {
              effects::MixLevelReference(out, dest->Pixels(), source->Pixels(), 7);
              Sink = out[0];
          }));
    if (argc > 1) {
        std::ifstream in(argv[1], std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        TBitmapX picture(1, 1, TColor(0));
        if (bytes.empty() || !picture.DecodeVX(bytes)) {
            std::fprintf(stderr, "bench-web-compare: %s is no picture\n", argv[1]);
            return 1;
        }
        Print("DecodeVX", "fast", Time([&] { picture.DecodeVX(bytes); }));
    }
    return 0;
}
