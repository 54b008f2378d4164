// kibbo-vx: packed pictures (VXC, VXA) to and from PNG, and what a picture file holds.
//
//   kibbo-vx encode IN.png OUT.vxc|OUT.vxa
//   kibbo-vx decode IN.vxc|IN.vxa|IN.bmp OUT.png
//   kibbo-vx info FILE
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "content/bmp_writer.h"
#include "content/png_io.h"
#include "content/surface_image.h"
#include "content/vx_encode.h"
#include "content/vx_info.h"
#include "graphics/bitmap_x.h"

namespace {

using namespace kibbo;
using namespace kibbo::content;

constexpr const char* Usage =
    "usage: kibbo-vx encode IN.png OUT.vxc|OUT.vxa\n"
    "       kibbo-vx decode IN.vxc|IN.vxa|IN.bmp OUT.png\n"
    "       kibbo-vx info FILE\n";

int Fail(const std::string& message) {
    std::fprintf(stderr, "kibbo-vx: %s\n", message.c_str());
    return 1;
}

// Returns the last extension with its dot and with A to Z lowered, so "art/Pic.VXA" gives ".vxa";
// a path without an extension gives an empty string.
std::string LowerExtension(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a directory: in "a.b/pic" the dot is at 1 and the
    // slash at 3, so there is no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = path.substr(dot);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return extension;
}

// Judges by the first four bytes, not by the file name. The size test must come first, as memcmp
// would read past the end of a shorter file.
bool IsVX(std::span<const uint8_t> bytes) {
    return bytes.size() >= 4 &&
           (std::memcmp(bytes.data(), VXCMagic.data(), 4) == 0 || std::memcmp(bytes.data(), VXAMagic.data(), 4) == 0);
}

// Reads four bytes, lowest first, at any alignment: 28 00 00 00 in hex gives 40. There is no
// bounds check, so the caller must make sure that at + 3 lies inside the span.
uint32_t U32At(std::span<const uint8_t> bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// The output name alone picks the kind, and it is checked before the input is read, so a wrong
// extension fails without touching either file.
int Encode(const std::string& in, const std::string& out) {
    const std::string extension = LowerExtension(out);
    if (extension != ".vxc" && extension != ".vxa")
        return Fail(out + ": the output must end in .vxc or .vxa (that chooses the kind)");
    RgbaImage image;
    std::string error;
    if (!ReadPngFile(in, image, error)) return Fail(error);
    const VXKind kind = extension == ".vxa" ? VXKind::VXA : VXKind::VXC;
    // Only a warning: the picture is still written and the exit code stays 0.
    if (kind == VXKind::VXC && image.HasAlpha)
        std::fprintf(stderr, "kibbo-vx: %s: the alpha channel is dropped (write .vxa to keep it)\n", in.c_str());
    if (!WriteWholeFile(out, EncodeVX(image, kind), error)) return Fail(error);
    return 0;
}

// The content chooses the reader. Both branches end in an RgbaImage, so the empty check and the
// PNG writing are shared.
int Decode(const std::string& in, const std::string& out) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(in, bytes, error)) return Fail(error);
    RgbaImage image;
    int status = 0;
    if (IsVX(bytes)) {
        TBitmapX surface;
        VXDecodeReport report;
        surface.DecodeVX(bytes, &report);
        if (!report.Damage.empty()) {
            std::fprintf(stderr, "kibbo-vx: %s: damaged picture (%s); writing what the game would show\n", in.c_str(),
                         report.Damage.c_str());
            // Damage does not stop the conversion. The PNG is still written, but the exit code 1
            // lets a script notice.
            status = 1;
        }
        image = SurfaceToImage(surface);
    } else if (LooksLikeBmp(bytes)) {
        // The constructor from a file reads anything but .vxc/.vxa as a Windows bitmap.
        if (LowerExtension(in) == ".vxc" || LowerExtension(in) == ".vxa")
            return Fail(in + ": a Windows bitmap under a packed-picture name; rename it .bmp");
        // The surface loads the file again by its path; the bytes read above served only to
        // recognise the format.
        const TBitmapX surface(in);
        image = SurfaceToImage(surface);
    } else {
        return Fail(in + ": not a VXC, VXA or BMP picture");
    }
    // The bitmap branch gets no report of its own, so an empty image is how a failed load shows
    // here. Nothing is written in that case.
    if (image.Empty()) return Fail(in + ": the picture is empty or could not be read");
    if (!WritePngFile(out, image, image.HasAlpha, error)) return Fail(error);
    return status;
}

