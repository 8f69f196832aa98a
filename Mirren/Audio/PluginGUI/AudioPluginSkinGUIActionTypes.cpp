// The custom action types the editor adds to its skins while it is connected to a plug-in: those
// of the hosted plug-in slots, then "LoadPresetFile" for a plug-in with presets; and the slots'
// editor service, kept for the same time.
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"

#include "Mirren/AppEngine/CustomActionFactory.h"
#include "Mirren/Audio/PluginGUI/HostedSlotActionTypes.h"

namespace Mirren::Audio::Plugin
{

namespace
{

constexpr char kLoadPresetFileActionType[] = "LoadPresetFile";

// The types the hosted plug-in slots give every editor; withdrawn on each connect even when no
// slot registered them, so that a skin never keeps a factory of an earlier plug-in.
constexpr const char* kHostedSlotActionTypeNames[] = {
    "load_plugin_action",
    "PluginHost::ShowPluginMenu",
    "PluginHost::LoadPluginPreset",
    "PluginHost::ListPluginParameters",
    "PluginHost::PluginParameterPositionToString",
    "PluginHost::PluginParameterStringToPosition",
    "PluginHost::TogglePluginParamLearn",
    "PluginHost::TogglePluginParamsAssign",
};

} // namespace

void CAudioPluginSkinGUI::RegisterActionTypes()
{
    Core::ICapture* const capture = &skinWidget.GetSkinData();
    for (const CHostedSlotActionType& type : GetHostedSlotActionTypes())
    {
        AppEngine::ICustomActionFactory* const factory = type.maker(capture, &changeNotification);
        if (factory != nullptr && RegisterCustomActionFactory(type.typeName, factory, true))
            registeredActionTypes.emplace_back(type.typeName);
    }
    if (connections.presetsManager != nullptr &&
        RegisterCustomActionFactory(kLoadPresetFileActionType, new CLoadPresetActionFactory(this),
                                    true))
        registeredActionTypes.emplace_back(kLoadPresetFileActionType);
    if (const HostedSlotEditorServiceMaker maker = GetHostedSlotEditorServiceMaker())
        slotEditorService = maker(*this);
}

void CAudioPluginSkinGUI::RemoveActionTypes()
{
    AppEngine::CSkinModelFactory& registry =
        skinWidget.GetUIFactory().GetHandler().GetModelFactory();
    for (const char* const typeName : kHostedSlotActionTypeNames)
        static_cast<void>(registry.RemoveCustomActionFactory(typeName));
    static_cast<void>(registry.RemoveCustomActionFactory(kLoadPresetFileActionType));
    for (const Core::CCharString& typeName : registeredActionTypes)
        static_cast<void>(registry.RemoveCustomActionFactory(typeName.c_str()));
    registeredActionTypes.clear();
    slotEditorService.reset();
}

} // namespace Mirren::Audio::Plugin
