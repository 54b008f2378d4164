// The dispatch of the canvas reveals.
#include <array>
#include <cstdint>

#include "effects/canvas_effects.h"
#include "effects/effect_frame.h"
#include "effects/reveal_stage.h"
#include "graphics/canvas_helpers.h"

namespace kibbo {

namespace {

constexpr uint8_t TimedPlainKind = 36;

const std::array<CanvasRoutine, 32> Routines = [] {
    std::array<CanvasRoutine, 32> table{};
    table[4] = CanvasFadeFromBlack;
    table[5] = CanvasBlindsVertical;
    table[6] = CanvasDither;
    table[7] = CanvasRing;
    table[8] = CanvasRandomTiles;
    table[10] = CanvasColumnsFromLeft;
    table[11] = CanvasColumnsFromRight;
    table[12] = CanvasLinesFromTop;
    table[13] = CanvasSeams;
    table[14] = CanvasLinesFromBottom;
    table[15] = CanvasColumnsToMiddle;
    table[16] = CanvasLinesToMiddle;
    table[17] = CanvasRandomLineStrips;
    table[18] = CanvasRandomColumnStrips;
    table[19] = CanvasBandsBothWays;
    table[20] = CanvasBandsTwoPasses;
    table[21] = CanvasCrossFade;
    table[22] = CanvasTranslucent;
    table[24] = CanvasStripsFromMiddle;
    table[25] = CanvasStretchFromCentre;
    table[26] = CanvasStretchFromLeft;
    table[27] = CanvasStretchFromRight;
    table[28] = CanvasBlindsHorizontal;
    // The soft blinds have no canvas form: they open as the plain ones.
    table[29] = CanvasBlindsVertical;
    table[30] = CanvasBlindsHorizontal;
    table[31] = CanvasShards;
    return table;
}();

}  // namespace

CanvasRoutine CanvasRoutineFor(uint8_t kind) { return kind < Routines.size() ? Routines[kind] : nullptr; }

bool DrawRectOnCanvasWithEffect(uint8_t kind, raster::Canvas& canvas, int32_t x, int32_t y, const TRect& sourceRect,
                                const raster::Bitmap& picture, int32_t steps, int32_t wait,
                                platform::Form* control) {
    if (picture.Empty()) return false;
    const uint8_t k = steps < 1 ? TimedPlainKind : kind;
    const int32_t w = sourceRect.Width();
    const int32_t h = sourceRect.Height();
    raster::Bitmap part(w > 0 ? w : 0, h > 0 ? h : 0);
    if (!part.Empty()) effects::CopyPictureToCanvas(part.GetCanvas(), -sourceRect.Left, -sourceRect.Top, sourceRect, picture);
    if (k == 0) {
        effects::FrameDeadline frame(wait);
        DrawOnCanvas(canvas, x, y, part, control);
        frame.Wait();
    } else if (CanvasRoutine routine = CanvasRoutineFor(k)) {
        routine(canvas, x, y, part, steps, wait, control);
    } else {
        DrawOnCanvas(canvas, x, y, part, control);
    }
    return true;
}

}  // namespace kibbo
