#pragma once
// The stage-select map: a small panel over the title screen in which the player pages through
// the stages' thumbnails, one or five at a time, and picks one to start.
#include <cstdint>
#include <string>

#include "base/types.h"

namespace kibbo {

class IGameWindow;

// Where the title loop opens the panel.
constexpr int32_t MapPanelX = 224;
constexpr int32_t MapPanelY = 180;

// Panel geometry, relative to the panel's origin.
constexpr int32_t MapPanelWidth = 192;
constexpr int32_t MapPanelHeight = 204;
constexpr int32_t MapShadowOffset = 8;
constexpr TRect MapThumbnailRect{6, 32, 186, 152};  // 180x120
constexpr TRect MapNumberRect{6, 156, 66, 186};     // 60x30, three digits from "Numeric3"

// "MMAP%3.3d"
std::string MapThumbnailName(int32_t stage);

// Opens the panel at (x, y) of the back buffer on stage lastMapStage, runs the map menu until
// the player chooses or cancels, and restores (and shows) what lay under the panel. Answers the
// chosen stage (0..stageCount) and makes it lastMapStage, or -1 when cancelled (lastMapStage
// stays). Page changes slide the thumbnails on the window only with the effects option on.
int32_t ChooseStage(IGameWindow& window, int32_t x, int32_t y, int32_t stageCount, int32_t& lastMapStage);

}  // namespace kibbo
