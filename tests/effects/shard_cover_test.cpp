// The shard effects (reveal and canvas kind 31, clear 16) cover every picture of every size: all
// sizes up to 64x64 and a few thin wide and tall ones, where scaled slivers hold no pixel.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/headless_window.h"
#include "effects/canvas_effects.h"
#include "effects/clear_effects.h"
#include "effects/reveal_effects.h"
#include "graphics/bitmap_x.h"
#include "runtime/runtime.h"

namespace kibbo {
namespace {

constexpr TColor Old = 0x000000;
constexpr TColor New = 0x3366CC;

// No window is shown, so a frame's pump costs nothing; the control is a form that is never shown.
class ShardCover : public testing::HeadlessWindowTest {
protected:
    void SetUp() override {
        InstallHeadless();
        StartRuntime("/nonexistent/");
    }
    void TearDown() override { EndRuntime(); }

    static int32_t Missing(const raster::Bitmap& target, TColor wanted) {
        int32_t missing = 0;
        for (int32_t y = 0; y < target.Height(); ++y) {
            for (int32_t x = 0; x < target.Width(); ++x) missing += target.GetPixel(x, y) != wanted;
        }
        return missing;
    }

    platform::Form StoredControl{1, 1};
};

TEST_F(ShardCover, EveryShardEffectCoversEverySize) {
    std::vector<TPoint> sizes;  // width, height
    for (int32_t w = 1; w <= 64; ++w) {
        for (int32_t h = 1; h <= 64; ++h) sizes.push_back(TPoint{w, h});
    }
    for (TPoint thin :
         {TPoint{638, 8}, TPoint{640, 11}, TPoint{640, 1}, TPoint{14, 480}, TPoint{1, 480}, TPoint{300, 3}}) {
        sizes.push_back(thin);
    }
    for (const TPoint size : sizes) {
        SCOPED_TRACE(::testing::Message() << size.X << "x" << size.Y);
        const TBitmapX picture(size.X, size.Y, New);

        TBitmapX surface(size.X, size.Y, Old);
        RunReveal(RevealKind::Shards, surface, 0, 0, picture, 0, 0, &StoredControl);
        ASSERT_EQ(Missing(surface, New), 0) << "reveal";

        raster::Bitmap window(size.X, size.Y);
        RunCanvasReveal(RevealKind::Shards, window.GetCanvas(), 0, 0, picture, 0, 0, nullptr);
        ASSERT_EQ(Missing(window, New), 0) << "canvas";
        ASSERT_FALSE(window.GetCanvas().Clip().has_value());

        TBitmapX cleared(size.X, size.Y, New);
        ClearWithEffect(cleared, 16, 0, 0, Old, &StoredControl);
        ASSERT_EQ(Missing(cleared, Old), 0) << "clear";
    }
}

}  // namespace
}  // namespace kibbo
