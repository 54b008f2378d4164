// The VXC and VXA packed pictures.
#include <cstdint>
#include <span>

#include "graphics/bitmap_x.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kibbo::TBitmapX picture;
    kibbo::VXDecodeReport report;
    picture.DecodeVX(std::span<const uint8_t>(data, size), &report);
    return 0;
}
