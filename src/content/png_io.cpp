/*
 * Converts between PNG bytes and pictures in memory through libpng, and moves whole files to and
 * from disk. A PngState on the caller's stack is what libpng's callbacks share: they take input
 * from it, append output through it and leave the error text in it. Reading checks the signature,
 * sets up the conversion from the header, allocates the picture and then fills its rows; writing
 * packs the pixels before it starts libpng. Results are built in locals and moved to the caller's
 * argument on success only, so a failure leaves that argument as it was.
 */
#include "content/png_io.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kibbo::content {
namespace {

// libpng reports errors by a long jump back to the frame that called setjmp. Those frames below
// hold only plain data, so the jump skips no destructor; everything with one lives in the callers.
struct PngState {
    std::span<const uint8_t> Input;
    size_t Position = 0;
    std::vector<uint8_t>* Output = nullptr;
    bool OutOfMemory = false;
    char Message[256] = {};
};

// libpng requires that an error handler never returns, so this ends in the jump. The text is
// copied first, cut to 255 characters if need be, because it may lie in a libpng frame that the
// jump discards.
void OnPngError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    std::snprintf(state->Message, sizeof state->Message, "%s", message ? message : "unknown error");
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void OnPngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    // Position never passes the input's size, so the subtraction cannot wrap, and comparing with
    // the remainder avoids an overflow in Position + count. With 100 bytes of input and Position
    // at 90, a request for 12 exceeds the 10 left and fails. png_error does not return, so the
    // copy below is not reached then.
    if (count > state->Input.size() - state->Position) png_error(png, "the file ends early");
    std::memcpy(out, state->Input.data() + state->Position, count);
    state->Position += count;
}

void OnPngWrite(png_structp png, png_bytep data, png_size_t count) {
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    // A C++ exception must not travel through libpng's C frames, so a failed allocation is turned
    // into a flag here.
    try {
        state->Output->insert(state->Output->end(), data, data + count);
    } catch (...) {
        state->OutOfMemory = true;
    }
    // Raised after the handler has ended: a long jump out of a catch block would skip the
    // exception's own cleanup.
    if (state->OutOfMemory) png_error(png, "out of memory");
}

// Output goes to a vector, so there is nothing to flush. The function still has to be passed,
// since libpng may replace a null one by its default, which takes the state pointer for a FILE.
void OnPngFlush(png_structp) {}

struct ReadStructs {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    // Runs on each way out of ReadPng, also when creation failed half-way: libpng accepts a null
    // Png, and Info is passed only if it exists.
    ~ReadStructs() { png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr); }
};

struct WriteStructs {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    ~WriteStructs() { png_destroy_write_struct(&Png, Info ? &Info : nullptr); }
};

