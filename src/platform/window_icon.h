#pragma once
// The icon the game window carries in the desktop's task bar and switcher.
#include "platform/display_types.h"

namespace kibbo::platform {

// Kept for the window, also when it opens later; the hot spot is not used.
void SetWindowIcon(const CursorImage& icon);

}  // namespace kibbo::platform
