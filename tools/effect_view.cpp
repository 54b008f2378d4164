// kibbo-effect-view: runs one effect kind (or every kind of a family) on two test pictures in the
// headless window and saves chosen frames as PNG, so that a person can look at each kind.
//
//   kibbo-effect-view [--family reveal|keyed|canvas|clear] [--kind N | --all-kinds] [--steps N]
//                     [--wait MS] [--frames LIST] [--surface] [--at X,Y] [--size WxH]
//                     [--color RRGGBB] [--seed N] [--out DIR]
//
// The window starts with the first picture; the effect brings in the second (or, for the
// back-buffer transitions, clears to the colour). The clock is virtual, so waits cost nothing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "effects/canvas_effects.h"
#include "effects/clear_effects.h"
#include "effects/effect_frame.h"
#include "effects/reveal_effects.h"
#include "graphics/bitmap_x.h"
#include "platform/application.h"
#include "platform/backend.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/form.h"
#include "platform/system.h"
#include "runtime/runtime.h"

namespace kibbo {
namespace {

namespace headless = platform::headless;

// Turns command-line options into PNG pictures of effects at work. The options select one kind or
// a family's whole range, and one viewer, holding a headless window, a back buffer and two
// generated pictures, serves them in turn. A kind is run twice: the first run counts its frames,
// the frame list is resolved against that count, and the second run saves the chosen frames and
// the end state. This works because both runs start from the same seed and the same first picture,
// so frame numbers mean the same in both.
const char* const Usage =
    "usage: kibbo-effect-view [options]\n"
    "  --family F     reveal (a picture onto the back buffer, opaque), keyed (the same with its\n"
    "                 magenta parts transparent), canvas (straight onto the window), clear (the\n"
    "                 back buffer turned into a colour); default reveal\n"
    "  --kind N       the effect kind, 0 to 255; default 12\n"
    "  --all-kinds    every kind of the family in turn (reveal and keyed 0-36, canvas 0-31, clear 0-17)\n"
    "  --steps N      the kind's steps; default 8\n"
    "  --wait MS      milliseconds per frame (virtual); default 10\n"
    "  --frames LIST  frames to save: numbers and 'last' separated by commas, 'all', or 'every:N';\n"
    "                 default five frames spread over the effect. The end state is always saved.\n"
    "  --surface      save the back buffer instead of what the window shows\n"
    "  --at X,Y       where the second picture goes; default 0,0\n"
    "  --size WxH     the second picture's size; default 640x480\n"
    "  --color RRGGBB the end colour of the clear kinds; default 000000\n"
    "  --seed N       seed of the random orders; default 1\n"
    "  --out DIR      folder for the PNG files (it must exist); default .\n"
    "Files: DIR/FAMILY-KIND-frame-NNN.png for each saved frame and DIR/FAMILY-KIND-end.png.\n";

enum class Family { Reveal, Keyed, Canvas, Clear };

// Defaults for a run without arguments. Kind is ignored when AllKinds is set, and an empty Frames
// asks for five spread frames.
struct Options {
    Family Which = Family::Reveal;
    int Kind = 12;
    bool AllKinds = false;
    int32_t Steps = 8;
    int32_t Wait = 10;
    std::string Frames;
    bool Surface = false;
    int32_t X = 0, Y = 0;
    int32_t Width = 640, Height = 480;
    TColor Color = 0;
    uint32_t Seed = 1;
    std::string Out = ".";
};

// These words go into the file names and the printed summary, and match what --family accepts.
const char* FamilyName(Family f) {
    switch (f) {
        case Family::Reveal: return "reveal";
        case Family::Keyed: return "keyed";
        case Family::Canvas: return "canvas";
        case Family::Clear: return "clear";
    }
    return "?";
}

// Accepts a decimal number within low and high, both included, and leaves value untouched on
// failure. The whole text must be used, so "12x" fails. A number too big for strtoll comes back as
// the type's limit, which the callers' ranges reject.
bool ParseInt(std::string_view text, long long low, long long high, long long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtoll needs a terminating zero, which a view into a longer text does not have.
    const std::string s(text);
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (*end != '\0' || v < low || v > high) return false;
    value = v;
    return true;
}

// Splits at the first separator, so "320x200" gives 320 and 200, while "1,2,3" fails because "2,3"
// is no number. Both results are written together or not at all. The callers' ranges fit in 32
// bits.
bool ParsePair(std::string_view text, char separator, long long low, long long high, int32_t& a, int32_t& b) {
    const size_t at = text.find(separator);
    long long x = 0, y = 0;
    if (at == std::string_view::npos || !ParseInt(text.substr(0, at), low, high, x) ||
        !ParseInt(text.substr(at + 1), low, high, y)) {
        return false;
    }
    a = int32_t(x);
    b = int32_t(y);
    return true;
}

// Reads the arguments left to right, so a repeated option takes its last value. On false, error
// holds the message and the options may be partly filled, so the caller must not use them.
bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Steps i past the value so that the loop does not read it as an option. The value is
        // taken as it stands, which is why "--at -20,5" works despite the leading minus.
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string_view(argv[++i]);
        };
        long long n = 0;
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            std::exit(0);
        } else if (arg == "--all-kinds") {
            o.AllKinds = true;
        } else if (arg == "--surface") {
            o.Surface = true;
        } else {
            const auto v = value();
            if (!v) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            bool ok = true;
            if (arg == "--family") {
                if (*v == "reveal")
                    o.Which = Family::Reveal;
                else if (*v == "keyed")
                    o.Which = Family::Keyed;
                else if (*v == "canvas")
                    o.Which = Family::Canvas;
                else if (*v == "clear")
                    o.Which = Family::Clear;
                else
                    ok = false;
            } else if (arg == "--kind") {
                // When parsing fails n is still 0, and the check of ok below ends the parse before
                // that 0 is used.
                ok = ParseInt(*v, 0, 255, n);
                o.Kind = int(n);
            } else if (arg == "--steps") {
                ok = ParseInt(*v, -100000, 100000, n);
                o.Steps = int32_t(n);
            } else if (arg == "--wait") {
                ok = ParseInt(*v, 0, 100000, n);
                o.Wait = int32_t(n);
            } else if (arg == "--frames") {
                o.Frames = std::string(*v);
            } else if (arg == "--at") {
                ok = ParsePair(*v, ',', -10000, 10000, o.X, o.Y);
            } else if (arg == "--size") {
                ok = ParsePair(*v, 'x', 1, 4096, o.Width, o.Height);
            } else if (arg == "--color") {
                char* end = nullptr;
                const std::string s(*v);
                const unsigned long rgb = std::strtoul(s.c_str(), &end, 16);
                // Six characters are required, so the short form "FFF" is refused. "FFAA28" splits
                // into red FF, green AA and blue 28.
                ok = s.size() == 6 && *end == '\0';
                o.Color = RGBColor(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
            } else if (arg == "--seed") {
                ok = ParseInt(*v, 0, 0xFFFFFFFFll, n);
                o.Seed = uint32_t(n);
            } else if (arg == "--out") {
                o.Out = std::string(*v);
            } else {
                error = "unknown option " + std::string(arg);
                return false;
            }
            if (!ok) {
                error = "bad value for " + std::string(arg) + ": " + std::string(*v);
                return false;
            }
        }
    }
    return true;
}

