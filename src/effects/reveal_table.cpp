// The table of reveal kinds: for every kind its surface routine, its canvas routine and what the
// dispatch needs to know of it. Adding an effect is a body (reveal_bodies.h) and a row here.
#include <array>
#include <cstddef>

#include "effects/canvas_effects.h"
#include "effects/reveal_bodies.h"
#include "effects/reveal_effects.h"
#include "graphics/kernels.h"

namespace kibbo {

namespace {

using effects::CanvasStage;
using effects::SurfaceStage;
using K = RevealKind;

using SurfaceBody = void (*)(SurfaceStage& stage, RevealKind kind, int32_t steps, int32_t wait);
using CanvasBody = void (*)(CanvasStage& stage, RevealKind kind, int32_t steps, int32_t wait);

// Kind 23 is the half blend, drawn at once.
void Half(SurfaceStage& stage, RevealKind, int32_t, int32_t) {
    // The step and wait arguments go unused; they are here so that the signature fits SurfaceBody
    // and the routine can stand in a row of the table.
    DrawHalf(stage.Target, stage.X, stage.Y, stage.Pict, stage.Control);
}

struct RevealEntry {
    // Repeats the row's own index. The lookup never reads it; it lets InKindOrder check the rows
    // when the program is built.
    RevealKind Kind;
    SurfaceBody OnSurface;  // nullptr: no routine of its own
    CanvasBody OnCanvas;    // nullptr: the canvas dispatch draws at once
    // Only reported through TraitsOf: changing it does not make a routine test the latch. One flag
    // covers both routines, and Ring on a canvas without a control runs its frames without the
    // test.
    bool Skippable;         // the frames test the skip latch
    bool DrawsKeyed;        // the routine draws the picture keyed itself
};

// The type of each pointer field picks the SurfaceStage or CanvasStage instance of a template
// named in both columns. A row left out at the end would be zero-filled, so its Kind would be 0
// and the order check would fail.
constexpr std::array<RevealEntry, size_t(K::TimedPlain)> Table{{
    {K::Copy, nullptr, nullptr, false, false},
    {K::Add, nullptr, nullptr, false, false},
    {K::Xor, nullptr, nullptr, false, false},
    {K::Multiply, nullptr, nullptr, false, false},
    {K::FadeFromBlack, effects::FadeFromBlack, effects::FadeFromBlack, true, false},
    {K::BlindsVertical, effects::Blinds, effects::Blinds, true, false},
    {K::Dither, effects::Dither, effects::Dither, true, false},
    {K::Ring, effects::Ring, effects::Ring, true, false},
    {K::RandomTiles, effects::RandomTiles, effects::RandomTiles, true, false},
    {K::CrissCross, effects::CrissCross, nullptr, true, false},
    {K::ColumnsFromLeft, effects::Cascade, effects::Cascade, true, false},
    {K::ColumnsFromRight, effects::Cascade, effects::Cascade, true, false},
    {K::LinesFromTop, effects::Cascade, effects::Cascade, true, false},
    {K::Seams, effects::Cascade, effects::Cascade, true, false},
    {K::LinesFromBottom, effects::Cascade, effects::Cascade, true, false},
    {K::ColumnsToMiddle, effects::Cascade, effects::Cascade, true, false},
    {K::LinesToMiddle, effects::Cascade, effects::Cascade, true, false},
    {K::RandomLineStrips, effects::RandomStrips, effects::RandomStrips, true, false},
    {K::RandomColumnStrips, effects::RandomStrips, effects::RandomStrips, true, false},
    {K::BandsBothWays, effects::BandsBothWays, effects::BandsBothWays, true, false},
    {K::BandsTwoPasses, effects::BandsTwoPasses, effects::BandsTwoPasses, true, false},
    {K::CrossFade, effects::CrossFade, effects::CrossFade, true, false},
    {K::Translucent, effects::Translucent, effects::Translucent, false, false},
    {K::Half, Half, nullptr, false, false},
    {K::StripsFromMiddle, effects::StripsFromMiddle, effects::StripsFromMiddle, true, false},
    {K::StretchFromCentre, effects::Stretch, effects::Stretch, true, false},
    {K::StretchFromLeft, effects::Stretch, effects::Stretch, true, false},
    {K::StretchFromRight, effects::Stretch, effects::Stretch, true, false},
    {K::BlindsHorizontal, effects::Blinds, effects::Blinds, true, false},
    // On a canvas the soft blinds open as the plain ones.
    {K::SoftBlindsVertical, effects::SoftBlinds, effects::Blinds, true, false},
    {K::SoftBlindsHorizontal, effects::SoftBlinds, effects::Blinds, true, false},
    {K::Shards, effects::ShardReveal, effects::ShardReveal, true, false},
    {K::SlideFromLeft, effects::Slide, nullptr, false, true},
    {K::SlideFromRight, effects::Slide, nullptr, false, true},
    {K::SlideFromTop, effects::Slide, nullptr, false, true},
    {K::SlideFromBottom, effects::Slide, nullptr, false, true},
}};

// With the rows of Ring (7) and RandomTiles (8) swapped, Table[7].Kind would be 8 and the build
// would stop, instead of one effect running for the other.
constexpr bool InKindOrder() {
    for (size_t i = 0; i < Table.size(); ++i) {
        if (Table[i].Kind != RevealKind(i)) return false;
    }
    return true;
}
static_assert(InKindOrder(), "the table is indexed by kind");

// nullptr for the timed plain draws above the last kind.
const RevealEntry* EntryOf(RevealKind kind) {
    // TimedPlain equals the table's size, so it is the first kind answered with nullptr. A
    // negative kind would turn into a huge index and fail the same test.
    const size_t index = size_t(kind);
    return index < Table.size() ? &Table[index] : nullptr;
}

}  // namespace

RevealTraits TraitsOf(RevealKind kind) {
    const RevealEntry* entry = EntryOf(kind);
    if (!entry) return {};
    // Filled by position, so the order must follow the fields of RevealTraits. CrissCross, for
    // one, answers true, false, true, false.
    return {entry->OnSurface != nullptr, entry->OnCanvas != nullptr, entry->Skippable, entry->DrawsKeyed};
}

// Draws nothing and reports nothing when the kind has no surface routine, as with Copy or a timed
// plain draw; TraitsOf tells beforehand. The steps go through unchanged, because each routine
// treats values below 1 its own way: RandomTiles takes 8, Blinds shows the picture at once.
void RunReveal(RevealKind kind, TBitmapX& target, int32_t x, int32_t y, const TBitmapX& picture, int32_t steps,
               int32_t wait, platform::Form* control) {
    const RevealEntry* entry = EntryOf(kind);
    if (!entry || !entry->OnSurface) return;
    SurfaceStage stage(target, x, y, picture, control);
    // The kind goes along because one routine can serve several rows: Cascade picks its direction
    // from it for kinds 10 to 16.
    entry->OnSurface(stage, kind, steps, wait);
}

// The counterpart of RunReveal for a canvas. CrissCross, Half and the slides have no routine here,
// so for them it returns with the canvas untouched.
void RunCanvasReveal(RevealKind kind, raster::Canvas& canvas, int32_t x, int32_t y, const raster::Bitmap& picture,
                     int32_t steps, int32_t wait, platform::Form* control) {
    const RevealEntry* entry = EntryOf(kind);
    if (!entry || !entry->OnCanvas) return;
    CanvasStage stage(canvas, x, y, picture, control);
    // Blinds receives the soft kinds unchanged and tests for SoftBlindsVertical itself to choose
    // columns over lines.
    entry->OnCanvas(stage, kind, steps, wait);
}

}  // namespace kibbo
