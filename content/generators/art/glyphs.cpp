// Our typefaces. Each glyph is written as its rows from the top of the capitals down, '|' between
// rows, '#' a pixel; a glyph may begin lower with empty rows and stop early.
#include "glyphs.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace kibbo::art {
namespace {

// Entry i holds character 32 + i, so the printable ASCII order is part of the data: TextGlyph
// finds a glyph by subtracting 32 from the character code, which puts 'A' (65) at entry 33.
// Inserting or dropping an entry would shift all the characters after it. Capitals fill rows 0 to
// 8, small letters without a tall stem start at row 3, and descenders reach down to row 11, the
// last row Split can hold. No glyph is wider than 7 pixels, the box in which DrawText centres it.
const char* const TextFace[95] = {
    "",                                                                         // space
    "#|#|#|#|#|#|#||#",                                                         // !
    "#.#|#.#|#.#",                                                              // "
    "|.#.#.|.#.#.|#####|.#.#.|#####|.#.#.|.#.#.",                               // #
    "..#..|.####|#.#..|#.#..|.###.|..#.#|..#.#|####.|..#..",                    // $
    ".#...|#.#.#|.#.#.|...#.|..#..|.#...|.#.#.|#.#.#|...#.",                    // %
    ".##..|#..#.|#..#.|.##..|.#...|#.#.#|#..#.|#..#.|.##.#",                    // &
    "#|#|#",                                                                    // '
    "..#|.#.|#..|#..|#..|#..|#..|.#.|..#",                                      // (
    "#..|.#.|..#|..#|..#|..#|..#|.#.|#..",                                      // )
    "||..#..|#.#.#|.###.|#.#.#|..#..",                                          // *
    "||..#..|..#..|#####|..#..|..#..",                                          // +
    "|||||||.#|.#|#.",                                                          // ,
    "||||####",                                                                 // -
    "|||||||##|##",                                                             // .
    "....#|....#|...#.|...#.|..#..|.#...|.#...|#....|#....",                    // /
    ".###.|#...#|#..##|#.#.#|#.#.#|#.#.#|##..#|#...#|.###.",                    // 0
    "..#..|.##..|#.#..|..#..|..#..|..#..|..#..|..#..|#####",                    // 1
    ".###.|#...#|....#|....#|...#.|..#..|.#...|#....|#####",                    // 2
    ".###.|#...#|....#|....#|..##.|....#|....#|#...#|.###.",                    // 3
    "...#.|..##.|.#.#.|#..#.|#..#.|#####|...#.|...#.|...#.",                    // 4
    "#####|#....|#....|####.|....#|....#|....#|#...#|.###.",                    // 5
    ".###.|#....|#....|####.|#...#|#...#|#...#|#...#|.###.",                    // 6
    "#####|....#|...#.|...#.|..#..|..#..|..#..|..#..|..#..",                    // 7
    ".###.|#...#|#...#|#...#|.###.|#...#|#...#|#...#|.###.",                    // 8
    ".###.|#...#|#...#|#...#|.####|....#|....#|....#|.###.",                    // 9
    "||##|##|||##|##",                                                          // :
    "||##|##|||##|##|.#|#.",                                                    // ;
    "|...#|..#.|.#..|#...|.#..|..#.|...#",                                      // <
    "|||#####||#####",                                                          // =
    "|#...|.#..|..#.|...#|..#.|.#..|#...",                                      // >
    ".###.|#...#|....#|...#.|..#..|..#..|..#..||..#..",                         // ?
    ".###.|#...#|#.###|#.#.#|#.#.#|#.###|#....|#...#|.###.",                    // @
    ".###.|#...#|#...#|#...#|#####|#...#|#...#|#...#|#...#",                    // A
    "####.|#...#|#...#|#...#|####.|#...#|#...#|#...#|####.",                    // B
    ".###.|#...#|#....|#....|#....|#....|#....|#...#|.###.",                    // C
    "###..|#..#.|#...#|#...#|#...#|#...#|#...#|#..#.|###..",                    // D
    "#####|#....|#....|#....|####.|#....|#....|#....|#####",                    // E
    "#####|#....|#....|#....|####.|#....|#....|#....|#....",                    // F
    ".###.|#...#|#...#|#....|#..##|#...#|#...#|#...#|.####",                    // G
    "#...#|#...#|#...#|#...#|#####|#...#|#...#|#...#|#...#",                    // H
    "###|.#.|.#.|.#.|.#.|.#.|.#.|.#.|###",                                      // I
    "..###|...#.|...#.|...#.|...#.|...#.|#..#.|#..#.|.##..",                    // J
    "#...#|#...#|#..#.|#.#..|##...|#.#..|#..#.|#...#|#...#",                    // K
    "#....|#....|#....|#....|#....|#....|#....|#....|#####",                    // L
    "#.....#|##...##|#.#.#.#|#..#..#|#.....#|#.....#|#.....#|#.....#|#.....#",  // M
    "#...#|##..#|##..#|#.#.#|#.#.#|#..##|#..##|#...#|#...#",                    // N
    ".###.|#...#|#...#|#...#|#...#|#...#|#...#|#...#|.###.",                    // O
    "####.|#...#|#...#|#...#|####.|#....|#....|#....|#....",                    // P
    ".###.|#...#|#...#|#...#|#...#|#...#|#.#.#|#..#.|.##.#",                    // Q
    "####.|#...#|#...#|#...#|####.|#.#..|#..#.|#...#|#...#",                    // R
    ".###.|#...#|#....|#....|.###.|....#|....#|#...#|.###.",                    // S
    "#####|..#..|..#..|..#..|..#..|..#..|..#..|..#..|..#..",                    // T
    "#...#|#...#|#...#|#...#|#...#|#...#|#...#|#...#|.###.",                    // U
    "#...#|#...#|#...#|#...#|#...#|.#.#.|.#.#.|..#..|..#..",                    // V
    "#.....#|#.....#|#.....#|#.....#|#..#..#|#..#..#|#.#.#.#|##...##|#.....#",  // W
    "#...#|#...#|.#.#.|.#.#.|..#..|.#.#.|.#.#.|#...#|#...#",                    // X
    "#...#|#...#|.#.#.|.#.#.|..#..|..#..|..#..|..#..|..#..",                    // Y
    "#####|....#|...#.|...#.|..#..|.#...|.#...|#....|#####",                    // Z
    "###|#..|#..|#..|#..|#..|#..|#..|###",                                      // [
    "#....|#....|.#...|.#...|..#..|...#.|...#.|....#|....#",                    // backslash
    "###|..#|..#|..#|..#|..#|..#|..#|###",                                      // ]
    "..#..|.#.#.|#...#",                                                        // ^
    "|||||||||#####",                                                           // _
    "#.|.#",                                                                    // `
    "|||.###.|....#|.####|#...#|#..##|.##.#",                                   // a
    "#....|#....|#....|#.##.|##..#|#...#|#...#|##..#|#.##.",                    // b
    "|||.###.|#...#|#....|#....|#...#|.###.",                                   // c
    "....#|....#|....#|.##.#|#..##|#...#|#...#|#..##|.##.#",                    // d
    "|||.###.|#...#|#####|#....|#...#|.###.",                                   // e
    "..##.|.#..#|.#...|####.|.#...|.#...|.#...|.#...|.#...",                    // f
    "|||.##.#|#..##|#...#|#...#|#..##|.##.#|....#|#...#|.###.",                 // g
    "#....|#....|#....|#.##.|##..#|#...#|#...#|#...#|#...#",                    // h
    "|.#.||##.|.#.|.#.|.#.|.#.|###",                                            // i
    "|...#||..##|...#|...#|...#|...#|...#|...#|#..#|.##.",                      // j
    "#....|#....|#....|#..#.|#.#..|##...|#.#..|#..#.|#...#",                    // k
    "##.|.#.|.#.|.#.|.#.|.#.|.#.|.#.|###",                                      // l
    "|||###.##.|#..#..#|#..#..#|#..#..#|#..#..#|#..#..#",                       // m
    "|||#.##.|##..#|#...#|#...#|#...#|#...#",                                   // n
    "|||.###.|#...#|#...#|#...#|#...#|.###.",                                   // o
    "|||#.##.|##..#|#...#|#...#|##..#|#.##.|#....|#....|#....",                 // p
    "|||.##.#|#..##|#...#|#...#|#..##|.##.#|....#|....#|....#",                 // q
    "|||#.##.|##..#|#....|#....|#....|#....",                                   // r
    "|||.####|#....|.###.|....#|....#|####.",                                   // s
    "|.#...|.#...|####.|.#...|.#...|.#...|.#..#|..##.",                         // t
    "|||#...#|#...#|#...#|#...#|#..##|.##.#",                                   // u
    "|||#...#|#...#|#...#|.#.#.|.#.#.|..#..",                                   // v
    "|||#.....#|#.....#|#..#..#|#..#..#|#.#.#.#|.#...#.",                       // w
    "|||#...#|.#.#.|..#..|..#..|.#.#.|#...#",                                   // x
    "|||#...#|#...#|#...#|#...#|#..##|.##.#|....#|#...#|.###.",                 // y
    "|||#####|...#.|..#..|.#...|#....|#####",                                   // z
    "..##|.#..|.#..|.#..|#...|.#..|.#..|.#..|..##",                             // {
    "#|#|#|#|#|#|#|#|#|#|#",                                                    // |
    "##..|..#.|..#.|..#.|...#|..#.|..#.|..#.|##..",                             // }
    "|||.##.#|#.##.",                                                           // ~
};

// Mini face, 3x5: rows joined by '|'.
const std::map<char, const char*>& MiniFace() {
    // Built on the first call and shared from then on. Only capitals, digits and six signs have an
    // entry; DrawMiniText leaves a gap for whatever is not found here, small letters and the space
    // included.
    static const std::map<char, const char*> face = {
        {'A', ".#.|#.#|###|#.#|#.#"}, {'B', "##.|#.#|##.|#.#|##."}, {'C', ".##|#..|#..|#..|.##"},
        {'D', "##.|#.#|#.#|#.#|##."}, {'E', "###|#..|##.|#..|###"}, {'F', "###|#..|##.|#..|#.."},
        {'G', ".##|#..|#.#|#.#|.##"}, {'H', "#.#|#.#|###|#.#|#.#"}, {'I', "###|.#.|.#.|.#.|###"},
        {'J', "..#|..#|..#|#.#|.#."}, {'K', "#.#|#.#|##.|#.#|#.#"}, {'L', "#..|#..|#..|#..|###"},
        {'M', "#.#|###|###|#.#|#.#"}, {'N', "##.|#.#|#.#|#.#|#.#"}, {'O', ".#.|#.#|#.#|#.#|.#."},
        {'P', "##.|#.#|##.|#..|#.."}, {'Q', ".#.|#.#|#.#|##.|.##"}, {'R', "##.|#.#|##.|#.#|#.#"},
        {'S', ".##|#..|.#.|..#|##."}, {'T', "###|.#.|.#.|.#.|.#."}, {'U', "#.#|#.#|#.#|#.#|###"},
        {'V', "#.#|#.#|#.#|#.#|.#."}, {'W', "#.#|#.#|###|###|#.#"}, {'X', "#.#|#.#|.#.|#.#|#.#"},
        {'Y', "#.#|#.#|.#.|.#.|.#."}, {'Z', "###|..#|.#.|#..|###"}, {'0', "###|#.#|#.#|#.#|###"},
        {'1', ".#.|##.|.#.|.#.|###"}, {'2', "##.|..#|.#.|#..|###"}, {'3', "##.|..#|.#.|..#|##."},
        {'4', "#.#|#.#|###|..#|..#"}, {'5', "###|#..|##.|..#|##."}, {'6', ".##|#..|###|#.#|###"},
        {'7', "###|..#|.#.|.#.|.#."}, {'8', "###|#.#|###|#.#|###"}, {'9', "###|#.#|###|..#|##."},
        {'.', "...|...|...|...|.#."}, {'-', "...|...|###|...|..."}, {'!', ".#.|.#.|.#.|...|.#."},
        {'*', "...|#.#|.#.|#.#|..."}, {':', "...|.#.|...|.#.|..."}, {'/', "..#|..#|.#.|#..|#.."},
    };
    return face;
}

// 4x7 digits for the pop-ups: 0-9, ".", "-", blank, "%".
const char* const TinyDigits[14] = {
    ".##.|#..#|#..#|#..#|#..#|#..#|.##.",
    "..#.|.##.|..#.|..#.|..#.|..#.|.###",
    ".##.|#..#|...#|..#.|.#..|#...|####",
    ".##.|#..#|...#|.##.|...#|#..#|.##.",
    "..#.|.##.|#.#.|#.#.|####|..#.|..#.",
    "####|#...|###.|...#|...#|#..#|.##.",
    ".##.|#...|###.|#..#|#..#|#..#|.##.",
    "####|...#|..#.|..#.|.#..|.#..|.#..",
    ".##.|#..#|#..#|.##.|#..#|#..#|.##.",
    ".##.|#..#|#..#|.###|...#|...#|.##.",
    "....|....|....|....|....|.##.|.##.",
    "....|....|....|####|....|....|....",
    "",
    "#..#|...#|..#.|.##.|.#..|#...|#..#",
};

// Cuts a glyph string into rows at '|'. Rows that the text skips or never reaches stay empty
// strings, so "||||####" gives "####" in row 4 and nothing in the other eleven. maxRows must not
// exceed 12, the size of the array.
std::array<std::string, 12> Split(const char* text, size_t maxRows) {
    std::array<std::string, 12> rows;
    size_t row = 0;
    // The row limit is tested before each character, so a bar that ends the last permitted row
    // stops the loop before anything is written past it.
    for (const char* p = text; *p && row < maxRows; ++p) {
        if (*p == '|')
            ++row;
        else
            rows[row] += *p;
    }
    return rows;
}

// A 0/1 mask picture.
struct Mask {
    // Bits holds W * H bytes, row after row, so pixel (x, y) is at y * W + x. Whoever builds a
    // mask must size Bits to match.
    int W = 0, H = 0;
    std::vector<uint8_t> Bits;
    // Outside the mask counts as empty. Bolder and the two scalers rely on this, as they look at
    // neighbours beyond the edges without testing for them.
    bool At(int x, int y) const { return x >= 0 && y >= 0 && x < W && y < H && Bits[size_t(y * W + x)]; }
    // Unlike At this does not test its coordinates: the caller must keep them inside W x H.
    void Set(int x, int y) { Bits[size_t(y * W + x)] = 1; }
};

// Turns the glyph's strings into a mask as wide as its longest row and exactly rows high. Shorter
// rows are padded with empty pixels, since Glyph::At answers false past a row's end, and glyph
// rows from rows onwards are cut off: 12 keeps the descenders, 9 keeps just the height of the
// capitals.
Mask SkeletonMask(const Glyph& g, int rows) {
    // At least one column, so that a glyph without pixels still gives a mask with a real width.
    Mask m{std::max(1, g.Width()), rows, {}};
    m.Bits.assign(size_t(m.W * m.H), 0);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < m.W; ++x)
            if (g.At(x, y)) m.Set(x, y);
    return m;
}

