// The version test over the version word the window system reports.
#include "Mirren/GUI/WindowsVersion.h"

#include "Platform/SystemVersion.h"

namespace Mirren::GUI
{

bool IsWindows7OrLater()
{
    const std::uint32_t version = Platform::GetVersion();
    return IsVersion7OrLater(version & 0xFF, (version >> 8) & 0xFF);
}

} // namespace Mirren::GUI
