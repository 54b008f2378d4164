#pragma once
// The start card, the result screen and its flag; see cards.cpp for where the game writes on them.
#include "art.h"

namespace kibbo::art {

Image StartCard();                     // START, 180x110
Image ResultCard();                    // RESULT, 320x420
Image BonusFlag(const Image& result);  // FLAG, 40x40, over the result screen's own background

}  // namespace kibbo::art
