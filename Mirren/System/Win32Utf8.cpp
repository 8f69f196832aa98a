// The UTF-8 file calls on a system whose own calls already take UTF-8 paths: only the separator
// needs translating.
#include "Mirren/System/Win32Utf8.h"

#include "Mirren/System/Path.h"

#include <cerrno>
#include <string>

namespace Mirren::Win32Utf8
{

int FileOpen(std::FILE** file, const char* path, const char* mode)
{
    if (file == nullptr)
        return EINVAL;
    *file = nullptr;
    if (path == nullptr || mode == nullptr)
        return EINVAL;
    const std::string systemPath = System::ToSystemPath(path);
    errno = 0;
    *file = std::fopen(systemPath.c_str(), mode);
    if (*file != nullptr)
        return 0;
    // fopen sets errno for every failure it reports; a 0 would read as success.
    return errno != 0 ? errno : EIO;
}

} // namespace Mirren::Win32Utf8
