/*
 * Draws lines, rectangles, regions, scaled bitmaps and text into a Bitmap. Shapes are broken down
 * into horizontal runs, and ForVisible cuts each run to the bitmap and the clip before a pixel is
 * touched, which is why FillRun and the copy loops check no bounds themselves. Coordinates are
 * widened to 64 bits first, so a shape far outside is cut off instead of wrapping round. Pen,
 * brush, font colour, clip and pen position are state that applies to later calls; LineTo also
 * moves the pen position.
 */
#include "platform/raster/canvas.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/raster/bitmap.h"
#include "platform/raster/canvas_font.h"

namespace kibbo::raster {

namespace {

using Wide = __int128;

// Rectangles in 64 bits inside this file, so that sums of far-off coordinates cannot overflow.
struct Box {
    // Right and Bottom are exclusive. A box whose edges meet or cross draws nothing.
    int64_t Left, Top, Right, Bottom;
};

Box ToBox(const TRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

// Calls fn(x0, x1) for every part of the run [x0, x1) on row y that lies inside the bitmap and
// inside the clip. Every pixel write of the canvas goes through here.
template <class F>
void ForVisible(const Bitmap& bitmap, const std::optional<Region>& clip, int64_t y, int64_t x0, int64_t x1, F&& fn) {
    if (y < 0 || y >= bitmap.Height()) return;
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, bitmap.Width());
    if (x0 >= x1) return;
    if (!clip) {
        fn(int32_t(x0), int32_t(x1));
        return;
    }
    for (const Region::Span& s : clip->RowSpans(int32_t(y))) {
        if (s.X1 <= x0) continue;
        // Leaving the loop here relies on the spans of a row coming in ascending order of X0.
        if (s.X0 >= x1) break;
        fn(int32_t(std::max<int64_t>(x0, s.X0)), int32_t(std::min<int64_t>(x1, s.X1)));
    }
}

// Needs a run already cut to the bitmap, as ForVisible delivers it: neither the row pointer nor x
// is checked.
void FillRun(Bitmap& bitmap, int32_t y, int32_t x0, int32_t x1, TColor color) {
    uint8_t* p = bitmap.Row(y) + size_t(x0) * 3;
    const uint8_t b = BlueOf(color), g = GreenOf(color), r = RedOf(color);
    for (int32_t x = x0; x < x1; ++x, p += 3) {
        p[0] = b;
        p[1] = g;
        p[2] = r;
    }
}

void FillBox(Bitmap& bitmap, const std::optional<Region>& clip, const Box& box, TColor color) {
    // Rows are limited before the loop, so a box billions of rows high costs no more than the
    // bitmap's height.
    const int64_t top = std::max<int64_t>(box.Top, 0);
    const int64_t bottom = std::min<int64_t>(box.Bottom, bitmap.Height());
    for (int64_t y = top; y < bottom; ++y) {
        ForVisible(bitmap, clip, y, box.Left, box.Right,
                   [&](int32_t a, int32_t b) { FillRun(bitmap, int32_t(y), a, b, color); });
    }
}

void Plot(Bitmap& bitmap, const std::optional<Region>& clip, int64_t x, int64_t y, TColor color) {
    ForVisible(bitmap, clip, y, x, x + 1, [&](int32_t a, int32_t b) { FillRun(bitmap, int32_t(y), a, b, color); });
}

// Steps i of [0, count) at which major + step*i lies in [low, high).
void StepRange(int64_t major, int64_t step, int64_t count, int64_t low, int64_t high, int64_t& first, int64_t& last) {
    // Solves the inequality for i instead of walking there. From 10 going down with [0, 8), first
    // is 3 (10 - 3 = 7) and last is 11 (10 - 10 = 0 is the final hit). When nothing lies inside,
    // first is not below last and the caller's loop does not run.
    if (step > 0) {
        first = low - major;
        last = high - major;
    } else {
        first = major - high + 1;
        last = major - low + 1;
    }
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, count);
}

}  // namespace

Canvas::Canvas(Bitmap& target) : StoredTarget(target) {}
Canvas::~Canvas() = default;

void Canvas::SetClip(std::optional<Region> clip) { StoredClip = std::move(clip); }

// The target's area cut to the clip's bounding box, so with a clip of several parts it can include
// pixels that are not drawable. No overlap gives an all-zero rectangle.
TRect Canvas::ClipBox() const {
    TRect box{0, 0, StoredTarget.Width(), StoredTarget.Height()};
    if (StoredTarget.Empty()) return {};
    if (!StoredClip) return box;
    const TRect bounds = StoredClip->BoundingBox();
    box.Left = std::max(box.Left, bounds.Left);
    box.Top = std::max(box.Top, bounds.Top);
    box.Right = std::min(box.Right, bounds.Right);
    box.Bottom = std::min(box.Bottom, bounds.Bottom);
    if (box.Left >= box.Right || box.Top >= box.Bottom) return {};
    return box;
}