// Thickens strokes to the right by setting a pixel if it or its left neighbour is set, which is
// why the result is one column wider. "#...#" becomes "##..##", while a gap of a single pixel
// closes: "#.#" becomes "####".
Mask Bolder(const Mask& m) {
    Mask out{m.W + 1, m.H, std::vector<uint8_t>(size_t((m.W + 1) * m.H), 0)};
    for (int y = 0; y < m.H; ++y)
        for (int x = 0; x < out.W; ++x)
            if (m.At(x, y) || m.At(x - 1, y)) out.Set(x, y);
    return out;
}

// The classic pixel-doubling rule that fills the corner of a diagonal step, so enlarged strokes
// stay smooth.
Mask Scale2x(const Mask& m) {
    Mask out{m.W * 2, m.H * 2, std::vector<uint8_t>(size_t(m.W * m.H * 4), 0)};
    for (int y = 0; y < m.H; ++y) {
        for (int x = 0; x < m.W; ++x) {
            // Neighbours are a above, b right, c left and d below. They are read from the source
            // mask and never from out, so a corner already changed cannot influence the next
            // pixel.
            const bool p = m.At(x, y), a = m.At(x, y - 1), b = m.At(x + 1, y), c = m.At(x - 1, y), d = m.At(x, y + 1);
            bool e0 = p, e1 = p, e2 = p, e3 = p;
            // With only two values this holds just when exactly one of the vertical and exactly
            // one of the horizontal neighbours is set, which means a corner. Straight strokes,
            // their ends and lone pixels fail it and are doubled as plain blocks.
            if (a != d && c != b) {
                // The quarter between the two set neighbours is filled, the one between the two
                // empty neighbours is cleared, and the other two keep p. With a and c set, b and d
                // empty: an empty p gains its top left quarter, and a set p loses its bottom right
                // one.
                e0 = (c == a) ? c : p;
                e1 = (a == b) ? b : p;
                e2 = (c == d) ? c : p;
                e3 = (d == b) ? b : p;
            }
            // e0 to e3 are top left, top right, bottom left and bottom right.
            if (e0) out.Set(2 * x, 2 * y);
            if (e1) out.Set(2 * x + 1, 2 * y);
            if (e2) out.Set(2 * x, 2 * y + 1);
            if (e3) out.Set(2 * x + 1, 2 * y + 1);
        }
    }
    return out;
}

