// The VST2 file checker: the name test, then the module asked for the plug-in's ID.
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginFileChecker.h"

#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginAdapter.h"

CVSTPluginFileChecker::CVSTPluginFileChecker(const char* missingPath, int32_t pluginID)
    : pluginID(pluginID), nameCheck(missingPath)
{
}

bool CVSTPluginFileChecker::IsMatch(const char* folderPath, const char* fileName)
{
    Mirren::Core::CCharString candidate;
    if (!nameCheck.IsCandidate(folderPath, fileName, candidate))
        return false;
    return Mirren::Audio::VSTHost::CheckVSTShellPluginID(candidate.c_str(), pluginID);
}
