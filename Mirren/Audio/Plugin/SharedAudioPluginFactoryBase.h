// What every factory of a plug-in built into the module shares, whatever filter it wraps: the
// ids it answers, the names of its component, the settings copied into every instance and the
// steps that turn a new core filter into a plug-in.
#pragma once

#include "Mirren/Audio/Plugin/AudioPluginInternalsParams.h"
#include "Mirren/Audio/Plugin/PackageInfo.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Runtime/ObjectFactory.h"

#include <cstdint>

namespace Mirren::Audio::DSP
{
class IFilter;
}

namespace Mirren::Audio::Plugin
{

class IAudioPlugin;
class IPluginGUI;

// The format name of the plug-ins of the built-in effects package.
inline constexpr const char* kBuiltinFormatName = "Builtin";

// A new editor for one plug-in, owned by the caller; null for none.
using PluginEditorFactory = IPluginGUI* (*)();

// Registered in the runtime object factory under (class id, the audio plug-in interface id),
// which borrows it; its registrant deletes it. Read-only once registered, so CreateObject runs
// on any thread at the same time.
class CSharedAudioPluginFactoryBase : public virtual Runtime::IObjectFactory
{
public:
    CSharedAudioPluginFactoryBase(const CSharedAudioPluginFactoryBase&) = delete;
    CSharedAudioPluginFactoryBase& operator=(const CSharedAudioPluginFactoryBase&) = delete;
    ~CSharedAudioPluginFactoryBase() override;

    // A new plug-in (IAudioPlugin, owned by the caller) when both ids equal this factory's byte
    // for byte; null, allocating nothing, otherwise. Allocation failures propagate.
    [[nodiscard]] void* CreateObject(const char* classId, const char* interfaceId) const override;

    [[nodiscard]] const char* GetClassId() const noexcept { return classId.c_str(); }
    [[nodiscard]] const IPackageInfo& GetPackageInfo() const noexcept { return packageInfo; }
    // Copied unchanged into every instance.
    [[nodiscard]] CAudioPluginOptions& GetSettings() noexcept { return settings; }
    // Asked for the editor of an instance whose component has a default skin; null (the
    // default) asks the registered editor provider.
    void SetEditorFactory(PluginEditorFactory factory) noexcept { editorFactory = factory; }

protected:
    // classId is copied (null reads as ""), packageInfo's names too; configFlags selects the
    // shared configuration's variant (the kSharedConfig flags). The settings take their
    // defaults and no editor factory is set.
    CSharedAudioPluginFactoryBase(const char* classId, const IPackageInfo& packageInfo,
                                  int32_t configFlags, const char* formatName);

    // A new core filter for one instance, owned by the caller.
    [[nodiscard]] virtual DSP::IFilter* CreateCore() const = 0;

private:
    // The creation steps after the ids matched: the core, the record with this factory's
    // names and settings, the editor when the component has a default skin, the shared
    // internals and the plug-in that owns them.
    [[nodiscard]] IAudioPlugin* CreatePlugin() const;
    // Null when the component's data folder holds no default skin.
    [[nodiscard]] IPluginGUI* CreateEditor() const;

    Core::CCharString classId;
    CPackageInfo packageInfo;
    int32_t configFlags;
    Core::CCharString formatName;
    CAudioPluginOptions settings;
    PluginEditorFactory editorFactory = nullptr;
};

} // namespace Mirren::Audio::Plugin
