/*
 * Builds a complete small game content in memory and writes it to a folder. The sheet functions
 * paint surfaces with Disk, Box and Text, and Bmp encodes them; ContentEntries joins them with the
 * maps and number entries, and WriteContent packs the list into the archive and adds the songs if
 * wanted. PieceColour is the common source of piece colours for the sheets and for tests that look
 * at pixels.
 */
#include "support/test_content.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "common/file_bytes.h"
#include "common/map_text.h"
#include "content/archive_writer.h"
#include "content/bmp_writer.h"
#include "content/midi_writer.h"
#include "content/surface_image.h"
#include "graphics/bitmap_x.h"
#include "graphics/fills.h"
#include "platform/raster/canvas.h"

namespace kibbo::testing {

namespace {

constexpr TColor Magenta = KeyColor;

// Channels round down: 144 at 70 percent gives 100. A percentage up to 100 keeps them within a
// byte.
TColor Scale(TColor c, int32_t percent) {
    return RGBColor(uint8_t(RedOf(c) * percent / 100), uint8_t(GreenOf(c) * percent / 100),
                    uint8_t(BlueOf(c) * percent / 100));
}

// The product wraps at 32 bits, which spreads neighbouring numbers apart while the same number
// keeps its colour. Each channel lands in 64..223; n = 1 gives 153, 87, 222.
TColor HashColour(uint32_t n) {
    n = n * 2654435761u;
    return RGBColor(uint8_t(64 + (n >> 8) % 160), uint8_t(64 + (n >> 16) % 160), uint8_t(64 + (n >> 24) % 160));
}

// The centre pixel counts, so radius 13 spans 27 pixels and fits a 36-pixel cell when centred at
// 18.
void Disk(TBitmapX& s, int32_t cx, int32_t cy, int32_t r, TColor colour) {
    for (int32_t y = cy - r; y <= cy + r; ++y)
        for (int32_t x = cx - r; x <= cx + r; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) s.SetPixel(x, y, colour);
}

void Box(TBitmapX& s, int32_t x, int32_t y, int32_t w, int32_t h, TColor colour) {
    FillColor(s, Bounds(x, y, w, h), colour);
}

// Text in the canvas font, made crisp (no blend with the key colour) and scaled to fit a cell.
void Text(TBitmapX& target, const TRect& cell, std::string_view text, TColor colour) {
    // This bitmap serves only to measure the text, because the real one needs its size at
    // creation.
    TBitmapX scratch(8, 8, 0);
    raster::Canvas& measure = scratch.GetCanvas();
    // The two extra pixels leave a column free on each side of text drawn at x = 1. The minimum of
    // 1 avoids a bitmap without width.
    const int32_t w = std::max(1, measure.TextWidth(text) + 2);
    const int32_t h = std::max(1, measure.TextHeight());
    TBitmapX small(w, h, 0);
    raster::Canvas& canvas = small.GetCanvas();
    canvas.GetBrush().Style = raster::BrushStyle::Clear;
    canvas.FontColor = 0xFFFFFF;
    canvas.TextOut(1, 0, text);
    // The text is stretched to the whole cell, so its proportions follow the cell and not the
    // font.
    TBitmapX big(cell.Width(), cell.Height(), 0);
    big.GetCanvas().StretchDraw(TRect{0, 0, cell.Width(), cell.Height()}, small, TRect{0, 0, w, h});
    // White on black makes green a measure of coverage. Pixels above 110 take the full colour and
    // the others leave the target untouched, so no blended edge appears.
    for (int32_t y = 0; y < cell.Height(); ++y)
        for (int32_t x = 0; x < cell.Width(); ++x)
            if (GreenOf(big.GetPixel(x, y)) > 110) target.SetPixel(cell.Left + x, cell.Top + y, colour);
}

// An encoding failure becomes an exception, so no caller goes on with partial bytes.
std::vector<uint8_t> Bmp(const TBitmapX& surface) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!content::EncodeBmp24(content::SurfaceToImage(surface), bytes, error)) throw std::runtime_error(error);
    return bytes;
}

// --- The sheets ---

bool IsBombCode(uint8_t c) { return (c >= 28 && c <= 32) || c == 36; }

