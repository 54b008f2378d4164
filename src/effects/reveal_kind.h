#pragma once
// The reveal effect kinds. A kind is the small number the game passes to pick an effect (0 to 35;
// every higher number is a timed plain draw); the names say what the player sees.
#include <cstdint>

namespace kibbo {

enum class RevealKind : uint8_t {
    Copy = 0,
    Add = 1,
    Xor = 2,
    Multiply = 3,
    FadeFromBlack = 4,
    BlindsVertical = 5,
    Dither = 6,
    Ring = 7,
    RandomTiles = 8,
    CrissCross = 9,
    ColumnsFromLeft = 10,
    ColumnsFromRight = 11,
    LinesFromTop = 12,
    Seams = 13,
    LinesFromBottom = 14,
    ColumnsToMiddle = 15,
    LinesToMiddle = 16,
    RandomLineStrips = 17,
    RandomColumnStrips = 18,
    BandsBothWays = 19,
    BandsTwoPasses = 20,
    CrossFade = 21,
    Translucent = 22,
    Half = 23,
    StripsFromMiddle = 24,
    StretchFromCentre = 25,
    StretchFromLeft = 26,
    StretchFromRight = 27,
    BlindsHorizontal = 28,
    SoftBlindsVertical = 29,
    SoftBlindsHorizontal = 30,
    Shards = 31,
    SlideFromLeft = 32,
    SlideFromRight = 33,
    SlideFromTop = 34,
    SlideFromBottom = 35,
    // The first of the timed plain draws; every higher number is one too.
    TimedPlain = 36,
};

// What the table of kinds knows about one kind.
struct RevealTraits {
    bool OnSurface = false;   // has a routine for surfaces (the half blend, 23, counts)
    bool OnCanvas = false;    // has a routine for canvases (29 and 30 open as 5 and 28 there)
    bool Skippable = false;   // its frames test the skip latch
    bool DrawsKeyed = false;  // draws the picture keyed itself (the slides)
};

RevealTraits TraitsOf(RevealKind kind);

}  // namespace kibbo
