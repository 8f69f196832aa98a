// Inside the window system: whole files read into memory for the image and cursor readers, and the
// little-endian fields they read from them. Not for use outside Platform.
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

// The little-endian 16- and 32-bit fields at p; the caller has checked that they lie in the file.
[[nodiscard]] inline std::uint16_t ReadLittleEndian16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

[[nodiscard]] inline std::uint32_t ReadLittleEndian32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
        (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

} // namespace Platform
