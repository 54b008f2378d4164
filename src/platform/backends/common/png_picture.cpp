/*
 * Saves a bitmap as an 8-bit RGB PNG: the outer function owns the file and deletes it on failure,
 * the inner one owns the libpng structs and frees them before returning.
 */
#include "platform/backends/common/png_picture.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace kibbo::platform::backends {
namespace {

// The bitmap's rows are blue, green, red: libpng swaps them back as it writes.
bool WritePng(std::FILE* file, const raster::Bitmap& picture) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports an error in the calls below by jumping back here with a nonzero value; the
    // file stays open for the caller to close.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(picture.Width()), png_uint_32(picture.Height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    for (int32_t y = 0; y < picture.Height(); ++y) {
        png_write_row(png, const_cast<png_bytep>(picture.Row(y)));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WritePngFile(const std::string& path, const raster::Bitmap& picture) {
    if (picture.Empty()) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = WritePng(file, picture);
    // Closing flushes buffered bytes, so a full disk may show only here; it runs even after a
    // failed write, and before the remove.
    const bool closed = std::fclose(file) == 0;
    if (!(written && closed)) std::remove(path.c_str());
    return written && closed;
}

}  // namespace kibbo::platform::backends
