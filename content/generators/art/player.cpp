/*
 * Paints one 36x48 picture of the player from a pose, working from back to front. The entry point
 * puts the floor shadow down first, then hands the frame to the side view or to the shared front
 * and back view. Those build the body from separately outlined layers, so the order of the calls
 * decides what covers what. Coordinates are written for a standing figure and shifted by offsets
 * taken from the pose. The left view is the right view mirrored. Colours come from one shared set
 * of ramps, where a higher index is a lighter shade.
 */
#include "player.h"

#include <cmath>

#include "palette.h"

namespace kibbo::art {
namespace {

namespace P = palette;

// Five shades for each material, indexed 0 to 4; the drawing code picks lower indices for far or
// shaded parts and higher ones for lit edges.
struct Ramps {
    // Skin keeps to warm, light shades: the ramp's deep plum end would read as a flushed face.
    Ramp Skin = {Hex(0xD9906E), Hex(0xEAAA82), P::Skin, Hex(0xFCDCB8), Hex(0xFFEAD2)};
    Ramp Helmet = MakeRamp(P::Helmet);
    Ramp Overalls = MakeRamp(P::Overalls);
    Ramp Shirt = MakeRamp(P::Shirt);
    Ramp Boots = MakeRamp(P::Boots);
    Ramp Hair = MakeRamp(P::Hair);
};

// Built on the first call and then shared for the rest of the run, so the ramps are not computed
// again for each part of each frame.
const Ramps& Colours() {
    static const Ramps ramps;
    return ramps;
}

// A line drawn with a square brush w pixels wide.
void Stroke(Image& image, double x0, double y0, double x1, double y1, int w, Colour c) {
    // One step more than the longer axis needs keeps neighbouring stamps less than a pixel apart,
    // so the line has no gaps. A vertical line of length 5 gets 6 steps and 7 stamps, both ends
    // included.
    const int steps = int(std::ceil(std::max(std::abs(x1 - x0), std::abs(y1 - y0)))) + 1;
    for (int i = 0; i <= steps; ++i) {
        const double t = steps == 0 ? 0 : double(i) / steps;
        // Shifting by half of w - 1 centres the brush on the line. Width 3 at x 10 covers 9..11;
        // an even width cannot centre, and rounding puts the spare pixel on the right, so width 2
        // at x 13 covers 13..14.
        const int x = int(std::lround(x0 + (x1 - x0) * t - (w - 1) / 2.0));
        const int y = int(std::lround(y0 + (y1 - y0) * t - (w - 1) / 2.0));
        image.Fill(x, y, w, w, c);
    }
}

// A head: lit like a ball but only over the middle shades of its ramp.
void SoftSphere(Image& l, double cx, double cy, double rx, double ry, const Ramp& ramp) {
    // Maps the five shade indices onto 1..3, so neither end of the ramp appears on a face.
    static const int soft[5] = {1, 2, 2, 3, 3};
    l.ForEllipse(cx, cy, rx, ry, [&](int x, int y, double nx, double ny) {
        // The height of a unit sphere above this point. Rounding at the rim can push the sum
        // slightly past 1, and the clamp keeps the square root from giving NaN.
        const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
        l.Set(x, y, ramp[size_t(soft[ShadeIndex(nx, ny, nz, x, y, true)])]);
    });
}

// Each part on its own layer with its own outline, so parts read apart where they overlap.
class Figure {
public:
    Figure() : StoredFrame(36, 48) {}
    Image& Frame() { return StoredFrame; }
    template <typename Paint>
    void Part(Paint paint) {
        // The layer is as large as the frame, so paint functions use frame coordinates. The
        // outline must be drawn before the layer is merged: on the merged frame it would ring only
        // the whole figure, and an arm would run into the body behind it.
        Image layer(36, 48);
        paint(layer);
        layer.Outline(P::Outline);
        StoredFrame.Draw(layer, 0, 0);
    }

private:
    Image StoredFrame;
};

// A boot is four rows high with y as its top row; callers pass ground - 3 so that the sole lands
// on the ground row. With heel set it shows a plain band instead of the toe's shine, and toeRight
// then has no effect.
void Boot(Image& l, int x, int y, int w, bool toeRight, bool heel) {
    const Ramp& b = Colours().Boots;
    l.Fill(x, y, w, 4, b[2]);
    l.Fill(x, y, w, 1, b[1]);
    l.Fill(x, y + 3, w, 1, b[0]);
    if (heel) {
        l.Fill(x + 1, y + 1, w - 2, 1, b[1]);
    } else {
        l.Set(toeRight ? x + w - 2 : x + 1, y + 1, b[4]);
        l.Set(toeRight ? x + w - 3 : x + 2, y + 1, b[3]);
    }
}

void Arm(Image& l, double sx, double sy, double hx, double hy, bool far) {
    const Ramps& r = Colours();
    const double len = std::hypot(hx - sx, hy - sy);
    // The sleeve is a fixed 2.5 pixels, given as a share of the arm: an arm of length 5 is half
    // sleeve, and one of 2.5 or less is all sleeve. The inner limit avoids dividing by zero when
    // hand and shoulder meet.
    const double sleeve = std::min(1.0, 2.5 / std::max(1.0, len));
    Stroke(l, sx, sy, hx, hy, 3, far ? r.Skin[1] : r.Skin[2]);
    Stroke(l, sx, sy, sx + (hx - sx) * sleeve, sy + (hy - sy) * sleeve, 3, far ? r.Shirt[1] : r.Shirt[3]);
    // The hand goes on last, or the sleeve of a short arm would cover it.
    l.Fill(int(std::lround(hx)) - 1, int(std::lround(hy)) - 1, 3, 3, far ? r.Skin[1] : r.Skin[3]);
}

// x is the left column of a two-pixel eye and y its top row. Happy wins over Blink when both are
// set. With both false only rightX is used, so the side view can pass 0 for leftX.
void Eyes(Image& l, int leftX, int rightX, int y, const Pose& pose, bool both) {
    for (int i = 0; i < (both ? 2 : 1); ++i) {
        const int x = i == 0 ? (both ? leftX : rightX) : rightX;
        if (pose.Happy) {
            l.Set(x - 1, y + 2, P::Ink);
            l.Set(x, y + 1, P::Ink);
            l.Set(x + 1, y + 1, P::Ink);
            l.Set(x + 2, y + 2, P::Ink);
        } else if (pose.Blink) {
            l.Fill(x - 1, y + 2, 3, 1, P::Ink);
        } else {
            l.Fill(x, y, 2, 3, P::Ink);
            l.Set(x, y, P::White);
        }
    }
}

// Hands for the front and back views, viewer's left first.
struct Hands {
    // Positions for an unshifted body; callers add the body offset to the rows. The side view
    // reuses the struct with L as the far hand and R as the near one.
    double LX, LY, RX, RY;
};
Hands FrontHands(const Pose& pose) {
    switch (pose.ArmPose) {
        case Arms::Down: return {9, 33, 27, 33};
        case Arms::SwingA: return {10, 31, 27, 33};
        case Arms::SwingB: return {9, 34, 26, 31};
        // Seen from behind, pushing hands reach up beside the head, which is painted later and
        // overlaps them; seen from the front they come down over the overalls.
        case Arms::Push: return pose.Face == Facing::Up ? Hands{8, 15, 28, 15} : Hands{14, 36, 22, 36};
        case Arms::Cheer: return {5, 19, 31, 19};
        case Arms::Hips: return {11, 34, 25, 34};
    }
    return {9, 33, 27, 33};
}

void DrawFrontOrBack(Figure& f, const Pose& pose) {
    const Ramps& r = Colours();
    const bool back = pose.Face == Facing::Up;
    // The boots' sole row follows Lift alone, so bobbing and crouching leave the feet planted and
    // change the length of the legs.
    const int ground = 43 - pose.Lift;
    // Rows grow downward, so Lift and Bob raise the body and Crouch lowers it. With Lift 2 and Bob
    // 1, body is -3, the hip is row 33 and the soles are at row 41.
    const int body = -pose.Lift - pose.Bob + pose.Crouch + (pose.ArmPose == Arms::Push && !back ? 1 : 0);
    const int hip = 36 + body;
    const Hands hands = FrontHands(pose);
    const bool armsInFront = pose.ArmPose == Arms::Push && !back;

    // Legs and boots; a stride lifts one foot.
    f.Part([&](Image& l) {
        for (int side = 0; side < 2; ++side) {
            const int x = side == 0 ? 13 : 19;
            const int raise = (pose.Stride == 1 && side == 0) || (pose.Stride == -1 && side == 1) ? 2 : 0;
            const int bootY = ground - 3 - raise;
            // A standing leg is 4 rows, from hip 36 to boot top 40. A deep crouch or a raised foot
            // can bring the hip to the boot top or below it, and the minimum of 1 keeps the height
            // positive.
            l.Fill(x, hip, 4, std::max(1, bootY - hip), r.Overalls[1]);
            l.Fill(x, hip, 1, std::max(1, bootY - hip), r.Overalls[2]);
            Boot(l, side == 0 ? x - 1 : x, bootY, 5, side == 1, back);
        }
    });
    // Arms behind the body when they hang or swing at the sides.
    auto arms = [&]() {
        f.Part([&](Image& l) {
            // A bent arm takes two strokes: shoulder to an elbow held out at column 7 or 29, then
            // back in to the hand. The body is painted afterwards and hides most of the hands.
            if (pose.ArmPose == Arms::Hips) {
                Arm(l, 10, 28 + body, 7, 31 + body, false);
                Stroke(l, 7, 31 + body, hands.LX, hands.LY + body, 3, r.Skin[2]);
                Arm(l, 26, 28 + body, 29, 31 + body, false);
                Stroke(l, 29, 31 + body, hands.RX, hands.RY + body, 3, r.Skin[2]);
                return;
            }
            Arm(l, 10, 28 + body, hands.LX, hands.LY + body, false);
            Arm(l, 26, 28 + body, hands.RX, hands.RY + body, false);
        });
    };
    if (!armsInFront) arms();
    // Body: shirt, overalls with straps (crossed on the back).
    f.Part([&](Image& l) {
        l.Fill(11, 27 + body, 14, 10, r.Shirt[2]);
        l.Fill(11, 27 + body, 1, 10, r.Shirt[3]);
        l.Fill(24, 27 + body, 1, 10, r.Shirt[1]);
        // The top corners are cut after the side shading, which would fill them again, and before
        // the outline, which then follows the rounded shoulders.
        l.Set(11, 27 + body, Clear);
        l.Set(24, 27 + body, Clear);
        l.Fill(11, 33 + body, 14, 4, r.Overalls[2]);
        l.Fill(11, 33 + body, 1, 4, r.Overalls[3]);
        l.Fill(24, 33 + body, 1, 4, r.Overalls[1]);
        if (back) {
            Stroke(l, 13, 27 + body, 21, 33 + body, 2, r.Overalls[2]);
            Stroke(l, 22, 27 + body, 14, 33 + body, 2, r.Overalls[1]);
            l.Fill(15, 34 + body, 6, 2, r.Overalls[1]);
        } else {
            l.Fill(14, 29 + body, 8, 4, r.Overalls[2]);
            l.Fill(14, 29 + body, 8, 1, r.Overalls[3]);
            l.Fill(13, 27 + body, 1, 3, r.Overalls[2]);
            l.Fill(22, 27 + body, 1, 3, r.Overalls[2]);
            l.Fill(16, 31 + body, 4, 2, r.Overalls[1]);
            l.Set(14, 29 + body, P::Gold);
            l.Set(21, 29 + body, P::Gold);
        }
    });
    if (armsInFront) arms();
    // Head, then the helmet over it.
    f.Part([&](Image& l) {
        SoftSphere(l, 18, 18 + body, 9.5, 8.5, r.Skin);
        if (back) {
            l.ForEllipse(18, 18 + body, 9.5, 8.5, [&](int x, int y, double nx, double ny) {
                // Hair begins just above the middle of the head, where the lower brim of the back
                // view hides its edge, and stops short of both sides so that a little skin shows
                // there.
                if (ny > -0.1 && std::abs(nx) < 0.86) l.Set(x, y, ny > 0.6 ? r.Hair[1] : r.Hair[2]);
            });
        } else {
            Eyes(l, 14, 21, 19 + body, pose, true);
            l.Set(12, 23 + body, P::Cheek);
            l.Set(13, 23 + body, P::Cheek);
            l.Set(23, 23 + body, P::Cheek);
            l.Set(24, 23 + body, P::Cheek);
            const Colour mouth = Hex(0x8A3434);
            if (pose.Happy) {
                l.Set(16, 23 + body, mouth);
                l.Fill(17, 24 + body, 2, 1, mouth);
                l.Set(19, 23 + body, mouth);
            } else {
                l.Fill(17, 24 + body, 2, 1, mouth);
            }
        }
    });
    f.Part([&](Image& l) {
        // The helmet reaches two rows lower at the back. The dome is cut off at this row and the
        // brim fills this row and the next, while the ridge's height is taken from it so that it
        // ends right at the brim.
        const int brim = back ? 18 : 16;
        l.ForEllipse(18, 16.5 + body, 10.5, back ? 9.5 : 8.5, [&](int x, int y, double nx, double ny) {
            if (y >= brim + body) return;
            const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
            l.Set(x, y, r.Helmet[size_t(ShadeIndex(nx, ny, nz, x, y, true))]);
        });
        l.Fill(7, brim + body, 22, 2, r.Helmet[1]);
        l.Fill(7, brim + body, 22, 1, r.Helmet[3]);
        l.Fill(17, 8 + body, 2, brim - 8, r.Helmet[3]);  // the ridge
        if (!back) {
            l.Ellipse(18, 12 + body, 2.6, 2.4, Hex(0x3A3E4C));
            l.Ellipse(18, 12 + body, 1.7, 1.5, P::Cream);
            l.Set(17, 11 + body, P::White);
        }
    });
}

void DrawSide(Figure& f, const Pose& pose) {
    const Ramps& r = Colours();
    const int ground = 43 - pose.Lift;
    const int body = -pose.Lift - pose.Bob + pose.Crouch;
    const int lean = pose.Lean;
    const int hip = 36 + body;

    // Far leg, then near leg: a stride puts one forward and one back.
    auto leg = [&](bool nearLeg) {
        f.Part([&](Image& l) {
            int footX = nearLeg ? 18 : 16;
            // A positive stride puts the near foot forward and the far one back, a negative one
            // the reverse: with Stride 1 the near foot moves from 18 to 22 and the far foot from
            // 16 to 12.
            if (pose.Stride != 0) footX += (nearLeg == (pose.Stride > 0)) ? 4 : -4;
            const int bootY = ground - 3;
            // The hip takes half of the lean and the feet none, so the legs slant to join a
            // leaning body to planted boots.
            Stroke(l, 17 + lean / 2.0 + (nearLeg ? 1 : -1), hip, footX + 1, bootY - 1, 4,
                   nearLeg ? r.Overalls[2] : r.Overalls[0]);
            Boot(l, footX - 1, bootY, 6, true, false);
            if (!nearLeg)
                for (int y = bootY; y < bootY + 4; ++y)
                    for (int x = footX - 1; x < footX + 5; ++x) l.Tint(x, y, P::Outline, 0.3);
        });
    };
    // The order is far leg, far arm, near leg, body, head, helmet, near arm; moving a call changes
    // which limb passes in front.
    leg(false);
    Hands hands{};
    // In the swinging poses the two hands go to opposite sides of the body: SwingA has the far
    // hand back and the near one forward, SwingB the reverse.
    switch (pose.ArmPose) {
        case Arms::Down: hands = {17, 33, 17, 33}; break;
        case Arms::SwingA: hands = {14, 33, 21, 33}; break;
        case Arms::SwingB: hands = {22, 34, 13, 34}; break;
        case Arms::Push: hands = {30, 28, 31, 30}; break;
        case Arms::Cheer: hands = {14, 18, 22, 18}; break;
        case Arms::Hips: hands = {14, 34, 14, 34}; break;
    }
    // The far arm, behind the body.
    f.Part([&](Image& l) { Arm(l, 17 + lean, 28 + body, hands.LX + lean, hands.LY + body, true); });
    leg(true);
    f.Part([&](Image& l) {
        l.Fill(13 + lean, 27 + body, 11, 10, r.Shirt[2]);
        l.Fill(13 + lean, 27 + body, 1, 10, r.Shirt[3]);
        l.Set(13 + lean, 27 + body, Clear);
        l.Set(23 + lean, 27 + body, Clear);
        l.Fill(13 + lean, 33 + body, 11, 4, r.Overalls[2]);
        l.Fill(19 + lean, 29 + body, 5, 4, r.Overalls[2]);
        l.Fill(19 + lean, 29 + body, 5, 1, r.Overalls[3]);
        l.Fill(18 + lean, 27 + body, 1, 3, r.Overalls[2]);
        l.Set(19 + lean, 29 + body, P::Gold);
    });
    f.Part([&](Image& l) {
        const double cx = 18 + lean;
        SoftSphere(l, cx, 18 + body, 9, 8.5, r.Skin);
        // Hair at the back of the head, an ear, an eye and a nose toward the front.
        l.ForEllipse(cx, 18 + body, 9, 8.5, [&](int x, int y, double nx, double ny) {
            if (nx < -0.35 && ny > -0.3) l.Set(x, y, ny > 0.55 ? r.Hair[1] : r.Hair[2]);
        });
        l.Fill(int(cx) - 2, 20 + body, 2, 3, r.Skin[1]);
        Eyes(l, 0, int(cx) + 5, 19 + body, pose, false);
        l.Set(int(cx) + 9, 21 + body, r.Skin[2]);
        l.Set(int(cx) + 9, 22 + body, r.Skin[1]);
        l.Set(int(cx) + 3, 23 + body, P::Cheek);
        l.Set(int(cx) + 4, 23 + body, P::Cheek);
        l.Fill(int(cx) + 6, 24 + body, pose.Happy ? 2 : 1, 1, Hex(0x8A3434));
    });
    f.Part([&](Image& l) {
        const double cx = 18 + lean;
        l.ForEllipse(cx, 16.5 + body, 10, 8.5, [&](int x, int y, double nx, double ny) {
            if (y >= 16 + body) return;
            const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
            l.Set(x, y, r.Helmet[size_t(ShadeIndex(nx, ny, nz, x, y, true))]);
        });
        // The brim is off centre on purpose, 7 columns behind cx and 11 ahead of it, which makes a
        // peak over the face.
        l.Fill(int(cx) - 7, 16 + body, 19, 2, r.Helmet[1]);
        l.Fill(int(cx) - 7, 16 + body, 19, 1, r.Helmet[3]);
        l.Fill(int(cx) + 6, 10 + body, 3, 4, Hex(0x3A3E4C));
        l.Fill(int(cx) + 7, 11 + body, 2, 2, P::Cream);
    });
    // The near arm, in front of the body.
    f.Part([&](Image& l) { Arm(l, 18 + lean, 28 + body, hands.RX + lean, hands.RY + body, false); });
}

}  // namespace

Image DrawPlayer(const Pose& pose) {
    Figure figure;
    if (pose.Shadow) {
        // The shadow stays on the floor and shrinks by 6% for each row of Lift: at Lift 5 its
        // half-width goes from 9 to 6.3. The factor stays positive up to Lift 16.
        const double shrink = 1.0 - 0.06 * pose.Lift;
        figure.Frame().ForEllipse(18.5, 43.5, 9 * shrink, 2.5 * shrink,
                                  [&](int x, int y, double, double) { figure.Frame().Set(x, y, P::FloorShadow); });
    }
    if (pose.Face == Facing::Right || pose.Face == Facing::Left) {
        DrawSide(figure, pose);
        // The shadow sits under the feet whichever way the figure faces; only the figure mirrors.
        if (pose.Face == Facing::Left) {
            Image mirrored = figure.Frame().Mirrored();
            Image out(36, 48);
            // Mirroring sends column i to 35 - i, and drawing one column to the right makes that
            // 36 - i. Column 18, the middle of the figure and its shadow, therefore stays in place
            // instead of jumping a pixel when the player turns.
            out.Draw(mirrored, 1, 0);
            return out;
        }
        return figure.Frame();
    }
    DrawFrontOrBack(figure, pose);
    return figure.Frame();
}

}  // namespace kibbo::art
