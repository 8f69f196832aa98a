// The editor's MIDI set-up while it is connected to a plug-in with MIDI controller: the GUI
// thread's view of the last controller message, the navigation triggers' set-up actions of the
// presets menu, and the control set-up actions each skin build makes for the names its skin
// refers to; and the program-change items of the presets menu.
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUIMIDISetup.h"

#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Audio/Plugin/AudioEngineControl.h"
#include "Mirren/Audio/Plugin/AudioPluginDefaultSettings.h"
#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/Audio/Plugin/TransportControl.h"
#include "Mirren/Audio/Plugin/TransportMIDISettings.h"
#include "Mirren/Audio/PluginGUI/ConstMIDICCMessageTimerProxy.h"
#include "Mirren/Audio/PluginGUI/PluginSettingsDialog.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/Core/ValueInterfaces.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ValueWrapperForms.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::Audio::Plugin
{

namespace
{

// Builds the MIDI set-up actions that the presets menu and the loaded skin show, and carries out
// the presets menu's program-change choices. CreateMIDISetup makes one CMIDISetup per connection,
// which owns the message proxy and the actions; each skin build then calls
// MakeControlSetupActions, which replaces the control actions and hands out plain pointers to
// them. Those pointers stay good only until the next build or DestroyMIDISetup. Without a MIDI
// controller there is no CMIDISetup, and the methods that depend on it return null or an empty
// list.
constexpr char kAppFormatName[] = "App";

// The description of a transport switch whose MIDI menu a skin shows: boolean, off by default.
DataModel::Objects::CParamInfo MakeTransportSwitchInfo(const char* name)
{
    DataModel::Objects::CParamInfo info(DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, 0.0,
                                        name);
    info.SetValueToText(new DataModel::Objects::CEnumToText("Off;On", 0, false), true);
    return info;
}

// A model action that owns command, labelled label when it is not null.
std::unique_ptr<DataModel::Objects::CAction> MakeSetupAction(
    std::unique_ptr<Core::ICommand> command, const char* label)
{
    // The action becomes the command's sole owner, so destroying the action also ends the
    // command's learner and closes its set-up window.
    auto action = std::make_unique<DataModel::Objects::CAction>(command.release(), true);
    if (label != nullptr)
        action->GetWritableInfo().SetName(label);
    return action;
}

} // namespace

// The commands keep references to the proxy, the two descriptions and the two all-controls
// commands, so this object must stay at one address. Members are destroyed in reverse order: a new
// member that commands borrow belongs above the action containers.
struct CAudioPluginSkinGUI::CMIDISetup
{
    CMIDISetup(CAudioPluginSkinGUI& editor, CMIDIController& midi)
        : proxy(&midi.GetLastMessage(), &editor.skinWidget.GetTimerProvider()),
          allInputControls(&editor, &CAudioPluginSkinGUI::ShowInputControlsSettings),
          allOutputControls(&editor, &CAudioPluginSkinGUI::ShowOutputControlsSettings)
    {
    }

    // What the set-up commands borrow comes first, so that it goes after them.
    CConstMIDICCMessageTimerProxy proxy;
    // The transport switches' descriptions.
    const DataModel::Objects::CParamInfo playInfo = MakeTransportSwitchInfo("Play");
    const DataModel::Objects::CParamInfo recordingInfo = MakeTransportSwitchInfo("Recording");
    // Open the preset settings on the control input or output page.
    Core::TCommand<CAudioPluginSkinGUI> allInputControls;
    Core::TCommand<CAudioPluginSkinGUI> allOutputControls;
    // Indexed by ENavigationTrigger.
    std::array<std::unique_ptr<DataModel::Objects::CAction>, 4> navigation;
    // The control set-up actions of the loaded skin.
    std::vector<std::unique_ptr<DataModel::Objects::CAction>> controlSetup;
    // Replaced actions that were still running (a skin reload inside the modal loop of their
    // menu): kept until a later build finds them finished, or until the editor detaches.
    std::vector<std::unique_ptr<DataModel::Objects::CAction>> replacedWhileRunning;
};

// Defined here because CMIDISetup is complete only in this file; the owning pointer can thus be
// declared where the type is merely named.
void CAudioPluginSkinGUI::CMIDISetupDeleter::operator()(CMIDISetup* setup) const noexcept
{
    delete setup;
}

void CAudioPluginSkinGUI::CreateMIDISetup()
{
    CMIDIController* const midi = connections.midiController;
    if (midi == nullptr)
        return;
    midiSetup.reset(new CMIDISetup(*this, *midi));
    struct CNavigation
    {
        IMIDIActionTriggerSetting& setting;
        const char* title;
        const char* label;
    };
    // The rows follow the order of ENavigationTrigger, because GetNavigationMIDISettingsAction
    // uses the enum value as the index. The loop below runs to the size of navigation, so both
    // must keep the same length.
    const CNavigation triggers[] = {
        {midi->GetNextPresetSetting(), "Next Preset", "Next Preset MIDI Settings..."},
        {midi->GetPrevPresetSetting(), "Previous Preset", "Previous Preset MIDI Settings..."},
        {midi->GetNextBankSetting(), "Next Bank", "Next Bank MIDI Settings..."},
        {midi->GetPrevBankSetting(), "Previous Bank", "Previous Bank MIDI Settings..."},
    };
    for (std::size_t index = 0; index < midiSetup->navigation.size(); ++index)
        midiSetup->navigation[index] = MakeSetupAction(
            std::make_unique<CMIDITriggerSetupDialogCommand>(
                &skinWidget, triggers[index].setting, midiSetup->proxy, triggers[index].title,
                skinWidget.GetSkinData(), &changeNotification),
            triggers[index].label);
}

void CAudioPluginSkinGUI::DestroyMIDISetup()
{
    // Ends every action and the proxy; pointers obtained earlier from
    // GetNavigationMIDISettingsAction or GetMIDIMessageProxy must not be used after this.
    midiSetup.reset();
}

// Clears the way for a new set of control actions without deleting one whose menu is still open
// further up the call stack. With five actions of which one is executing, that one moves to
// replacedWhileRunning and the other four are destroyed. Needs midiSetup to exist; its caller
// checks that.
void CAudioPluginSkinGUI::RetireControlSetupActions()
{
    auto& replaced = midiSetup->replacedWhileRunning;
    // Actions kept by an earlier build are dropped once they have finished; those still running
    // stay for another round.
    std::erase_if(replaced, [](const auto& action) { return !action->IsExecuting(); });
    for (auto& action : midiSetup->controlSetup)
        if (action->IsExecuting())
            replaced.push_back(std::move(action));
    // Destroys the idle actions; the moved ones have left only empty pointers behind.
    midiSetup->controlSetup.clear();
}

DataModel::Objects::CAction* CAudioPluginSkinGUI::GetNavigationMIDISettingsAction(
    ENavigationTrigger trigger) const
{
    if (midiSetup == nullptr)
        return nullptr;
    return midiSetup->navigation[static_cast<std::size_t>(trigger)].get();
}

IConstMIDICCMessage* CAudioPluginSkinGUI::GetMIDIMessageProxy() const
{
    return midiSetup != nullptr ? &midiSetup->proxy : nullptr;
}

void CAudioPluginSkinGUI::ShowInputControlsSettings()
{
    ShowPresetSettingsDialog(CPluginSettingsDialog::kControlInputPage);
}

void CAudioPluginSkinGUI::ShowOutputControlsSettings()
{
    ShowPresetSettingsDialog(CPluginSettingsDialog::kControlOutputPage);
}

// Makes an action only for the names the skin exposes and returns each name with a borrowed
// pointer to its action. The actions of the previous build are retired first, so a skin must not
// keep using pointers from an earlier call.
std::vector<CAudioPluginSkinGUI::CNamedSetupAction> CAudioPluginSkinGUI::MakeControlSetupActions(
    const AppEngine::ISkinModelExposure& exposure)
{
    std::vector<CNamedSetupAction> published;
    if (midiSetup == nullptr)
        return published;
    RetireControlSetupActions();
    // Not null here: midiSetup is created only with a controller, and Detach destroys it before
    // the connections are replaced.
    CMIDIController& midi = *connections.midiController;
    CMIDISetup& setup = *midiSetup;
    Core::ICapture& capture = skinWidget.GetSkinData();
    const auto add = [&](const std::string& name, std::unique_ptr<Core::ICommand> command,
                         const char* label)
    {
        // The vector may move its owning pointers when it grows, but the actions themselves stay
        // put, so the plain pointers already published remain valid.
        setup.controlSetup.push_back(MakeSetupAction(std::move(command), label));
        published.emplace_back(name.c_str(), setup.controlSetup.back().get());
    };

    // One parameter menu per MIDI control setting that has its parameter.
    const auto addParameters = [&](const char* side, Containers::IVector<IMIDICCSetting>& settings,
                                   const auto* params, Core::TIValue<bool>* usesGlobal,
                                   Core::ICommand& allControls, bool isOutput)
    {
        // Stops at the shorter list, so neither GetAt runs past its end: 16 settings with 8
        // parameters give 8 turns, and a null parameter list gives none.
        const int count = params != nullptr ? std::min(settings.GetCount(), params->GetCount()) : 0;
        for (int index = 0; index < count; ++index)
        {
            // The index is zero-based and part of the name the skin must use: side "input" with
            // index 0 gives "Show_dsp.input0_ControlSetup". A name that is not exposed is skipped
            // without shifting the later numbers.
            const std::string name =
                std::string("Show_dsp.") + side + std::to_string(index) + "_ControlSetup";
            if (!exposure.IsExposed(name.c_str()))
                continue;
            add(name,
                std::make_unique<CMIDIAutomSetupMenuCommand>(
                    &skinWidget, settings.GetAt(index), setup.proxy,
                    params->GetAt(index).GetInfo(), capture, &changeNotification, usesGlobal,
                    &allControls, isOutput),
                nullptr);
        }
    };
    // The all-controls command passed along is a member of the set-up, so it outlives the menu
    // commands that refer to it.
    addParameters("input", midi.GetInputSettings(), connections.inputParameters,
                  connections.inputUsesGlobalSettings, setup.allInputControls, false);
    addParameters("output", midi.GetOutputSettings(), connections.outputParameters,
                  connections.outputUsesGlobalSettings, setup.allOutputControls, true);

    // This action gets a command of its own, since add gives the command away to the action,
    // whereas allInputControls must remain a member that the parameter menus share.
    if (exposure.IsExposed("Show_AllControls_Setup"))
        add("Show_AllControls_Setup",
            std::make_unique<Core::TCommand<CAudioPluginSkinGUI>>(
                this, &CAudioPluginSkinGUI::ShowInputControlsSettings),
            "Control Settings Window...");

    const auto addTrigger = [&](const char* name, IMIDIActionTriggerSetting* trigger,
                                const char* title, Core::ICommand* notification)
    {
        // The trigger comes as a pointer because the transport may have none to offer; the name is
        // then left out of the result.
        if (trigger == nullptr || !exposure.IsExposed(name))
            return;
        add(name,
            std::make_unique<CMIDITriggerSetupMenuCommand>(&skinWidget, *trigger, setup.proxy,
                                                           title, capture, notification),
            nullptr);
    };
    // The preset triggers report their changes through changeNotification. The transport triggers
    // below pass null, so their commands attach no listener.
    addTrigger("Show_NextPreset_ControlSetup", &midi.GetNextPresetSetting(), "Next Preset",
               &changeNotification);
    addTrigger("Show_PreviousPreset_ControlSetup", &midi.GetPrevPresetSetting(), "Previous Preset",
               &changeNotification);

    ITransportControl* const transport = connections.audioEngineControl != nullptr
                                             ? connections.audioEngineControl->GetTransportControl()
                                             : nullptr;
    ITransportMIDISettings* const transportMIDI = FindTransportMIDISettings(transport);
    // Without transport settings the list still carries the parameter and preset actions made so
    // far.
    if (transportMIDI == nullptr)
        return published;
    addTrigger("Show_TapTempo_ControlSetup", transportMIDI->GetTapTempoTrigger(), "Tap Tempo",
               nullptr);
    addTrigger("Show_dsp.transport.Rewind_ControlSetup", transportMIDI->GetRewindTrigger(),
               "Rewind", nullptr);
    // The transport's switches count as inputs of their own: no global choice, no all-controls
    // window, no automation.
    const auto addSwitch = [&](const char* name, IMIDICCSetting* setting,
                               const DataModel::Objects::IConstParamInfo& info)
    {
        if (setting == nullptr || !exposure.IsExposed(name))
            return;
        // The three null arguments are the change notification, the uses-global value and the
        // all-controls command. The final false selects the input wording, so the window item
        // reads "Control Settings...".
        auto command = std::make_unique<CMIDIAutomSetupMenuCommand>(
            &skinWidget, *setting, setup.proxy, info, capture, nullptr, nullptr, nullptr, false);
        // Set before add takes the command, which from then on is known only as an ICommand.
        command->SetAutomationItemShown(false);
        add(name, std::move(command), nullptr);
    };
    // The descriptions come from the set-up because the command keeps a reference to them; a local
    // one would be gone before the menu is opened.
    addSwitch("Show_dsp.transport.playing_ControlSetup", transportMIDI->GetPlayControlSetting(),
              setup.playInfo);
    addSwitch("Show_dsp.transport.recording_ControlSetup",
              transportMIDI->GetRecordControlSetting(), setup.recordingInfo);
    return published;
}

void CAudioPluginSkinGUI::SetProgramChangeChannel(int channel)
{
    Core::TIValue<int>* const value = connections.programChangeChannel;
    if (value == nullptr)
        return;
    value->SetValue(channel);
    // The standalone application keeps its channel for every session.
    IAudioPluginDefaultSettings* const global = connections.defaultSettings;
    // In the format named "App" the channel is also stored in the default settings and saved; in
    // others only the connected plug-in's own value changes.
    if (global != nullptr && std::strcmp(connections.GetFormatName(), kAppFormatName) == 0)
    {
        global->SetProgramChangeChannel(channel);
        global->Save();
    }
}

void CAudioPluginSkinGUI::ToggleCycleInBank()
{
    // Does nothing when the plug-in offers no such value; the two toggles below likewise do
    // nothing without a MIDI controller.
    if (Core::TIValue<bool>* const cycle = connections.cycleInBank)
        cycle->SetValue(!cycle->GetValue());
}

void CAudioPluginSkinGUI::ToggleBankSelectOutput()
{
    if (CMIDIController* const midi = connections.midiController)
        midi->SetMIDIOutForBankSelectEnabled(!midi->IsMIDIOutForBankSelectEnabled());
}

void CAudioPluginSkinGUI::ToggleProgramChangeOutput()
{
    if (CMIDIController* const midi = connections.midiController)
        midi->SetMIDIOutForProgramChangeEnabled(!midi->IsMIDIOutForProgramChangeEnabled());
}

} // namespace Mirren::Audio::Plugin
