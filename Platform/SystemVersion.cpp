// The version the system reports.
#include "Platform/SystemVersion.h"

namespace Platform
{

// Answers version queries from fixed constants: packed into one number, 10 | (0 << 8) = 10, or as
// a record.
std::uint32_t GetVersion()
{
    return kSystemMajorVersion | (kSystemMinorVersion << 8);
}

bool GetVersionEx(COsVersionInfo& info)
{
    // A record of another size is left untouched.
    if (info.size != sizeof(COsVersionInfo))
        return false;
    info.majorVersion = kSystemMajorVersion;
    info.minorVersion = kSystemMinorVersion;
    info.buildNumber = 0;
    info.platformId = kPlatformIdCurrent;
    info.servicePack[0] = '\0';
    return true;
}

} // namespace Platform
