// Module records from the dynamic linker: dladdr finds the module of an address, and the
// program itself, which the linker lists without a name, is read from /proc.
#include "Mirren/System/ModuleFileInfo.h"

#include "Mirren/System/Path.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace Mirren::System
{

namespace
{

constexpr const char* kOwnProgramLink = "/proc/self/exe";

// An address inside the framework: the module that holds this function holds the framework.
void FrameworkAnchor() {}

Core::CCharString ReadOwnProgramPath()
{
    char buffer[PATH_MAX + 1] = {};
    const ssize_t length = readlink(kOwnProgramLink, buffer, PATH_MAX);
    if (length <= 0)
        return Core::CCharString();
    Core::CCharString result;
    result.AssignBytes(buffer, static_cast<int>(length));
    return result;
}

// The path as the module was loaded, links kept: a bundle reached through a link finds its data
// beside the link. A library loaded through a relative path is made absolute while the file can
// still be found.
Core::CCharString MakeAbsoluteModulePath(const char* linkerName)
{
    if (IsPathSeparator(*linkerName))
        return Core::CCharString(linkerName);
    char* resolved = realpath(linkerName, nullptr);
    if (resolved == nullptr)
        return Core::CCharString(linkerName);
    Core::CCharString result(resolved);
    std::free(resolved);
    return result;
}

} // namespace

CModuleFileInfo::CModuleFileInfo(const void* codeAddress)
{
    const void* address =
        codeAddress != nullptr ? codeAddress : reinterpret_cast<const void*>(&FrameworkAnchor);
    Dl_info info = {};
    link_map* module = nullptr;
    if (dladdr1(address, &info, reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP) == 0 ||
        module == nullptr)
        return;
    handle = info.dli_fbase;
    // The program's own entry carries an empty name.
    if (module->l_name == nullptr || *module->l_name == 0)
        path = ReadOwnProgramPath();
    else
        path = MakeAbsoluteModulePath(module->l_name);
}

const char* CModuleFileInfo::GetFileName() const noexcept
{
    const char* name = path.c_str();
    for (const char* c = name; *c != 0; ++c)
    {
        if (IsPathSeparator(*c))
            name = c + 1;
    }
    return name;
}

} // namespace Mirren::System