std::vector<uint8_t> PieceSheet() {
    // A piece's code is its cell number, 16 to a row: code 36 lies at x = 144, y = 96. Cell 0 is
    // left in the key colour.
    TBitmapX s(16 * 36, 3 * 48, Magenta);
    for (int32_t c = 1; c < 48; ++c) {
        const int32_t x = (c & 15) * 36, y = (c >> 4) * 48;
        const TColor colour = PieceColour(uint8_t(c));
        // Bombs and code 7 stand on the square of code 4, because their own colour is needed for
        // the shape on top.
        const TColor square = IsBombCode(uint8_t(c)) || c == 7 ? PieceColour(4) : colour;
        Box(s, x, y, 36, 36, Scale(square, 70));
        Box(s, x + 2, y + 2, 32, 32, square);
        // The square takes the upper 36 rows of the 48-row cell; this darker strip fills the
        // remaining 12.
        Box(s, x, y + 36, 36, 12, Scale(square, 50));
        if (IsBombCode(uint8_t(c))) {
            Disk(s, x + 18, y + 18, 13, colour);
            if (c == 36) Disk(s, x + 18, y + 18, 6, 0x2090F0);
        } else if (c == 7) {
            Disk(s, x + 18, y + 18, 7, colour);
            Box(s, x + 16, y + 22, 4, 10, colour);
        } else if (c == 3 || c == 6) {
            Box(s, x + 9, y + 6, 18, 26, Scale(colour, 60));
        }
    }
    return Bmp(s);
}

// The player's facing in the frames that show it: 0 down, 1 up, 2 right, 3 left; -1 for others.
int32_t PlayerFrameFacing(int32_t n) {
    // Two frames for each direction: frame 5 gives 5 / 2 = 2, right. The next range repeats this
    // from frame 10, and 115 to 118 have one frame each.
    if (n >= 0 && n <= 7) return n / 2 == 0 ? 0 : n / 2 == 1 ? 1 : n / 2 == 2 ? 2 : 3;
    if (n >= 10 && n <= 17) return (n - 10) / 2 == 0 ? 0 : (n - 10) / 2 == 1 ? 1 : (n - 10) / 2 == 2 ? 2 : 3;
    if (n >= 115 && n <= 118) return n - 115;
    if (n == 8 || n == 9 || (n >= 20 && n <= 25) || (n >= 99 && n <= 104)) return 0;
    return -1;
}

std::vector<uint8_t> ActorSheet() {
    // Ten frames to a row, 13 rows: frame 115 lies at x = 180, y = 528.
    TBitmapX s(360, 13 * 48, Magenta);
    for (int32_t n = 0; n < 130; ++n) {
        const int32_t x = (n % 10) * 36, y = (n / 10) * 48;
        const int32_t facing = PlayerFrameFacing(n);
        // The nose sits 8 pixels from the body's centre with radius 3, so it stays inside the
        // body's radius of 12. It is drawn second, or the body would cover it.
        if (facing >= 0) {
            // A round body; the nose shows the facing.
            Disk(s, x + 18, y + 20, 12, n == 9 ? 0xC0C0C0 : PlayerColour);
            static constexpr int32_t Dx[4] = {0, 0, 8, -8}, Dy[4] = {8, -8, 0, 0};
            Disk(s, x + 18 + Dx[facing], y + 20 + Dy[facing], 3, 0x802000);
            if (n >= 10 && n <= 17) Box(s, x + 6, y + 34, 24, 2, 0x404040);  // pushing
            continue;
        }
        // These five frames show the bombs 28 to 32 in order, so frame 107 takes the colour of
        // code 30.
        if (n >= 105 && n <= 109) {
            Disk(s, x + 18, y + 18, 13, PieceColour(uint8_t(28 + n - 105)));
        } else if (n == 18) {
            Disk(s, x + 18, y + 18, 13, PieceColour(36));
            Disk(s, x + 18, y + 18, 6, 0x2090F0);
        } else {
            // Explosions and the rest: a burst whose size changes with the frame.
            Disk(s, x + 18, y + 18, 4 + n % 10, HashColour(uint32_t(n)));
        }
    }
    return Bmp(s);
}

