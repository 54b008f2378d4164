#pragma once
// A canvas on one Bitmap: pen lines and frames, brush fills of rectangles and regions, a clip
// region honoured by every drawing call, rectangle copy and stretch copy, text in the canvas
// default font (a proportional Japanese gothic at 12 pixels).
#include <memory>
#include <optional>
#include <string_view>

#include "platform/raster/region.h"
#include "base/types.h"

namespace kibbo::raster {

class Bitmap;

enum class BrushStyle { Solid, Clear };

struct Pen {
    TColor Color = 0;
    int32_t Width = 1;
};

struct Brush {
    TColor Color = 0xFFFFFF;
    BrushStyle Style = BrushStyle::Solid;
};

class Canvas {
public:
    explicit Canvas(Bitmap& target);
    ~Canvas();

    Bitmap& Target() { return StoredTarget; }
    Pen& GetPen() { return StoredPen; }
    Brush& GetBrush() { return StoredBrush; }
    TColor FontColor = 0;  // colour of TextOut

    // Clip: nullopt draws everywhere on the bitmap. The region is in bitmap coordinates.
    void SetClip(std::optional<Region> clip);
    const std::optional<Region>& Clip() const { return StoredClip; }
    // The smallest rectangle holding every pixel a drawing call may change: the bitmap's
    // rectangle, narrowed to the clip's bounding box when there is a clip.
    TRect ClipBox() const;

    TPoint PenPos() const { return StoredPenPos; }
    void MoveTo(int32_t x, int32_t y);
    // Pen line from the pen position, which moves to (x, y). A pen of width 1 (or less) draws
    // the line without its last point, as the platform does; a wider pen puts a square of its
    // width on every point of the line, both ends included, centred as the platform centres it:
    // a point p covers p - Width/2 .. p - Width/2 + Width - 1.
    void LineTo(int32_t x, int32_t y);
    // Corners in any order. The pen's path runs along Left..Right-1 and Top..Bottom-1 (with a
    // pen of width 1 the outline lies on the rectangle's own edge pixels); the brush fills the
    // inside unless its style is Clear. An empty rectangle draws nothing.
    void Rectangle(const TRect& rect);
    void FillRect(const TRect& rect);   // brush only; nothing with brush Clear
    void FrameRect(const TRect& rect);  // one-pixel frame in the brush colour; nothing with Clear
    void FillRegion(const Region& region, TColor color);

    // Copy of srcRect of source to dstRect of this canvas (same size: plain copy; else stretched),
    // honouring this canvas's clip. Source pixels outside the source bitmap draw nothing. The
    // source may be this canvas's own bitmap.
    void CopyRect(const TRect& dstRect, const Bitmap& source, const TRect& srcRect);
    // Nearest-neighbour stretch that drops or repeats whole rows and columns; an extent of
    // opposite sign in source and destination mirrors the picture.
    void StretchDraw(const TRect& dstRect, const Bitmap& source, const TRect& srcRect);
    // Whole source at (x, y), honouring the clip.
    void Draw(int32_t x, int32_t y, const Bitmap& source);

    // Text in the canvas default font, UTF-8, with (x, y) the top-left corner of the text cell
    // (TextWidth by TextHeight; the baseline lies Ascent rows down). With brush Solid the cell
    // is filled with the brush colour first; the glyphs are drawn in FontColor.
    void TextOut(int32_t x, int32_t y, std::string_view utf8);
    int32_t TextWidth(std::string_view utf8);
    int32_t TextHeight();

private:
    Bitmap& StoredTarget;
    Pen StoredPen;
    Brush StoredBrush;
    std::optional<Region> StoredClip;
    TPoint StoredPenPos;
};

}  // namespace kibbo::raster
