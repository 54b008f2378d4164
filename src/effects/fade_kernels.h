#pragma once
// Byte kernels of the table fades. Each computes, for every byte, what the level table of that
// level gives (graphics/effect_tables.h), but with sixteen bytes at a time so that a whole-screen
// frame costs a small multiple of a copy. The *Reference versions walk the tables byte by byte;
// tests hold the fast ones to them.
#include <cstdint>
#include <span>

namespace kibbo::effects {

// out = from + T[to - from] when to >= from, else from - T[from - to]: a step of (level+1)/16 of
// the way from one picture to another, rounded towards `from`. Spans of one length.
void MixLevel(std::span<uint8_t> out, std::span<const uint8_t> from, std::span<const uint8_t> to, int32_t level);
void MixLevelReference(std::span<uint8_t> out, std::span<const uint8_t> from, std::span<const uint8_t> to,
                       int32_t level);

// out = T[in]: the picture darkened to (level+1)/16.
void ScaleLevel(std::span<uint8_t> out, std::span<const uint8_t> in, int32_t level);
void ScaleLevelReference(std::span<uint8_t> out, std::span<const uint8_t> in, int32_t level);

// out = 255 - T[255 - in]: the picture lightened towards white, (level+1)/16 of its distance kept.
void ScaleLevelFromWhite(std::span<uint8_t> out, std::span<const uint8_t> in, int32_t level);
void ScaleLevelFromWhiteReference(std::span<uint8_t> out, std::span<const uint8_t> in, int32_t level);

}  // namespace kibbo::effects
