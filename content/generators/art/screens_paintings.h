#pragma once
// The paintings of the story scenes, each a 640x480 picture named in story/story.txt. The
// subject of every painting sits above row 300: the game darkens the band below it for the text.
#include <string>

#include "art.h"

namespace kibbo::art {

// Throws std::runtime_error for a name no painting has.
Image PaintScene(const std::string& name);

// Poko the mole, a 36x48 frame like the player's, standing on the cell's floor (feet at row 43).
Image DrawPoko(bool happy = false, bool lantern = true);

}  // namespace kibbo::art
