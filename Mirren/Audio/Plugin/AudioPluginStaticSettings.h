// What all instances of one plug-in configuration in a process share: the paths of its files
// and its per-user default settings.
#pragma once

namespace Mirren::Containers
{
template<class I>
class IConstVector;
}

namespace Mirren::DataModel::Objects
{
class IConstParamInfo;
}

namespace Mirren::Audio::Plugin
{

class CAudioPluginDefaultSettings;
class IAudioPluginDataPath;

// Reached by the plug-in internals of every instance; any thread may call.
class IAudioPluginStaticSettings
{
public:
    // The first call hands the plug-in's parameter descriptions to the default settings and
    // loads their file; every later call does nothing, whichever instance makes it. Concurrent
    // first calls load once, and each returns when the settings are loaded.
    virtual void LoadDefaultSettings(
        const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& inputParams,
        const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& outputParams) = 0;
    [[nodiscard]] virtual CAudioPluginDefaultSettings& GetDefaultSettings() = 0;
    [[nodiscard]] virtual const IAudioPluginDataPath& GetFilePaths() const = 0;
    virtual ~IAudioPluginStaticSettings() {}
};

} // namespace Mirren::Audio::Plugin