// Three times, each source pixel a 3x3 block with the same corner rule.
Mask Scale3x(const Mask& m) {
    Mask out{m.W * 3, m.H * 3, std::vector<uint8_t>(size_t(m.W * m.H * 9), 0)};
    for (int y = 0; y < m.H; ++y) {
        for (int x = 0; x < m.W; ++x) {
            const bool e = m.At(x, y);
            // The nine letters name the 3x3 neighbourhood row by row, with e in the middle; o
            // below uses the same order for the nine output pixels.
            const bool a = m.At(x - 1, y - 1), b = m.At(x, y - 1), c = m.At(x + 1, y - 1), d = m.At(x - 1, y);
            const bool f = m.At(x + 1, y), g = m.At(x - 1, y + 1), h = m.At(x, y + 1), i = m.At(x + 1, y + 1);
            bool o[9] = {e, e, e, e, e, e, e, e, e};
            // The same corner test as in Scale2x, here with b and h as the vertical pair and d and
            // f as the horizontal one.
            if (b != h && d != f) {
                o[0] = d == b ? d : e;
                // A middle pixel of a side changes only if a corner next to it is being turned and
                // the diagonal neighbour at the side's other end differs from e. With e empty, b
                // and d set, f and h empty, o[0] is filled, but o[1] only if c is set too. This
                // stretches the fill along shallow slopes. The centre, o[4], always stays e.
                o[1] = (d == b && e != c) || (b == f && e != a) ? b : e;
                o[2] = b == f ? f : e;
                o[3] = (d == b && e != g) || (d == h && e != a) ? d : e;
                o[5] = (b == f && e != i) || (h == f && e != c) ? f : e;
                o[6] = d == h ? d : e;
                o[7] = (d == h && e != i) || (h == f && e != g) ? h : e;
                o[8] = h == f ? f : e;
            }
            // k % 3 is the column and k / 3 the row in the block: o[5] goes to column 2, row 1.
            for (int k = 0; k < 9; ++k)
                if (o[k]) out.Set(3 * x + k % 3, 3 * y + k / 3);
        }
    }
    return out;
}

