// The VST3 file checker: the name test, then the module asked for the class.
#include "Mirren/Audio/PluginHost/VST3Host/VST3PluginFileChecker.h"

#include "Mirren/Audio/PluginHost/VST3Host/VST3PluginAdapter.h"

CVST3PluginFileChecker::CVST3PluginFileChecker(const char* missingPath,
                                               const Steinberg::FUID& classId)
    : classId(classId), nameCheck(missingPath)
{
}

bool CVST3PluginFileChecker::IsMatch(const char* folderPath, const char* fileName)
{
    Mirren::Core::CCharString candidate;
    if (!nameCheck.IsCandidate(folderPath, fileName, candidate))
        return false;
    return Mirren::Audio::VST3Host::VST3ModuleHasClass(candidate.c_str(), classId);
}
