// The changed rectangles: what the form tells the backend after a frame.
#include <gtest/gtest.h>

#include <vector>

#include "platform/backends/headless/headless_backend.h"
#include "platform/changed_rects.h"
#include "platform/form.h"
#include "platform/raster/canvas.h"

namespace kibbo::platform {
namespace {

// Paints through the bitmap's own canvas and leaves the brush set to this colour.
void Fill(raster::Bitmap& bitmap, const TRect& rect, TColor colour) {
    raster::Canvas& canvas = bitmap.GetCanvas();
    canvas.GetBrush() = raster::Brush{colour, raster::BrushStyle::Solid};
    canvas.FillRect(rect);
}

TEST(ChangedRects, OneRectangleForEachRunOfChangedRows) {
    raster::Bitmap last(640, 480);
    raster::Bitmap now(640, 480);
    std::vector<TRect> changed;
    // Two new bitmaps are equal, so the list comes back empty.
    TakeChangedRects(now, last, changed);
    EXPECT_TRUE(changed.empty());

    Fill(now, Bounds(36 * 3, 48 * 2, 36, 48), 0x102030);  // one board cell
    Fill(now, Bounds(600, 10, 1, 1), 0xFFFFFF);
    Fill(now, Bounds(0, 479, 640, 1), 0x0000FF);
    TakeChangedRects(now, last, changed);
    // The order is by row, not by drawing: row 10, then 96 to 143, then 479. Each rectangle is
    // also cut to the columns that changed.
    EXPECT_EQ(changed, (std::vector<TRect>{Bounds(600, 10, 1, 1), Bounds(108, 96, 36, 48), Bounds(0, 479, 640, 1)}));
    // `last` now holds the picture: nothing more has changed.
    TakeChangedRects(now, last, changed);
    EXPECT_TRUE(changed.empty());
}

TEST(ChangedRects, ManyRunsAreMergedIntoFewerThatCoverThem) {
    raster::Bitmap last(64, 200);
    raster::Bitmap now(64, 200);
    // Every second row gets three pixels, which makes 100 runs with an untouched row between them.
    // The highest x is 58, so the pixels stay inside the width of 64.
    for (int32_t y = 0; y < 200; y += 2) Fill(now, Bounds(y % 60, y, 3, 1), 0xFFFFFF);
    std::vector<TRect> changed;
    TakeChangedRects(now, last, changed);
    ASSERT_LE(changed.size(), MaxChangedRects);
    // Merged rectangles may cover more than was drawn, but no drawn pixel may be left out.
    for (int32_t y = 0; y < 200; y += 2) {
        bool covered = false;
        for (const TRect& r : changed)
            covered |= r.Left <= y % 60 && r.Right >= y % 60 + 3 && r.Top <= y && r.Bottom > y;
        EXPECT_TRUE(covered) << y;
    }
}

TEST(ChangedRects, TheFormSendsOnlyWhatChanged) {
    auto owned = std::make_unique<headless::HeadlessBackend>(headless::HeadlessOptions{});
    // The reference is taken before the move; the object itself stays where it is.
    headless::HeadlessBackend& backend = *owned;
    InstallBackend(std::move(owned));
    Application::Instance().Reset();
    {
        // The inner block destroys the form before the application is reset.
        Form form(640, 480);
        form.Show("changed");
        // The first picture goes out whole, as there is nothing earlier to compare it with.
        EXPECT_EQ(backend.LastChanged(), (std::vector<TRect>{TRect{0, 0, 640, 480}}));
        const int presents = backend.PresentCount();
        // Nothing was drawn since, so nothing is sent.
        form.PresentIfChanged();
        EXPECT_EQ(backend.PresentCount(), presents);
        Fill(form.Framebuffer(), Bounds(216, 144, 36, 48), 0x336699);
        form.PresentIfChanged();
        EXPECT_EQ(backend.LastChanged(), (std::vector<TRect>{Bounds(216, 144, 36, 48)}));
        // Held, nothing is shown until the hold ends.
        Application::Instance().HoldPresents(true);
        Fill(form.Framebuffer(), Bounds(0, 0, 8, 8), 0xFFFFFF);
        form.PresentIfChanged();
        EXPECT_EQ(backend.PresentCount(), presents + 1);
        Application::Instance().HoldPresents(false);
        form.PresentIfChanged();
        // The change made during the hold was not lost: once the hold is over it goes out, and as
        // its own small rectangle.
        EXPECT_EQ(backend.PresentCount(), presents + 2);
        EXPECT_EQ(backend.LastChanged(), (std::vector<TRect>{Bounds(0, 0, 8, 8)}));
    }
    Application::Instance().Reset();
}

}  // namespace
}  // namespace kibbo::platform
