// Windows bitmaps, as the archive, the modules and picture files give them.
#include <cstdint>
#include <span>
#include <string>

#include "platform/raster/bmp_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kibbo::raster::Bitmap picture;
    std::string warning;
    kibbo::raster::ReadBmp(std::span<const uint8_t>(data, size), picture, &warning);
    return 0;
}
