#pragma once
// The actor sheet (AParts): the player, the moving bombs, blasts and the exit; see actors.cpp
// for the frame map.
#include "art.h"

namespace kibbo::art {

Image ActorSheet();

}  // namespace kibbo::art