void Canvas::MoveTo(int32_t x, int32_t y) { StoredPenPos = {x, y}; }

// Steps one pixel at a time along the longer axis and computes the other coordinate afresh from i,
// so cutting the range to the bitmap does not change which pixels are hit. From (0,0) to (5,2)
// with width 1 it sets (0,0), (1,0), (2,1), (3,1) and (4,2); the next line from there sets (5,2).
void Canvas::LineTo(int32_t x, int32_t y) {
    const TPoint from = StoredPenPos;
    // Moved before any early return, so the position is right even if nothing is drawn.
    StoredPenPos = {x, y};
    const int64_t dx = int64_t(x) - from.X, dy = int64_t(y) - from.Y;
    const int64_t length = std::max(std::llabs(dx), std::llabs(dy));
    if (length == 0) return;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const int64_t majorStart = xMajor ? from.X : from.Y;
    const int64_t minorStart = xMajor ? from.Y : from.X;
    const int64_t majorStep = (xMajor ? dx : dy) > 0 ? 1 : -1;
    const int64_t minorDelta = xMajor ? dy : dx;
    const int64_t majorLimit = xMajor ? StoredTarget.Width() : StoredTarget.Height();

    const int32_t width = std::max(StoredPen.Width, 1);
    // Cosmetic lines leave out their last point; wide ones cover both ends.
    const int64_t count = width == 1 ? length : length + 1;
    // A centre just outside the bitmap can still colour pixels inside it, so the step range is
    // extended at both ends; FillBox trims the excess.
    const int64_t reach = width;  // how far a wide point reaches beyond its centre
    int64_t first, last;
    StepRange(majorStart, majorStep, count, width == 1 ? 0 : -reach, majorLimit + (width == 1 ? 0 : reach), first,
              last);
    const int64_t half = width / 2;
    for (int64_t i = first; i < last; ++i) {
        // The minor coordinate is i * minorDelta / length rounded to the nearest, halves away from 0.
        const Wide scaled = Wide(2) * i * std::llabs(minorDelta) + length;
        // The doubled product can need more than 64 bits, since i and minorDelta may each approach
        // 2^32; hence the wide type until after the division.
        const int64_t offset = int64_t(scaled / (Wide(2) * length));
        const int64_t major = majorStart + majorStep * i;
        const int64_t minor = minorStart + (minorDelta < 0 ? -offset : offset);
        const int64_t px = xMajor ? major : minor, py = xMajor ? minor : major;
        if (width == 1)
            Plot(StoredTarget, StoredClip, px, py, StoredPen.Color);
        else
            FillBox(StoredTarget, StoredClip, {px - half, py - half, px - half + width, py - half + width},
                    StoredPen.Color);
    }
}

// Accepts corners in either order. The inside is filled with the brush first and the frame drawn
// over it, so a wide pen covers the fill along the edges.
void Canvas::Rectangle(const TRect& rect) {
    const int64_t l = std::min(rect.Left, rect.Right), r = std::max(rect.Left, rect.Right);
    const int64_t t = std::min(rect.Top, rect.Bottom), b = std::max(rect.Top, rect.Bottom);
    if (l == r || t == b) return;
    if (StoredBrush.Style == BrushStyle::Solid)
        FillBox(StoredTarget, StoredClip, {l + 1, t + 1, r - 1, b - 1}, StoredBrush.Color);
    // The pen's path runs through the last pixel column and row inside the rectangle; a wide
    // pen covers a band of its width around it.
    const int64_t width = std::max(StoredPen.Width, 1);
    // With l = 0, r = 10 and a width of 3, before is 1 and the frame spans -1 to 11: the left band
    // covers -1 to 1 and the right band 8 to 10. With a width of 1 it spans exactly 0 to 10, the
    // end excluded.
    const int64_t before = width / 2;
    const int64_t left = l - before, top = t - before;
    const int64_t right = r - 1 - before + width, bottom = b - 1 - before + width;
    const TColor c = StoredPen.Color;
    FillBox(StoredTarget, StoredClip, {left, top, right, top + width}, c);
    // The max keeps this band below the top one; in a rectangle too low for both, it comes out
    // empty. The side bands then fill just the rows between the two.
    FillBox(StoredTarget, StoredClip, {left, std::max(top + width, bottom - width), right, bottom}, c);
    FillBox(StoredTarget, StoredClip, {left, top + width, std::min(right, left + width), bottom - width}, c);
    FillBox(StoredTarget, StoredClip, {std::max(left + width, right - width), top + width, right, bottom - width}, c);
}

