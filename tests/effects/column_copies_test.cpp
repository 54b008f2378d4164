// The column blend against a plain reference: seeded random frames of moves (columns named once,
// twice or many times, some outside either bitmap), with one shared offset (the row pass) and
// with mixed offsets (column by column).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "effects/column_copies.h"

namespace kibbo {
namespace {

// Checks BlendColumns against a slow model that works pixel by pixel. ReferenceBlend applies the
// moves strictly in list order, so a column named twice blends over the earlier result. The test
// gives both the same seeded moves on equal bitmaps and compares every byte, which also catches
// writes to columns that no move named.
void ReferenceBlend(raster::Bitmap& target, int32_t y, const raster::Bitmap& picture, int32_t height,
                    const std::vector<effects::ColumnMove>& moves) {
    for (const effects::ColumnMove& m : moves) {
        // A move with either end outside its bitmap is dropped whole, before a row pointer is
        // offset by it.
        if (m.From < 0 || m.From >= picture.Width() || m.To < 0 || m.To >= target.Width()) continue;
        for (int32_t r = 0; r < height && r < picture.Height(); ++r) {
            if (y + r < 0 || y + r >= target.Height()) continue;
            const uint8_t* s = picture.Row(r) + 3 * size_t(m.From);
            uint8_t* d = target.Row(y + r) + 3 * size_t(m.To);
            // Each half loses its low bit before the sum, so 255 over 255 gives 127 + 127 = 254,
            // not 255.
            for (int c = 0; c < 3; ++c) d[c] = uint8_t((s[c] >> 1) + (d[c] >> 1));
        }
    }
}

void Randomise(raster::Bitmap& bitmap, std::mt19937& random) {
    for (auto& byte : bitmap.Pixels()) byte = uint8_t(random());
}

TEST(ColumnCopies, BlendMatchesTheReference) {
    const uint32_t seed = 20261225;
    std::mt19937 random(seed);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed << " round " << round);
        const int32_t tw = 1 + int32_t(random() % 90);
        const int32_t pw = 1 + int32_t(random() % 90);
        raster::Bitmap target(tw, 1 + int32_t(random() % 12));
        raster::Bitmap picture(pw, 1 + int32_t(random() % 12));
        Randomise(target, random);
        Randomise(picture, random);
        raster::Bitmap expected = target;
        const bool shared = round % 2 == 0;
        const int32_t offset = int32_t(random() % 21) - 10;
        std::vector<effects::ColumnMove> moves;
        const int count = int(random() % 200);
        for (int i = 0; i < count; ++i) {
            // Runs from -4 to pw + 3, so a move can name up to four columns beyond either edge.
            const int32_t from = int32_t(random() % uint32_t(pw + 8)) - 4;
            const int32_t to = shared ? from + offset : int32_t(random() % uint32_t(tw + 8)) - 4;
            moves.push_back({from, to});
        }
        // y runs from -3 to 3 and height from 0 to 13, while a picture has at most 12 rows: starts
        // above the target, empty blends and heights beyond the picture can all come up.
        const int32_t y = int32_t(random() % 7) - 3;
        const int32_t height = int32_t(random() % 14);
        ReferenceBlend(expected, y, picture, height, moves);
        effects::BlendColumns(target, y, picture, height, moves);
        ASSERT_TRUE(std::equal(target.Pixels().begin(), target.Pixels().end(), expected.Pixels().begin()));
    }
}

}  // namespace
}  // namespace kibbo
