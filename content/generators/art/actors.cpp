// The actor sheet (AParts): 10 frames a row, each 36x48, frame n at ((n mod 10)*36, (n div 10)*48).
//
//   0-7     walks: 0,1 down; 2,3 up; 4,5 right; 6,7 left (0, 2, 4, 6 keep the standing
//           figure's top and bottom 12 rows: the game restores those bands from them)
//   8, 9    waiting (hands on the hips; 9 blinks and taps a foot)
//   10-17   pushes: 10,11 down; 12,13 up; 14,15 right; 16,17 left
//   18      the chain bomb moving
//   20-25   stage clear: crouch, jump, cheering right, front, left, back
//   30-34   the end of a blast: smoke clearing to floor (bombs, breakable walls)
//   35-39   dust clearing to the closed exit;  40-44 to the open exit;  45-49 to the key
//   50-54   breakable block bursting;  55-59 exit block;  60-64 key block
//   65-89   the five bombs bursting, five frames each
//   90-94   the chain bomb bursting
//   95-99   the exit opening (99 is the open exit)
//   100-104 the player going down the open exit
//   105-109 the five bombs moving
//   110-114 dust clearing to floor (blocks, chain bomb)
//   115-118 standing: down, up, right, left
//   120-124 breakable wall 9 falling;  125-129 breakable wall 10
// Every frame drawn in place of a cell (blasts, the exit) is opaque over the cell's floor,
// because the game draws it over the frame before without redrawing the cell.
#include <cmath>

#include "actors.h"
#include "palette.h"
#include "pieces.h"
#include "player.h"