// Paints a mask at (x, y) with a top-to-bottom fill and an outline; the fill's rows run over
// fillRows (the height the gradient spans, so capitals and small letters share it).
void PaintMask(Image& image, const Mask& m, int x, int y, const StripStyle& style, int fillTop, int fillRows,
               bool outline = true) {
    // The fill is first painted one pixel in from the layer's edge; the two Draw calls below take
    // that margin into account.
    Image layer(m.W + 2, m.H + 2);
    for (int j = 0; j < m.H; ++j) {
        // Rows above fillTop get the pure top colour and rows past the span the pure bottom
        // colour. With fillTop 0 and fillRows 9, row 4 is the even mix (4 / 8) and descender rows
        // 9 to 11 are all bottom colour. The max avoids a division by zero when the span is a
        // single row.
        const double t = std::clamp(double(j - fillTop) / std::max(1, fillRows - 1), 0.0, 1.0);
        const Colour c = Mix(style.Top, style.Bottom, t);
        for (int i = 0; i < m.W; ++i)
            if (m.At(i, j)) layer.Set(i + 1, j + 1, c);
    }
    // Leaves OutlineWidth pixels free on each side of the mask, as Outline is applied that many
    // times below.
    Image ringed(m.W + 2 * style.OutlineWidth, m.H + 2 * style.OutlineWidth);
    ringed.Draw(layer, style.OutlineWidth - 1, style.OutlineWidth - 1);
    if (outline)
        for (int i = 0; i < style.OutlineWidth; ++i) ringed.Outline(style.Outline, true);
    // The offsets cancel out, so mask pixel (0, 0) lands exactly on (x, y) and the outline lies
    // outside it. With OutlineWidth 2 it sits at 1 in the layer, at 2 in ringed, and at x - 2 + 2
    // here. Callers therefore have to leave room for the outline themselves.
    image.Draw(ringed, x - style.OutlineWidth, y - style.OutlineWidth);
}

}  // namespace

