#pragma once
// Key polling, the confirm poll, the skip latch, and the mouse state that the window writes.
#include "base/types.h"

namespace kibbo {

// Samples the held state of the ten game keys into their flags, recomputes flag 24, and puts
// the click latch on while Enter or Z is held. Never turns the latch off.
void ReadKeys();

// Pumps pending messages, reads the keys, and answers whether Enter or the left button is
// down; with alsoCancel also Esc or the right button.
bool PollConfirm(bool alsoCancel);

// The skip latch with which Enter or a left click cuts a running effect short.
bool ArmSkip();  // false when already armed
bool SkipArmed();
bool DisarmSkip();  // false when not armed

}  // namespace kibbo
