// The skin action "PluginHost::LoadPluginPreset": loads the preset file a skin string names into
// the plug-in of a slot, and can keep that string showing the path of the plug-in's current
// preset. It serves the plug-ins built on the framework's runtime (they have a presets manager);
// for the others it does nothing.
#pragma once

#include "Mirren/AppEngine/CustomAction.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace Mirren::Audio::Plugin
{
class IAudioPlugin;
class IPresetsManager;
} // namespace Mirren::Audio::Plugin

namespace Mirren::DataModel
{
template<typename T, typename Info>
class TICaptureObject;
template<typename T, typename Info>
class TIConstCaptureObject;
} // namespace Mirren::DataModel

namespace Mirren::DataModel::Objects
{
class IConstCustomPropertyInfo;
class IConstStringInfo;
class IDynamicPropertyValue;
} // namespace Mirren::DataModel::Objects

namespace Mirren::System
{
class IThreadInvoker;
} // namespace Mirren::System

namespace Mirren::Audio::PluginHost
{

// Attributes "plugin_property_id", "preset_path_string_id" and "sync_path" ("true" or "1").
// Bound, run and unbound on the GUI thread; the plug-in's preset changes may come from any
// thread and only post the path sync to the skin objects' thread. A sync still queued when the
// action is unbound or deleted does nothing.
class CLoadPluginPresetAction final : public AppEngine::CBaseCustomAction
{
public:
    explicit CLoadPluginPresetAction(const Containers::IConstNamedAttributes& attributes);
    CLoadPluginPresetAction(const CLoadPluginPresetAction&) = delete;
    CLoadPluginPresetAction& operator=(const CLoadPluginPresetAction&) = delete;
    ~CLoadPluginPresetAction() override;

    bool Bind(AppEngine::IAppModelConnect* connector) override;
    void Unbind() override;
    // Loads the file the string names into the slot's current plug-in; an empty string, an empty
    // slot or a plug-in without presets manager do nothing.
    void Execute() override;

    [[nodiscard]] bool IsSyncingPath() const noexcept { return syncPath; }

private:
    using SlotProperty =
        DataModel::TIConstCaptureObject<const DataModel::Objects::IDynamicPropertyValue&,
                                        DataModel::Objects::IConstCustomPropertyInfo>;
    using String = DataModel::TICaptureObject<const char*, DataModel::Objects::IConstStringInfo>;

    // The slot's plug-in as the property holds it now; null for none.
    [[nodiscard]] std::shared_ptr<Plugin::IAudioPlugin> GetSlotPlugin() const;
    void OnSlotChanged();
    void OnPresetChanged();
    void SyncPath();
    void ReleaseHeldPlugin();

    Core::CCharString pluginPropertyId;
    Core::CCharString presetPathStringId;
    bool syncPath = false;
    SlotProperty* slotProperty = nullptr;
    String* presetPath = nullptr;
    System::IThreadInvoker* invoker = nullptr;
    std::shared_ptr<Plugin::IAudioPlugin> heldPlugin;
    Plugin::IPresetsManager* heldPresets = nullptr;
    // Shared with the posted syncs: false once the action is unbound or gone. The mutex guards
    // the pointer, which the preset changes read on their own thread.
    std::mutex livenessMutex;
    std::shared_ptr<std::atomic<bool>> liveness;
    Core::TCommand<CLoadPluginPresetAction> slotChanged;
    Core::TCommand<CLoadPluginPresetAction> presetChanged;
    Core::TCommand<CLoadPluginPresetAction> pathSync;
};

class CLoadPluginPresetActionFactory final : public AppEngine::CBaseCustomActionFactory
{
public:
    [[nodiscard]] AppEngine::ICustomActionFactory* Clone() const override
    {
        return new CLoadPluginPresetActionFactory();
    }
    [[nodiscard]] AppEngine::ICustomAction*
    CreateAction(const Containers::IConstNamedAttributes& attributes) override
    {
        return new CLoadPluginPresetAction(attributes);
    }
};

} // namespace Mirren::Audio::PluginHost
