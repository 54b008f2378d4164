#pragma once
// The one palette of the game's pictures: a dark plum outline, warm stone floors, and a few
// saturated materials (the five bomb colours, gold, wood, steel) that stand out against them.
#include "art.h"

namespace kibbo::art::palette {

constexpr Colour Outline = Hex(0x241A2E);
constexpr Colour Ink = Hex(0x140E1C);
constexpr Colour White = Hex(0xFFFFFF);
constexpr Colour Cream = Hex(0xFFF4DC);

// Floor tiles.
constexpr Colour FloorBase = Hex(0xD6C39D);
constexpr Colour FloorLight = Hex(0xE9DCBC);
constexpr Colour FloorShade = Hex(0xC1AC85);
constexpr Colour FloorGrout = Hex(0x9A8462);
constexpr Colour FloorDeep = Hex(0x7A6548);
// What a ball's shadow makes of the floor.
constexpr Colour FloorShadow = Hex(0xA8936F);

// The five bomb colours, in code order 28..32, and the chain bomb's steel.
constexpr Colour BombColours[5] = {Hex(0xE0403A), Hex(0x3A78E0), Hex(0x36AE48), Hex(0xF0C030), Hex(0x9A4CD6)};
constexpr Colour Steel = Hex(0x8C96A8);
constexpr Colour Fuse = Hex(0x8A6A44);
constexpr Colour Spark = Hex(0xFFE27A);
constexpr Colour Flame = Hex(0xFF9A2E);

constexpr Colour Gold = Hex(0xF2C23E);
constexpr Colour Wood = Hex(0xC48A4C);
constexpr Colour WoodDark = Hex(0x8E5A2E);
constexpr Colour Iron = Hex(0x6C7A8E);
constexpr Colour Teal = Hex(0x2FA6A0);
constexpr Colour Glow = Hex(0x9AF6E8);

// Walls.
constexpr Colour StoneTop = Hex(0x8491B6);
constexpr Colour StoneFront = Hex(0x535D80);
constexpr Colour BrickTop = Hex(0xC7694C);
constexpr Colour BrickFront = Hex(0x9C4A36);
constexpr Colour SandTop = Hex(0xE2C27C);
constexpr Colour SandFront = Hex(0xB8924E);
constexpr Colour RockTop = Hex(0x9E9484);
constexpr Colour RockFront = Hex(0x736a5c);

// The player.
constexpr Colour Skin = Hex(0xF6C89C);
constexpr Colour Helmet = Hex(0xF4C232);
constexpr Colour Overalls = Hex(0x3D6CD0);
constexpr Colour Shirt = Hex(0xF2EEE2);
constexpr Colour Boots = Hex(0x7A5030);
constexpr Colour Hair = Hex(0x7A4A2A);
constexpr Colour Cheek = Hex(0xF29A8C);

// Panels and cards.
constexpr Colour Navy = Hex(0x1E2440);
constexpr Colour NavyLight = Hex(0x343E68);
constexpr Colour NavyDeep = Hex(0x121628);
constexpr Colour Amber = Hex(0xFFB43A);
// The wells where figures are written, and the digit strips' own background.
constexpr Colour DigitWell = Hex(0x0E1020);

}  // namespace kibbo::art::palette
