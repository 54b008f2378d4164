// DecodeVX of 640x480 pictures beside libpng decoding the same pictures from PNG, and beside
// memcpy of a frame, in the same run. The pictures are made here in the kinds our content has: a
// scene (sky gradient, tiled ground, flat shapes), a flat illustration, and a noisy photograph-like
// picture; each is packed by the content encoder and written as PNG by the content writer.
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "content/png_io.h"
#include "content/vx_encode.h"
#include "graphics/bitmap_x.h"

namespace kibbo {
namespace {

// Compares two decoders on the same generated pictures, with memcpy of a frame as the yardstick.
// Register draws each picture once, packs it in both formats through Make and shares the result
// among three benchmarks: DecodeVX into a reused surface, DecodeVX into a fresh one, and libpng
// reading from memory through DecodePng. Drawing and packing happen before main starts, so neither
// enters a timing.
constexpr int32_t Width = 640;
constexpr int32_t Height = 480;

using content::RgbaImage;

// Takes plain ints so that callers can add gradients and noise freely; a value outside 0 to 255 is
// clamped here instead of wrapping in the cast. The pixel is stored red first and fully opaque.
void Put(RgbaImage& image, int32_t x, int32_t y, int r, int g, int b) {
    uint8_t* p = image.Pixel(x, y);
    p[0] = uint8_t(std::clamp(r, 0, 255));
    p[1] = uint8_t(std::clamp(g, 0, 255));
    p[2] = uint8_t(std::clamp(b, 0, 255));
    p[3] = 255;
}

RgbaImage Scene() {
    RgbaImage image(Width, Height);
    for (int32_t y = 0; y < Height; ++y) {
        for (int32_t x = 0; x < Width; ++x) {
            if (y < 300) {
                Put(image, x, y, 60 + y / 3, 110 + y / 4, 230 - y / 6);  // sky
            } else {
                // Ground of 32x16 tiles with a two-tone brick pattern.
                const bool mortar = (y % 16) == 0 || ((x + (y / 16 % 2) * 16) % 32) == 0;
                Put(image, x, y, mortar ? 90 : 150 + (x / 32 % 2) * 12, mortar ? 80 : 100, mortar ? 70 : 60);
            }
        }
    }
    struct Disc {
        int X, Y, R, Red, Green, Blue;
    };
    for (Disc d : {Disc{120, 90, 40, 255, 240, 180}, Disc{420, 260, 90, 40, 140, 60}, Disc{560, 330, 50, 30, 120, 50},
                   Disc{250, 350, 30, 200, 60, 60}}) {
        // The box is clipped to the picture before the distance test. Its far edges can be left
        // out because a point at exactly R fails the strict comparison anyway.
        for (int32_t y = std::max(0, d.Y - d.R); y < std::min(Height, d.Y + d.R); ++y)
            for (int32_t x = std::max(0, d.X - d.R); x < std::min(Width, d.X + d.R); ++x)
                if ((x - d.X) * (x - d.X) + (y - d.Y) * (y - d.Y) < d.R * d.R) Put(image, x, y, d.Red, d.Green, d.Blue);
    }
    return image;
}

RgbaImage Flat() {
    RgbaImage image(Width, Height);
    for (int32_t y = 0; y < Height; ++y) {
        for (int32_t x = 0; x < Width; ++x) {
            // Blocks of 80x60 pixels take their colour by diagonal: x = 170, y = 130 gives 2 + 2 =
            // 4, the dark grey. Long even runs with sharp edges are the result.
            const int band = (x / 80 + y / 60) % 5;
            static const int colours[5][3] = {
                {240, 230, 200}, {200, 80, 60}, {60, 120, 200}, {250, 250, 250}, {40, 40, 40}};
            Put(image, x, y, colours[band][0], colours[band][1], colours[band][2]);
        }
    }
    return image;
}

RgbaImage Noisy() {
    RgbaImage image(Width, Height);
    std::mt19937 rng(5);  // seed 5
    std::uniform_int_distribution<int> noise(-6, 6);
    for (int32_t y = 0; y < Height; ++y)
        for (int32_t x = 0; x < Width; ++x)
            Put(image, x, y, 100 + int(60 * std::sin(x / 50.0)) + noise(rng),
                120 + int(50 * std::cos(y / 40.0)) + noise(rng), 90 + (x + y) / 10 + noise(rng));
    return image;
}

struct Picture {
    std::vector<uint8_t> Vx;
    std::vector<uint8_t> Png;
};

Picture Make(const RgbaImage& image) {
    Picture p;
    p.Vx = content::EncodeVX(image, content::VXKind::VXC);
    std::string error;
    content::WritePng(image, false, p.Png, error);
    return p;
}

// libpng's own row reader straight into a 24-bit buffer, blue first like our surfaces.
struct PngReader {
    // Borrowed, not owned: the bytes must outlive the decode that reads them.
    const std::vector<uint8_t>* Data;
    size_t Position;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<PngReader*>(png_get_io_ptr(png));
    // Position never passes the size, so the subtraction can't wrap. With 100 bytes and Position
    // at 90, a request for 20 exceeds the 10 left, and png_error jumps back to the setjmp in
    // DecodePng instead of returning.
    if (count > reader->Data->size() - reader->Position) png_error(png, "short");
    std::memcpy(out, reader->Data->data() + reader->Position, count);
    reader->Position += count;
}

// The caller owns both buffers, so repeated calls reuse their capacity, and a jump out of libpng
// skips no vector destructor in this function.
bool DecodePng(const std::vector<uint8_t>& data, std::vector<uint8_t>& pixels, std::vector<png_bytep>& rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng errors after this point land here a second time with a nonzero value; the read
    // structures are freed and the caller gets false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    PngReader reader{&data, 0};
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_read_info(png, info);
    png_set_bgr(png);
    // Has to follow png_set_bgr and precede png_get_rowbytes, so that the row size describes the
    // transformed output rather than the stored rows.
    png_read_update_info(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    pixels.resize(rowBytes * h);
    rows.resize(h);
    // Rebuilt on each call, because the resize above may have moved the pixels.
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels.data() + rowBytes * y;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

void Memcpy(benchmark::State& state) {
    const size_t bytes = size_t(Width) * 3 * Height;
    std::vector<uint8_t> from(bytes, 1), to(bytes, 2);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

void Register() {
    benchmark::RegisterBenchmark("memcpy", Memcpy)->Unit(benchmark::kMicrosecond);
    struct Named {
        const char* Name;
        RgbaImage (*Make)();
    };
    for (Named n : {Named{"scene", Scene}, Named{"flat", Flat}, Named{"noisy", Noisy}}) {
        // Shared ownership keeps the packed bytes alive for the lambdas, which run after this
        // function has returned.
        auto picture = std::make_shared<Picture>(Make(n.Make()));
        benchmark::RegisterBenchmark((std::string("DecodeVX/") + n.Name).c_str(), [picture](benchmark::State& state) {
            // Outside the loop, so one surface serves all the timed decodes; the new-surface
            // variant below puts its construction and destruction into the timing as well.
            TBitmapX surface;
            for (auto _ : state) {
                surface.DecodeVX(picture->Vx);
                benchmark::DoNotOptimize(surface.Pixels().data());
            }
            state.counters["bytes"] = double(picture->Vx.size());
            VXDecodeReport report;
            // One further decode after the timed loop collects the row mode counts, so the
            // reporting adds nothing to the measured time.
            surface.DecodeVX(picture->Vx, &report);
            for (int m = 0; m < 4; ++m) state.counters["mode" + std::to_string(m)] = report.RowModes[m];
        })->Unit(benchmark::kMicrosecond);
        // As a scene does it: a new surface for every picture.
        benchmark::RegisterBenchmark((std::string("DecodeVX/") + n.Name + "/new-surface").c_str(),
                                     [picture](benchmark::State& state) {
                                         for (auto _ : state) {
                                             TBitmapX surface;
                                             surface.DecodeVX(picture->Vx);
                                             benchmark::DoNotOptimize(surface.Pixels().data());
                                         }
                                     })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("libpng/") + n.Name).c_str(), [picture](benchmark::State& state) {
            // Declared outside the loop so that later iterations find the buffers already at full
            // size, which matches the reused surface of the first DecodeVX benchmark.
            std::vector<uint8_t> pixels;
            std::vector<png_bytep> rows;
            for (auto _ : state) {
                if (!DecodePng(picture->Png, pixels, rows)) state.SkipWithError("PNG did not decode");
                benchmark::DoNotOptimize(pixels.data());
            }
            state.counters["bytes"] = double(picture->Png.size());
        })->Unit(benchmark::kMicrosecond);
    }
}

const int registered = (Register(), 0);

}  // namespace
}  // namespace kibbo
