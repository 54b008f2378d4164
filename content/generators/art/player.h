#pragma once
// The player: a small demolition worker in a yellow helmet and blue overalls, drawn from parts
// for the four facings and the poses the game shows (standing, walking, pushing, waiting,
// cheering).
#include "art.h"

namespace kibbo::art {

enum class Facing { Down = 0, Up = 1, Right = 2, Left = 3 };

enum class Arms {
    Down,    // at the sides
    SwingA,  // walking: one arm forward
    SwingB,  // walking: the other arm forward
    Push,    // reaching forward against a block
    Cheer,   // both raised
    Hips,    // hands on the hips
};

struct Pose {
    Facing Face = Facing::Down;
    Arms ArmPose = Arms::Down;
    int Lift = 0;    // the whole figure raised (a hop), in pixels
    int Bob = 0;     // the upper body raised over the legs
    int Stride = 0;  // walking: -1 or 1 chooses the leg in front, 0 feet together
    int Crouch = 0;  // knees bent: the body lowered by this much
    int Lean = 0;    // pushing: the body leant forward
    bool Blink = false;
    bool Happy = false;  // smiling eyes
    bool Shadow = true;
};

// A 36x48 frame with the figure standing on the cell's floor (feet at row 43).
Image DrawPlayer(const Pose& pose);

}  // namespace kibbo::art
