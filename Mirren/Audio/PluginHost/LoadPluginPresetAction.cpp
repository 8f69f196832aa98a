/*
 * Moves a preset file path between a skin string and the plug-in in a slot, in both directions.
 * Execute takes the path from the string and has the slot's current plug-in load that file. With
 * path syncing on, the action also holds the slot's plug-in and listens to its presets manager,
 * and each preset change posts a command that writes the current path back to the string. Because
 * that command may run late, it shares a flag with the action, which Unbind clears. Bind has to
 * run first, since it finds the objects everything else works on.
 */
#include "Mirren/Audio/PluginHost/LoadPluginPresetAction.h"

#include "Mirren/AppEngine/AppModelConnect.h"
#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/Plugin/PresetsManager.h"
#include "Mirren/Audio/PluginGUI/HostedSlotActionTypes.h"
#include "Mirren/Audio/PluginHost/AudioPluginPropertyValueBase.h"
#include "Mirren/Audio/PluginHost/SlotActionAttributes.h"
#include "Mirren/Audio/PluginHost/SlotActionFactoryMaker.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/System/ThreadInvoker.h"

#include <utility>

namespace Mirren::Audio::PluginHost
{

namespace
{

constexpr const char* kPresetActionTypeWord = "object";
// The context the presets manager loads a chosen preset file in.
constexpr const char* kPresetLoadContext = "Preset";

// The path sync as posted: owned by the invoker, it reaches the action only while the action's
// liveness token is still set.
class CPresetPathSyncPost final : public Core::ICommand
{
public:
    // The token is shared, so the flag can still be read after the action is gone. The sync
    // command is a member of the action and is held only by reference.
    CPresetPathSyncPost(std::shared_ptr<std::atomic<bool>> liveness, Core::ICommand& sync)
        : liveness(std::move(liveness)), sync(sync)
    {
    }
    void Execute() override
    {
        // The flag is tested before the reference is used, because a cleared flag may mean that
        // the command behind it no longer exists.
        if (liveness->load())
            sync.Execute();
    }

private:
    const std::shared_ptr<std::atomic<bool>> liveness;
    Core::ICommand& sync;
};

} // namespace

// Only stores ids and ties the three commands to this object. No model object is looked up before
// Bind.
CLoadPluginPresetAction::CLoadPluginPresetAction(const Containers::IConstNamedAttributes& attributes)
    : pluginPropertyId(ReadSlotActionText(attributes, "plugin_property_id")),
      presetPathStringId(ReadSlotActionText(attributes, "preset_path_string_id")),
      slotChanged(this, &CLoadPluginPresetAction::OnSlotChanged),
      presetChanged(this, &CLoadPluginPresetAction::OnPresetChanged),
      pathSync(this, &CLoadPluginPresetAction::SyncPath)
{
    syncPath = ReadSlotActionSwitch(attributes, "sync_path");
}

CLoadPluginPresetAction::~CLoadPluginPresetAction()
{
    // Listeners left registered would call into a destroyed object. After an earlier Unbind this
    // does no harm, as the pointers are already null.
    Unbind();
}

// False means that at least one of the two objects was not found, but what was found stays
// connected, so Unbind is still needed after a failed Bind.
bool CLoadPluginPresetAction::Bind(AppEngine::IAppModelConnect* connector)
{
    if (connector == nullptr)
        return false;
    {
        // Token and invoker are in place before any listener is added, so a preset change arriving
        // during the rest of Bind can already be posted.
        const std::lock_guard<std::mutex> guard(livenessMutex);
        invoker = connector->GetThreadInvoker();
        liveness = std::make_shared<std::atomic<bool>>(true);
    }
    slotProperty = AppEngine::FindConnectedObject<SlotProperty>(
        *connector, pluginPropertyId.c_str(), GetLog(), kPresetActionTypeWord);
    if (slotProperty != nullptr)
        slotProperty->GetValueChangedEvent().AddListener(slotChanged);
    presetPath = AppEngine::FindConnectedObject<String>(*connector, presetPathStringId.c_str(),
                                                        GetLog(), kPresetActionTypeWord);
    // The slot may have been filled before binding, and no event would announce that plug-in.
    // SyncPath comes second because it reads the presets manager that OnSlotChanged sets.
    OnSlotChanged();
    SyncPath();
    return slotProperty != nullptr && presetPath != nullptr;
}

void CLoadPluginPresetAction::Unbind()
{
    {
        // The token goes first: queued syncs then find the flag false, and a preset change
        // arriving during the rest of Unbind finds no token and posts nothing.
        const std::lock_guard<std::mutex> guard(livenessMutex);
        if (liveness != nullptr)
            liveness->store(false);
        liveness.reset();
    }
    if (slotProperty != nullptr)
        slotProperty->GetValueChangedEvent().RemoveListener(slotChanged);
    ReleaseHeldPlugin();
    slotProperty = nullptr;
    presetPath = nullptr;
    // OnPresetChanged may read the invoker on another thread, so it is cleared under the same
    // mutex.
    const std::lock_guard<std::mutex> guard(livenessMutex);
    invoker = nullptr;
}

// The shared pointer keeps the plug-in alive while the caller uses it, even if the slot is changed
// meanwhile.
std::shared_ptr<Plugin::IAudioPlugin> CLoadPluginPresetAction::GetSlotPlugin() const
{
    if (slotProperty == nullptr)
        return nullptr;
    const auto* const value = static_cast<const CAudioPluginPropertyValue*>(
        slotProperty->GetValue().GetInterface(CAudioPluginPropertyValue::kClassId));
    return value != nullptr ? value->GetPluginReference() : nullptr;
}

void CLoadPluginPresetAction::ReleaseHeldPlugin()
{
    // The manager is a plain pointer obtained from the held plug-in, so the listener is removed
    // before the reference that keeps the plug-in alive is dropped.
    if (heldPresets != nullptr)
        heldPresets->GetPresetChangedEvent().RemoveListener(presetChanged);
    heldPresets = nullptr;
    heldPlugin.reset();
}

void CLoadPluginPresetAction::OnSlotChanged()
{
    // Without path syncing the plug-in is never held, so the action does not prolong its life.
    if (slotProperty == nullptr || !syncPath)
        return;
    std::shared_ptr<Plugin::IAudioPlugin> next = GetSlotPlugin();
    // The same plug-in keeps its listener, which avoids registering it twice.
    if (next == heldPlugin)
        return;
    ReleaseHeldPlugin();
    heldPlugin = std::move(next);
    if (heldPlugin != nullptr)
    {
        heldPresets = heldPlugin->GetPresetsManager();
        if (heldPresets != nullptr)
            heldPresets->GetPresetChangedEvent().AddListener(presetChanged);
    }
}

void CLoadPluginPresetAction::OnPresetChanged()
{
    if (!syncPath)
        return;
    std::shared_ptr<std::atomic<bool>> token;
    System::IThreadInvoker* target = nullptr;
    {
        // Both are copied under the lock and used after it, so the mutex is not held while
        // posting.
        const std::lock_guard<std::mutex> guard(livenessMutex);
        token = liveness;
        target = invoker;
    }
    if (token == nullptr || target == nullptr)
        return;
    auto* const post = new CPresetPathSyncPost(std::move(token), pathSync);
    // A successful post hands the command to the invoker. A refused one still belongs to this
    // method and is deleted here.
    if (!target->Post(post, true))
        delete post;
}

void CLoadPluginPresetAction::SyncPath()
{
    // With syncing off no presets manager is held, so this test also keeps the string untouched in
    // that case.
    if (heldPresets == nullptr || presetPath == nullptr)
        return;
    const Core::CCharString path = heldPresets->GetCurrentPresetFilePath();
    presetPath->SetValue(path.c_str());
}

// Asks the slot for its plug-in directly instead of using the held one, so loading works with path
// syncing off too.
void CLoadPluginPresetAction::Execute()
{
    if (slotProperty == nullptr || presetPath == nullptr)
        return;
    const char* const path = presetPath->GetValue();
    if (path == nullptr || path[0] == '\0')
        return;
    const std::shared_ptr<Plugin::IAudioPlugin> plugin = GetSlotPlugin();
    if (plugin == nullptr)
        return;
    if (Plugin::IPresetsManager* const presets = plugin->GetPresetsManager())
        static_cast<void>(presets->LoadPresetFile(Core::CCharString(path).c_str(),
                                                  kPresetLoadContext));
}

namespace
{

// The constant exists only so that its initialiser runs at static initialisation and registers the
// factory under the action's type name.
const bool kLoadPluginPresetActionRegistered = []
{
    Plugin::SetHostedSlotActionType("PluginHost::LoadPluginPreset",
                                    &MakeSlotActionFactory<CLoadPluginPresetActionFactory>);
    return true;
}();

} // namespace

} // namespace Mirren::Audio::PluginHost
