// Whole files read into memory.
#include "Platform/FileBytes.h"

#include <fstream>

namespace Platform
{

// Learns a file's size by opening it at its end, then reads the whole of it into the caller's
// vector.
bool ReadFileBytes(const char* path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes)
{
    if (path == nullptr)
        return false;
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return false;
    const std::streamoff size = file.tellg();
    // An empty file, a failed tellg (-1) or a size over maxBytes is refused before bytes is
    // changed.
    if (size <= 0 || static_cast<std::uint64_t>(size) > maxBytes)
        return false;
    bytes.resize(static_cast<std::size_t>(size));
    file.seekg(0);
    return static_cast<bool>(file.read(reinterpret_cast<char*>(bytes.data()), size));
}

} // namespace Platform
