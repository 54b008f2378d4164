#include "effects/column_copies.h"

#include <algorithm>
#include <cstring>

namespace kibbo::effects {

namespace {

struct Rows {
    int32_t First = 0;  // picture rows First..Last-1
    int32_t Last = 0;
};

Rows RowsWithin(const raster::Bitmap& target, int32_t y, const raster::Bitmap& picture, int32_t height) {
    Rows rows;
    rows.First = std::max(0, -y);
    rows.Last = std::min({height, picture.Height(), target.Height() - y});
    return rows;
}

bool Inside(const ColumnMove& m, const raster::Bitmap& target, const raster::Bitmap& picture) {
    return m.From >= 0 && m.From < picture.Width() && m.To >= 0 && m.To < target.Width();
}

struct Run {
    int32_t From;
    int32_t To;
    int32_t Length;
};

}  // namespace

void CopyColumns(raster::Bitmap& target, int32_t y, const raster::Bitmap& picture, int32_t height,
                 std::vector<ColumnMove>& moves) {
    const Rows rows = RowsWithin(target, y, picture, height);
    if (rows.First >= rows.Last) return;
    std::erase_if(moves, [&](const ColumnMove& m) { return !Inside(m, target, picture); });
    // Stable, so that of two moves to one column the later stays last; then only it is kept.
    std::stable_sort(moves.begin(), moves.end(), [](const ColumnMove& a, const ColumnMove& b) { return a.To < b.To; });
    std::vector<Run> runs;
    for (size_t i = 0; i < moves.size(); ++i) {
        if (i + 1 < moves.size() && moves[i + 1].To == moves[i].To) continue;
        const ColumnMove& m = moves[i];
        if (!runs.empty() && runs.back().To + runs.back().Length == m.To && runs.back().From + runs.back().Length == m.From) {
            ++runs.back().Length;
        } else {
            runs.push_back(Run{m.From, m.To, 1});
        }
    }
    // The picture may be the target itself: copying row by row through a scratch row keeps
    // every column read before it is written.
    const bool same = &target == &picture;
    std::vector<uint8_t> scratch(same ? size_t(picture.Width()) * 3 : 0);
    for (int32_t r = rows.First; r < rows.Last; ++r) {
        const uint8_t* source = picture.Row(r);
        if (same) {
            std::memcpy(scratch.data(), source, scratch.size());
            source = scratch.data();
        }
        uint8_t* dest = target.Row(y + r);
        for (const Run& run : runs) {
            uint8_t* d = dest + 3 * size_t(run.To);
            const uint8_t* s = source + 3 * size_t(run.From);
            if (run.Length == 1) {
                // Most runs of a squeezed picture are single columns: a fixed-size copy.
                std::memcpy(d, s, 3);
            } else {
                std::memcpy(d, s, 3 * size_t(run.Length));
            }
        }
    }
}

void BlendColumns(raster::Bitmap& target, int32_t y, const raster::Bitmap& picture, int32_t height,
                  const std::vector<ColumnMove>& moves) {
    const Rows rows = RowsWithin(target, y, picture, height);
    if (rows.First >= rows.Last) return;
    std::vector<ColumnMove> inside;
    inside.reserve(moves.size());
    for (const ColumnMove& m : moves) {
        if (Inside(m, target, picture)) inside.push_back(m);
    }
    for (int32_t r = rows.First; r < rows.Last; ++r) {
        const uint8_t* source = picture.Row(r);
        uint8_t* dest = target.Row(y + r);
        for (const ColumnMove& m : inside) {
            const uint8_t* s = source + 3 * size_t(m.From);
            uint8_t* d = dest + 3 * size_t(m.To);
            d[0] = uint8_t((s[0] >> 1) + (d[0] >> 1));
            d[1] = uint8_t((s[1] >> 1) + (d[1] >> 1));
            d[2] = uint8_t((s[2] >> 1) + (d[2] >> 1));
        }
    }
}

void FillColumns(raster::Bitmap& target, const std::vector<int32_t>& xs, int32_t top, int32_t bottom, TColor color) {
    top = std::max(top, 0);
    bottom = std::min(bottom, target.Height());
    const uint8_t pixel[3] = {BlueOf(color), GreenOf(color), RedOf(color)};
    for (int32_t r = top; r < bottom; ++r) {
        uint8_t* row = target.Row(r);
        for (const int32_t x : xs) {
            if (x >= 0 && x < target.Width()) std::memcpy(row + 3 * size_t(x), pixel, 3);
        }
    }
}

}  // namespace kibbo::effects