void Canvas::FillRect(const TRect& rect) {
    if (StoredBrush.Style == BrushStyle::Clear) return;
    FillBox(StoredTarget, StoredClip, ToBox(rect), StoredBrush.Color);
}

// Uses the brush, not the pen, and always draws one pixel thick, inside the rectangle. Unlike
// Rectangle it draws nothing when the corners are reversed.
void Canvas::FrameRect(const TRect& rect) {
    if (StoredBrush.Style == BrushStyle::Clear) return;
    const Box box = ToBox(rect);
    if (box.Right <= box.Left || box.Bottom <= box.Top) return;
    const TColor c = StoredBrush.Color;
    FillBox(StoredTarget, StoredClip, {box.Left, box.Top, box.Right, box.Top + 1}, c);
    // A box one pixel high is already covered by the top line.
    if (box.Bottom - 1 > box.Top)
        FillBox(StoredTarget, StoredClip, {box.Left, box.Bottom - 1, box.Right, box.Bottom}, c);
    FillBox(StoredTarget, StoredClip, {box.Left, box.Top + 1, box.Left + 1, box.Bottom - 1}, c);
    if (box.Right - 1 > box.Left)
        FillBox(StoredTarget, StoredClip, {box.Right - 1, box.Top + 1, box.Right, box.Bottom - 1}, c);
}

// Takes its colour from the argument; the brush plays no part, though the canvas clip still
// applies.
void Canvas::FillRegion(const Region& region, TColor color) {
    for (const Region::Span& s : region.Spans()) {
        ForVisible(StoredTarget, StoredClip, s.Y, s.X0, s.X1,
                   [&](int32_t a, int32_t b) { FillRun(StoredTarget, s.Y, a, b, color); });
    }
}

// Sizes that differ are scaled, not cut.
void Canvas::CopyRect(const TRect& dstRect, const Bitmap& source, const TRect& srcRect) {
    StretchDraw(dstRect, source, srcRect);
}

// Maps each visible destination pixel back to a source pixel. Destination pixels whose source lies
// outside the source bitmap keep their old colour. Reversed edges mirror the picture.
void Canvas::StretchDraw(const TRect& dstRect, const Bitmap& source, const TRect& srcRect) {
    if (source.Empty() || StoredTarget.Empty()) return;
    const int64_t dw = int64_t(dstRect.Right) - dstRect.Left, dh = int64_t(dstRect.Bottom) - dstRect.Top;
    const int64_t sw = int64_t(srcRect.Right) - srcRect.Left, sh = int64_t(srcRect.Bottom) - srcRect.Top;
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return;

    // A copy within one bitmap reads from a snapshot, so that overlapping parts do not smear.
    Bitmap snapshot;
    const Bitmap* from = &source;
    if (&source == &StoredTarget) {
        snapshot = source;
        from = &snapshot;
    }
    const int64_t sourceW = from->Width(), sourceH = from->Height();
    const int64_t dl = std::min<int64_t>(dstRect.Left, dstRect.Right),
                  dt = std::min<int64_t>(dstRect.Top, dstRect.Bottom);
    const int64_t sl = std::min<int64_t>(srcRect.Left, srcRect.Right),
                  st = std::min<int64_t>(srcRect.Top, srcRect.Bottom);
    const int64_t adw = std::llabs(dw), adh = std::llabs(dh), asw = std::llabs(sw), ash = std::llabs(sh);
    // Reversing both rectangles along an axis cancels out; only one reversed edge pair mirrors.
    const bool flipX = (dw < 0) != (sw < 0), flipY = (dh < 0) != (sh < 0);

    const int64_t rowFrom = std::max<int64_t>(dt, 0), rowTo = std::min<int64_t>(dt + adh, StoredTarget.Height());
    const int64_t colFrom = std::max<int64_t>(dl, 0), colTo = std::min<int64_t>(dl + adw, StoredTarget.Width());
    // Also keeps the size of the column table below from becoming negative.
    if (rowFrom >= rowTo || colFrom >= colTo) return;

    auto sourceRowOf = [&](int64_t y) {
        int64_t j = y - dt;
        if (flipY) j = adh - 1 - j;
        // With 2 source rows on 4 destination rows, j = 0, 1, 2, 3 gives 0, 0, 1, 1. The wide
        // product is needed as both factors can approach 2^32.
        return st + int64_t(Wide(j) * ash / adh);
    };

    if (adw == asw && adh == ash && !flipX && !flipY) {
        // Same size: whole runs copied as they stand.
        const int64_t shift = sl - dl;  // source x = destination x + shift
        for (int64_t y = rowFrom; y < rowTo; ++y) {
            const int64_t sy = sourceRowOf(y);
            if (sy < 0 || sy >= sourceH) continue;
            const uint8_t* srcRow = from->Row(int32_t(sy));
            uint8_t* dstRow = StoredTarget.Row(int32_t(y));
            // The run is also limited to columns the source has. For a source left of -2 and a
            // destination left of 10, shift is -12 and copying starts at column 12, which takes
            // source column 0.
            ForVisible(StoredTarget, StoredClip, y, std::max(colFrom, -shift), std::min(colTo, sourceW - shift),
                       [&](int32_t a, int32_t b) {
                           std::memmove(dstRow + size_t(a) * 3, srcRow + size_t(a + shift) * 3, size_t(b - a) * 3);
                       });
        }
        return;
    }

    // Nearest neighbour: destination column i takes source column i * sw / dw, so shrinking
    // drops whole columns and rows and enlarging repeats them.
    std::vector<int32_t> columns(size_t(colTo - colFrom));
    for (int64_t x = colFrom; x < colTo; ++x) {
        int64_t i = x - dl;
        if (flipX) i = adw - 1 - i;
        const int64_t sx = sl + int64_t(Wide(i) * asw / adw);
        columns[size_t(x - colFrom)] = (sx >= 0 && sx < sourceW) ? int32_t(sx) : -1;
    }
    for (int64_t y = rowFrom; y < rowTo; ++y) {
        const int64_t sy = sourceRowOf(y);
        if (sy < 0 || sy >= sourceH) continue;
        const uint8_t* srcRow = from->Row(int32_t(sy));
        uint8_t* dstRow = StoredTarget.Row(int32_t(y));
        ForVisible(StoredTarget, StoredClip, y, colFrom, colTo, [&](int32_t a, int32_t b) {
            for (int32_t x = a; x < b; ++x) {
                const int32_t sx = columns[size_t(x - colFrom)];
                if (sx < 0) continue;
                std::memcpy(dstRow + size_t(x) * 3, srcRow + size_t(sx) * 3, 3);
            }
        });
    }
}