// Rows may differ in length, so the longest one counts. The result is 0 for a glyph without any
// rows, such as the space, and the drawing functions take that as nothing to paint.
int Glyph::Width() const {
    int w = 0;
    for (const std::string& row : Rows) w = std::max(w, int(row.size()));
    return w;
}

// The column is tested against the length of this particular row, so '.' and a missing character
// both read as empty.
bool Glyph::At(int x, int y) const {
    return y >= 0 && y < 12 && x >= 0 && x < int(Rows[size_t(y)].size()) && Rows[size_t(y)][size_t(x)] == '#';
}

// The reference points into a static table and stays valid, so callers may hold on to it.
const Glyph& TextGlyph(char c) {
    // Filled once, on the first call. There is one slot more than there are characters: slot 95 is
    // never filled and serves as the blank glyph for everything outside the face.
    static const std::array<Glyph, 96> glyphs = [] {
        std::array<Glyph, 96> g;  // no braces: clang 14 crashes on value-initialising this array
        for (int i = 0; i < 95; ++i) g[size_t(i)].Rows = Split(TextFace[i], 12);
        return g;
    }();
    // Codes outside 32 to 126 end up at the blank slot: a line feed gives 10 - 32 = -22, and a
    // byte of 200 gives 168. Text is taken byte by byte, so a character encoded in several bytes
    // becomes several blanks.
    const int index = int(static_cast<unsigned char>(c)) - 32;
    return glyphs[size_t(index >= 0 && index < 95 ? index : 95)];
}

