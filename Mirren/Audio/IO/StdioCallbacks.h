// The byte-stream callbacks of the WAVE reader and writer over a runtime library file, and the
// opening of such a file by its UTF-8 path.
#pragma once

#include <cstdint>
#include <cstdio>

namespace Mirren::Audio
{

// userData is a FILE*.
uint64_t StdioRead(void* userData, void* destination, uint64_t byteCount);
bool StdioSeek(void* userData, int32_t offset, int origin);
uint64_t StdioWrite(void* userData, const void* source, uint64_t byteCount);

} // namespace Mirren::Audio

namespace Mirren::Audio::IO
{

// Opens a file by its UTF-8 path with an fopen mode; null for a null path or an open failure.
[[nodiscard]] FILE* OpenAudioFile(const char* path, const char* mode);

} // namespace Mirren::Audio::IO
