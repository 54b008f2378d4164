#pragma once
// TBitmapX: the one picture type of the engine. A 24-bit raster (bytes blue, green, red, rows
// padded to 4 bytes, bottom row first) read and written directly through a table of row
// addresses, with an optional opacity plane of one byte per pixel (rows top row first, no
// padding). It is a raster::Bitmap, so it has a canvas and can be drawn into a window.
//
// The rectangle kernels, fills and blends are free functions in graphics/kernels.h and
// graphics/fills.h; bitmap-font text in graphics/fonts.h; the canvas helpers in
// graphics/canvas_helpers.h.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/raster/bitmap.h"
#include "base/types.h"

namespace kibbo {

class TQAF;
namespace platform {
class Form;
class Module;
}  // namespace platform

// Draw modes of DrawSurface and of the font routines. Callers pass plain numbers (often from
// data tables); values above 5 have their own meaning in each routine.
namespace DrawMode {
constexpr int32_t Copy = 0;
constexpr int32_t Add = 1;
constexpr int32_t Multiply = 2;
constexpr int32_t Xor = 3;
constexpr int32_t Half = 4;
constexpr int32_t Alpha = 5;
}  // namespace DrawMode

// What DecodeVX found, for tools and tests. RowModes counts the colour rows by kind:
// 0 repeat, 1 raw, 2 delta, 3 planar run-length.
struct VXDecodeReport {
    bool Recognised = false;  // the magic was "VX/B" or "VXA\0"
    bool IsVXA = false;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t MaskLength = 0;
    int32_t RowModes[4] = {};
    int64_t ColourBytes = 0;      // packed bytes of the colour rows, from offset 32
    int64_t AlphaPackedSize = 0;  // as the header says
    bool AlphaLoaded = false;
    // The first fault met in a damaged picture ("" when none); decoding keeps what came before it.
    std::string Damage;
};

class TBitmapX : public raster::Bitmap {
public:
    // An empty surface (0x0).
    TBitmapX();
    // SetSize(width, height); colour 0xFFFFFF leaves the pixels as allocated, 0 clears every byte,
    // any other colour is filled in with FillColor.
    TBitmapX(int32_t width, int32_t height, TColor color);
    // A picture file: ".VXC"/".VXA" (extension in any case) through DecodeVX, anything else as a
    // Windows BMP. A missing file leaves the surface empty.
    explicit TBitmapX(const std::string& fileName);
    // A module resource. Type "VXC" or "VXA": a packed picture (always looked up under "VXC");
    // type "#2": a bitmap resource; any other type (the font strips use "VXBMP"): a BMP file.
    TBitmapX(const platform::Module& module, std::string_view resourceName, std::string_view resourceType);
    // An archive entry chosen by its tag: "VXC"/"VXA" packed, "BMP"/"VXW" Windows BMP. A null
    // archive, a missing entry or any other tag leaves the surface empty.
    TBitmapX(const TQAF* archive, std::string_view entryName);
    ~TBitmapX() override;

    // The row table points into the pixel memory: copies go through Assign.
    TBitmapX(const TBitmapX&) = delete;
    TBitmapX& operator=(const TBitmapX&) = delete;

    // Loaders. Each replaces the picture when it finds one.
    void LoadBmpFromArchive(const TQAF* archive, std::string_view entryName);
    void LoadVXFromFile(const std::string& fileName);
    void LoadVXFromResource(const platform::Module& module, std::string_view resourceName);
    void LoadVXFromArchive(const TQAF* archive, std::string_view entryName);
    // Decodes a VXC or VXA picture (graphics/vx_decode.cpp). Not a picture (wrong magic, or a header
    // shorter than 32 bytes): the surface is left as it was and the answer is false. A damaged picture
    // answers true with report->Damage set: the rows decoded before the fault stand, the faulty row
    // and those above it are black; a size beyond 16384 a side or 2^26 pixels leaves it empty.
    bool DecodeVX(std::span<const uint8_t> data, VXDecodeReport* report = nullptr);

