// Resource lists: each conversion read back the way the game reads it, the list's own errors, and
// the committed list of the program's resources registered and looked up as the game does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/file_bytes.h"
#include "content/fixtures.h"
#include "content/resource_source.h"
#include "graphics/bitmap_x.h"
#include "platform/module_resources.h"
#include "runtime/cursors.h"

namespace kibbo::content {
namespace {

namespace fs = std::filesystem;

// Red and blue are both full, so the value is the same whether read as red, green, blue or the
// other way round.
constexpr TColor Magenta = 0xFF00FF;

// The PNG stores an alpha channel only when the picture has one, so the conversions see the
// picture as it was made.
std::vector<uint8_t> Png(const RgbaImage& image) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(WritePng(image, image.HasAlpha, bytes, error)) << error;
    return bytes;
}

// A module over a few registered resources, so a picture loads through the game's own loader.
class OneResource final : public platform::Module {
public:
    OneResource(std::string type, std::string name, std::vector<uint8_t> data)
        : StoredType(std::move(type)), StoredName(std::move(name)), StoredData(std::move(data)) {}
    // The match is exact, including case, so the code under test must ask with the same spelling
    // the resource was stored under. The bytes are returned as a copy.
    std::optional<std::vector<uint8_t>> FindResource(std::string_view type, std::string_view name) const override {
        if (type == StoredType && name == StoredName) return StoredData;
        return std::nullopt;
    }

private:
    std::string StoredType, StoredName;
    std::vector<uint8_t> StoredData;
};

// Reads four bytes, lowest first, with no bounds check: the caller must make sure that at + 3 is
// inside the data.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The picture has four colours, magenta and three multiples of 0x102030, so it fits a 4-bit
// palette as well as an 8-bit one.
TEST(ResourceConversion, IndexedBitmapsKeepMagentaFirstAndTheirPixels) {
    // Magenta appears last in the picture, yet takes palette entry 0.
    const RgbaImage picture = MakePicture(
        6, 3, [](int32_t x, int32_t y) { return x == 5 ? Magenta : TColor(0x102030 * uint32_t(1 + (x + y) % 3)); });
    for (const auto& [conversion, bits, fileHeader] :
         {std::tuple{"bmp8", 8, true}, {"bmp4", 4, true}, {"dib8", 8, false}}) {
        SCOPED_TRACE(conversion);
        std::vector<uint8_t> data;
        std::string error;
        ASSERT_TRUE(ConvertResource(conversion, Png(picture), 0, 0, data, error)) << error;
        // The dib8 form, stored under the numbered type, starts directly with the info header. The
        // bmp forms have a 14-byte file header before it, which shifts every offset.
        const size_t info = fileHeader ? 14 : 0;
        EXPECT_EQ(data[info + 14], bits);
        // The palette follows the 40-byte info header. Each entry has a fourth, reserved byte,
        // which the mask leaves out.
        EXPECT_EQ(U32(data, info + 40) & 0xFFFFFF, 0xFF00FFu);  // palette entry 0: blue, green, red
        const OneResource module(fileHeader ? "VXBMP" : "#2", "PIC", data);
        TBitmapX surface(module, "PIC", fileHeader ? "VXBMP" : "#2");
        ASSERT_EQ(surface.Width(), 6);
        ASSERT_EQ(surface.Height(), 3);
        for (int32_t y = 0; y < 3; ++y) {
            for (int32_t x = 0; x < 6; ++x) {
                const uint8_t* p = picture.Pixel(x, y);
                const uint8_t* s = surface.PixelPtr(x, y);
                // The surface keeps blue first and the picture red first, so both are put together
                // as 0xRRGGBB before the comparison.
                EXPECT_EQ((int(s[2]) << 16) | (s[1] << 8) | s[0], (p[0] << 16) | (p[1] << 8) | p[2]) << x << "," << y;
            }
        }
    }
}

TEST(ResourceConversion, CursorsKeepAlphaAndHotSpot) {
    // Red is the low byte of a TColor, so every pixel has red 255, green x * 10 + y and blue 0.
    // The pixel at x 2, y 1, index 6 in the decoded cursor, has green 21 and alpha 160.
    const RgbaImage picture = MakePicture(
        4, 3, [](int32_t x, int32_t y) { return TColor(0x0000FF + 0x100 * uint32_t(x * 10 + y)); },
        [](int32_t x, int32_t) { return uint8_t(x * 80); });
    std::vector<uint8_t> data;
    std::string error;
    // Hot spot 3,2 is the last pixel of a 4 by 3 picture, the furthest position still inside; the
    // refusal below uses column 4, one step further.
    ASSERT_TRUE(ConvertResource("cursor", Png(picture), 3, 2, data, error)) << error;
    const auto cursor = DecodeCursorResource(data);
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->Width, 4);
    EXPECT_EQ(cursor->HotX, 3);
    EXPECT_EQ(cursor->HotY, 2);
    // Red 255 from the colour number's low byte; alpha 80 per column.
    EXPECT_EQ(cursor->Argb[size_t(1 * 4 + 2)], uint32_t(160) << 24 | 0xFF0000u | uint32_t(21) << 8);
    EXPECT_FALSE(ConvertResource("cursor", Png(picture), 4, 0, data, error)) << "hot spot outside";
    EXPECT_FALSE(
        ConvertResource("cursor", Png(MakePicture(300, 1, [](int32_t, int32_t) { return 0u; })), 0, 0, data, error));
    EXPECT_FALSE(ConvertResource("bmp8", std::vector<uint8_t>{'n', 'o'}, 0, 0, data, error)) << "not a PNG";
    // The picture is valid here, so the refusal comes from the unknown conversion name alone.
    EXPECT_FALSE(ConvertResource("jpeg", Png(picture), 0, 0, data, error));
}

