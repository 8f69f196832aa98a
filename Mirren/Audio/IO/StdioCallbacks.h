// The byte-stream callbacks of the WAVE reader and writer over a runtime library file.
#pragma once

#include <cstdint>

namespace Mirren::Audio
{

// userData is a FILE*.
uint64_t StdioRead(void* userData, void* destination, uint64_t byteCount);
bool StdioSeek(void* userData, int32_t offset, int origin);
uint64_t StdioWrite(void* userData, const void* source, uint64_t byteCount);
// The file's size in bytes, 0 when it cannot be told (a pipe); the position is left alone.
[[nodiscard]] uint64_t StdioSize(void* userData) noexcept;

} // namespace Mirren::Audio
