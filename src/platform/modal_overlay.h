#pragma once
// A picture over the window that stays until the player presses any key, button or mouse
// button, like a message box: that input does nothing else. Timers, posted messages and paint
// go on underneath; a close request or losing the activation also ends it.
#include "platform/form.h"
#include "platform/raster/bitmap.h"

namespace kibbo::platform {

// False when another modal loop (the open popup menu) reads the input: nothing is shown.
bool ShowUntilAnyInput(Form& form, const raster::Bitmap& picture);

}  // namespace kibbo::platform
