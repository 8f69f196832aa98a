// One shared plug-in configuration: the paths of one layout and the default settings read
// through them.
#pragma once

#include "Mirren/Audio/Plugin/AudioPluginDefaultSettings.h"
#include "Mirren/Audio/Plugin/AudioPluginStaticSettings.h"

#include <mutex>
#include <utility>

namespace Mirren::Audio::Plugin
{

class IPackageInfo;

// FilePaths is one of the layouts (CAudioPluginDllFilePaths, CSharedAudioPluginFilePaths, ...),
// built from the constructor's arguments. The settings are destroyed before the paths they read.
template<class FilePaths>
class TAudioPluginConfig : public virtual IAudioPluginStaticSettings
{
public:
    template<class... Args>
    explicit TAudioPluginConfig(Args&&... pathsArguments)
        : filePaths(std::forward<Args>(pathsArguments)...), defaultSettings(filePaths)
    {
    }
    TAudioPluginConfig(const TAudioPluginConfig&) = delete;
    TAudioPluginConfig& operator=(const TAudioPluginConfig&) = delete;

    void LoadDefaultSettings(
        const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& inputParams,
        const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& outputParams) override
    {
        // Instances may be built on several threads at once: the file is read once, and no
        // instance goes on with settings still being read.
        std::call_once(loaded,
                       [&]
                       {
                           defaultSettings.SetParamsInfo(inputParams, outputParams);
                           defaultSettings.Load();
                       });
    }
    [[nodiscard]] CAudioPluginDefaultSettings& GetDefaultSettings() override
    {
        return defaultSettings;
    }
    [[nodiscard]] const IAudioPluginDataPath& GetFilePaths() const override { return filePaths; }

private:
    std::once_flag loaded;
    FilePaths filePaths;
    CAudioPluginDefaultSettings defaultSettings;
};

// The configuration of the plug-in module itself, built on the first call from that caller's
// package info (null allowed) and shared by every later caller whatever it passes; it lives
// until the module unloads. Any thread.
[[nodiscard]] IAudioPluginStaticSettings& GetDllAudioPluginConfig(const IPackageInfo* packageInfo);

} // namespace Mirren::Audio::Plugin
