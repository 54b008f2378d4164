#pragma once
// Story scenes between stages: up to four full-screen pictures per stage, each followed by
// pages of text that appear one at a time over the lower part of the picture, each waiting for
// a click. A stage's scene byte says which pictures there are: the low four bits those shown
// before the stage, the high four bits those shown after it is cleared.
#include <cstdint>
#include <string>

#include "base/types.h"

namespace kibbo {

class IGameWindow;

// The band of the screen the text pages brighten: from y = 300, 146 rows high.
constexpr TRect SceneTextBand{0, 300, 640, 446};

// "Vis_%3.3d%d" before the stage, "VisP%3.3d%d" after it.
std::string ScenePictureName(int32_t stage, int32_t picture, bool after);
// "Txt_%3.3d%d_%d" before the stage, "TxtP%3.3d%d_%d" after it (the stage as its magnitude).
std::string ScenePageName(int32_t stage, int32_t picture, int32_t page, bool after);

// Plays a set of scenes: after false the set before stage `stage` with bits = the low four bits
// of its scene byte; after true the set after it with bits = the whole byte (bits 4-7 used).
// The set ends at the first picture whose bit is clear (bits 1, 2 and 8 show pictures 0 and 1),
// then the screen fades to black. The caller does not call it for bits that are all clear.
void ShowScene(IGameWindow& window, int32_t stage, int32_t bits, bool after);

// One picture of a set, named `name` (picture index `picture` of stage `stage`), with its text
// pages: the picture is revealed and waits for a click; then each page in turn darkens the band,
// adds its text and waits for a click, until a page is missing.
void ShowScenePage(IGameWindow& window, const std::string& name, int32_t stage, int32_t picture, bool after);

}  // namespace kibbo
