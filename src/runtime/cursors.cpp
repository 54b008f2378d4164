/*
 * Turns cursor resources into ARGB pictures and back, and draws fallback pictures from geometric
 * shapes. LoadCursors walks the table of names, decodes the resource it finds under a name, and
 * uses a drawn picture when the lookup or the decoding yields nothing. The drawn pictures start as
 * shape tests, which Draw samples over a 32x32 grid and colours. No picture is kept here: the
 * finished ones go to the screen's cursor table.
 */
#include "runtime/cursors.h"

#include <functional>
#include <initializer_list>

#include "base/byte_order.h"
#include "platform/module_resources.h"
#include "platform/system.h"

namespace kibbo {

namespace {

constexpr size_t HeaderSize = 8;
constexpr int32_t MaxSide = 256;

// Built-in pictures: shapes given as a test on pixel centres, filled in one colour with a
// one-pixel outline in the other.
constexpr int32_t Side = 32;
constexpr uint32_t White = 0xFFFFFFFF;
constexpr uint32_t Black = 0xFF000000;

using Shape = std::function<bool(double x, double y)>;

struct Pt {
    double X;
    double Y;
};

// Even-odd rule: follows a ray from the point to the right and flips the answer at each edge it
// crosses. j trails i by one and starts at the last corner, so the closing edge is counted too.
bool InPolygon(std::initializer_list<Pt> polygon, double x, double y) {
    bool inside = false;
    const Pt* pts = polygon.begin();
    const size_t n = polygon.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Pt& a = pts[i];
        const Pt& b = pts[j];
        // The first test picks edges whose ends lie on different sides of y, which also keeps b.Y
        // - a.Y from being zero in the division. For Arrow at (0.5, 1.5) the slanted edge is met
        // at x = 1.5, to the right, and the left edge at x = 0, so a single flip leaves the point
        // inside.
        if ((a.Y > y) != (b.Y > y) && x < (b.X - a.X) * (y - a.Y) / (b.Y - a.Y) + a.X) inside = !inside;
    }
    return inside;
}

bool Arrow(double x, double y) {
    return InPolygon({{0, 0}, {0, 21}, {5, 16}, {9, 25}, {12, 24}, {8, 15}, {15, 15}}, x, y);
}

bool RightArrow(double x, double y) {
    return InPolygon({{3, 12}, {17, 12}, {17, 5}, {29, 16}, {17, 27}, {17, 20}, {3, 20}}, x, y);
}

bool Hourglass(double x, double y) {
    const bool bars = (y >= 2 && y < 5 && x >= 6 && x < 26) || (y >= 27 && y < 30 && x >= 6 && x < 26);
    const bool glass = InPolygon({{8, 5}, {24, 5}, {17, 16}, {24, 27}, {8, 27}, {15, 16}}, x, y);
    return bars || glass;
}

bool Dot(double x, double y, double cx, double cy, double r) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

platform::CursorImage Draw(const Shape& shape, int32_t hotX, int32_t hotY, uint32_t fill, uint32_t outline) {
    platform::CursorImage image;
    image.Width = Side;
    image.Height = Side;
    image.HotX = hotX;
    image.HotY = hotY;
    // Pixels outside the shape keep this 0, whose zero alpha makes them transparent.
    image.Argb.assign(size_t(Side * Side), 0);
    // Positions off the grid count as outside the shape, so a shape that runs up to the border, as
    // Arrow does in column 0, still gets its outline there.
    auto in = [&](int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < Side && y < Side && shape(x + 0.5, y + 0.5); };
    for (int32_t y = 0; y < Side; ++y) {
        for (int32_t x = 0; x < Side; ++x) {
            if (!in(x, y)) continue;
            // Only the four direct neighbours decide; a pixel that meets the outside just at a
            // corner is filled.
            const bool edge = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
            image.Argb[size_t(y * Side + x)] = edge ? outline : fill;
        }
    }
    return image;
}

}  // namespace

std::optional<platform::CursorImage> DecodeCursorResource(std::span<const uint8_t> data) {
    if (data.size() < HeaderSize) return std::nullopt;
    platform::CursorImage image;
    image.Width = LoadLe16(data, 0);
    image.Height = LoadLe16(data, 2);
    image.HotX = LoadLe16(data, 4);
    image.HotY = LoadLe16(data, 6);
    if (image.Width < 1 || image.Height < 1 || image.Width > MaxSide || image.Height > MaxSide) return std::nullopt;
    // The hot spot is stored unsigned, so only its upper end needs a test.
    if (image.HotX >= image.Width || image.HotY >= image.Height) return std::nullopt;
    const size_t pixels = size_t(image.Width) * size_t(image.Height);
    // A 32x32 picture needs 8 + 4 * 1024 = 4104 bytes. Shorter data is refused before the pixel
    // loop could read past its end; extra bytes after the pixels are ignored.
    if (data.size() < HeaderSize + 4 * pixels) return std::nullopt;
    image.Argb.resize(pixels);
    for (size_t i = 0; i < pixels; ++i) image.Argb[i] = LoadLe32(data, HeaderSize + 4 * i);
    return image;
}

// Checks nothing: Argb must hold Width x Height pixels and the four header values must fit 16
// bits, or the result will not decode to the same picture.
std::vector<uint8_t> EncodeCursorResource(const platform::CursorImage& image) {
    std::vector<uint8_t> out;
    out.reserve(HeaderSize + 4 * image.Argb.size());
    AppendLe16(out, uint16_t(image.Width));
    AppendLe16(out, uint16_t(image.Height));
    AppendLe16(out, uint16_t(image.HotX));
    AppendLe16(out, uint16_t(image.HotY));
    for (uint32_t p : image.Argb) AppendLe32(out, p);
    return out;
}

platform::CursorImage BuiltInCursor(int number) {
    switch (number) {
        case CursorNo::ClickWait:  // the arrow with a button dot beside it
            return Draw([](double x, double y) { return Arrow(x, y) || Dot(x, y, 23, 23, 5.5); }, 0, 0, White, Black);
        case CursorNo::Busy: return Draw(Hourglass, 16, 16, White, Black);
        case CursorNo::MenuOutside:  // the arrow in reversed colours
            return Draw(Arrow, 0, 0, Black, White);
        case CursorNo::Right: return Draw(RightArrow, 16, 16, White, Black);
        case CursorNo::Left:
            return Draw([](double x, double y) { return RightArrow(Side - x, y); }, 16, 16, White, Black);
        case CursorNo::Up:
            // RightArrow has its tip at (29, 16). Asking it about (Side - y, x) moves the tip to x
            // = 16, y = 3, at the top; Down swaps the coordinates without mirroring, so its tip
            // lands at y = 29.
            return Draw([](double x, double y) { return RightArrow(Side - y, x); }, 16, 16, White, Black);
        case CursorNo::Down: return Draw([](double x, double y) { return RightArrow(y, x); }, 16, 16, White, Black);
        default: return {};
    }
}

void LoadCursors() {
    for (const TCursorName& cursor : GameCursors) {
        std::optional<platform::CursorImage> image;
        if (auto data = platform::ProgramModule().FindResource(CursorResourceType, cursor.Resource)) {
            image = DecodeCursorResource(*data);
        }
        platform::SetScreenCursor(cursor.Number, image ? std::move(*image) : BuiltInCursor(cursor.Number));
    }
}

}  // namespace kibbo
