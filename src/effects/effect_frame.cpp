/*
 * Paces an animated effect frame by frame and works out the random picks and clip shapes it draws
 * with. A frame takes a timer slot on construction and is drawn, then Wait calls the one shared
 * observer and sits out the rest of the slot. Cancel or the destructor frees a slot that was never
 * waited on.
 */
#include "effects/effect_frame.h"

#include <cmath>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/raster/bitmap.h"
#include "platform/system.h"
#include "runtime/clock_waits.h"
#include "runtime/input.h"

namespace kibbo::effects {

namespace {
FrameObserver& Observer() {
    static FrameObserver observer;
    return observer;
}
}  // namespace

FrameObserver SetFrameObserver(FrameObserver observer) {
    FrameObserver previous = std::move(Observer());
    Observer() = std::move(observer);
    return previous;
}

FrameDeadline::FrameDeadline(int32_t waitMs) : Slot(StartTimer(waitMs)) {}

FrameDeadline::~FrameDeadline() { Cancel(); }

void FrameDeadline::Wait(bool pump) {
    if (Observer()) Observer()();
    // The slot is given up before the wait: handlers run inside it and may take slots of their own.
    const int32_t slot = Slot;
    // With -1 stored, the destructor's Cancel leaves this slot alone, even when a handler throws
    // out of the wait.
    Slot = -1;
    WaitTimer(slot, pump);
}

void FrameDeadline::Cancel() {
    if (Slot >= 0) CancelTimer(Slot);
    Slot = -1;
}

bool SkipRequested() { return SkipArmed() && PollConfirm(false); }

void RepaintControl(platform::Form* control) {
    if (control) control->Repaint();
}

void PumpMessages() { platform::Application::Instance().ProcessMessages(); }

TRect ClipBox(raster::Canvas& canvas) {
    if (canvas.Clip()) return canvas.Clip()->BoundingBox();
    return TRect{0, 0, canvas.Target().Width(), canvas.Target().Height()};
}

RandomOrder::RandomOrder(int64_t count) : Done(size_t(count > 0 ? count : 0), 0), StoredLeft(count > 0 ? count : 0) {}

int64_t RandomOrder::Next() {
    if (StoredLeft <= 0) return -1;
    const int64_t count = Count();
    int64_t i = 0;
    // The generator takes a 32-bit range; the part counts here stay far below it.
    do {
        // StoredLeft above zero means a free part exists for the draws to hit; the last of 4 parts
        // takes 4 draws on average.
        i = platform::RandomInt(int32_t(count));
    } while (Done[size_t(i)]);
    Done[size_t(i)] = 1;
    --StoredLeft;
    return i;
}

raster::Region DiscRegion(int32_t cx, int32_t cy, int32_t r) {
    if (r <= 0) return raster::Region();
    return raster::Region::RoundRect(TRect{cx - r, cy - r, cx + r, cy + r}, 2 * r, 2 * r);
}

raster::Region RingRegion(int32_t cx, int32_t cy, int32_t outer, int32_t inner) {
    raster::Region ring = DiscRegion(cx, cy, outer);
    // An inner radius of zero or less adds an empty region, leaving the full disc.
    ring.CombineWith(DiscRegion(cx, cy, inner), raster::Combine::Xor);
    return ring;
}

int32_t RingCountFor(double halfWidthInRings, double halfHeightInRings) {
    const double n =
        std::nearbyint(std::sqrt(halfWidthInRings * halfWidthInRings + halfHeightInRings * halfHeightInRings));
    // Bounded before the cast, since converting a double beyond int32_t is undefined. Halves of
    // 1.5 and 2 give 2.5, which rounds to 2.
    return n > 2147483647.0 ? 2147483647 : int32_t(n);
}

}  // namespace kibbo::effects
