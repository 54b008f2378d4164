#pragma once
// The controls help that F1 shows over the game: the keys, the mouse and the gamepad of every
// action as they are bound now, and the system menu's commands.
#include <string>
#include <vector>

#include "platform/input_bindings.h"
#include "platform/raster/bitmap.h"

namespace kibbo {

struct ControlsRow {
    std::string What;  // the action
    std::string Keys;  // its keys and mouse
    std::string Pad;   // its gamepad buttons
};

// Heading, then one row per action, in the language of the settings.
std::vector<ControlsRow> ControlsRows(const platform::InputBindings& bindings);

// The picture shown: the game dimmed under a framed panel with the table, 640x480.
raster::Bitmap DrawControlsHelp(const raster::Bitmap& under, const platform::InputBindings& bindings);

}  // namespace kibbo
