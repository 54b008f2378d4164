#pragma once
// Bounded byte and little-endian word access into byte buffers.
#include <cstdint>
#include <span>

namespace kibbo {

// Byte and little-endian 32-bit access at a byte offset of a buffer. A read that does not lie
// wholly inside the buffer gives 0 and a write there is ignored.
uint8_t PeekByte(std::span<const uint8_t> buffer, int64_t offset);
int32_t PeekLong(std::span<const uint8_t> buffer, int64_t offset);
void PokeByte(std::span<uint8_t> buffer, int64_t offset, uint8_t value);
void PokeLong(std::span<uint8_t> buffer, int64_t offset, int32_t value);
// The buffer from offset on; empty when offset is outside it.
std::span<uint8_t> AddressAt(std::span<uint8_t> buffer, int64_t offset);
std::span<const uint8_t> AddressAt(std::span<const uint8_t> buffer, int64_t offset);

}  // namespace kibbo