// Reads the header and sets the transforms that turn every kind into 8-bit RGBA.
bool ReadPngHeader(png_structp png, png_infop info, PngState* state, uint32_t* width, uint32_t* height,
                   bool* hasAlpha) {
    // The first pass gets 0 and goes on; an error in a later libpng call comes back here with 1
    // and becomes false. Each helper sets its own target, because one left by a helper that has
    // returned would point at a dead frame.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, state, OnPngRead);
    // Set before the header is read, so an oversized picture is refused before ReadPng allocates
    // memory for it.
    png_set_user_limits(png, MaxPictureSide, MaxPictureSide);
    png_read_info(png, info);

    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const bool transparencyChunk = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // The transforms add up to four bytes a pixel. A 4-bit grey picture without a transparency
    // chunk, for example, is expanded to 8 bits, its grey is copied to red, green and blue, and
    // the filler below adds an opaque 0xFF.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (transparencyChunk) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    *hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || transparencyChunk;
    if (!*hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Makes the info describe the converted rows, which the row size check below relies on; it has
    // to follow the last transform.
    png_read_update_info(png, info);

    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    // ReadPng hands out rows of exactly width * 4 bytes, so 40 for a width of 10. A longer
    // converted row would be written past its end.
    if (png_get_rowbytes(png, info) != size_t(*width) * 4) {
        std::snprintf(state->Message, sizeof state->Message, "unexpected row layout after conversion");
        return false;
    }
    return true;
}

bool ReadPngRows(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    // Reads on to the end chunk, so a file cut off after its pixels is still reported as damaged.
    png_read_end(png, nullptr);
    return true;
}

// The rows must already be packed to match withAlpha: 4 bytes a pixel with it, 3 without.
bool WritePngRows(png_structp png, png_infop info, PngState* state, uint32_t width, uint32_t height, bool withAlpha,
                  png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, state, OnPngWrite, OnPngFlush);
    png_set_IHDR(png, info, width, height, 8, withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

}  // namespace

bool LooksLikePng(std::span<const uint8_t> bytes) { return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0; }

bool ReadPng(std::span<const uint8_t> bytes, RgbaImage& image, std::string& error) {
    if (!LooksLikePng(bytes)) {
        error = "not a PNG file";
        return false;
    }
    // Declared before structs and so destroyed after it: libpng holds a pointer to this state
    // until its structures are gone.
    PngState state;
    state.Input = bytes;
    ReadStructs structs;
    structs.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning);
    if (structs.Png) structs.Info = png_create_info_struct(structs.Png);
    if (!structs.Png || !structs.Info) {
        error = "libpng could not start";
        return false;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    bool hasAlpha = false;
    if (!ReadPngHeader(structs.Png, structs.Info, &state, &width, &height, &hasAlpha)) {
        error = std::string("damaged PNG: ") + state.Message;
        return false;
    }

    // The limits set with the header keep both sides within 16384, so the casts fit and the pixels
    // take at most 1 GiB. Allocating here, outside the setjmp frames, lets a failed allocation
    // unwind normally.
    RgbaImage result(static_cast<int32_t>(width), static_cast<int32_t>(height));
    result.HasAlpha = hasAlpha;
    std::vector<png_bytep> rows(height);
    for (uint32_t y = 0; y < height; ++y) rows[y] = result.Pixel(0, int32_t(y));
    if (!ReadPngRows(structs.Png, structs.Info, rows.data())) {
        error = std::string("damaged PNG: ") + state.Message;
        return false;
    }
    image = std::move(result);
    return true;
}

bool ReadPngFile(const std::string& path, RgbaImage& image, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes, error)) return false;
    if (!ReadPng(bytes, image, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool WritePng(const RgbaImage& image, bool withAlpha, std::vector<uint8_t>& bytes, std::string& error) {
    // The fields can be changed separately, so the buffer is checked against the sides before the
    // loop below reads from it: 2x2 needs exactly 16 bytes.
    if (image.Empty() || image.Width > MaxPictureSide || image.Height > MaxPictureSide ||
        image.Rgba.size() != size_t(image.Width) * size_t(image.Height) * 4) {
        error = "cannot write a PNG of size " + std::to_string(image.Width) + "x" + std::to_string(image.Height);
        return false;
    }
    const size_t channels = withAlpha ? 4 : 3;
    const size_t rowBytes = size_t(image.Width) * channels;
    std::vector<uint8_t> pixels(rowBytes * size_t(image.Height));
    std::vector<png_bytep> rows(size_t(image.Height));
    for (int32_t y = 0; y < image.Height; ++y) {
        uint8_t* out = pixels.data() + size_t(y) * rowBytes;
        rows[size_t(y)] = out;
        const uint8_t* in = image.Pixel(0, y);
        // Copies the first 3 or 4 bytes of each pixel. Without alpha the input moves by 4 and the
        // output by 3, so a row of two pixels shrinks from 8 bytes to 6.
        for (int32_t x = 0; x < image.Width; ++x, in += 4, out += channels) std::memcpy(out, in, channels);
    }

    std::vector<uint8_t> output;
    PngState state;
    state.Output = &output;
    WriteStructs structs;
    structs.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning);
    if (structs.Png) structs.Info = png_create_info_struct(structs.Png);
    if (!structs.Png || !structs.Info) {
        error = "libpng could not start";
        return false;
    }
    if (!WritePngRows(structs.Png, structs.Info, &state, uint32_t(image.Width), uint32_t(image.Height), withAlpha,
                      rows.data())) {
        error = std::string("PNG writing failed: ") + state.Message;
        return false;
    }
    bytes = std::move(output);
    return true;
}

bool WritePngFile(const std::string& path, const RgbaImage& image, bool withAlpha, std::string& error) {
    std::vector<uint8_t> bytes;
    // The picture is encoded completely before the file is opened, so an encoding failure does not
    // truncate an existing file.
    if (!WritePng(image, withAlpha, bytes, error)) return false;
    return WriteWholeFile(path, bytes, error);
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    std::error_code code;
    // Some platforms let a folder be opened as a stream, so it is caught first. With the error
    // code argument a missing path gives false instead of an exception, and the open below reports
    // it.
    if (std::filesystem::is_directory(path, code)) {
        error = path + ": is a folder, not a file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open (" + std::strerror(errno) + ")";
        return false;
    }
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = path + ": read error";
        return false;
    }
    bytes = std::move(data);
    return true;
}

bool WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = path + ": cannot create (" + std::strerror(errno) + ")";
        return false;
    }
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes what is still buffered, so a write that fails only at that point, as on a
    // full disk, is seen by the check below.
    out.close();
    if (!out) {
        error = path + ": write error";
        return false;
    }
    return true;
}

}  // namespace kibbo::content