// One cell of 9 x 15 per printable character in ASCII order, so character c starts at column (c -
// 32) * 9, for example 297 for 'A'.
Image TextStrip(const StripStyle& style) {
    Image strip(95 * 9, 15);
    for (int i = 0; i < 95; ++i) DrawText(strip, i * 9, 0, std::string(1, char(32 + i)), style);
    return strip;
}

// Fixed pitch: character i owns the 9 columns from x + 9 * i, so blanks and unknown characters
// keep their place without being painted. y is the top of the cell, two rows above the capitals.
void DrawText(Image& image, int x, int y, std::string_view text, const StripStyle& style) {
    for (size_t i = 0; i < text.size(); ++i) {
        const Glyph& g = TextGlyph(text[i]);
        if (g.Width() == 0) continue;
        // All 12 rows are kept for the descenders. The mask is then centred in the 7 columns
        // between the cell's first and last: 'M' (7 wide) starts at column 1, 'I' (3 wide) at
        // column 3.
        const Mask m = SkeletonMask(g, 12);
        // Capitals from row 2 to the baseline at row 10, descenders to row 13, the ring round them.
        PaintMask(image, m, x + int(i) * 9 + 1 + (7 - m.W) / 2, y + 2, style, 0, 9);
    }
}

// Draws 14 cells side by side in the order of chars, the same order as TinyDigits. Scales 2, 3 and
// 4 enlarge the 5 x 9 figures, and other values leave them at their own size. The cell has to hold
// the enlarged figure and its outline: at scale 4 a figure that is not bold measures 20 x 36,
// which leaves 2 pixels on each side of a 24 x 40 cell.
Image NumberStrip(int glyphWidth, int glyphHeight, int scale, bool bold, const StripStyle& style, Colour background) {
    Image strip(14 * glyphWidth, glyphHeight, background);
    const char chars[14] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '.', '-', ' ', '%'};
    for (int i = 0; i < 14; ++i) {
        // A plain zero: the slash that tells it from O in text only clutters a figure.
        static Glyph zero = [] {
            Glyph z;
            z.Rows = Split(".###.|#...#|#...#|#...#|#...#|#...#|#...#|#...#|.###.", 12);
            return z;
        }();
        const Glyph& g = i == 0 ? zero : TextGlyph(chars[i]);
        // The blank has no pixels, so its cell keeps the plain background.
        if (g.Width() == 0) continue;
        // Digits are all 5 wide; narrow signs are centred in that box.
        Mask m = SkeletonMask(g, 9);
        Mask box{5, 9, std::vector<uint8_t>(45, 0)};
        // The full stop is 2 wide and moves in by 1; the minus is 4 wide and, as the division
        // rounds down, stays at the left edge.
        const int offset = (5 - m.W) / 2;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < m.W; ++x)
                if (m.At(x, y)) box.Set(x + offset, y);
        m = box;
        // Thickening comes before scaling, so that the added column grows with the figure: at
        // scale 3 it adds 3 pixels to a stroke. Bold figures are 6 source columns wide instead of
        // 5.
        if (bold) m = Bolder(m);
        if (scale == 2) m = Scale2x(m);
        if (scale == 3) m = Scale3x(m);
        // Doubling twice applies the corner rule again at the finer size, which rounds the steps
        // left by the first pass.
        if (scale == 4) m = Scale2x(Scale2x(m));
        const int x = i * glyphWidth + (glyphWidth - m.W) / 2;
        const int y = (glyphHeight - m.H) / 2;
        // The gradient spans the figure's enlarged height, so the last row reaches the bottom
        // colour at any scale.
        PaintMask(strip, m, x, y, style, 0, m.H);
    }
    return strip;
}