// The picture the window starts with: a cool gradient under a white grid.
std::unique_ptr<TBitmapX> FirstPicture() {
    auto p = std::make_unique<TBitmapX>(640, 480, TColor(0));
    for (int32_t y = 0; y < 480; ++y) {
        for (int32_t x = 0; x < 640; ++x) {
            const bool grid = x % 40 == 0 || y % 40 == 0;
            // The gradients stay within a byte: red ends at 20 + 79 = 99, green at 60 + 119 = 179
            // and blue at 160 + 79 = 239.
            p->SetPixel(x, y,
                        grid ? 0xFFFFFF : RGBColor(uint8_t(20 + x / 8), uint8_t(60 + y / 4), uint8_t(160 + y / 6)));
        }
    }
    return p;
}

// The picture brought in: warm rings about the centre over diagonal stripes, with a magenta
// (key colour) checker in its lower right quarter that the keyed family leaves transparent.
std::unique_ptr<TBitmapX> SecondPicture(int32_t w, int32_t h) {
    auto p = std::make_unique<TBitmapX>(w, h, TColor(0));
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const int32_t dx = x - w / 2, dy = y - h / 2;
            // Rings are 24 pixels thick: an offset of (30, 40) is 50 pixels from the centre, ring
            // 2, which is even and so red. With sides of at most 4096 the squares fit in 32 bits.
            const int32_t ring = int32_t(std::sqrt(double(dx * dx + dy * dy)) / 24);
            TColor c = ring % 2 ? RGBColor(250, 170, 40) : RGBColor(200, 40, 30);
            // Later colours win: a stripe covers the rings, and the key colour below covers both.
            if (((x + y) / 24) % 3 == 0) c = RGBColor(250, 230, 120);
            // Squares of 32 pixels. At 640x480 the quarter starts at (320, 240), where 10 + 7 is
            // odd and the pixel keeps its colour; at x = 352 the sum is 18 and it becomes the key
            // colour.
            if (x >= w / 2 && y >= h / 2 && ((x / 32) + (y / 32)) % 2 == 0) c = KeyColor;
            p->SetPixel(x, y, c);
        }
    }
    return p;
}