int InfoVX(const std::string& path, std::span<const uint8_t> bytes) {
    VXInfo info;
    std::string error;
    // The result is kept rather than acted on at once, so that a damaged file still gets its
    // figures printed before the failure at the end.
    const bool whole = InspectVX(bytes, info, error);
    std::printf("kind: %s\n", info.Kind == VXKind::VXA ? "VXA" : "VXC");
    std::printf("size: %dx%d\n", info.Width, info.Height);
    std::printf("mask length: %d\n", info.MaskLength);
    std::printf("colour rows: %zu read, %zu bytes (repeat %d, raw %d, delta %d, planar %d)\n", info.Rows.size(),
                info.ColourRowBytes, info.RowModeCounts[0], info.RowModeCounts[1], info.RowModeCounts[2],
                info.RowModeCounts[3]);
    // The opacity fields are printed only when the inspection succeeded. Unusable opacity is
    // reported as a remark and does not change the exit code.
    if (whole && info.Kind == VXKind::VXA) {
        std::printf("opacity: packed size %u bytes at offset %u", info.AlphaPackedSize, info.AlphaOffset);
        if (info.OpacityUsable) {
            std::printf("\n");
        } else {
            std::printf(" (unusable: %s; the game shows the picture without it)\n", info.OpacityProblem.c_str());
        }
    }
    std::printf("file size: %zu bytes\n", bytes.size());
    if (!whole) return Fail(path + ": damaged picture: " + error);
    return 0;
}

// Picks the field layout by the header size stored at offset 14, just after the 14-byte file
// header.
int InfoBmp(const std::string& path, std::span<const uint8_t> bytes) {
    const uint32_t headerSize = U32At(bytes, 14);
    std::printf("kind: BMP\n");
    // The 12-byte header has 16-bit fields and ends at 14 + 12 = 26, hence the size test. Bytes 40
    // 01 in hex at offset 18 give a width of 320.
    if (headerSize == 12 && bytes.size() >= 26) {
        std::printf("size: %ux%u\n", uint32_t(bytes[18] | bytes[19] << 8), uint32_t(bytes[20] | bytes[21] << 8));
        std::printf("bits per pixel: %u\n", uint32_t(bytes[24] | bytes[25] << 8));
    } else if (headerSize >= 40 && bytes.size() >= 34) {
        const int32_t width = int32_t(U32At(bytes, 18));
        // The height is signed, and a negative one means that the rows are stored from the top. A
        // stored -200 prints as 200 with the remark.
        const int32_t height = int32_t(U32At(bytes, 22));
        std::printf("size: %dx%d%s\n", width, height < 0 ? -height : height, height < 0 ? " (top row first)" : "");
        std::printf("bits per pixel: %u\n", uint32_t(bytes[28] | bytes[29] << 8));
        static const char* const compressions[] = {"none", "RLE8", "RLE4", "bit fields"};
        // The field covers offsets 30 to 33, which is why the branch asks for 34 bytes. Values of
        // 4 and up must not index the table and print as "other".
        const uint32_t compression = U32At(bytes, 30);
        std::printf("compression: %s\n", compression < 4 ? compressions[compression] : "other");
    } else {
        return Fail(path + ": unknown bitmap header of " + std::to_string(headerSize) + " bytes");
    }
    std::printf("file size: %zu bytes\n", bytes.size());
    return 0;
}

int Info(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(path, bytes, error)) return Fail(error);
    if (IsVX(bytes)) return InfoVX(path, bytes);
    if (LooksLikeBmp(bytes)) return InfoBmp(path, bytes);
    if (LooksLikePng(bytes)) {
        RgbaImage image;
        // A PNG is decoded in full just to describe it, so one that cannot be decoded fails here
        // with the reader's message.
        if (!ReadPng(bytes, image, error)) return Fail(path + ": " + error);
        std::printf("kind: PNG\nsize: %dx%d\nalpha: %s\nfile size: %zu bytes\n", image.Width, image.Height,
                    image.HasAlpha ? "yes" : "no", bytes.size());
        return 0;
    }
    return Fail(path + ": not a VXC, VXA, BMP or PNG picture");
}

}  // namespace

int main(int argc, char** argv) {
    // The program name is left out, so the counts below include the command word: 3 for encode and
    // decode, 2 for info. Anything else prints the usage and returns 2, apart from the 1 of a
    // failed command.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "encode") return Encode(args[1], args[2]);
    if (args.size() == 3 && args[0] == "decode") return Decode(args[1], args[2]);
    if (args.size() == 2 && args[0] == "info") return Info(args[1]);
    std::fputs(Usage, stderr);
    return 2;
}
