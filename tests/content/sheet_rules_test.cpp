// What the game's drawing needs of our sheets, checked on the built archive: where pieces may be
// transparent, frames that stand in for a cell, the bands restored from the walk frames, moving
// bombs that match their pieces, and digit strips that cover the figures they replace.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "archive/qaf.h"
#include "graphics/bitmap_x.h"

namespace kibbo::content {
namespace {

namespace fs = std::filesystem;

class Sheets : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const fs::path path = fs::read_symlink("/proc/self/exe").parent_path() / "KIBBO.QAF";
        if (!fs::exists(path)) return;
        StoredArchive = new TQAF(path.string());
        Pieces = new TBitmapX(StoredArchive, "BPARTS");
        Actors = new TBitmapX(StoredArchive, "AParts");
    }
    static void TearDownTestSuite() {
        delete Actors;
        delete Pieces;
        delete StoredArchive;
    }
    void SetUp() override {
        if (!StoredArchive) GTEST_SKIP() << "no KIBBO.QAF beside the tests: build the default target";
    }
    static bool Keyed(const TBitmapX& sheet, int32_t x, int32_t y) {
        const uint8_t* p = sheet.PixelPtr(x, y);
        return p[0] == 0xFF && p[1] == 0 && p[2] == 0xFF;
    }
    // Keyed pixels of rows [top, bottom) of the 36-wide cell at (cx, cy).
    static int KeyedIn(const TBitmapX& sheet, int32_t cx, int32_t cy, int32_t top, int32_t bottom) {
        int n = 0;
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = 0; x < 36; ++x) n += Keyed(sheet, cx + x, cy + y);
        return n;
    }
    static int32_t PieceX(int code) { return (code & 15) * 36; }
    static int32_t PieceY(int code) { return (code >> 4) * 48; }
    static int32_t FrameX(int frame) { return (frame % 10) * 36; }
    static int32_t FrameY(int frame) { return (frame / 10) * 48; }

    static TQAF* StoredArchive;
    static TBitmapX* Pieces;
    static TBitmapX* Actors;
};
TQAF* Sheets::StoredArchive = nullptr;
TBitmapX* Sheets::Pieces = nullptr;
TBitmapX* Sheets::Actors = nullptr;

TEST_F(Sheets, PiecesDrawWhereTheBoardNeedsThem) {
    // Empty is never drawn: nothing at all in its place.
    EXPECT_EQ(KeyedIn(*Pieces, PieceX(0), PieceY(0), 0, 48), 36 * 48);
    // Ground pieces leave their top rows to the front face of the cell above and cover their own
    // square; the floor's lower 36 rows are also what a filled hole blends in.
    for (int code : {2, 3, 4, 6, 7}) {
        EXPECT_EQ(KeyedIn(*Pieces, PieceX(code), PieceY(code), 0, 12), 36 * 12) << code;
        EXPECT_EQ(KeyedIn(*Pieces, PieceX(code), PieceY(code), 12, 48), 0) << code;
    }
    // Raised pieces the rules name: a whole top face and a whole front face.
    for (int code : {1, 9, 10}) EXPECT_EQ(KeyedIn(*Pieces, PieceX(code), PieceY(code), 0, 48), 0) << code;
    // Every other named code is a piece standing on the floor: its square is covered.
    for (int code : {24, 25, 26, 28, 29, 30, 31, 32, 36})
        EXPECT_EQ(KeyedIn(*Pieces, PieceX(code), PieceY(code), 12, 48), 0) << code;
}

TEST_F(Sheets, FramesThatStandInForACellCoverIt) {
    // Blasts, clearing dust and the exit's frames are drawn over the frame before them without the
    // cell being redrawn, so each covers the cell's square.
    std::vector<int> frames;
    for (int f = 30; f <= 104; ++f) frames.push_back(f);
    for (int f = 110; f <= 114; ++f) frames.push_back(f);
    for (int f = 120; f <= 129; ++f) frames.push_back(f);
    for (int f : frames) EXPECT_EQ(KeyedIn(*Actors, FrameX(f), FrameY(f), 12, 48), 0) << "frame " << f;
    // The exit's last opening frame is the open exit itself.
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 36; ++x)
            ASSERT_EQ(
                std::memcmp(Actors->PixelPtr(FrameX(99) + x, FrameY(99) + y), Pieces->PixelPtr(PieceX(3) + x, y), 3), 0)
                << x << "," << y;
}

TEST_F(Sheets, WalkFramesCarryTheStandingBands) {
    // The game restores the player's top and bottom 12 rows from frames 0, 2, 4, 6 over a standing
    // player facing down, up, right and left (frames 115..118).
    for (int facing = 0; facing < 4; ++facing) {
        for (int32_t y : {0, 5, 11, 36, 40, 47}) {
            for (int32_t x = 0; x < 36; ++x) {
                EXPECT_EQ(std::memcmp(Actors->PixelPtr(72 * facing + x, y),
                                      Actors->PixelPtr(FrameX(115 + facing) + x, FrameY(115) + y), 3),
                          0)
                    << "facing " << facing << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(Sheets, MovingBombsMatchTheirPieces) {
    // A pushed bomb becomes its piece when it lands: every drawn pixel of the moving picture is the
    // piece's own, so nothing jumps.
    const std::pair<int, int> bombs[] = {{28, 105}, {29, 106}, {30, 107}, {31, 108}, {32, 109}, {36, 18}};
    for (auto [code, frame] : bombs) {
        int drawn = 0, differ = 0;
        for (int32_t y = 0; y < 48; ++y) {
            for (int32_t x = 0; x < 36; ++x) {
                if (Keyed(*Actors, FrameX(frame) + x, FrameY(frame) + y)) continue;
                ++drawn;
                differ += std::memcmp(Actors->PixelPtr(FrameX(frame) + x, FrameY(frame) + y),
                                      Pieces->PixelPtr(PieceX(code) + x, PieceY(code) + y), 3) != 0;
            }
        }
        EXPECT_GT(drawn, 300) << code;
        EXPECT_EQ(differ, 0) << code;
    }
}

TEST_F(Sheets, DigitStripsCoverTheFiguresTheyReplace) {
    // Scores, steps and results are written over the last figure without clearing it first, so
    // every glyph cell of these strips is opaque, the blank (12) too.
    for (const char* name : {"Numeric", "Numeric2", "Numeric3"}) {
        const TBitmapX strip(StoredArchive, name);
        ASSERT_GT(strip.Width(), 0) << name;
        int keyed = 0;
        for (int32_t y = 0; y < strip.Height(); ++y)
            for (int32_t x = 0; x < strip.Width(); ++x) keyed += Keyed(strip, x, y);
        EXPECT_EQ(keyed, 0) << name;
    }
    // The score pop-ups fade over the blasts: keyed round the digits.
    const TBitmapX pop(StoredArchive, "Numeric4");
    EXPECT_TRUE(Keyed(pop, 0, 0));
}

TEST_F(Sheets, KeyIconSitsOnThePanelsOwnSocket) {
    // The icon is copied opaque to (487, 446) and erased with the panel's rectangle from (486, 2):
    // its edge is the panel's pixels, so erasing leaves no seam.
    const TBitmapX panel(StoredArchive, "PlayStage");
    const TBitmapX key(StoredArchive, "Key");
    for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}, {15, 0}})
        EXPECT_EQ(std::memcmp(key.PixelPtr(x, y), panel.PixelPtr(487 + x, 2 + y), 3), 0) << x << "," << y;
}

}  // namespace
}  // namespace kibbo::content
