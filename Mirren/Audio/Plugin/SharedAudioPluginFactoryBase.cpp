// The creation of one built-in plug-in instance, shared by every factory of one.
#include "Mirren/Audio/Plugin/SharedAudioPluginFactoryBase.h"

#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/Plugin/AudioPluginFromCore.h"
#include "Mirren/Audio/Plugin/PluginGUI.h"
#include "Mirren/Audio/Plugin/SharedAudioPluginFilePaths.h"
#include "Mirren/Audio/Plugin/SharedAudioPluginInternals.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Runtime/PluginFactoryRegistration.h"
#include "Mirren/System/FileSystem.h"

#include <memory>

namespace Mirren::Audio::Plugin
{

CSharedAudioPluginFactoryBase::CSharedAudioPluginFactoryBase(const char* id,
                                                             const IPackageInfo& package,
                                                             int32_t flags, const char* format)
    : classId(id), packageInfo(nullptr, nullptr, nullptr), configFlags(flags), formatName(format)
{
    packageInfo.CopyFrom(package);
}

CSharedAudioPluginFactoryBase::~CSharedAudioPluginFactoryBase() = default;

void* CSharedAudioPluginFactoryBase::CreateObject(const char* requestedClassId,
                                                  const char* interfaceId) const
{
    // Stored formats name classes and the interface byte for byte: "480f" must stay lower case.
    if (!Core::StringEquals(requestedClassId, classId.c_str()))
        return nullptr;
    if (!Core::StringEquals(interfaceId, Runtime::kAudioPluginFactoryInterfaceId))
        return nullptr;
    return CreatePlugin();
}

IAudioPlugin* CSharedAudioPluginFactoryBase::CreatePlugin() const
{
    std::unique_ptr<DSP::IFilter> core(CreateCore());
    std::unique_ptr<IPluginGUI> editor(CreateEditor());
    CAudioPluginInternalsParams params;
    params.packageInfo = &packageInfo;
    params.options = settings;
    // Handed over before the internals are built: their members own the core and the editor
    // from then on, so a failure while they are built never frees them twice.
    params.core = core.release();
    params.gui = editor.release();
    auto internals = std::make_unique<CSharedAudioPluginInternals>(params, formatName.c_str(),
                                                                   configFlags);
    auto plugin = std::make_unique<CAudioPluginFromCore>(internals.get(), true);
    static_cast<void>(internals.release());
    IAudioPlugin* const result = plugin.release();
    return result;
}

IPluginGUI* CSharedAudioPluginFactoryBase::CreateEditor() const
{
    const CSharedAudioPluginFilePaths paths(&packageInfo, false);
    if (!System::FileExists(paths.GetDefaultSkinFilePath()))
        return nullptr;
    return editorFactory != nullptr ? editorFactory() : CreateProvidedPluginGUI();
}

} // namespace Mirren::Audio::Plugin
