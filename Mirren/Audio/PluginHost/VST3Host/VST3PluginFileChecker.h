// The test that recognises a moved VST3 module during a folder search, also under a slightly
// different name: the module must offer the recorded class.
#pragma once

#include "Mirren/Audio/PluginHost/PluginFileCheck.h"
#include "Mirren/System/FindFileCheck.h"

#include <pluginterfaces/base/funknown.h>

// Built for one search from the missing module's path and the class ID. Every file whose name
// passes the name test is started once to ask its factory for the class.
class CVST3PluginFileChecker : public Mirren::System::IFindFileCheck
{
public:
    CVST3PluginFileChecker(const char* missingPath, const Steinberg::FUID& classId);

    [[nodiscard]] bool IsMatch(const char* folderPath, const char* fileName) override;

private:
    Steinberg::FUID classId;
    Mirren::Audio::PluginHost::CPluginFileNameCheck nameCheck;
};
