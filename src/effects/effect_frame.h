#pragma once
// What every stepwise effect shares: the frame's deadline (taken before the frame is drawn and
// released on every exit), the skip test, the repaint, the wait that pumps, and the savers that
// put a canvas's clip region, pen and brush back however the effect ends.
//
// A frame observer lets tests and tools look at an effect frame by frame: it is called once per
// frame, when the frame is drawn and shown, just before the frame's wait.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/raster/canvas.h"
#include "platform/raster/region.h"
#include "base/types.h"

namespace kibbo {
namespace platform {
class Form;
}
namespace raster {
class Bitmap;
}
}  // namespace kibbo

namespace kibbo::effects {

using FrameObserver = std::function<void()>;
// Installs an observer (an empty one removes it) and answers the one it replaces.
FrameObserver SetFrameObserver(FrameObserver observer);

// Installs an observer for the life of the scope.
class ScopedFrameObserver {
public:
    explicit ScopedFrameObserver(FrameObserver observer) : Previous(SetFrameObserver(std::move(observer))) {}
    ~ScopedFrameObserver() { SetFrameObserver(std::move(Previous)); }
    ScopedFrameObserver(const ScopedFrameObserver&) = delete;
    ScopedFrameObserver& operator=(const ScopedFrameObserver&) = delete;

private:
    FrameObserver Previous;
};

// One frame's deadline slot. Taken when the frame begins, so that a frame lasts its wait or as
// long as its drawing, whichever is longer; freed by Wait, by Cancel, or when the frame is left
// any other way (an exception included).
class FrameDeadline {
public:
    explicit FrameDeadline(int32_t waitMs);
    ~FrameDeadline();
    FrameDeadline(const FrameDeadline&) = delete;
    FrameDeadline& operator=(const FrameDeadline&) = delete;

    // Tells the observer that the frame is done, then waits for the deadline.
    void Wait(bool pump = true);
    void Cancel();

private:
    int32_t Slot = -1;
};

// The skip test: the latch is armed and Enter or the left button is down (no cancel keys).
bool SkipRequested();

void RepaintControl(platform::Form* control);
// Handles the pending window messages once.
void PumpMessages();

// Puts the canvas's clip region back as it was, on every exit.
class ClipSaver {
public:
    explicit ClipSaver(raster::Canvas& canvas) : StoredCanvas(canvas), Saved(canvas.Clip()) {}
    ~ClipSaver() { StoredCanvas.SetClip(Saved); }
    ClipSaver(const ClipSaver&) = delete;
    ClipSaver& operator=(const ClipSaver&) = delete;
    void Restore() { StoredCanvas.SetClip(Saved); }

private:
    raster::Canvas& StoredCanvas;
    std::optional<raster::Region> Saved;
};

// Puts the canvas's pen and brush back as they were.
class PenBrushSaver {
public:
    explicit PenBrushSaver(raster::Canvas& canvas)
        : StoredCanvas(canvas), StoredPen(canvas.GetPen()), StoredBrush(canvas.GetBrush()) {}
    ~PenBrushSaver() {
        StoredCanvas.GetPen() = StoredPen;
        StoredCanvas.GetBrush() = StoredBrush;
    }
    PenBrushSaver(const PenBrushSaver&) = delete;
    PenBrushSaver& operator=(const PenBrushSaver&) = delete;

private:
    raster::Canvas& StoredCanvas;
    raster::Pen StoredPen;
    raster::Brush StoredBrush;
};

// The clip box of a canvas: the bounding box of its clip region, or its whole bitmap.
TRect ClipBox(raster::Canvas& canvas);

// Picks parts in random order, each once: Next answers a number below the count that has not
// been answered before (drawn uniformly, drawn again while taken).
class RandomOrder {
public:
    explicit RandomOrder(int64_t count);
    int64_t Count() const { return int64_t(Done.size()); }
    // -1 once every part has been picked.
    int64_t Next();

private:
    std::vector<uint8_t> Done;
    int64_t StoredLeft = 0;
};

// The disc of radius r about (cx, cy), as the platform's rounded-rectangle region whose corner
// ellipse is its whole size; empty for r <= 0.
raster::Region DiscRegion(int32_t cx, int32_t cy, int32_t r);
// The ring between the discs of radius outer and inner (exclusive-or of the two).
raster::Region RingRegion(int32_t cx, int32_t cy, int32_t outer, int32_t inner);
// Rings needed to cover a w x h area from its middle with rings `width` pixels wide: the
// whole number nearest to the half diagonal in ring widths, halves to even.
int32_t RingCountFor(double halfWidthInRings, double halfHeightInRings);

}  // namespace kibbo::effects
