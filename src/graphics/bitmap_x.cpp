/*
 * Loads, resizes, copies and draws onto a 24-bit picture that can carry an opacity plane. Packed
 * pictures are handed to DecodeVX, BMP data to LoadBmpBytes. The pixel memory is reached through a
 * shared table of row pointers, so code that may move it must clear StoredRowsValid before it
 * calls UpdateLayout; with the flag still set, the old pointers would stay in use. The opacity
 * plane has to match the size, so size changes and BMP loads drop it. ClipBlit stands apart: it
 * trims a source rectangle to both surfaces before a transfer.
 */
#include "graphics/bitmap_x.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#include "archive/qaf.h"
#include "graphics/fills.h"
#include "graphics/kernels.h"
#include "base/byte_order.h"
#include "platform/form.h"
#include "platform/module_resources.h"
#include "platform/raster/bmp_reader.h"
#include "platform/raster/canvas.h"
#include "runtime/files.h"
#include "runtime/input.h"

namespace kibbo {

namespace {

std::string UpperExtension(const std::string& fileName) {
    const size_t slash = fileName.find_last_of('/');
    const size_t dot = fileName.find_last_of('.');
    // A dot before the last slash belongs to a directory: in "pics.old/cover" the dot is at 4 and
    // the slash at 8, so there is no extension. The result keeps its dot, as in ".VXC".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = fileName.substr(dot);
    // toupper is undefined for negative values, which a plain char can hold for non-ASCII bytes,
    // hence the cast.
    for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

// nullopt means the file could not be opened; an empty file gives an empty vector, which still
// goes on to the decoder.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reading past the end gives 0, so a resource of under 4 bytes counts as header size 0 and matches
// neither branch of WithFileHeader.
uint32_t ReadU32(std::span<const uint8_t> data, size_t at) { return at + 4 > data.size() ? 0 : LoadLe32(data, at); }

// A bitmap resource is a BMP file without its 14-byte file header; the pixel offset follows
// from the info header, its bit fields and its palette.
std::vector<uint8_t> WithFileHeader(std::span<const uint8_t> resource) {
    const uint32_t headerSize = ReadU32(resource, 0);
    uint32_t paletteBytes = 0;
    // This short header has its bit count at byte 10 and palette entries of 3 bytes: 8 bits give
    // 768 bytes and a pixel offset of 14 + 12 + 768 = 794.
    if (headerSize == 12 && resource.size() >= 12) {
        const uint32_t bits = uint32_t(resource[10]) | uint32_t(resource[11]) << 8;
        if (bits <= 8) paletteBytes = 3u << bits;
    } else if (headerSize >= 40 && resource.size() >= 40) {
        const uint32_t bits = uint32_t(resource[14]) | uint32_t(resource[15]) << 8;
        const uint32_t compression = ReadU32(resource, 16);
        uint32_t used = ReadU32(resource, 32);
        // A count of 0 stands for the full palette of the depth: 8 bits give 256 entries of 4
        // bytes, so with a 40-byte header the pixels start at 14 + 40 + 1024 = 1078.
        if (used == 0 && bits <= 8) used = 1u << bits;
        if (used > 256 && bits <= 8) used = 256;
        paletteBytes = (bits <= 8 ? used : 0) * 4;
        // Behind a 40-byte header the colour masks are separate data that must be skipped: 12
        // bytes of them put the pixels at 14 + 40 + 12 = 66. Larger headers contain their masks,
        // so headerSize already counts them.
        if (headerSize == 40 && (compression == 3 || compression == 6)) paletteBytes += compression == 3 ? 12 : 16;
        if (bits > 8 && used != 0 && used <= 256) paletteBytes += used * 4;
    }
    const uint32_t fileSize = uint32_t(resource.size() + 14);
    const uint32_t pixelOffset = 14 + headerSize + paletteBytes;
    std::vector<uint8_t> file(14);
    file[0] = 'B';
    file[1] = 'M';
    // Both fields are written low byte first, as BMP requires on any host; the reserved bytes 6 to
    // 9 stay zero.
    for (int i = 0; i < 4; ++i) file[2 + i] = uint8_t(fileSize >> (8 * i));
    for (int i = 0; i < 4; ++i) file[10 + i] = uint8_t(pixelOffset >> (8 * i));
    file.insert(file.end(), resource.begin(), resource.end());
    return file;
}

}  // namespace

TBitmapX::TBitmapX() { UpdateLayout(); }

TBitmapX::TBitmapX(int32_t width, int32_t height, TColor color) {
    SetSize(width, height);
    if (color == 0xFFFFFF) return;
    if (color == 0) {
        Clear(0, nullptr);
    } else {
        FillColor(*this, StoredBoundsRect, color, nullptr);
    }
}

TBitmapX::TBitmapX(const std::string& fileName) {
    if (!IsPlainFile(fileName)) return;
    const std::string ext = UpperExtension(fileName);
    if (ext == ".VXC" || ext == ".VXA") {
        LoadVXFromFile(fileName);
        return;
    }
    if (auto bytes = ReadWholeFile(fileName)) LoadBmpBytes(*bytes, fileName);
}

TBitmapX::TBitmapX(const platform::Module& module, std::string_view resourceName, std::string_view resourceType) {
    if (resourceType == "VXC" || resourceType == "VXA") {
        LoadVXFromResource(module, resourceName);
        return;
    }
    auto bytes = module.FindResource(resourceType, resourceName);
    if (!bytes) return;
    if (resourceType == "#2") {
        LoadBmpBytes(WithFileHeader(*bytes), resourceName);
    } else {
        LoadBmpBytes(*bytes, resourceName);
    }
}

TBitmapX::TBitmapX(const TQAF* archive, std::string_view entryName) {
    if (!archive) return;
    std::string tag;
    int32_t offset = 0;
    int32_t length = 0;
    // Only the tag is used here, to choose the decoder; the loader finds the entry again by name.
    if (archive->EntryInfo(entryName, tag, offset, length) < 0) return;
    if (tag == "VXC" || tag == "VXA") {
        LoadVXFromArchive(archive, entryName);
    } else if (tag == "BMP" || tag == "VXW") {
        LoadBmpFromArchive(archive, entryName);
    }
}

TBitmapX::~TBitmapX() = default;

void TBitmapX::LoadBmpBytes(std::span<const uint8_t> data, std::string_view what) {
    std::string warning;
    const bool ok = raster::ReadBmp(data, *this, &warning);
    if (!warning.empty()) {
        // The view need not end in a zero byte, so its length is passed as the precision.
        std::fprintf(stderr, "kibbo: picture %.*s: %s\n", int(what.size()), what.data(), warning.c_str());
    }
    // After a failed read the surface is 0x0, never a partial picture. The resets below run in
    // both cases, because the old plane and row pointers belong to the previous picture.
    if (!ok) raster::Bitmap::SetSize(0, 0);
    StoredAlpha.clear();
    StoredHasAlpha = false;
    StoredRowsValid = false;
    UpdateLayout();
}

void TBitmapX::LoadBmpFromArchive(const TQAF* archive, std::string_view entryName) {
    if (!archive) return;
    auto bytes = archive->LoadEntry(entryName);
    if (!bytes) return;
    LoadBmpBytes(*bytes, entryName);
}

void TBitmapX::LoadVXFromFile(const std::string& fileName) {
    if (auto bytes = ReadWholeFile(fileName)) DecodeVX(*bytes);
}

void TBitmapX::LoadVXFromResource(const platform::Module& module, std::string_view resourceName) {
    // Both kinds of packed picture are stored under the one resource type.
    if (auto bytes = module.FindResource("VXC", resourceName)) DecodeVX(*bytes);
}

void TBitmapX::LoadVXFromArchive(const TQAF* archive, std::string_view entryName) {
    if (!archive) return;
    if (auto bytes = archive->LoadEntry(entryName)) DecodeVX(*bytes);
}

void TBitmapX::SetSize(int32_t width, int32_t height) {
    // This comes before the size comparison, so the plane is lost even when the size stays the
    // same.
    FreeAlpha();
    if (width != 0 && height != 0) {
        // Negative values leave that side as it is, as a width or height change would.
        const int32_t newWidth = width > 0 ? width : Width();
        const int32_t newHeight = height > 0 ? height : Height();
        // With the size unchanged, the pixel memory and its row table are left alone, and the old
        // picture stays visible.
        if (newWidth != Width() || newHeight != Height()) {
            raster::Bitmap::SetSize(newWidth, newHeight);
            StoredRowsValid = false;
        }
        UpdateLayout();
    } else {
        raster::Bitmap::SetSize(0, 0);
        StoredRowsValid = false;
        UpdateLayout();
    }
}

void TBitmapX::SetWidth(int32_t value) {
    // Unlike SetSize, this passes the value on as it is, with no special meaning for negatives.
    // The row table has to be rebuilt although the height stays, since a new width changes where
    // the rows lie.
    raster::Bitmap::SetSize(value, Height());
    FreeAlpha();
    StoredRowsValid = false;
    UpdateLayout();
}

void TBitmapX::SetHeight(int32_t value) {
    raster::Bitmap::SetSize(Width(), value);
    FreeAlpha();
    StoredRowsValid = false;
    UpdateLayout();
}

void TBitmapX::UpdateLayout() {
    if (Width() > 0 && Height() > 0) {
        StoredBoundsRect = TRect{0, 0, Width(), Height()};
        StoredTopRow = Row(0);
        // Rounds the row up to a multiple of 4 bytes: width 5 needs 15 bytes and gets 16, width 4
        // needs 12 and gets no padding.
        StoredRowStride = (Width() * 3 + 3) & ~3;
    } else {
        StoredTopRow = nullptr;
        StoredRows.clear();
    }
    BuildRowTable();
}

void TBitmapX::BuildRowTable() {
    // A table marked valid is not checked against the pixel memory, which is why callers clear the
    // flag after a size change.
    if (Empty() || StoredRowsValid) return;
    StoredRows.resize(size_t(Height()));
    for (int32_t y = 0; y < Height(); ++y) StoredRows[size_t(y)] = RowAddress(y);
    StoredRowsValid = true;
}

uint8_t* TBitmapX::RowAddress(int32_t y) const {
    if (y < 0 || y >= Height() || Empty()) return nullptr;
    return const_cast<uint8_t*>(Row(y));
}

uint8_t* TBitmapX::ScanRow(int32_t y) const {
    if (Empty()) return nullptr;
    if (y < 0 || y >= Height()) y = 0;
    // Without a current table the address is worked out directly, so the method also answers
    // before BuildRowTable has run.
    if (StoredRowsValid && StoredRows.size() == size_t(Height())) return StoredRows[size_t(y)];
    return const_cast<uint8_t*>(Row(y));
}

void TBitmapX::FreeAlpha() {
    if (!StoredHasAlpha) return;
    StoredAlpha.clear();
    // clear alone would keep the vector's capacity; this asks for the memory to be given back.
    StoredAlpha.shrink_to_fit();
    StoredHasAlpha = false;
}

bool TBitmapX::SetAlphaPlane(std::vector<uint8_t> plane) {
    FreeAlpha();
    // The product is taken in size_t, so large sides do not overflow 32 bits.
    if (Empty() || plane.size() != size_t(Width()) * size_t(Height())) return false;
    StoredAlpha = std::move(plane);
    StoredHasAlpha = true;
    return true;
}

void TBitmapX::Assign(const raster::Bitmap& source) {
    // Without this, FreeAlpha below would throw away the plane that is about to be copied.
    if (&source == this) return;
    raster::Bitmap::operator=(source);
    StoredRowsValid = false;
    const auto* sourceX = dynamic_cast<const TBitmapX*>(&source);
    FreeAlpha();
    // The base assignment has already run, so Width and Height are those of the source here.
    if (sourceX && sourceX->HasAlpha() && sourceX->StoredAlpha.size() == size_t(Width()) * size_t(Height())) {
        StoredAlpha = sourceX->StoredAlpha;
        StoredHasAlpha = true;
    }
    UpdateLayout();
}

bool TBitmapX::Clear(TColor color, platform::Form* control) {
    if (color != 0 && color != 0xFFFFFF) return FillColor(*this, StoredBoundsRect, color, control);
    // An empty surface has no pixel memory at all, not even an address to write nothing to.
    const std::span<uint8_t> pixels = Pixels();
    // Every byte gets the same value, so colour order and padding do not matter and one memset
    // covers the whole memory.
    if (!pixels.empty()) std::memset(pixels.data(), color == 0 ? 0 : 0xFF, pixels.size());
    if (control) control->Repaint();
    return false;
}

std::unique_ptr<TBitmapX> TBitmapX::CopyOut(const TRect& rect) const {
    // Taken in 64 bits because the difference of two far-apart 32-bit edges can overflow.
    const int64_t width = int64_t(rect.Right) - rect.Left;
    const int64_t height = int64_t(rect.Bottom) - rect.Top;
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return nullptr;
    // White makes the constructor skip its fill, which the copy would mostly overwrite anyway.
    auto result = std::make_unique<TBitmapX>(int32_t(width), int32_t(height), TColor(0xFFFFFF));
    BlitCopy(*result, 0, 0, rect, *this);
    return result;
}

bool TBitmapX::DrawSurface(int32_t x, int32_t y, const TBitmapX& source, int32_t mode, platform::Form* control) {
    if (source.Empty()) return false;
    const TRect whole = source.BoundsRect();
    switch (mode) {
        case DrawMode::Add: BlitAddKeyed(*this, x, y, whole, source); break;
        case DrawMode::Multiply: BlitMulKeyed(*this, x, y, whole, source); break;
        case DrawMode::Xor: BlitXorKeyed(*this, x, y, whole, source); break;
        case DrawMode::Half: BlitHalfKeyed(*this, x, y, whole, source); break;
        case DrawMode::Alpha: BlitAlpha(*this, x, y, whole, source, 100); break;
        default: BlitCopy(*this, x, y, whole, source); break;
    }
    if (control) control->Repaint();
    return DisarmSkip();
}

void TBitmapX::DrawAndShow(int32_t x, int32_t y, const TBitmapX& source, platform::Form* form) {
    if (source.Empty()) return;
    const TRect whole = source.BoundsRect();
    BlitCopy(*this, x, y, whole, source);
    if (!form) return;
    // The target has the source's own size, only moved by (x, y), so the window gets the picture
    // unscaled.
    const TRect target{whole.Left + x, whole.Top + y, whole.Right + x, whole.Bottom + y};
    form->Canvas().CopyRect(target, source, whole);
    form->PresentIfChanged();
}

// Example: a 50x50 source at (-10, 80) on a 100x100 destination. Ten columns are cut on the left
// and thirty rows at the bottom, giving position (0, 80) and source rectangle (10, 0, 50, 20).
bool ClipBlit(const raster::Bitmap& destination, int32_t& x, int32_t& y, TRect& sourceRect,
              const raster::Bitmap& source) {
    // 64-bit throughout: callers pass offsets of effects that may lie far outside the surfaces.
    int64_t dx = x, dy = y;
    int64_t left = sourceRect.Left, top = sourceRect.Top, right = sourceRect.Right, bottom = sourceRect.Bottom;
    if (left < 0) {
        // The destination moves along with the cut edge, so the remaining pixels keep their place:
        // left = -5 moves dx right by 5.
        dx -= left;
        left = 0;
    }
    if (top < 0) {
        dy -= top;
        top = 0;
    }
    right = std::min<int64_t>(right, source.Width());
    bottom = std::min<int64_t>(bottom, source.Height());
    int64_t w = right - left;
    int64_t h = bottom - top;
    // The early returns come before the write-back and leave the caller's x, y and sourceRect as
    // they were.
    if (w <= 0 || h <= 0) return false;
    const int64_t destW = destination.Width();
    const int64_t destH = destination.Height();
    // An exact fit fails these strict comparisons too, but then no trim below applies and nothing
    // changes.
    if (!(dx >= 0 && dy >= 0 && dx + w < destW && dy + h < destH)) {
        if (dy + h <= 0 || dx + w <= 0 || dy >= destH || dx >= destW) return false;
        if (dx < 0) {
            left -= dx;
            dx = 0;
            // The right-hand trim adds w to the new dx, so w must first lose the columns cut on
            // the left.
            w = right - left;
        }
        if (dx + w > destW) right -= dx + w - destW;
        if (dy < 0) {
            top -= dy;
            dy = 0;
            h = bottom - top;
        }
        if (dy + h > destH) bottom -= dy + h - destH;
    }
    x = int32_t(dx);
    y = int32_t(dy);
    sourceRect = TRect{int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
    return right > left && bottom > top;
}

}  // namespace kibbo