// Works from TinyDigits directly, without thickening or scaling. In its 7 x 10 cell a figure takes
// columns 2 to 5 and rows 1 to 7, which leaves a free border for the outline.
Image TinyNumberStrip(const StripStyle& style) {
    Image strip(14 * 7, 10);
    for (int i = 0; i < 14; ++i) {
        // The blank's empty string gives seven empty rows and so an empty mask; it needs no
        // special case here.
        const auto rows = Split(TinyDigits[i], 7);
        Mask m{4, 7, std::vector<uint8_t>(28, 0)};
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < int(rows[size_t(y)].size()) && x < 4; ++x)
                if (rows[size_t(y)][size_t(x)] == '#') m.Set(x, y);
        PaintMask(strip, m, i * 7 + 2, 1, style, 0, 7);
    }
    return strip;
}

// Adds up the steps that DrawBigText takes for spaces and drawn glyphs, so a change to the advance
// in one has to be made in the other, or centred headings drift. "STAGE" at scale 2 is five
// letters of (5 + 1) * 2 + 2 = 14 pixels, 70 in all, plus four times the spacing.
int BigTextWidth(std::string_view text, int scale, int spacing) {
    int w = 0;
    for (char c : text) {
        const Glyph& g = TextGlyph(c);
        // The + 1 is the column that Bolder adds, and the + 2 is one pixel on each side for the
        // outline.
        w += (c == ' ' ? 3 * scale : (g.Width() + 1) * scale) + 2 + spacing;
    }
    // Spacing belongs between characters, so the one after the last is taken off again. Empty text
    // therefore gives -spacing.
    return w - spacing;
}

