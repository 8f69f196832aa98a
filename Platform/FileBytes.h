// Inside the window system: whole files read into memory for the image and cursor readers. Not
// for use outside Platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Platform
{

// The bytes of the file at the UTF-8 path; false for a file that cannot be read, is empty or is
// larger than maxBytes (then nothing is allocated for it).
[[nodiscard]] bool ReadFileBytes(const char* path, std::size_t maxBytes,
    std::vector<std::uint8_t>& bytes);

} // namespace Platform
