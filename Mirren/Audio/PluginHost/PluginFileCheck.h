// The name test that the file checkers of both formats share: whether a file met during a folder
// search may be the missing module under a slightly different name.
#pragma once

#include "Mirren/Core/CharString.h"

namespace Mirren::Audio::PluginHost
{

// Built from the missing module's path for one search.
class CPluginFileNameCheck
{
public:
    explicit CPluginFileNameCheck(const char* missingPath);

    // name shares more than the minimum prefix of leading bytes with the missing file's name and
    // has its extension, byte for byte. candidate receives folder joined with name.
    [[nodiscard]] bool IsCandidate(const char* folder, const char* name,
                                   Core::CCharString& candidate) const;
    // Half the missing name's length without extension, at least 2.
    [[nodiscard]] int GetMinimumPrefix() const noexcept { return minimumPrefix; }

private:
    Core::CCharString fileName;
    Core::CCharString extension;
    int minimumPrefix = 2;
};

} // namespace Mirren::Audio::PluginHost
