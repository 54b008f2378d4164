/*
 * Hands the window's icon unchanged to whichever backend TheBackend() returns.
 */
#include "platform/window_icon.h"

#include "platform/backend.h"

namespace kibbo::platform {

void SetWindowIcon(const CursorImage& icon) { TheBackend().SetWindowIcon(icon); }

}  // namespace kibbo::platform
