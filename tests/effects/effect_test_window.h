#pragma once
// A headless game window for the effect and menu tests (see common/headless_window.h): a 640x480
// back buffer that the window's paint shows, mouse moves that set the mouse state, and a record
// of every effect frame (taken by the frame observer just before the frame's wait) so that tests
// can count frames and look at each one.
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "common/headless_window.h"
#include "content/fixtures.h"
#include "effects/effect_frame.h"
#include "graphics/bitmap_x.h"
#include "platform/application.h"
#include "platform/system.h"
#include "runtime/input.h"
#include "runtime/runtime.h"
#include "runtime/runtime_state.h"

namespace kibbo::testing {

namespace headless = platform::headless;

class EffectWindow : public HeadlessWindowTest {
protected:
    void SetUp() override {
        InstallHeadless();
        platform::SeedRandom(12345);
        MakeGameForm();
        BackBuffer = std::make_unique<TBitmapX>(640, 480, TColor(0));
        StoredForm->OnPaint = [this] {
            ++Paints;
            auto to = StoredForm->Framebuffer().Pixels();
            auto from = BackBuffer->Pixels();
            if (to.size() == from.size()) std::memcpy(to.data(), from.data(), to.size());
            if (StoredOnPaint) StoredOnPaint();
        };
        StoredForm->OnMouseMove = [](TShiftState shift, int32_t x, int32_t y) {
            Runtime().MouseShift = shift;
            Runtime().MousePos = {x, y};
        };
        ShowMainForm("effect test");
        StartRuntime("/nonexistent/");
        // The first paint of the new window, so that none is pending when a test draws on the
        // window's canvas.
        Pump();
        Paints = 0;
        Observer = std::make_unique<effects::ScopedFrameObserver>([this] {
            FrameTimes.push_back(Now());
            if (OnFrame) OnFrame(int(FrameTimes.size()) - 1);
        });
    }

    void TearDown() override {
        Observer.reset();
        EndRuntime();
        CloseWindow();
    }

    int Frames() const { return int(FrameTimes.size()); }
    void ResetCounts() {
        FrameTimes.clear();
        Paints = 0;
    }

    // Input at a virtual time.
    void PressAt(uint32_t ms, MouseButton button, int32_t x = 10, int32_t y = 10) {
        Backend->ScheduleEvent(ms, MouseEvent(platform::InputEvent::Kind::MouseDown, button, x, y));
    }
    void ReleaseAt(uint32_t ms, MouseButton button, int32_t x = 10, int32_t y = 10) {
        Backend->ScheduleEvent(ms, MouseEvent(platform::InputEvent::Kind::MouseUp, button, x, y));
    }
    void ClickAt(uint32_t ms, int32_t x, int32_t y, MouseButton button = MouseButton::Left) {
        PressAt(ms, button, x, y);
        ReleaseAt(ms + 50, button, x, y);
    }
    void MoveAt(uint32_t ms, int32_t x, int32_t y) {
        Backend->ScheduleEvent(ms, MouseEvent(platform::InputEvent::Kind::MouseMove, MouseButton::Left, x, y));
    }
    void KeyAt(uint32_t ms, int key, bool down) {
        platform::InputEvent e;
        e.Type = down ? platform::InputEvent::Kind::KeyDown : platform::InputEvent::Kind::KeyUp;
        e.Key = key;
        Backend->ScheduleEvent(ms, e);
    }
    void TapAt(uint32_t ms, int key) {
        KeyAt(ms, key, true);
        KeyAt(ms + 30, key, false);
    }
    // Handles the input due now (a press scheduled at the current time is held afterwards).
    void Pump() { platform::Application::Instance().ProcessMessages(); }

    static platform::InputEvent MouseEvent(platform::InputEvent::Kind kind, MouseButton button, int32_t x, int32_t y) {
        platform::InputEvent e;
        e.Type = kind;
        e.Button = button;
        e.X = x;
        e.Y = y;
        return e;
    }

    std::unique_ptr<TBitmapX> BackBuffer;
    int Paints = 0;
    std::function<void()> StoredOnPaint;
    std::vector<uint32_t> FrameTimes;
    std::function<void(int frame)> OnFrame;
    std::unique_ptr<effects::ScopedFrameObserver> Observer;
};

// Pictures for the tests.
inline std::unique_ptr<TBitmapX> SolidSurface(int32_t w, int32_t h, TColor colour) {
    return content::MakeSurface(w, h, [colour](int32_t, int32_t) { return colour; });
}
// Every pixel different from its neighbours and from black: (x, y) tells itself.
inline std::unique_ptr<TBitmapX> PatternSurface(int32_t w, int32_t h) {
    return content::MakeSurface(w, h, [](int32_t x, int32_t y) {
        return RGBColor(uint8_t(x * 7 + 1), uint8_t(y * 5 + 3), uint8_t(128 + ((x + y) & 63)));
    });
}

// Whether the rectangle of `target` at (x, y) holds `picture`'s rectangle src.
inline bool SameRows(const raster::Bitmap& target, int32_t x, int32_t y, const raster::Bitmap& picture, TRect src) {
    for (int32_t row = src.Top; row < src.Bottom; ++row) {
        if (std::memcmp(target.Row(y + row) + 3 * size_t(x + src.Left), picture.Row(row) + 3 * size_t(src.Left),
                        3 * size_t(src.Width())) != 0) {
            return false;
        }
    }
    return true;
}
inline bool Shows(const raster::Bitmap& target, int32_t x, int32_t y, const raster::Bitmap& picture) {
    return SameRows(target, x, y, picture, TRect{0, 0, picture.Width(), picture.Height()});
}
inline bool LineShown(const raster::Bitmap& target, int32_t x, int32_t y, const raster::Bitmap& picture, int32_t row) {
    return SameRows(target, x, y, picture, TRect{0, row, picture.Width(), row + 1});
}
inline bool ColumnShown(const raster::Bitmap& target, int32_t x, int32_t y, const raster::Bitmap& picture,
                        int32_t column) {
    for (int32_t row = 0; row < picture.Height(); ++row) {
        if (target.GetPixel(x + column, y + row) != picture.GetPixel(column, row)) return false;
    }
    return true;
}
inline bool SameBitmap(const raster::Bitmap& a, const raster::Bitmap& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::memcmp(a.Pixels().data(), b.Pixels().data(), a.Pixels().size()) == 0;
}
inline bool AllColour(const raster::Bitmap& a, TColor colour) {
    for (int32_t y = 0; y < a.Height(); ++y) {
        for (int32_t x = 0; x < a.Width(); ++x) {
            if (a.GetPixel(x, y) != colour) return false;
        }
    }
    return true;
}

}  // namespace kibbo::testing
