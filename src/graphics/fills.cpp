/*
 * Changes pixels inside a surface: solid fills, darkening and brightening, shadows, frames, lines
 * and speech balloons. The fills and brightness changes clip their rectangle with
 * IntersectSurface, then ForRows passes runs of pixels to a row kernel picked from ActiveKernels.
 * Frames, lines and balloons go through the surface's canvas instead and leave their pen or brush
 * settings on it. Work that gets as far as Finish repaints the control, if one is given, and
 * answers with DisarmSkip.
 */
#include "graphics/fills.h"

#include <algorithm>
#include <array>

#include "graphics/kernels.h"
#include "platform/form.h"
#include "platform/raster/canvas.h"
#include "platform/raster/region.h"
#include "runtime/input.h"

namespace kibbo {

namespace {

// rect inside the surface's real size; false when they do not meet.
bool IntersectSurface(const TBitmapX& dest, const TRect& rect, TRect& out) {
    if (dest.Empty()) return false;
    out.Left = std::max(rect.Left, 0);
    out.Top = std::max(rect.Top, 0);
    out.Right = std::min(rect.Right, dest.Width());
    out.Bottom = std::min(rect.Bottom, dest.Height());
    return out.Right > out.Left && out.Bottom > out.Top;
}

// Rows from the bottom up, in rising memory order; whole rows of an unpadded surface as one run.
template <class RowFn>
void ForRows(TBitmapX& dest, const TRect& area, RowFn row) {
    // Equality needs an area as wide as the surface and rows without padding, so Left is 0 and the
    // rows join up in memory. A 640-wide surface has 1920 bytes both ways; at 638 it is 1914
    // against 1916, and a single run would write into the padding and drift.
    if (area.Width() * 3 == dest.RowStride()) {
        // The bottom row has the lowest address, so the run starts there and climbs to area.Top.
        row(dest.ScanRow(area.Bottom - 1), size_t(area.Width()) * size_t(area.Height()));
        return;
    }
    for (int32_t y = area.Bottom - 1; y >= area.Top; --y)
        row(dest.ScanRow(y) + 3 * ptrdiff_t(area.Left), size_t(area.Width()));
}

bool Finish(platform::Form* control) {
    if (control) control->Repaint();
    return DisarmSkip();
}

}  // namespace

bool FillColor(TBitmapX& dest, const TRect& rect, TColor color, platform::Form* control) {
    TRect area;
    // A rectangle off the surface ends here with neither repaint nor DisarmSkip, unlike in
    // HalveBrightness and AddBrightness.
    if (!IntersectSurface(dest, rect, area)) return false;
    const kernels::FillRowOp fill = kernels::ActiveKernels().Fill;
    const TColor rgb = color & 0xFFFFFF;
    ForRows(dest, area, [&](uint8_t* row, size_t w) { fill(row, w, rgb); });
    return Finish(control);
}

// Halving and brightening have no early way out: a rectangle off the surface changes no pixel
// but still repaints and ends the latch.
bool HalveBrightness(TBitmapX& dest, const TRect& rect, bool keepKey, platform::Form* control) {
    TRect area;
    if (IntersectSurface(dest, rect, area)) {
        const kernels::HalveRowOp halve = kernels::ActiveKernels().Halve;
        ForRows(dest, area, [&](uint8_t* row, size_t w) { halve(row, w, keepKey); });
    }
    return Finish(control);
}

bool AddBrightness(TBitmapX& dest, const TRect& rect, int32_t amount, bool keepKey, platform::Form* control) {
    TRect area;
    if (IntersectSurface(dest, rect, area)) {
        const kernels::AddRowOp add = kernels::ActiveKernels().Add;
        // Clamped before the cast, since 300 would otherwise wrap to 44 and a negative amount
        // would turn into a large one.
        const uint8_t clamped = uint8_t(std::clamp(amount, 0, 255));
        ForRows(dest, area, [&](uint8_t* row, size_t w) { add(row, w, clamped, keepKey); });
    }
    return Finish(control);
}

bool ScaleBrightness(TBitmapX& dest, const TRect& rect, int32_t percent, bool keepKey, platform::Form* control) {
    // 100 percent changes nothing, so it skips the repaint and DisarmSkip as well.
    if (percent == 100) return false;
    if (percent > 100) {
        // The excess over 100 becomes an amount to add, not a factor: 150 gives 50 * 255 / 100 =
        // 127, and 200 or more gives 255, which is full white where it is added.
        const int32_t amount = percent > 200 ? 255 : (percent - 100) * 255 / 100;
        return AddBrightness(dest, rect, amount, keepKey, control);
    }
    // Percentages close to 50 are all treated as exactly half and use the halving kernel.
    if (percent >= 46 && percent <= 54) return HalveBrightness(dest, rect, keepKey, control);
    TRect area;
    if (!IntersectSurface(dest, rect, area)) return false;
    // Percentages below 0 darken to black rather than wrapping the bytes around.
    const int32_t factor = std::max(percent, 0) * 64 / 100;
    const kernels::ScaleRowOp scale = kernels::ActiveKernels().Scale;
    ForRows(dest, area, [&](uint8_t* row, size_t w) { scale(row, w, factor, keepKey); });
    return Finish(control);
}

bool DrawShadow(TBitmapX& dest, const TRect& rect, int32_t offset, int32_t percent, platform::Form* control) {
    // The two strips meet without overlapping, so no pixel is darkened twice. For rect (10, 10,
    // 50, 30) and offset 4 the right strip is (50, 14, 54, 30) and the bottom one (14, 30, 54,
    // 34), which includes the corner.
    const bool first = ScaleBrightness(dest, TRect{rect.Right, rect.Top + offset, rect.Right + offset, rect.Bottom},
                                       percent, false, nullptr);
    // Only this call gets the control, so the form is repainted at most once, after both strips.
    const bool second =
        ScaleBrightness(dest, TRect{rect.Left + offset, rect.Bottom, rect.Right + offset, rect.Bottom + offset},
                        percent, false, control);
    return first || second;
}

bool DrawFrame(TBitmapX& dest, const TRect& rect, TColor color, int32_t penWidth, platform::Form* control) {
    raster::Canvas& canvas = dest.GetCanvas();
    canvas.GetPen().Color = color;
    canvas.GetPen().Width = penWidth;
    // With a clear brush, Rectangle draws just the outline and leaves the inside of the frame as
    // it was.
    canvas.GetBrush().Style = raster::BrushStyle::Clear;
    canvas.Rectangle(rect);
    return Finish(control);
}

bool DrawLine(TBitmapX& dest, TPoint from, TPoint to, TColor color, int32_t penWidth, platform::Form* control) {
    raster::Canvas& canvas = dest.GetCanvas();
    canvas.GetPen().Color = color;
    canvas.GetPen().Width = penWidth;
    // MoveTo sets the starting point that LineTo draws from, so it has to come first.
    canvas.MoveTo(from.X, from.Y);
    canvas.LineTo(to.X, to.Y);
    return Finish(control);
}

bool FillBalloon(TBitmapX& dest, const TRect& rect, int32_t kind, TColor color, platform::Form* control,
                 TRect& textRect) {
    // Reset first, so a refused balloon leaves the caller an empty text rectangle instead of an
    // old one.
    textRect = TRect{};
    const int32_t w = rect.Width();
    const int32_t h = rect.Height();
    if (kind >= 13 || kind < 0 || w < 20 || h < 20) return false;

    const int32_t m = std::min(w, h);
    // The corner radius grows with the shorter side: 90 gives 30, 200 gives 100 / 20 + 33 = 38,
    // and anything above 250 gives 50.
    const int32_t r = m <= 100 ? m / 3 : m <= 250 ? (m - 100) / 20 + 33 : 50;
    const int32_t inset = r >= 30 ? r / 3 : 6;
    // The tail takes a fifth of the side, at most 30. At the smallest width of 20 it takes 4, and
    // the inset of 6 on both sides of the 16-wide body still leaves 4 for text.
    const int32_t tw = w > 150 ? 30 : w / 5;
    const int32_t th = h > 150 ? 30 : h / 5;
    const int32_t L = rect.Left, T = rect.Top, R = rect.Right, B = rect.Bottom;

    auto shrink = [inset](const TRect& body) {
        return TRect{body.Left + inset, body.Top + inset, body.Right - inset, body.Bottom - inset};
    };

    raster::Region region;
    if (kind == 0) {
        region = raster::Region::RoundRect(rect, r, r);
        textRect = shrink(rect);
    } else {
        TRect body;
        std::array<TPoint, 3> tail;
        // The tail points right for kinds 1, 2 and 12, up for 3 to 5, left for 6 to 8 and down for
        // 9 to 11; the body gives up room on that side. The tail's base lies 5 pixels inside the
        // body, so no gap shows. Kind 1 on (0, 0, 200, 100) has body (0, 0, 170, 100), tip (200,
        // 50) and base corners (165, 44) and (165, 55).
        switch (kind) {
            case 1:
                body = {L, T, R - tw, B};
                tail = {{{R, B - h / 2}, {R - tw - 5, B - h / 2 - 6}, {R - tw - 5, B - h / 2 + 5}}};
                break;
            case 2:
                body = {L, T, R - tw, B};
                tail = {{{R, T + h / 10}, {R - tw - 5, T + h / 5}, {R - tw - 5, T + h * 12 / 100}}};
                break;
            case 12:
                body = {L, T, R - tw, B};
                tail = {{{R, B - h / 10}, {R - tw - 5, B - h / 5}, {R - tw - 5, B - h * 12 / 100}}};
                break;
            case 3:
                body = {L, T + th, R, B};
                tail = {{{L + w * 9 / 10, T}, {L + w * 8 / 10, T + th + 5}, {L + w * 86 / 100, T + th + 5}}};
                break;
            case 4:
                body = {L, T + th, R, B};
                tail = {{{L + w / 2, T}, {L + w / 2 - 6, T + th + 5}, {L + w / 2 + 5, T + th + 5}}};
                break;
            case 5:
                body = {L, T + th, R, B};
                tail = {{{L + w / 10, T}, {L + w / 5, T + th + 5}, {L + w * 14 / 100, T + th + 5}}};
                break;
            case 6:
                body = {L + tw, T, R, B};
                tail = {{{L, T + h / 10}, {L + tw + 5, T + h / 5}, {L + tw + 5, T + h * 12 / 100}}};
                break;
            case 7:
                body = {L + tw, T, R, B};
                tail = {{{L, T + h / 2}, {L + tw + 5, T + h / 2 - 6}, {L + tw + 5, T + h / 2 + 6}}};
                break;
            case 8:
                body = {L + tw, T, R, B};
                tail = {{{L, B - h / 10}, {L + tw + 5, B - h / 5}, {L + tw + 5, T + h * 88 / 100}}};
                break;
            case 9:
                body = {L, T, R, B - th};
                tail = {{{L + w / 10, B}, {L + w / 5, B - th - 5}, {L + w * 14 / 100, B - th - 5}}};
                break;
            case 10:
                body = {L, T, R, B - th};
                tail = {{{L + w / 2, B}, {L + w / 2 - 6, B - th - 5}, {L + w / 2 + 5, B - th - 5}}};
                break;
            // Only kind 11 arrives here: 0 took the other branch, and values below 0 or above 12
            // were refused earlier.
            default:
                body = {L, T, R, B - th};
                tail = {{{L + w * 9 / 10, B}, {L + w * 8 / 10, B - th - 5}, {L + w * 86 / 100, B - th - 5}}};
                break;
        }
        region = raster::Region::RoundRect(body, r, r);
        // Body and tail are joined into one region, so a single fill paints both.
        region.CombineWith(raster::Region::Polygon(tail, raster::PolyFill::Alternate), raster::Combine::Union);
        textRect = shrink(body);
    }
    raster::Canvas& canvas = dest.GetCanvas();
    canvas.GetBrush().Color = color;
    // Set explicitly because DrawFrame leaves this same canvas with a clear brush.
    canvas.GetBrush().Style = raster::BrushStyle::Solid;
    canvas.FillRegion(region, color);
    return Finish(control);
}

}  // namespace kibbo