// Owns the window and the pictures for the whole program run. Its setup order matters: the backend
// is installed before the form is made, and the form is shown before the runtime starts. The
// options are held by reference and must outlive it.
class Viewer {
public:
    explicit Viewer(const Options& options) : StoredOptions(options) {
        auto backend = std::make_unique<headless::HeadlessBackend>(headless::HeadlessOptions{});
        // Kept because ownership moves away on the next line, while taking shots still needs the
        // headless type.
        Backend = backend.get();
        platform::InstallBackend(std::move(backend));
        StoredForm = std::make_unique<platform::Form>(640, 480);
        BackBuffer = std::make_unique<TBitmapX>(640, 480, TColor(0));
        // Painting copies the back buffer to the window, so a repaint shows whatever was last
        // drawn there. Buffers of different sizes are left alone, since the copy takes its length
        // from the target.
        StoredForm->OnPaint = [this] {
            auto to = StoredForm->Framebuffer().Pixels();
            auto from = BackBuffer->Pixels();
            if (to.size() == from.size()) std::memcpy(to.data(), from.data(), to.size());
        };
        platform::Application::Instance().SetMainForm(StoredForm.get());
        StoredForm->Show("effect view");
        // Names no real folder: both pictures are computed below and not loaded.
        StartRuntime("/nonexistent/");
        First = FirstPicture();
        Second = SecondPicture(options.Width, options.Height);
    }
    ~Viewer() { EndRuntime(); }

    // Runs the kind once without saving and answers its frame count.
    int Count(int kind) {
        int frames = 0;
        // The observer lives until the function returns, so it covers the whole run.
        effects::ScopedFrameObserver observer([&] { ++frames; });
        Run(kind);
        return frames;
    }

    // Runs the kind again, saving the chosen frames and the end state; false when a file failed.
    bool Save(int kind, const std::set<int>& chosen) {
        bool ok = true;
        int frame = 0;
        const std::string stem = StoredOptions.Out + "/" + FamilyName(StoredOptions.Which) + "-" + std::to_string(kind);
        effects::ScopedFrameObserver observer([&] {
            // Tested before the increment, so numbering starts at 0 and an effect of 12 frames has
            // 0 to 11, as ChooseFrames assumes.
            if (chosen.count(frame)) {
                char number[16];
                // Padding keeps the files in order by name: frame 7 of the default kind becomes
                // reveal-12-frame-007.png.
                std::snprintf(number, sizeof number, "%03d", frame);
                // A failed file is remembered, but the effect runs on and later frames are still
                // tried.
                ok &= Shot(stem + "-frame-" + number + ".png");
            }
            ++frame;
        });
        Run(kind);
        ok &= Shot(stem + "-end.png");
        return ok;
    }

private:
    void Run(int kind) {
        // Seeding and redrawing at every run makes the saving run repeat the counting run. Without
        // the seed, kinds with random orders could differ between the two; without the redraw, an
        // effect would start from the previous one's result.
        platform::SeedRandom(StoredOptions.Seed);
        BackBuffer->DrawSurface(0, 0, *First, 0, nullptr);
        // Puts the first picture back on the window too, which matters for the canvas family
        // because it draws there directly.
        StoredForm->Repaint();
        const uint8_t k = uint8_t(kind);
        switch (StoredOptions.Which) {
            case Family::Reveal:
                DrawRectWithEffect(*BackBuffer, StoredOptions.X, StoredOptions.Y, Second->BoundsRect(), *Second,
                                   RevealKind(k), StoredOptions.Steps, StoredOptions.Wait, StoredForm.get());
                break;
            case Family::Keyed:
                DrawKeyedWithEffect(*BackBuffer, StoredOptions.X, StoredOptions.Y, *Second, RevealKind(k),
                                    StoredOptions.Steps, StoredOptions.Wait, StoredForm.get());
                break;
            case Family::Canvas:
                // The window's own canvas: the back buffer keeps the first picture.
                DrawRectOnCanvasWithEffect(RevealKind(k), StoredForm->Canvas(), StoredOptions.X, StoredOptions.Y,
                                           Second->BoundsRect(), *Second, StoredOptions.Steps, StoredOptions.Wait,
                                           nullptr);
                break;
            case Family::Clear:
                // Takes the plain kind number and the end colour; the second picture and its
                // position play no part.
                ClearWithEffect(*BackBuffer, k, StoredOptions.Steps, StoredOptions.Wait, StoredOptions.Color,
                                StoredForm.get());
                break;
        }
    }