void Canvas::Draw(int32_t x, int32_t y, const Bitmap& source) {
    if (source.Empty()) return;
    // A picture whose far edge lies beyond the coordinate range starts beyond any bitmap too.
    const int64_t right = int64_t(x) + source.Width(), bottom = int64_t(y) + source.Height();
    // Needed before the narrowing casts below, which would otherwise wrap the edge.
    if (right > INT32_MAX || bottom > INT32_MAX) return;
    CopyRect({x, y, int32_t(right), int32_t(bottom)}, source, {0, 0, source.Width(), source.Height()});
}

// Adds up the advances, not the inked widths; characters for which Find gives nothing count as 0,
// and TextOut skips the same ones.
int32_t Canvas::TextWidth(std::string_view utf8) {
    CanvasFont& font = CanvasFont::Default();
    if (!font.Loaded()) return 0;
    int64_t width = 0;
    for (char32_t c : DecodeUtf8(utf8)) {
        if (const Glyph* g = font.Find(c)) width += g->Advance;
    }
    return int32_t(std::min<int64_t>(width, INT32_MAX));
}

int32_t Canvas::TextHeight() {
    CanvasFont& font = CanvasFont::Default();
    return font.Loaded() ? font.Ascent() + font.Descent() : 0;
}

// Here y is the top of the line, not the baseline. The pen position used by LineTo is neither read
// nor moved.
void Canvas::TextOut(int32_t x, int32_t y, std::string_view utf8) {
    CanvasFont& font = CanvasFont::Default();
    if (!font.Loaded()) return;
    const std::u32string text = DecodeUtf8(utf8);
    // The background is painted for the whole line before any glyph, so it cannot erase ink that
    // reaches into a neighbour's space.
    if (StoredBrush.Style == BrushStyle::Solid) {
        const int64_t width = TextWidth(utf8);
        FillBox(StoredTarget, StoredClip, {x, y, x + width, int64_t(y) + TextHeight()}, StoredBrush.Color);
    }
    const int64_t baseline = int64_t(y) + font.Ascent();
    int64_t penX = x;
    for (char32_t c : text) {
        const Glyph* g = font.Find(c);
        if (!g) continue;
        for (int32_t row = 0; row < g->Height; ++row) {
            // Top counts upwards from the baseline: with y = 10, an ascent of 12 and Top 9, the
            // glyph's first row is 22 - 9 = 13.
            const int64_t py = baseline - g->Top + row;
            if (py < 0 || py >= StoredTarget.Height()) continue;
            for (int32_t col = 0; col < g->Width; ++col) {
                if (g->Bits[size_t(row) * g->Width + col])
                    Plot(StoredTarget, StoredClip, penX + g->Left + col, py, FontColor);
            }
        }
        // Added even when the glyph had no visible pixels, so text that starts left of the bitmap
        // comes into view at the right place.
        penX += g->Advance;
    }
}

}  // namespace kibbo::raster