// A number strip of 14 glyphs: 0-9, ".", "-", blank, "%". The background is black, not the key
// colour: a figure drawn over an older one must cover it, and the rolling figures add the glyphs
// to what lies under them.
std::vector<uint8_t> NumberStrip(int32_t w, int32_t h, TColor colour) {
    TBitmapX s(14 * w, h, 0);
    const char* glyphs = "0123456789.- %";
    for (int32_t i = 0; i < 14; ++i) {
        // The blank keeps its cell, which leaves "%" at index 13.
        if (glyphs[i] == ' ') continue;
        // The cell is inset by one pixel on each side so that neighbouring glyphs never touch.
        Text(s, Bounds(i * w + 1, 1, w - 2, h - 2), std::string_view(glyphs + i, 1), colour);
    }
    return Bmp(s);
}

// The 95 characters 32..126 of a text font strip, 9x12 each.
std::vector<uint8_t> TextStrip() {
    TBitmapX s(95 * 9, 12, Magenta);
    // Starts after the space, whose cell stays in the key colour. 'A' (65) begins at x = 297.
    for (int32_t c = 33; c < 127; ++c) {
        const char ch = char(c);
        Text(s, Bounds((c - 32) * 9, 0, 9, 12), std::string_view(&ch, 1), 0xFFFFFF);
    }
    return Bmp(s);
}

std::vector<uint8_t> PanelSheet() {
    TBitmapX s(640, 36, 0x402010);
    Box(s, 0, 0, 640, 2, 0x806040);
    return Bmp(s);
}

std::vector<uint8_t> KeyPicture() {
    TBitmapX s(32, 32, 0x402010);
    Disk(s, 10, 16, 7, PieceColour(7));
    Box(s, 14, 14, 16, 4, PieceColour(7));
    return Bmp(s);
}

std::vector<uint8_t> StartCard() {
    TBitmapX s(180, 100, 0x603010);
    Box(s, 4, 4, 172, 92, 0x804020);
    Text(s, Bounds(50, 8, 80, 24), "STAGE", 0xFFFFFF);
    return Bmp(s);
}

std::vector<uint8_t> TitlePicture() {
    TBitmapX s(640, 480, 0x301808);
    Text(s, Bounds(380, 120, 220, 60), "KIBBO", 0x40C0FF);
    const char* items[] = {"NEW GAME", "CONTINUE", "MAP", "DISPLAY", "QUIT"};
    // The boxes start at the same (200, 37) that script_builder.cpp uses as the menu's origin.
    // They are only painted here; script clicks are aimed by the menu record.
    for (int32_t i = 0; i < 5; ++i) {
        Box(s, 200, 37 + 50 * i, 140, 40, 0x805030);
        Text(s, Bounds(210, 45 + 50 * i, 120, 24), items[i], 0xFFFFFF);
    }
    return Bmp(s);
}

}  // namespace

TColor PieceColour(uint8_t code) {
    switch (code) {
        case 1: return 0x306090;
        case 2: return 0x101010;
        case 3: return 0x30D030;
        case 4: return 0x909090;
        case 6: return 0x3030C0;
        case 7: return 0x20E0F0;
        case 9: return 0x707070;
        case 10: return 0x505070;
        case 24: return 0x60A0D0;
        case 25: return 0x80B0D0;
        case 26: return 0x40C0E0;
        case 28: return 0x2020F0;
        case 29: return 0x20F020;
        case 30: return 0x20F0F0;
        case 31: return 0xF0F020;
        case 32: return 0xF040C0;
        case 36: return 0x202020;
        // Codes without a colour of their own still get a repeatable one.
        default: return HashColour(code);
    }
}

std::vector<uint8_t> MapBytes(const TestMap& map) {
    // Zeroed first, so cells that no row reaches hold 0.
    MapCells cells{};
    for (size_t row = 0; row < map.Rows.size(); ++row) {
        for (size_t i = 0; i < map.Rows[row].size(); ++i) {
            const int32_t x = map.X0 + int32_t(i), y = map.Y0 + int32_t(row);
            // Checked for each character, before the index is formed, so a map that is too large
            // throws instead of writing outside the cells.
            if (x < 0 || x >= MapColumns || y < 0 || y >= MapRows) throw std::out_of_range("map text beyond 20x14");
            // Cells are stored column by column: with 14 rows, (3, 3) is index 45.
            cells[size_t(x * MapRows + y)] = MapTextCode(map.Rows[row][i]);
        }
    }
    return StoredMapBytes(cells, map.CentringSwitch, map.ExitDisguised, map.Author);
}