    // Size changes: 24 bits, opacity plane dropped, row table rebuilt. A 0 in either makes it empty.
    void SetSize(int32_t width, int32_t height);
    void SetWidth(int32_t value);
    void SetHeight(int32_t value);
    void UpdateLayout();
    void BuildRowTable();

    // Row y's first byte, y = 0 the top row; nullptr outside 0..Height-1 or when empty.
    uint8_t* RowAddress(int32_t y) const;
    // Row y; any y outside 0..Height-1 gives row 0 (TopRow), never nullptr on a non-empty surface.
    uint8_t* ScanRow(int32_t y) const;
    // Pixel (x, y) without a range check: callers pass coordinates inside the surface.
    uint8_t* PixelPtr(int32_t x, int32_t y) const { return StoredRows[size_t(y)] + 3 * ptrdiff_t(x); }

    void FreeAlpha();
    // The picture of source; its opacity plane too when it is a TBitmapX with one.
    void Assign(const raster::Bitmap& source);

    // Colour 0 or 0xFFFFFF: the whole pixel memory, padding included, set to 0 or 255, then the
    // control repainted (no DisarmSkip). Any other colour: FillColor over BoundsRect.
    bool Clear(TColor color, platform::Form* control = nullptr);
    // A new surface holding rect of this one; nullptr when rect has no width or height.
    std::unique_ptr<TBitmapX> CopyOut(const TRect& rect) const;
    // The whole source at (x, y) by the kernel of the draw mode: 0 (and above 5) BlitCopy,
    // 1 BlitAddKeyed, 2 BlitMulKeyed, 3 BlitXorKeyed, 4 BlitHalfKeyed, 5 BlitAlpha at level 100.
    // Repaints the control when given; answers DisarmSkip. An empty source draws nothing (false).
    bool DrawSurface(int32_t x, int32_t y, const TBitmapX& source, int32_t mode, platform::Form* control = nullptr);
    // BlitCopy of the whole source to (x, y), and the same picture straight into the form's canvas
    // at once, without a full repaint.
    void DrawAndShow(int32_t x, int32_t y, const TBitmapX& source, platform::Form* form);

    // Layout, valid after UpdateLayout on a non-empty surface.
    // (0, 0, Width, Height), kept from the last non-empty size when the surface is emptied.
    const TRect& BoundsRect() const { return StoredBoundsRect; }
    std::span<uint8_t* const> Rows() const { return {StoredRows.data(), StoredRows.size()}; }
    int32_t RowStride() const { return StoredRowStride; }
    uint8_t* TopRow() const { return StoredTopRow; }
    // BottomRow() (row Height-1, the lowest address) comes from raster::Bitmap.
    bool RowsValid() const { return StoredRowsValid; }

    // Opacity plane: Width*Height bytes, row y at y*Width. 0 not drawn, 255 fully drawn, 192 and
    // 128 intermediate; any other non-zero value at the weakest level.
    bool HasAlpha() const { return StoredHasAlpha; }
    std::span<uint8_t> AlphaPlane() { return {StoredAlpha.data(), StoredAlpha.size()}; }
    std::span<const uint8_t> AlphaPlane() const { return {StoredAlpha.data(), StoredAlpha.size()}; }
    // Installs a plane (for builders and tools); false, and no plane, unless it holds Width*Height bytes.
    bool SetAlphaPlane(std::vector<uint8_t> plane);

private:
    void LoadBmpBytes(std::span<const uint8_t> data, std::string_view what);

    TRect StoredBoundsRect;
    std::vector<uint8_t*> StoredRows;
    int32_t StoredRowStride = 0;
    uint8_t* StoredTopRow = nullptr;
    bool StoredRowsValid = false;
    bool StoredHasAlpha = false;
    std::vector<uint8_t> StoredAlpha;
};

// The clipping rule of every rectangle transfer from source to destination: adjusts x, y and
// sourceRect in place; false when nothing remains to draw. Afterwards sourceRect lies inside the
// source and its w x h pixels fit at (x, y) inside the destination.
bool ClipBlit(const raster::Bitmap& destination, int32_t& x, int32_t& y, TRect& sourceRect,
              const raster::Bitmap& source);

}  // namespace kibbo
