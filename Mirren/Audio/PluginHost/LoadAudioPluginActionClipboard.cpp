// The load action's copy and paste of its slot through the system clipboard.
#include "Mirren/Audio/PluginHost/LoadAudioPluginAction.h"

#include "Mirren/Audio/Plugin/CustomPropertyValueContext.h"
#include "Mirren/Audio/PluginHost/AudioPluginPropertyValue.h"
#include "Mirren/Audio/PluginHost/ParamsMappingTable.h"
#include "Mirren/Audio/PluginHost/PluginEditorWindow.h"
#include "Mirren/Audio/PluginHost/SlotClipboard.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CustomPropertyDelayLoadHandler.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/GUI/Widget.h"
#include "Mirren/System/Clipboard.h"

#include "Platform/MessageBox.h"

#include <memory>
#include <vector>

namespace Mirren::Audio::PluginHost
{

// Readies a freshly created value before any stored state is read into it. PasteSlot calls this
// between creating the value and filling it from the clipboard, RebuildSlotValue between creating
// it and deserializing, so the context and the audio setup are in place by the time the state
// arrives.
void CLoadAudioPluginAction::PrepareNewSlotValue(
    DataModel::Objects::IDynamicPropertyValue& value) const
{
    if (global != nullptr)
    {
        if (auto* const target = static_cast<Plugin::ICustomPropertyContextTarget*>(
                value.GetInterface(Plugin::ICustomPropertyContextTarget::kInterfaceId)))
            target->SetCustomPropertyContext(global);
    }
    const Plugin::CCustomPropertyProcessingSetup setup = GetAudioSetup();
    // slotProperty may still be null here; the value is then initialised without property info
    // rather than skipped.
    Plugin::InitCustomPropertyValue(value, nullptr,
                                    slotProperty != nullptr ? &slotProperty->GetInfo() : nullptr,
                                    &setup);
}

void CLoadAudioPluginAction::CopySlot()
{
    if (slotProperty == nullptr)
        return;
    const auto* const value = static_cast<const IAudioPluginPropertyValue*>(
        slotProperty->GetValue().GetInterface(IAudioPluginPropertyValue::kInterfaceId));
    if (value == nullptr)
        return;
    const CParamsMappingTable* const table =
        mappingProperty != nullptr
            ? static_cast<const CParamsMappingTable*>(
                  mappingProperty->GetValue().GetInterface(CParamsMappingTable::kClassId))
            : nullptr;
    CSlotClipboard clipboard(System::GetSystemClipboard());
    // The extra object follows only after a successful slot copy, so a failed one does not put it
    // on the clipboard by itself.
    if (clipboard.CopySlot(*value, customName != nullptr ? customName->GetValue() : nullptr, table,
                           settings.slotIndex))
        CopyExtraObject(*System::GetSystemClipboard());
}

void CLoadAudioPluginAction::CutSlot()
{
    if (!HasPluginValue())
        return;
    // The copy has to come first: RemovePlugin empties the slot, and it resets the custom name and
    // the mapping that CopySlot reads.
    CopySlot();
    RemovePlugin();
}

bool CLoadAudioPluginAction::HasClipboardSlot() const
{
    return CSlotClipboard(System::GetSystemClipboard()).HasSlot();
}

bool CLoadAudioPluginAction::HasClipboardParamsMap() const
{
    return CSlotClipboard(System::GetSystemClipboard()).HasParamsMap();
}

// Builds the new value completely before touching the action's state: an empty clipboard or a
// failed read returns with slot, name and mapping as they were. Unlike LoadNewValue, it takes the
// name from the clipboard and leaves the bypass and the colors alone.
void CLoadAudioPluginAction::PasteSlot()
{
    if (slotProperty == nullptr)
        return;
    CSlotClipboard clipboard(System::GetSystemClipboard());
    const std::unique_ptr<IAudioPluginPropertyValue> value = clipboard.CreatePastedSlot();
    if (value == nullptr)
        return;
    PrepareNewSlotValue(*value);
    if (!clipboard.PasteSlot(*value))
        return;
    delayLoad->Execute(value.get());
    mapping.ApplyMapping(-1);
    if (customName != nullptr)
        customName->SetValue(clipboard.ReadCustomName().c_str());
    PasteExtraObject(*System::GetSystemClipboard());
    slotProperty->SetValue(*value);
    CPluginEditorWindow* const window = editorControl.GetWindow();
    // An editor that is already visible stays as it is. Loading is asked about again after
    // ShowEditor, so that no load error is reported while a load is still running.
    if (!IsLoading() && (window == nullptr || !window->IsVisible()))
    {
        editorControl.ShowEditor(true, true);
        if (!IsLoading())
            ShowLoadError();
    }
}

void CLoadAudioPluginAction::PasteSlotWithMap()
{
    // Must run before the map is applied, since a successful paste itself calls ApplyMapping,
    // which would otherwise act on the parameters mapped below.
    PasteSlot();
    if (mappingProperty == nullptr)
        return;
    std::vector<int32_t> params;
    if (!CSlotClipboard(System::GetSystemClipboard()).ReadParamsMap(params))
        return;
    mappingProperty->BeginCapture();
    // Mapping works on a copy, so the property changes once at most, with the finished table.
    CParamsMappingTable copy(*GetMappingTable());
    bool ok = true;
    bool any = false;
    // Stops at the first parameter that finds no control but keeps those before it. With {5, 9,
    // 12} and two free controls, 5 and 9 are mapped and 12 fails: any is true, so the table is
    // set, and ok is false, so the message appears. An empty list changes nothing and shows
    // nothing.
    for (size_t i = 0; i < params.size() && ok; ++i)
    {
        ok = mapping.MapParameter(copy, params[i]);
        any = any || ok;
    }
    if (any)
        mappingProperty->SetValue(copy);
    mappingProperty->EndCapture();
    // Shown after EndCapture, so the gesture is not held open while the message waits for an
    // answer.
    if (!ok && widget != nullptr)
        (void)Platform::MessageBox(widget->GetNativeHandle(),
                                   "Could not map all parameters: all controls are already "
                                   "assigned.",
                                   "Incomplete Parameter Mapping",
                                   Platform::Mb::Ok | Platform::Mb::IconError);
}

} // namespace Mirren::Audio::PluginHost
