// The shared name test of the plug-in file checkers.
#include "Mirren/Audio/PluginHost/PluginFileCheck.h"

#include "Mirren/Core/StringFunctions.h"
#include "Mirren/System/Path.h"

#include <algorithm>
#include <memory>

namespace Mirren::Audio::PluginHost
{

namespace
{

// For "EQ.so" half the name is 1, which is raised to 2; as the prefix must be longer than that,
// three leading bytes have to match.
constexpr int kLeastPluginNamePrefix = 2;

} // namespace

CPluginFileNameCheck::CPluginFileNameCheck(const char* missingPath)
{
    const Core::CCharString missing(missingPath);
    const std::unique_ptr<char[]> name(System::GetFileName(missing));
    const std::unique_ptr<char[]> dotExtension(System::GetFileExtension(missing));
    fileName = name.get();
    extension = dotExtension.get();
    // "SuperSynth.so" gives 10 / 2 = 5. "SuperSynth2.so" shares 10 bytes and passes, while
    // "SuperEQ.so" shares only 5 and fails.
    minimumPrefix =
        std::max((fileName.GetLength() - extension.GetLength()) / 2, kLeastPluginNamePrefix);
}

bool CPluginFileNameCheck::IsCandidate(const char* folder, const char* name,
                                       Core::CCharString& candidate) const
{
    if (Core::StringCommonPrefixLength(fileName.c_str(), name) <= minimumPrefix)
        return false;
    // Written before the extension is tested, so candidate is meaningful only when the result is
    // true; after a failed prefix test it is unchanged.
    candidate = folder;
    System::AppendPathComponent(candidate, name);
    const std::unique_ptr<char[]> candidateExtension(System::GetFileExtension(candidate));
    return Core::StringEquals(candidateExtension.get(), extension.c_str());
}

} // namespace Mirren::Audio::PluginHost