    // Presents the wanted picture to the backend and saves what it then shows. With --surface the
    // canvas family yields the first picture every time, as its back buffer does not change.
    bool Shot(const std::string& path) {
        bool ok;
        if (StoredOptions.Surface) {
            Backend->PresentWhole(*BackBuffer);
            ok = Backend->SaveShot(path);
            // Gives the window its own picture back, so that the rest of the effect goes on from
            // it.
            Backend->PresentWhole(StoredForm->Framebuffer());
        } else {
            Backend->PresentWhole(StoredForm->Framebuffer());
            ok = Backend->SaveShot(path);
        }
        if (!ok) std::fprintf(stderr, "kibbo-effect-view: cannot write %s\n", path.c_str());
        return ok;
    }

    const Options& StoredOptions;
    headless::HeadlessBackend* Backend = nullptr;
    std::unique_ptr<platform::Form> StoredForm;
    std::unique_ptr<TBitmapX> BackBuffer;
    std::unique_ptr<TBitmapX> First;
    std::unique_ptr<TBitmapX> Second;
};

// The frames named by the list, for an effect of `count` frames.
bool ChooseFrames(const std::string& list, int count, std::set<int>& chosen, std::string& error) {
    // An effect without frames leaves the set empty, and only its end state is saved.
    if (count <= 0) return true;
    if (list.empty()) {
        // Spreads five picks from the first frame to the last: 41 frames give 0, 10, 20, 30 and
        // 40. A short effect repeats some, and the set drops them: 3 frames give 0, 1 and 2.
        for (int i = 0; i < 5; ++i) chosen.insert(count == 1 ? 0 : i * (count - 1) / 4);
        return true;
    }
    if (list == "all") {
        for (int i = 0; i < count; ++i) chosen.insert(i);
        return true;
    }
    if (list.rfind("every:", 0) == 0) {
        long long n = 0;
        if (!ParseInt(std::string_view(list).substr(6), 1, 1000000, n)) {
            error = "bad --frames " + list;
            return false;
        }
        for (int i = 0; i < count; i += int(n)) chosen.insert(i);
        // The last frame is added even when the stride misses it: every:10 over 25 frames gives 0,
        // 10, 20 and 24.
        chosen.insert(count - 1);
        return true;
    }
    size_t start = 0;
    // Running up to and including the size makes a trailing comma count: "3," ends in an empty
    // item, which is refused as a bad one.
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        const std::string_view item = std::string_view(list).substr(start, comma - start);
        long long n = 0;
        if (item == "last") {
            chosen.insert(count - 1);
        } else if (ParseInt(item, 0, 1000000, n)) {
            // Numbers past the end are dropped without an error, so one list can serve kinds of
            // different lengths.
            if (n < count) chosen.insert(int(n));
        } else {
            error = "bad --frames item " + std::string(item);
            return false;
        }
        start = comma + 1;
    }
    return true;
}

// Answers 2 for bad options or a bad frame list, 1 when a picture could not be written and 0
// otherwise.
int Main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "kibbo-effect-view: %s\n%s", error.c_str(), Usage);
        return 2;
    }
    std::vector<int> kinds;
    if (options.AllKinds) {
        // The last kind, included by the loop below: 32 canvas kinds, 18 clear kinds and 37 for
        // reveal and keyed. Keep these in step with the ranges in the usage text.
        const int last = options.Which == Family::Canvas ? 31 : options.Which == Family::Clear ? 17 : 36;
        for (int k = 0; k <= last; ++k) kinds.push_back(k);
    } else {
        kinds.push_back(options.Kind);
    }
    Viewer viewer(options);
    bool ok = true;
    for (const int kind : kinds) {
        // The count has to come first, because "last", "every:N" and the default spread depend on
        // it. A bad list is therefore found only after a first run.
        const int count = viewer.Count(kind);
        std::set<int> chosen;
        if (!ChooseFrames(options.Frames, count, chosen, error)) {
            std::fprintf(stderr, "kibbo-effect-view: %s\n", error.c_str());
            return 2;
        }
        ok &= viewer.Save(kind, chosen);
        std::printf("%s %d: %d frames, %zu saved and the end\n", FamilyName(options.Which), kind, count, chosen.size());
    }
    return ok ? 0 : 1;
}

}  // namespace
}  // namespace kibbo

int main(int argc, char** argv) { return kibbo::Main(argc, argv); }
