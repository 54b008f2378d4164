#pragma once
// Rectangle operations on a surface: fills, brightness, shadows, frames, lines and the speech
// balloon. Each repaints the control when one is given and answers DisarmSkip (whether the skip
// latch was armed), except where it says that nothing happens.
#include <cstdint>

#include "graphics/bitmap_x.h"
#include "base/types.h"

namespace kibbo {

// rect, intersected with the surface, filled with colour (its top byte ignored). An empty
// intersection does nothing at all, not even a repaint, and answers false.
bool FillColor(TBitmapX& dest, const TRect& rect, TColor color, platform::Form* control = nullptr);
// 100: nothing happens (false). Above 100: AddBrightness by (percent-100)*255/100 (255 above 200).
// 46 to 54: HalveBrightness. Otherwise every byte becomes (byte*(percent*64/100))>>6.
bool ScaleBrightness(TBitmapX& dest, const TRect& rect, int32_t percent, bool keepKey,
                     platform::Form* control = nullptr);
// Every byte shifted right by one.
bool HalveBrightness(TBitmapX& dest, const TRect& rect, bool keepKey, platform::Form* control = nullptr);
// amount (0-255) added to every byte, saturating at 255.
bool AddBrightness(TBitmapX& dest, const TRect& rect, int32_t amount, bool keepKey, platform::Form* control = nullptr);
// Darkens the strip right of rect and the strip below it, both offset pixels deep and moved
// offset pixels away from the top-left corner; only the second repaints.
bool DrawShadow(TBitmapX& dest, const TRect& rect, int32_t offset, int32_t percent, platform::Form* control = nullptr);
// Outline of rect with a solid pen of the colour and width, inside left alone.
bool DrawFrame(TBitmapX& dest, const TRect& rect, TColor color, int32_t penWidth, platform::Form* control = nullptr);
// Pen line from `from` to `to` (the last point not drawn, as every canvas line).
bool DrawLine(TBitmapX& dest, TPoint from, TPoint to, TColor color, int32_t penWidth,
              platform::Form* control = nullptr);
// Speech balloon filling rect with colour. kind: 0 no tail; 1, 2, 12 right side (middle, upper,
// lower); 3, 4, 5 top (right, middle, left); 6, 7, 8 left side (upper, middle, lower); 9, 10, 11
// bottom (left, middle, right). textRect receives the area for the text inside the body; it is
// (0,0,0,0) and nothing is drawn when kind is 13 or more or rect is narrower or lower than 20.
bool FillBalloon(TBitmapX& dest, const TRect& rect, int32_t kind, TColor color, platform::Form* control,
                 TRect& textRect);

}  // namespace kibbo
