// Which loaded module (the program or a shared library) holds a piece of code, and where its
// file lies: the starting point of the folders derived from the module's own location.
#pragma once

#include "Mirren/Core/CharString.h"

namespace Mirren::System
{

// A record taken once, at construction. Any thread may build and read its own records.
class CModuleFileInfo
{
public:
    // The module that holds codeAddress; without an address, the module that holds the
    // framework itself (the plug-in's shared library, or the program the framework is linked
    // into). An address that lies in no module gives a record with a null handle and no path.
    explicit CModuleFileInfo(const void* codeAddress = nullptr);

    // The address at which the module is loaded; null when there is none.
    [[nodiscard]] void* GetHandle() const noexcept { return handle; }
    // The absolute path of the module's file where it can be found; never null, "" when there
    // is no module.
    [[nodiscard]] const char* GetPath() const noexcept { return path.c_str(); }
    // The text after the last separator of the path; "" when there is no path.
    [[nodiscard]] const char* GetFileName() const noexcept;

private:
    void* handle = nullptr;
    Core::CCharString path;
};

} // namespace Mirren::System
