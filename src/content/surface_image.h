#pragma once
// Surfaces and RGBA pictures: how the tools turn a decoded picture into a PNG and back.
#include "content/png_io.h"
#include "graphics/bitmap_x.h"

namespace kibbo::content {

// The alpha a PNG shows for an opacity-plane value: the four levels stand for themselves; any
// other non-zero value is drawn at the weakest strength, a quarter, so it shows as 64.
uint8_t OpacityToAlpha(uint8_t planeValue);

// The surface's pixels; with an opacity plane its values become the alpha (OpacityToAlpha) and
// HasAlpha is set, else every alpha is 255.
RgbaImage SurfaceToImage(const TBitmapX& surface);

// Sizes the surface to the picture and copies its colours; with withPlane the alpha, quantised
// to the four levels, becomes the opacity plane.
void ImageToSurface(const RgbaImage& image, TBitmapX& surface, bool withPlane);

}  // namespace kibbo::content
