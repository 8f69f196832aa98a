// The version the system reports: 10.0, so that callers that test the version take their newest
// branch.
#pragma once

#include <cstdint>

namespace Platform
{

inline constexpr std::uint32_t kSystemMajorVersion = 10;
inline constexpr std::uint32_t kSystemMinorVersion = 0;

// The major version in the low byte, the minor version in the next, the build (0) in the high
// word.
[[nodiscard]] std::uint32_t GetVersion();

struct COsVersionInfo
{
    std::uint32_t size = sizeof(COsVersionInfo);
    std::uint32_t majorVersion = 0;
    std::uint32_t minorVersion = 0;
    std::uint32_t buildNumber = 0;
    std::uint32_t platformId = 0;
    char servicePack[128] = {};
};
// The model's platform id of its current family.
inline constexpr std::uint32_t kPlatformIdCurrent = 2;

// Fills the record; false when its size is not that of the record.
bool GetVersionEx(COsVersionInfo& info);

} // namespace Platform
