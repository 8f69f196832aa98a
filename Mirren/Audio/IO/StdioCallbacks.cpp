// Stdio callbacks of the WAVE reader and writer, and the allocator a reader uses by default.
#include "Mirren/Audio/IO/StdioCallbacks.h"

#include "Mirren/Audio/IO/WavFormat.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

namespace Mirren::Audio
{

// Adapts a FILE*, passed as userData, to byte-count callbacks that report failure through a short
// count, false or 0; the stream is neither opened nor closed here.
CWavMemoryFunctions GetDefaultWavMemoryFunctions() noexcept
{
    CWavMemoryFunctions functions;
    functions.allocate = &std::malloc;
    functions.reallocate = &std::realloc;
    functions.free = &std::free;
    return functions;
}

uint64_t StdioRead(void* userData, void* destination, uint64_t byteCount)
{
    // With an element size of 1 the result counts bytes, so end of file or an error shows as a
    // short count.
    return std::fread(destination, 1, static_cast<size_t>(byteCount), static_cast<FILE*>(userData));
}

bool StdioSeek(void* userData, int32_t offset, int origin)
{
    // Any origin other than kWavSeekFromCurrent counts from the start of the file.
    const int whence = origin == kWavSeekFromCurrent ? SEEK_CUR : SEEK_SET;
    return std::fseek(static_cast<FILE*>(userData), offset, whence) == 0;
}

uint64_t StdioWrite(void* userData, const void* source, uint64_t byteCount)
{
    return std::fwrite(source, 1, static_cast<size_t>(byteCount), static_cast<FILE*>(userData));
}

uint64_t StdioSize(void* userData) noexcept
{
    struct stat status = {};
    // Asks the descriptor, so no seek is needed; an empty regular file also gives 0.
    if (fstat(fileno(static_cast<FILE*>(userData)), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size < 0)
        return 0;
    return static_cast<uint64_t>(status.st_size);
}

} // namespace Mirren::Audio
