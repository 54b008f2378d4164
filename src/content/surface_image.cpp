/*
 * Converts between surfaces, whose pixels are stored blue, green, red, and RGBA pictures, moving
 * the separate opacity plane into the fourth byte and back. Both directions find a plane value at
 * y * width + x. The four opacity levels survive a round trip but other values may not: a plane
 * value of 100 becomes alpha 64, which QuantiseOpacity turns into 128.
 */
#include "content/surface_image.h"

#include "content/vx_encode.h"

namespace kibbo::content {

uint8_t OpacityToAlpha(uint8_t planeValue) {
    switch (planeValue) {
        case 0:
        case 128:
        case 192:
        case 255: return planeValue;
        default: return 64;
    }
}

RgbaImage SurfaceToImage(const TBitmapX& surface) {
    if (surface.Empty()) return {};
    RgbaImage image(surface.Width(), surface.Height());
    // A plane whose size disagrees with the surface is ignored, which keeps the lookup below
    // inside it.
    const bool withPlane =
        surface.HasAlpha() && surface.AlphaPlane().size() == size_t(surface.Width()) * size_t(surface.Height());
    image.HasAlpha = withPlane;
    for (int32_t y = 0; y < surface.Height(); ++y) {
        const uint8_t* in = surface.Row(y);
        uint8_t* out = image.Pixel(0, y);
        for (int32_t x = 0; x < surface.Width(); ++x, in += 3, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] =
                withPlane ? OpacityToAlpha(surface.AlphaPlane()[size_t(y) * size_t(surface.Width()) + size_t(x)]) : 255;
        }
    }
    return image;
}

void ImageToSurface(const RgbaImage& image, TBitmapX& surface, bool withPlane) {
    // The loop reads four bytes for each pixel that Width and Height promise, so a buffer of
    // another length gives a 0 by 0 surface.
    if (image.Empty() || image.Rgba.size() != size_t(image.Width) * size_t(image.Height) * 4) {
        surface.SetSize(0, 0);
        return;
    }
    surface.SetSize(image.Width, image.Height);
    std::vector<uint8_t> plane;
    if (withPlane) plane.resize(size_t(image.Width) * size_t(image.Height));
    for (int32_t y = 0; y < image.Height; ++y) {
        const uint8_t* in = image.Pixel(0, y);
        uint8_t* out = surface.Row(y);
        for (int32_t x = 0; x < image.Width; ++x, in += 4, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            if (withPlane) plane[size_t(y) * size_t(image.Width) + size_t(x)] = QuantiseOpacity(in[3]);
        }
    }
    if (withPlane) surface.SetAlphaPlane(std::move(plane));
}

}  // namespace kibbo::content