namespace kibbo::art {
namespace {

namespace P = palette;

constexpr int FramesPerRow = 10;
constexpr int FrameRows = 13;

void Put(Image& sheet, int frame, const Image& picture) {
    sheet.Draw(picture, (frame % FramesPerRow) * CellWidth, (frame / FramesPerRow) * CellHeight);
}

Image Floor() {
    Image f(CellWidth, CellHeight);
    DrawFloor(f, 0, 0);
    return f;
}

// A round cartoon puff of smoke or dust, lit from the top left and outlined.
void Puffs(Image& frame, const std::vector<std::array<double, 3>>& puffs, const Ramp& ramp, bool outline = true) {
    Image layer(CellWidth, CellHeight);
    for (const auto& [x, y, r] : puffs)
        if (r >= 0.8) layer.Sphere(x, y, r, r * 0.9, ramp, false);
    if (outline) layer.Outline(Mix(ramp[0], P::Outline, 0.5));
    frame.Draw(layer, 0, 0);
}

// Puffs in a ring round the cell's middle, spread and sized by t.
std::vector<std::array<double, 3>> Ring(double cx, double cy, double spread, double size, int count, double turn) {
    std::vector<std::array<double, 3>> out;
    for (int i = 0; i < count; ++i) {
        const double a = turn + i * 6.28318 / count;
        out.push_back(
            {cx + std::cos(a) * spread, cy + std::sin(a) * spread * 0.8, size * (0.8 + 0.4 * ((i * 7) % 3) / 2)});
    }
    return out;
}

// A fireball: a jagged disc with a white core, a yellow body and an edge in the bomb's colour.
void Fireball(Image& frame, double cx, double cy, double radius, Colour edge, double hollow = 0) {
    const Ramp flame = MakeRamp(edge);
    Image layer(CellWidth, CellHeight);
    for (int y = 0; y < CellHeight; ++y) {
        for (int x = 0; x < CellWidth; ++x) {
            const double dx = x + 0.5 - cx, dy = (y + 0.5 - cy) * 1.1;
            const double a = std::atan2(dy, dx);
            const double jag = radius * (0.82 + 0.18 * std::sin(a * 7 + radius) + 0.08 * std::sin(a * 13));
            const double d = std::hypot(dx, dy);
            if (d > jag || d < hollow) continue;
            const double t = d / jag;
            Colour c = t < 0.35 ? P::White : t < 0.6 ? P::Spark : t < 0.8 ? flame[3] : flame[2];
            if (hollow > 0 && d < hollow + 2) c = flame[3];
            layer.Set(x, y, c);
        }
    }
    layer.Outline(flame[0]);
    frame.Draw(layer, 0, 0);
}

// Short bright rays from the middle.
void Rays(Image& frame, double cx, double cy, double inner, double outer, Colour c) {
    for (int i = 0; i < 8; ++i) {
        const double a = i * 0.785398 + 0.39;
        frame.Line(int(cx + std::cos(a) * inner), int(cy + std::sin(a) * inner), int(cx + std::cos(a) * outer),
                   int(cy + std::sin(a) * outer), c);
    }
}

// Flying bits of a burst block: small outlined chips thrown outward and falling.
void Chips(Image& frame, double t, const Ramp& ramp, uint32_t seed) {
    Image layer(CellWidth, CellHeight);
    for (int i = 0; i < 9; ++i) {
        const double a = Noise(i, 0, seed) * 6.28318;
        const double speed = 8 + Noise(i, 1, seed) * 10;
        const double x = 18 + std::cos(a) * speed * t;
        const double y = 28 + std::sin(a) * speed * t * 0.8 + 14 * t * t;
        const int w = 2 + int(Noise(i, 2, seed) * 3 * (1.2 - t)), h = 2 + int(Noise(i, 3, seed) * 2);
        layer.Fill(int(x), int(y), w, h, ramp[2]);
        layer.Fill(int(x), int(y), w, 1, ramp[4]);
    }
    layer.Outline(P::Outline);
    frame.Draw(layer, 0, 0);
}

// Embers: single bright pixels drifting up.
void Embers(Image& frame, double t, uint32_t seed, int count) {
    for (int i = 0; i < count; ++i) {
        const int x = 4 + int(Noise(i, 5, seed) * 28);
        const int y = 44 - int(Noise(i, 6, seed) * 20) - int(t * 10);
        frame.Set(x, y, (i & 1) ? P::Spark : P::Flame);
    }
}

const Ramp& Smoke() {
    static const Ramp ramp = MakeRamp(Hex(0x9A96A4));
    return ramp;
}
const Ramp& Dust() {
    static const Ramp ramp = MakeRamp(Hex(0xC8B08A));
    return ramp;
}

// The base a clearing frame stands on: floor, an exit or the key.
enum class Leaves { Floor, ClosedExit, OpenExit, Key };
Image Base(Leaves leaves, double t) {
    Image f(CellWidth, CellHeight);
    switch (leaves) {
        case Leaves::Floor: DrawFloor(f, 0, 0); break;
        case Leaves::ClosedExit: DrawExit(f, 0, 0, 0, false); break;
        case Leaves::OpenExit: DrawExit(f, 0, 0, 1, true); break;
        case Leaves::Key:
            DrawFloor(f, 0, 0);
            f.Ellipse(19, 43, 7 * t, 2.5 * t, P::FloorShadow);
            DrawKeyItem(f, 0, 0, int(std::lround((1 - t) * 8)));
            break;
    }
    return f;
}

// Frame i (0..4) of a cloud thinning away over what the blast left.
Image Clearing(int i, Leaves leaves, const Ramp& ramp, bool embers) {
    const double t = (i + 1) / 5.0;
    Image f = Base(leaves, t);
    const double size = 7.5 * (1 - t) + 1.2;
    Puffs(f, Ring(18, 30, 9 + 5 * t, size, 6, t * 1.3), ramp);
    if (i < 3) Puffs(f, {{18, 30 - 4 * t, size * 1.1}}, ramp);
    if (embers) Embers(f, t, 40 + uint32_t(i), 6 - i);
    if (i == 4 && leaves == Leaves::Floor) {
        // A faint scorch where it went off.
        f.ForEllipse(18, 31, 9, 6, [&](int x, int y, double, double) {
            if (Bayer(x, y) < 0.25) f.Tint(x, y, P::FloorDeep, 0.5);
        });
    }
    return f;
}

// Frame i (0..4) of a coloured bomb going off.
Image BombBurst(int i, int colour) {
    Image f = Floor();
    const Colour c = P::BombColours[colour];
    switch (i) {
        case 0:
            DrawBallShadow(f, 0, 0);
            DrawBombBall(f, 0, 0, colour, 0.55, 1);
            break;
        case 1:
            DrawBallShadow(f, 0, 0, 1.1);
            DrawBombBall(f, 0, 0, colour, 0.9, 2.5);
            Rays(f, 18, 29, 15, 19, P::Spark);
            break;
        case 2: Fireball(f, 18, 28, 15, c); break;
        case 3:
            Fireball(f, 18, 27, 17.5, c, 6);
            Chips(f, 0.7, MakeRamp(c), 7 + uint32_t(colour));
            break;
        default:
            Puffs(f, Ring(18, 28, 11, 5.5, 6, 0.4), MakeRamp(Mix(c, Hex(0x9A96A4), 0.55)));
            Embers(f, 0.3, 9 + uint32_t(colour), 8);
            break;
    }
    return f;
}

// The chain bomb: a flash, then a blast that shoots out in the four directions it passes on.
Image ChainBurst(int i) {
    Image f = Floor();
    const Colour bolt = Hex(0x7AD8FF);
    switch (i) {
        case 0:
            DrawBallShadow(f, 0, 0);
            DrawBombBall(f, 0, 0, ChainBomb, 0.5, 1);
            break;
        case 1:
            DrawBallShadow(f, 0, 0, 1.1);
            DrawBombBall(f, 0, 0, ChainBomb, 0.9, 2.5);
            Rays(f, 18, 29, 15, 19, bolt);
            break;
        case 2:
        case 3: {
            Fireball(f, 18, 29, i == 2 ? 12 : 9, Hex(0x3A8AE0));
            // Jets to the four neighbours.
            const int reach = i == 2 ? 14 : 18;
            Image jets(CellWidth, CellHeight);
            jets.Fill(16, 29 - reach, 4, reach, P::White);
            jets.Fill(16, 29, 4, std::min(reach, 18), P::White);
            jets.Fill(18 - reach, 27, reach, 4, P::White);
            jets.Fill(18, 27, reach, 4, P::White);
            jets.Outline(bolt);
            jets.Outline(Hex(0x2A5AB0));
            f.Draw(jets, 0, 0);
            break;
        }
        default:
            Puffs(f, Ring(18, 29, 11, 5, 6, 0.8), MakeRamp(Mix(Hex(0x8AA2C8), Hex(0xC8B08A), 0.5)));
            Embers(f, 0.3, 19, 6);
            break;
    }
    return f;
}

// Frame i (0..4) of a destructible block bursting.
Image BlockBurst(int i, int kind) {
    Image f = Floor();
    const Colour material = kind == 0 ? P::Wood : kind == 1 ? P::Teal : Hex(0x7A5AB0);
    switch (i) {
        case 0: DrawBlock(f, 0, 0, kind, 0.3, 0.45); break;
        case 1: DrawBlock(f, 0, 0, kind, 1.0, 0.15); break;
        case 2:
            Puffs(f, {{18, 30, 9}, {10, 34, 6}, {26, 34, 6}}, Dust());
            Chips(f, 0.35, MakeRamp(material), 3 + uint32_t(kind));
            break;
        case 3:
            Puffs(f, Ring(18, 30, 8, 6.5, 5, 0.2), Dust());
            Chips(f, 0.7, MakeRamp(material), 3 + uint32_t(kind));
            break;
        default:
            Puffs(f, Ring(18, 31, 11, 6, 6, 0.6), Dust());
            Chips(f, 1.0, MakeRamp(material), 3 + uint32_t(kind));
            break;
    }
    return f;
}

// Frame i (0..4) of a breakable wall coming down.
Image WallFall(int i, int code) {
    Image f(CellWidth, CellHeight);
    const double damage[5] = {0, 0.25, 0.5, 0.75, 1.0};
    DrawBreakableWall(f, 0, 0, code, damage[i]);
    if (i == 0) {
        f.ForRect(0, 0, CellWidth, CellHeight, [&](int x, int y) {
            if (f.Opaque(x, y)) f.Tint(x, y, P::White, 0.35);
        });
    } else {
        Puffs(f, Ring(18, 40 - 6 * i, 8 + 2 * i, 3 + i, 5, i * 0.7), Dust());
    }
    return f;
}

// The player going down the stairs of the open exit, cut off at its near edge.
Image GoingDown(int i) {
    Image f(CellWidth, CellHeight);
    DrawExit(f, 0, 0, 1, true);
    const int depth[5] = {4, 10, 17, 25, 40};
    Pose pose;
    pose.Happy = true;
    pose.Shadow = false;
    const Image figure = DrawPlayer(pose);
    const int edge = 41;  // the first row of the hatch's near rim
    for (int y = 0; y + depth[i] < edge; ++y)
        for (int x = 0; x < CellWidth; ++x)
            if (figure.Opaque(x, y)) f.Set(x, y + depth[i], figure.Get(x, y));
    if (i >= 3) {
        // A twinkle where the player went.
        const int y = i == 3 ? 20 : 26;
        f.Set(18, y - 2, P::White);
        f.Set(18, y + 2, P::White);
        f.Fill(16, y, 5, 1, P::Spark);
        f.Fill(18, y - 1, 1, 3, P::White);
    }
    return f;
}

}  // namespace

Image ActorSheet() {
    Image sheet(FramesPerRow * CellWidth, FrameRows * CellHeight);
    const Facing facings[4] = {Facing::Down, Facing::Up, Facing::Right, Facing::Left};

    for (int f = 0; f < 4; ++f) {
        Pose stand;
        stand.Face = facings[f];
        Put(sheet, 115 + f, DrawPlayer(stand));
        // Walk: A swings the arms with the feet as they stand; B strides.
        Pose a = stand;
        a.ArmPose = Arms::SwingA;
        Pose b = stand;
        b.ArmPose = Arms::SwingB;
        b.Stride = 1;
        b.Bob = 1;
        Image walkA = DrawPlayer(a);
        const Image standing = DrawPlayer(stand);
        // The bands the game restores from frames 0, 2, 4 and 6 must be the standing figure's.
        for (int y = 0; y < CellHeight; ++y) {
            if (y >= 12 && y < 36) continue;
            for (int x = 0; x < CellWidth; ++x) walkA.Set(x, y, standing.Get(x, y));
        }
        Put(sheet, 2 * f, walkA);
        Put(sheet, 2 * f + 1, DrawPlayer(b));
        // Push: leaning in, arms out, the legs working.
        Pose p = stand;
        p.ArmPose = Arms::Push;
        p.Lean = 2;
        p.Stride = 1;
        Put(sheet, 10 + 2 * f, DrawPlayer(p));
        p.Stride = -1;
        p.Bob = 1;
        Put(sheet, 11 + 2 * f, DrawPlayer(p));
    }

    Pose wait;
    wait.ArmPose = Arms::Hips;
    Put(sheet, 8, DrawPlayer(wait));
    wait.Blink = true;
    wait.Stride = 1;
    Put(sheet, 9, DrawPlayer(wait));

    {
        Image moving(CellWidth, CellHeight);
        DrawBallShadow(moving, 0, 0);
        DrawBombBall(moving, 0, 0, ChainBomb);
        Put(sheet, 18, moving);
    }
    for (int c = 0; c < 5; ++c) {
        Image moving(CellWidth, CellHeight);
        DrawBallShadow(moving, 0, 0);
        DrawBombBall(moving, 0, 0, c);
        Put(sheet, 105 + c, moving);
    }

    // Stage clear.
    {
        Pose crouch;
        crouch.Crouch = 2;
        crouch.Happy = true;
        Put(sheet, 20, DrawPlayer(crouch));
        Pose jump;
        jump.ArmPose = Arms::Cheer;
        jump.Lift = 5;
        jump.Happy = true;
        Put(sheet, 21, DrawPlayer(jump));
        const Facing spin[4] = {Facing::Right, Facing::Down, Facing::Left, Facing::Up};
        for (int i = 0; i < 4; ++i) {
            Pose cheer;
            cheer.Face = spin[i];
            cheer.ArmPose = Arms::Cheer;
            cheer.Lift = 2;
            cheer.Happy = true;
            Put(sheet, 22 + i, DrawPlayer(cheer));
        }
    }

    for (int i = 0; i < 5; ++i) {
        Put(sheet, 30 + i, Clearing(i, Leaves::Floor, Smoke(), true));
        Put(sheet, 35 + i, Clearing(i, Leaves::ClosedExit, Dust(), false));
        Put(sheet, 40 + i, Clearing(i, Leaves::OpenExit, Dust(), false));
        Put(sheet, 45 + i, Clearing(i, Leaves::Key, Dust(), false));
        Put(sheet, 110 + i, Clearing(i, Leaves::Floor, Dust(), false));
        Put(sheet, 50 + i, BlockBurst(i, 0));
        Put(sheet, 55 + i, BlockBurst(i, 1));
        Put(sheet, 60 + i, BlockBurst(i, 2));
        for (int c = 0; c < 5; ++c) Put(sheet, 65 + 5 * c + i, BombBurst(i, c));
        Put(sheet, 90 + i, ChainBurst(i));
        Image opening(CellWidth, CellHeight);
        const double open[5] = {0.06, 0.28, 0.52, 0.78, 1.0};
        DrawExit(opening, 0, 0, open[i], true);
        Put(sheet, 95 + i, opening);
        Put(sheet, 100 + i, GoingDown(i));
        Put(sheet, 120 + i, WallFall(i, 9));
        Put(sheet, 125 + i, WallFall(i, 10));
    }
    return sheet;
}

}  // namespace kibbo::art