// Both corners are included: 3, 3, 12, 9 gives a board of 10 by 7 with 8 by 5 cells inside the
// ring.
TestMap WalledMap(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const std::vector<std::string>& inside) {
    TestMap map;
    map.X0 = x0;
    map.Y0 = y0;
    for (int32_t y = y0; y <= y1; ++y) {
        std::string row;
        for (int32_t x = x0; x <= x1; ++x) {
            const bool ring = x == x0 || x == x1 || y == y0 || y == y1;
            char c = ring ? '#' : '_';
            const int32_t ix = x - x0 - 1, iy = y - y0 - 1;
            // Short or missing rows leave floor, and text that would reach the ring is ignored. A
            // space in the text replaces the floor with an empty cell.
            if (!ring && iy >= 0 && iy < int32_t(inside.size()) && ix < int32_t(inside[size_t(iy)].size()))
                c = inside[size_t(iy)][size_t(ix)];
            row += c;
        }
        map.Rows.push_back(row);
    }
    return map;
}

std::vector<content::FixtureEntry> ContentEntries(const TestContent& content) {
    std::vector<content::FixtureEntry> entries;
    auto add = [&entries](std::string name, std::string tag, std::vector<uint8_t> data) {
        entries.push_back({std::move(name), std::move(tag), std::move(data)});
    };
    add("A_VERSION", "", WordBytes(content.DataVersion));
    // With no stages this gives 0, not -1.
    const int32_t last = std::max<int32_t>(0, int32_t(content.Stages.size()) - 1);
    add("STAGENUM", "", WordBytes(content.StageNum.value_or(last)));
    std::vector<uint8_t> scenes = content.SceneFlags;
    // Pads with zeros to at least one flag per stage; a longer list keeps its extra flags.
    scenes.resize(std::max(scenes.size(), content.Stages.size()), 0);
    add("VISUALMAP", "", scenes);
    for (size_t i = 0; i < content.Stages.size(); ++i) {
        char name[16];
        // At least three digits: stage 7 becomes Map007.
        std::snprintf(name, sizeof name, "Map%3.3d", int(i));
        add(name, "", MapBytes(content.Stages[i]));
    }
    // Without a demo map or steps the entries are absent, not empty.
    if (content.Demo) add("DEMOMAP", "", MapBytes(*content.Demo));
    if (!content.DemoSteps.empty()) add("DEMOSTEP", "", content.DemoSteps);
    if (content.Pictures) {
        add("BPARTS", "BMP", PieceSheet());
        add("AParts", "BMP", ActorSheet());
        add("PlayStage", "BMP", PanelSheet());
        add("Numeric", "BMP", NumberStrip(24, 36, 0x40E0FF));
        add("Numeric2", "BMP", NumberStrip(12, 16, 0x80FF80));
        add("Numeric3", "BMP", NumberStrip(20, 30, 0xFFFFFF));
        add("Numeric4", "BMP", NumberStrip(10, 14, 0x40FFFF));
        add("Key", "BMP", KeyPicture());
        add("AN915", "BMP", TextStrip());
        add("START", "BMP", StartCard());
        add("MVTEST", "BMP", TitlePicture());
    }
    // Appended without a check for names, so an entry named like an earlier one stands in the list
    // beside it and does not replace it.
    for (const content::FixtureEntry& e : content.ExtraEntries) entries.push_back(e);
    return entries;
}

namespace {

// Eight quarter notes at 120 beats a minute, on a key of the song's own.
std::vector<uint8_t> SongBytes(int key) {
    content::MidiWriter writer(480);
    content::MidiTrack& track = writer.AddTrack("tune");
    // Half a million microseconds per quarter note, so the eight notes last four seconds.
    track.Tempo(0, 500000);
    track.ProgramChange(0, 0, 0);
    // Notes start every 480 ticks and sound for 400, leaving a short gap. Key 60 plays 60, 61, 62,
    // 63 twice.
    for (uint32_t i = 0; i < 8; ++i) track.Note(i * 480, 0, key + int(i % 4), 90, 400);
    return writer.Build();
}

}  // namespace

void WriteContent(const std::string& dir, const TestContent& content) {
    WriteBytes(dir + "/KIBBO.QAF", content::MakeArchive(ContentEntries(content)));
    if (content.Songs) {
        // Different starting keys make the three files differ in content as well as in name.
        WriteBytes(dir + "/Menu", SongBytes(60));
        WriteBytes(dir + "/Visual", SongBytes(64));
        WriteBytes(dir + "/Play", SongBytes(67));
    }
}

}  // namespace kibbo::testing
