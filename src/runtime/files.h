#pragma once
// File helpers: positioned reads that open the file anew each time, and existence and size.
#include <cstdint>
#include <span>
#include <string>

namespace kibbo {

// Reads up to buffer.size() bytes at offset from the start of a regular file, opened read-only
// just for this read; answers the number of bytes read. 0 when the file is missing or not a
// regular file, or the offset is negative.
int64_t ReadFileAt(const std::string& path, std::span<uint8_t> buffer, int64_t offset);

// The path names an existing regular file (not a folder, device or pipe).
bool IsPlainFile(const std::string& path);

// The size in bytes of a regular file; -1 when it is missing or cannot be opened as one.
int64_t FileLength(const std::string& path);

}  // namespace kibbo
