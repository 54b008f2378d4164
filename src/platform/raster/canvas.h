#pragma once
// A canvas on one Bitmap: pen lines and frames, brush fills of rectangles and regions, a clip
// region honoured by every drawing call, rectangle copy and stretch copy, text in the canvas
// default font (a proportional Japanese gothic at 12 pixels).
#include <memory>
#include <optional>
#include <string_view>

#include "platform/raster/region.h"
#include "platform/types.h"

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

    Bitmap& Target() { return target_; }
    Pen& GetPen() { return pen_; }
    Brush& GetBrush() { return brush_; }
    TColor FontColor = 0;  // colour of TextOut

    // Clip: nullopt draws everywhere on the bitmap. The region is in bitmap coordinates.
    void SetClip(std::optional<Region> clip);
    const std::optional<Region>& Clip() const { return clip_; }

    void MoveTo(int32_t x, int32_t y);
    void LineTo(int32_t x, int32_t y);  // pen line, last point not drawn, as the platform does
    // Outline with the pen and inside with the brush (brush Clear leaves the inside).
    void Rectangle(const TRect& rect);
    void FillRect(const TRect& rect);                  // brush only
    void FrameRect(const TRect& rect);                 // one-pixel frame in the brush colour
    void FillRegion(const Region& region, TColor color);

    // Copy of srcRect of source to dstRect of this canvas (same size: plain copy; else stretched),
    // honouring this canvas's clip.
    void CopyRect(const TRect& dstRect, const Bitmap& source, const TRect& srcRect);
    void StretchDraw(const TRect& dstRect, const Bitmap& source, const TRect& srcRect);
    // Whole source at (x, y), honouring the clip.
    void Draw(int32_t x, int32_t y, const Bitmap& source);

    // Text in the canvas default font, UTF-8. With brush Solid the text cell is filled first.
    void TextOut(int32_t x, int32_t y, std::string_view utf8);
    int32_t TextWidth(std::string_view utf8);
    int32_t TextHeight();

private:
    Bitmap& target_;
    Pen pen_;
    Brush brush_;
    std::optional<Region> clip_;
    TPoint penPos_;
};

}  // namespace kibbo::raster
