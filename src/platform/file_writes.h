#pragma once
// The writes of the player's data (save data, recordings) go through here, so that a test can
// make one fail as a full disk would, or end the process at a chosen byte as a kill would.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <span>

namespace kibbo::platform {

// Asked before every write with the bytes about to go out. False makes the write fail with
// ENOSPC; the hook may also write a part itself and end the process.
using WriteHook = std::function<bool(int fd, std::span<const uint8_t> bytes)>;
void SetWriteHook(WriteHook hook);

// ::write and ::pwrite through the hook.
ssize_t WriteSome(int fd, const void* data, size_t size);
ssize_t WriteSomeAt(int fd, const void* data, size_t size, off_t offset);

// Every byte at offset, retrying short writes and interrupts; false on any failure.
bool WriteAllAt(int fd, std::span<const uint8_t> bytes, off_t offset);

}  // namespace kibbo::platform