TEST(ResourceList, CommentsTypesAndEveryBadLine) {
    TempDir dir("kibbo-list");
    const std::vector<uint8_t> raw = {1, 2, 3};
    std::string ignored;
    ASSERT_TRUE(WriteWholeFile(dir.File("a.bin"), raw, ignored));
    {
        // The inner block closes the stream, which puts the text on disk before the list is read.
        std::ofstream list(dir.File("good.list"));
        // A leading # does not settle what a line is: "#note" is a comment, but "#2 LOGO" is an
        // entry of a numbered type. The list also has a blank line, a double space between fields
        // and a CRLF ending.
        list << "# a comment\n\n#note without a space\nWAVE  NONOWAV raw a.bin\n#2 LOGO raw a.bin\r\n";
    }
    std::vector<ListedResource> resources;
    std::string error;
    ASSERT_TRUE(ReadResourceList(dir.File("good.list"), resources, error)) << error;
    ASSERT_EQ(resources.size(), 2u);
    EXPECT_EQ(resources[1].Type, "#2");
    EXPECT_EQ(resources[1].Name, "LOGO");
    EXPECT_EQ(resources[0].Data, raw);

    {
        std::ofstream list(dir.File("bad.list"));
        // One read must report all three bad lines, so parsing has to go on after an error, and
        // the good fourth line must not be named.
        list << "WAVE NONOWAV raw\n"              // 1: too few fields
                "WAVE A raw missing.bin\n"        // 2: no such file
                "KCURSOR C cursor a.bin hot=x\n"  // 3: a bad hot spot
                "WAVE B raw a.bin\n";             // 4: fine
    }
    resources.clear();
    EXPECT_FALSE(ReadResourceList(dir.File("bad.list"), resources, error));
    for (const char* line : {"bad.list:1:", "bad.list:2:", "bad.list:3:"})
        EXPECT_NE(error.find(line), std::string::npos) << line;
    EXPECT_EQ(error.find("bad.list:4:"), std::string::npos);
}