// x is a local copy that serves as the pen and moves on by each character's own width, unlike the
// fixed cells of DrawText. scale should be 1, 2, 3, 4 or 6, the sizes for which the mask grows in
// step with the pen.
void DrawBigText(Image& image, int x, int y, std::string_view text, int scale, const StripStyle& style, int spacing) {
    for (char c : text) {
        const Glyph& g = TextGlyph(c);
        if (c == ' ' || g.Width() == 0) {
            x += 3 * scale + 2 + spacing;
            continue;
        }
        // Thickened at source size and then enlarged, as in NumberStrip, but with all 12 rows so
        // that descenders survive. Scale 6 is made by tripling and then doubling.
        Mask m = Bolder(SkeletonMask(g, 12));
        m = scale == 6   ? Scale2x(Scale3x(m))
            : scale == 4 ? Scale2x(Scale2x(m))
            : scale == 3 ? Scale3x(m)
            : scale == 2 ? Scale2x(m)
                         : m;
        // The gradient covers the 9 rows of the capitals times the scale, so letters of different
        // height share it on one line. The shift by one pixel leaves room for an outline one pixel
        // wide at the left and top.
        PaintMask(image, m, x + 1, y + 1, style, 0, 9 * scale);
        // For an 'M' at scale 2 the pen moves (7 + 1) * 2 + 2 = 18 pixels plus the spacing.
        x += (g.Width() + 1) * scale + 2 + spacing;
    }
}

// Characters are 3 wide with a gap of 1, and the gap after the last is not counted: five
// characters take 19 pixels. Empty text gives -1.
int MiniTextWidth(std::string_view text) { return int(text.size()) * 4 - 1; }

// Sets pixels straight into the image in one colour, with no gradient or outline. The position
// comes from the index, so a character the face lacks still takes up its 4 columns.
void DrawMiniText(Image& image, int x, int y, std::string_view text, Colour c) {
    const auto& face = MiniFace();
    for (size_t i = 0; i < text.size(); ++i) {
        auto it = face.find(text[i]);
        if (it == face.end()) continue;
        const auto rows = Split(it->second, 5);
        for (int j = 0; j < 5; ++j)
            for (int k = 0; k < int(rows[size_t(j)].size()); ++k)
                if (rows[size_t(j)][size_t(k)] == '#') image.Set(x + int(i) * 4 + k, y + j, c);
    }
}

}  // namespace kibbo::art
