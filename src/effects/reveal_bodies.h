#pragma once
// The bodies of the reveal routines, one per family of kinds, each written once over a stage
// (effects/reveal_stage.h) and given the kind it runs, which picks the member of the family. The
// table of kinds (reveal_table.cpp) names them; nothing else calls them.
#include <cstdint>

#include "effects/reveal_kind.h"
#include "effects/reveal_stage.h"

namespace kibbo::effects {

// Fades, dissolve (reveal_fades.cpp).
template <class Stage>
void FadeFromBlack(Stage& stage, RevealKind kind, int32_t steps, int32_t wait);
template <class Stage>
void CrossFade(Stage& stage, RevealKind kind, int32_t steps, int32_t wait);
template <class Stage>
void Translucent(Stage& stage, RevealKind kind, int32_t steps, int32_t wait);
template <class Stage>
void Dither(Stage& stage, RevealKind kind, int32_t steps, int32_t wait);

// Lines, columns, strips and tiles (reveal_strips.cpp).
template <class Stage>
void Blinds(Stage& stage, RevealKind kind, int32_t steps, int32_t wait);
template <class Stage>
void RandomTiles(Stage& stage, RevealKind kind, int32_t steps, int32_t wait);
template <class Stage>
void Cascade(Stage& stage, RevealKind kind, int32_t steps, int32_t wait);
template <class Stage>
void RandomStrips(Stage& stage, RevealKind kind, int32_t steps, int32_t wait);
template <class Stage>
void BandsBothWays(Stage& stage, RevealKind kind, int32_t steps, int32_t wait);
template <class Stage>
void BandsTwoPasses(Stage& stage, RevealKind kind, int32_t steps, int32_t wait);
template <class Stage>
void StripsFromMiddle(Stage& stage, RevealKind kind, int32_t steps, int32_t wait);
void CrissCross(SurfaceStage& stage, RevealKind kind, int32_t steps, int32_t wait);
void SoftBlinds(SurfaceStage& stage, RevealKind kind, int32_t steps, int32_t wait);

// Shaped clip regions (reveal_shapes.cpp).
template <class Stage>
void Ring(Stage& stage, RevealKind kind, int32_t steps, int32_t wait);
template <class Stage>
void ShardReveal(Stage& stage, RevealKind kind, int32_t steps, int32_t wait);

// Motion (reveal_motion.cpp): the stretches differ on a canvas, the slides exist on surfaces only.
void Stretch(SurfaceStage& stage, RevealKind kind, int32_t steps, int32_t wait);
void Stretch(CanvasStage& stage, RevealKind kind, int32_t steps, int32_t wait);
void Slide(SurfaceStage& stage, RevealKind kind, int32_t steps, int32_t wait);

}  // namespace kibbo::effects