TEST(ResourceSource, RegistersEveryResourceAndRefusesUnprintableNames) {
    // The second entry has a quote in its name and no data, so it covers both escaping and a span
    // of length 0.
    const std::vector<ListedResource> resources = {{"VXBMP", "MANW9E", {0x00, 0xFF}}, {"#2", "A\"B", {}}};
    std::string source, error;
    ASSERT_TRUE(WriteResourceSource(resources, "x.list", source, error)) << error;
    EXPECT_NE(source.find("0x00, 0xFF,"), std::string::npos);
    EXPECT_NE(source.find("RegisterProgramResource(\"VXBMP\", \"MANW9E\", std::span<const uint8_t>(Resource0, 2))"),
              std::string::npos);
    EXPECT_NE(source.find("\"A\\\"B\", std::span<const uint8_t>(Resource1, 0)"), std::string::npos);
    // A line break in a name is refused, while a quote is merely escaped.
    EXPECT_FALSE(WriteResourceSource(std::vector<ListedResource>{{"WAVE", "BAD\n", {}}}, "x.list", source, error));
}

// The committed list, converted and registered as the generated source does at start-up.
TEST(ProgramResources, TheCommittedListServesEveryNameTheGameLooksUp) {
    std::vector<ListedResource> resources;
    std::string error;
    const fs::path list = testing::SourceContentDir() / "program" / "resources.list";
    // The build resolves the sources first; every program resource is committed, so the list
    // reads as it stands.
    ASSERT_TRUE(ReadResourceList(list.string(), resources, error)) << error;
    for (const ListedResource& r : resources) platform::RegisterProgramResource(r.Type, r.Name, r.Data);
    const platform::Module& module = platform::ProgramModule();

    for (const auto& [name, bits] : {std::pair{"MANW9E", 8}, {"MANG9E", 4}}) {
        SCOPED_TRACE(name);
        const auto bmp = module.FindResource("VXBMP", name);
        ASSERT_TRUE(bmp);
        // Offset 28 is the bit count, 14 bytes of file header plus 14 into the info header. The
        // palette starts at 54, which is 14 + 40.
        EXPECT_EQ((*bmp)[28], bits);
        EXPECT_EQ(U32(*bmp, 54) & 0xFFFFFF, 0xFF00FFu);
        const TBitmapX strip(module, name, "VXBMP");
        // 855 is 95 cells of 9 pixels, one for each character from 32 to 126, so a character's
        // column starts at (code - 32) * 9.
        EXPECT_EQ(strip.Width(), 855);
        EXPECT_EQ(strip.Height(), 15);
        // The space glyph is all key colour; "A" is not.
        const uint8_t* space = strip.PixelPtr(4, 7);
        // Column 4, row 7 is the middle of the first cell, which belongs to the space character.
        EXPECT_TRUE(space[0] == 0xFF && space[1] == 0 && space[2] == 0xFF);
        // Magenta has no green, so a non-zero green byte marks a pixel that is not the key colour.
        // "A" covers columns 297 to 305.
        int inked = 0;
        for (int32_t y = 0; y < 15; ++y)
            for (int32_t x = (65 - 32) * 9; x < (66 - 32) * 9; ++x) inked += strip.PixelPtr(x, y)[1] != 0;
        EXPECT_GT(inked, 10);
    }
    // Every cursor name in the game's own table must be found and must decode, so a name added
    // there without a resource in the list fails here.
    for (const TCursorName& cursor : GameCursors) {
        const auto data = module.FindResource(CursorResourceType, cursor.Resource);
        ASSERT_TRUE(data) << cursor.Resource;
        EXPECT_TRUE(DecodeCursorResource(*data)) << cursor.Resource;
    }
    const auto wave = module.FindResource("WAVE", "NONOWAV");
    ASSERT_TRUE(wave);
    EXPECT_EQ(std::string(wave->begin(), wave->begin() + 4), "RIFF");
    // The logo is stored under the numbered bitmap type, so this load takes the path without a
    // file header.
    const TBitmapX logo(module, "LOGO", "#2");
    EXPECT_EQ(logo.Width(), 640);
    EXPECT_EQ(logo.Height(), 144);
}

}  // namespace
}  // namespace kibbo::content
