// The editor's settings dialogs ("Current Preset Settings" and "Global Settings") and the commands
// that copy MIDI control settings between the preset and the global settings. The dialogs edit
// copies; the plug-in takes them only when the user confirms.
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/Plugin/AudioPluginDefaultSettings.h"
#include "Mirren/Audio/Plugin/MIDICCMessage.h"
#include "Mirren/Audio/Plugin/MIDICCSettingRecord.h"
#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/Audio/Plugin/MIDIControllerConversions.h"
#include "Mirren/Audio/PluginGUI/ConstMIDICCMessageTimerProxy.h"
#include "Mirren/Audio/PluginGUI/MIDICCSettingLists.h"
#include "Mirren/Audio/PluginGUI/PluginSettingsDialog.h"
#include "Mirren/DataModel/CaptureText.h"
#include "Mirren/DataModel/PluginSettingWrappers.h"
#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/Serialization/MemDataObject.h"

#include <memory>
#include <string>
#include <vector>

namespace Mirren::Audio::Plugin
{

namespace
{

constexpr char kPresetSettingsTitle[] = "Current Preset Settings";
constexpr char kGlobalSettingsTitle[] = "Global Settings";

// Copies of MIDI control settings that a dialog edits.
class CMIDICCSettingCopies final : public Containers::IVector<IMIDICCSetting>
{
public:
    // The vector gets its full size here, with default settings in it; the global dialog builds
    // its copies this way, one per parameter, and has the default settings fill them in
    // afterwards.
    explicit CMIDICCSettingCopies(int count) : settings(static_cast<std::size_t>(count)) {}
    // Starts empty and lets the snapshot fill the vector from the live settings, so that later
    // edits touch these copies and not the source.
    explicit CMIDICCSettingCopies(const Containers::IConstVector<IMIDICCSetting>& source)
    {
        SnapshotMIDICCSettings(source, settings);
    }
    [[nodiscard]] int GetCount() const override { return static_cast<int>(settings.size()); }
    [[nodiscard]] const IMIDICCSetting& GetAt(int index) const override
    {
        // The index is not checked: it must lie in 0 to GetCount() - 1, and a negative one would
        // turn into a huge unsigned position.
        return settings[static_cast<std::size_t>(index)];
    }
    [[nodiscard]] IMIDICCSetting& GetAt(int index) override
    {
        return settings[static_cast<std::size_t>(index)];
    }

private:
    std::vector<CMIDICCSetting> settings;
};

// The parameters of one direction, as the dialog's pages list them.
template<class Params>
CMIDICCPaneParams ListParams(const Params* params)
{
    // The list holds the addresses of the parameters, not copies, so they must stay alive for as
    // long as a dialog uses it. A missing parameter list gives an empty one.
    CMIDICCPaneParams list;
    if (params == nullptr)
        return list;
    for (int index = 0; index < params->GetCount(); ++index)
        list.push_back(&params->GetAt(index));
    return list;
}

int CountParams(const Containers::IConstCount* params)
{
    return params != nullptr ? params->GetCount() : 0;
}

} // namespace

// Puts the product's name and a space in front of what: a product named "Echo" gives "Echo Global
// Settings". Without a name, or with an empty one, what stands alone and has no leading space.
Core::CCharString CAudioPluginSkinGUI::MakeSettingsTitle(const char* what) const
{
    const char* const name =
        connections.productInfo != nullptr ? connections.productInfo->GetName() : nullptr;
    if (name == nullptr || *name == '\0')
        return Core::CCharString(what);
    return Core::CCharString((std::string(name) + " " + what).c_str());
}

// Runs an already built dialog through its whole window life and answers whether the user
// confirmed. False also means that the window could not be created, so callers can treat both
// cases alike and leave their settings as they are.
bool CAudioPluginSkinGUI::RunSettingsDialog(CPluginSettingsDialog& dialog, const char* what,
                                            Serialization::CMemDataObject& layout, int page)
{
    // While the skin widget has a native window, the dialog belongs to the top-level window around
    // it; otherwise the parent window handed to the editor has to do.
    const Platform::WindowHandle widgetWindow = skinWidget.GetNativeHandle();
    const Platform::WindowHandle owner =
        widgetWindow != Platform::kNoWindow ? GUI::GetTopLevelWindow(skinWidget) : parentWindow;
    // Kept hidden until title, position, layout and page are set, so that the user does not see
    // the window change while it is prepared.
    dialog.SetVisible(false);
    if (!dialog.Create(owner))
        return false;
    dialog.SetTitle(MakeSettingsTitle(what).c_str());
    GUI::CenterWindow(dialog);
    // Comes after the centring, so that what the stored layout sets is applied last. The result is
    // ignored: a layout that cannot be read does not keep the dialog from opening.
    static_cast<void>(dialog.DeSerialize(layout));
    // After the layout, so that a page the caller asks for wins over a restored one; a negative
    // page asks for none.
    if (page >= 0)
        dialog.SelectPage(page);
    dialog.SetVisible(true);
    const bool isConfirmed = dialog.Run();
    // The layout is kept for the next opening whether or not the user confirmed. It is cleared
    // first so that the new one replaces the old, and written before Destroy, while the window
    // still exists.
    layout.Clear();
    static_cast<void>(dialog.Serialize(layout));
    dialog.Destroy();
    return isConfirmed;
}

// Fills local copies from the controller and the skin choice, lets the dialog edit them, and
// writes them back only after a confirmation. Without a controller there is nothing to edit and no
// dialog appears.
void CAudioPluginSkinGUI::ShowPresetSettingsDialog(int page)
{
    CMIDIController* const midi = connections.midiController;
    if (midi == nullptr)
        return;
    CMIDICCSettingCopies inputs(midi->GetInputSettings());
    CMIDICCSettingCopies outputs(midi->GetOutputSettings());
    Core::TIValue<bool>* const inputUsesGlobal = connections.inputUsesGlobalSettings;
    Core::TIValue<bool>* const outputUsesGlobal = connections.outputUsesGlobalSettings;
    // A missing switch counts as off. The dialog then gets null for it below, so the value stays
    // false and the edited copies are the ones applied.
    DataModel::CSettingSwitchValue useGlobalInput(inputUsesGlobal != nullptr &&
                                                  inputUsesGlobal->GetValue());
    DataModel::CSettingSwitchValue useGlobalOutput(outputUsesGlobal != nullptr &&
                                                   outputUsesGlobal->GetValue());
    DataModel::CSettingSwitchValue sendMIDI(midi->IsMIDIOutForInputParamsEnabled());
    DataModel::CSettingSwitchValue useGlobalSkin(skinChoice.IsUsingDefaultSkin());
    DataModel::CCaptureText skinFile(skinChoice.GetSkinFilePath().c_str());
    CConstMIDICCMessageTimerProxy lastMessage(&midi->GetLastMessage(),
                                              &skinWidget.GetTimerProvider());
    const CMIDICCPaneParams inputParams = ListParams(connections.inputParameters);
    const CMIDICCPaneParams outputParams = ListParams(connections.outputParameters);

    // Declared after everything it refers to, so that it is destroyed before the values, copies
    // and message proxy. The null before the skin switch is the place of the refresh rate, which
    // the global dialog passes.
    CPluginSettingsDialog dialog(&lastMessage, skinFile, inputParams, inputs, outputParams,
                                 outputs, nullptr, &useGlobalSkin,
                                 inputUsesGlobal != nullptr ? &useGlobalInput : nullptr,
                                 outputUsesGlobal != nullptr ? &useGlobalOutput : nullptr,
                                 &sendMIDI);
    dialog.SetSkinChoiceEnabled(connections.options.skinChoiceEnabled);
    if (!RunSettingsDialog(dialog, kPresetSettingsTitle, *presetSettingsLayout, page))
        return;

    IAudioPluginDefaultSettings* const global = connections.defaultSettings;
    // With the global settings chosen, edits made to the input copies are dropped and the global
    // values are loaded into the controller, together with the global MIDI output switch.
    if (useGlobalInput.GetValue() && global != nullptr)
    {
        global->GetInputCCSettings(midi->GetInputSettings());
        midi->SetMIDIOutForInputParamsEnabled(global->GetMidiOutForInputParamsEnabled());
    }
    else
    {
        CopyMIDICCSettings(inputs, midi->GetInputSettings());
        midi->SetMIDIOutForInputParamsEnabled(sendMIDI.GetValue());
    }
    // The same choice for the outputs, made independently: inputs may follow the global settings
    // while outputs keep their own.
    if (useGlobalOutput.GetValue() && global != nullptr)
        global->GetOutputCCSettings(midi->GetOutputSettings());
    else
        CopyMIDICCSettings(outputs, midi->GetOutputSettings());
    if (inputUsesGlobal != nullptr)
        inputUsesGlobal->SetValue(useGlobalInput.GetValue());
    if (outputUsesGlobal != nullptr)
        outputUsesGlobal->SetValue(useGlobalOutput.GetValue());

    skinChoice.SetUsingDefaultSkin(useGlobalSkin.GetValue());
    // Starts as the file chosen in the dialog; when the preset follows the global skin, the global
    // path takes its place. The skin is loaded only if the result differs from the path in use.
    Core::CCharString wanted(skinFile.GetValue());
    if (useGlobalSkin.GetValue())
        skinChoice.GetGlobalSkinPath(wanted);
    if (wanted.Differs(skinChoice.GetSkinFilePath()) && HasWindow())
    {
        skinChoice.SetSkinFilePath(wanted.c_str());
        static_cast<void>(skinChoice.LoadSkin());
    }
    // Runs after all values are in place, so that the history step records the finished state. A
    // confirmation counts as a modification even when nothing was edited.
    SetModified(true);
    RecordHistoryStep();
    guiChangedEvent.Notify();
}

void CAudioPluginSkinGUI::ShowGlobalSettingsDialog()
{
    IAudioPluginDefaultSettings* const global = connections.defaultSettings;
    if (global == nullptr)
        return;
    // Sized by the parameters and not by a controller, because the global settings can be edited
    // without one. A missing parameter list gives no copies.
    CMIDICCSettingCopies inputs(CountParams(connections.inputParameters));
    CMIDICCSettingCopies outputs(CountParams(connections.outputParameters));
    global->GetInputCCSettings(inputs);
    global->GetOutputCCSettings(outputs);
    DataModel::CSettingSwitchValue sendMIDI(global->GetMidiOutForInputParamsEnabled());
    DataModel::CSettingNumberValue refreshRate(global->GetOutputRefreshRate());
    Core::CCharString globalSkin;
    skinChoice.GetGlobalSkinPath(globalSkin);
    DataModel::CCaptureText skinFile(globalSkin.c_str());
    // Stands in as the last message when there is no controller, since the dialog is given a
    // message in either case.
    CMIDICCMessage noMessage;
    std::unique_ptr<CConstMIDICCMessageTimerProxy> lastMessage;
    if (connections.midiController != nullptr)
        lastMessage = std::make_unique<CConstMIDICCMessageTimerProxy>(
            &connections.midiController->GetLastMessage(), &skinWidget.GetTimerProvider());
    const CMIDICCPaneParams inputParams = ListParams(connections.inputParameters);
    const CMIDICCPaneParams outputParams = ListParams(connections.outputParameters);

    // The cast gives both branches of the conditional one pointer type. The three nulls are the
    // global skin, input and output switches, which belong to a preset.
    CPluginSettingsDialog dialog(lastMessage != nullptr
                                     ? static_cast<IConstMIDICCMessage*>(lastMessage.get())
                                     : &noMessage,
                                 skinFile, inputParams, inputs, outputParams, outputs,
                                 &refreshRate, nullptr, nullptr, nullptr, &sendMIDI);
    dialog.SetSkinChoiceEnabled(connections.options.skinChoiceEnabled);
    if (!RunSettingsDialog(dialog, kGlobalSettingsTitle, *globalSettingsLayout, -1))
        return;

    // Everything is handed over before Save, so that one save covers the whole set.
    global->SetInputCCSettings(inputs);
    global->SetOutputCCSettings(outputs);
    global->SetSkinFile(skinFile.GetValue());
    global->SetOutputRefreshRate(refreshRate.GetValue());
    global->SetMidiOutForInputParamsEnabled(sendMIDI.GetValue());
    global->Save();
    // The open editor follows the new global skin only if it uses the default skin and shows
    // another file; a preset with its own skin is left alone.
    if (skinChoice.IsUsingDefaultSkin() && skinChoice.GetSkinFilePath().Differs(skinFile.GetValue()) &&
        HasWindow())
    {
        skinChoice.SetSkinFilePath(skinFile.GetValue());
        static_cast<void>(skinChoice.LoadSkin());
        SetModified(true);
        RecordHistoryStep();
        // The skin choice and the modified mark are part of the state the host keeps.
        guiChangedEvent.Notify();
    }
}

void CAudioPluginSkinGUI::UseGlobalControlSettings()
{
    IAudioPluginDefaultSettings* const global = connections.defaultSettings;
    CMIDIController* const midi = connections.midiController;
    if (global == nullptr || midi == nullptr)
        return;
    // Overwrites the controller's settings in both directions, then turns on the switches that
    // exist. The history step comes last so that it holds both.
    global->GetInputCCSettings(midi->GetInputSettings());
    global->GetOutputCCSettings(midi->GetOutputSettings());
    if (connections.inputUsesGlobalSettings != nullptr)
        connections.inputUsesGlobalSettings->SetValue(true);
    if (connections.outputUsesGlobalSettings != nullptr)
        connections.outputUsesGlobalSettings->SetValue(true);
    RecordHistoryStep();
}

void CAudioPluginSkinGUI::SaveControlSettingsAsGlobal()
{
    IAudioPluginDefaultSettings* const global = connections.defaultSettings;
    CMIDIController* const midi = connections.midiController;
    if (global == nullptr || midi == nullptr)
        return;
    const Core::TIValue<bool>* const inputUsesGlobal = connections.inputUsesGlobalSettings;
    const Core::TIValue<bool>* const outputUsesGlobal = connections.outputUsesGlobalSettings;
    // A direction that already follows the global settings is skipped, and a missing switch counts
    // as not following. With the input switch on and the output switch off, only the output
    // settings are written before the save.
    if (inputUsesGlobal == nullptr || !inputUsesGlobal->GetValue())
    {
        global->SetInputCCSettings(midi->GetInputSettings());
        global->SetMidiOutForInputParamsEnabled(midi->IsMIDIOutForInputParamsEnabled());
    }
    if (outputUsesGlobal == nullptr || !outputUsesGlobal->GetValue())
        global->SetOutputCCSettings(midi->GetOutputSettings());
    global->Save();
}

} // namespace Mirren::Audio::Plugin
