// The test that recognises a moved VST2 module during a folder search, also under a slightly
// different file name: the file must yield the plug-in of the recorded ID.
#pragma once

#include "Mirren/Audio/PluginHost/PluginFileCheck.h"
#include "Mirren/System/FindFileCheck.h"

#include <cstdint>

// Built for one search from the missing module's path and the plug-in's ID. Every file whose
// name passes the name test is loaded once to ask it for the ID.
class CVSTPluginFileChecker : public Mirren::System::IFindFileCheck
{
public:
    CVSTPluginFileChecker(const char* missingPath, int32_t pluginID);

    [[nodiscard]] bool IsMatch(const char* folderPath, const char* fileName) override;
    [[nodiscard]] int GetMinimumPrefix() const noexcept { return nameCheck.GetMinimumPrefix(); }

private:
    int32_t pluginID;
    Mirren::Audio::PluginHost::CPluginFileNameCheck nameCheck;
};
