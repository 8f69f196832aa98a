// The action trigger set-up window's values, title and columns.
#include "Mirren/Audio/PluginGUI/GUIActionTriggerSetupDialog.h"

#include "Mirren/Audio/Plugin/MIDICCMessage.h"
#include "Mirren/Audio/Plugin/MIDICCSetting.h"
#include "Mirren/Audio/PluginGUI/MIDILearner.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ValueWrapperForms.h"

namespace Mirren::Audio::Plugin
{

namespace
{

using CTriggerSwitchWrapper = DataModel::TParamValueWrapper<IMIDIActionTriggerSetting, bool>;
using CTriggerIntValueWrapper = DataModel::TParamValueWrapper<IMIDIActionTriggerSetting, int>;

// A trigger listens on any channel (0) until told otherwise.
constexpr int kTriggerDefaultChannel = 0;
// Passed as the default of the "number" value's parameter info; it has to stay within the 0 to 127
// that the column heading names.
constexpr int kTriggerDefaultNumber = 65;

} // namespace

// The base is built first and receives a learner over the same message and setting that the window
// shows. The name is copied, with null turned into an empty text, so that MakeTitle can use it
// later.
CGUIActionTriggerSetupDialog::CGUIActionTriggerSetupDialog(IMIDIActionTriggerSetting& setting,
                                                           IConstMIDICCMessage& message,
                                                           const char* name,
                                                           Core::ICapture& capture)
    : CGUIMIDISetupDialogBase(capture,
                              std::make_unique<CMIDITriggerLearner>(message, setting, false)),
      name(name != nullptr ? name : "")
{
    using DataModel::Objects::CParamInfo;
    using DataModel::Objects::kParamTypeBoolean;
    using DataModel::Objects::kParamTypeInteger;
    // The values below read and write the setting through its own getters and setters, so it must
    // outlive the window. Each one gets this event, by which it can follow changes made elsewhere,
    // such as by the learner.
    Core::IEventProvider* const changedEvent = &setting.GetChangedEvent();
    AddValue("midiEnabled", DataModel::CreateCaptureValueWrapper<CTriggerSwitchWrapper>(
                                &setting, CParamInfo(kParamTypeBoolean, 0.0, 1.0, 0.0),
                                &IMIDIActionTriggerSetting::IsMIDIEnabled,
                                &IMIDIActionTriggerSetting::SetMIDIEnabled, changedEvent, nullptr));
    AddValue("channel",
             DataModel::CreateCaptureValueWrapper<CTriggerIntValueWrapper>(
                 &setting,
                 CParamInfo(kParamTypeInteger, 0.0, kMIDIMaxChannel, kTriggerDefaultChannel),
                 &IMIDIActionTriggerSetting::GetChannel, &IMIDIActionTriggerSetting::SetChannel,
                 changedEvent, nullptr));
    AddValue("number",
             DataModel::CreateCaptureValueWrapper<CTriggerIntValueWrapper>(
                 &setting,
                 CParamInfo(kParamTypeInteger, 0.0, kMIDIMaxNumber, kTriggerDefaultNumber),
                 &IMIDIActionTriggerSetting::GetNumber, &IMIDIActionTriggerSetting::SetNumber,
                 changedEvent, nullptr));
    AddLearnValue();
}

// The name stands in quotation marks: Bypass gives "Bypass" - MIDI Control Settings.
std::string CGUIActionTriggerSetupDialog::MakeTitle() const
{
    return "\"" + name + "\" - MIDI Control Settings";
}

// The cells follow the order of the first four controls: enable, channel, number and learn button.
// The null pair leaves the place above the learn button without a heading.
std::vector<CGUIMIDISetupDialogBase::CHeaderCell>
CGUIActionTriggerSetupDialog::GetHeaderCells() const
{
    return {
        {"Enable", "MIDI", true},
        {"Channel", "(0-16)", false},
        {"CC", "(0-127)", false},
        {nullptr, nullptr, false},
    };
}

// The names tie the controls to the values added in the constructor, so a name changed in one
// place must change in the other. Empty cells have no value and therefore carry null.
std::vector<CGUIMIDISetupDialogBase::CControlCell>
CGUIActionTriggerSetupDialog::GetControlCells() const
{
    return {
        {EControlKind::kCheckBox, "midiEnabled", kOwnSize},
        {EControlKind::kEditBox, "channel", kEditBoxSize},
        {EControlKind::kEditBox, "number", kEditBoxSize},
        {EControlKind::kLearnButton, "learn", kLearnButtonSize},
        {EControlKind::kEmpty, nullptr, kOwnSize},
        {EControlKind::kEmpty, nullptr, kOwnSize},
    };
}

} // namespace Mirren::Audio::Plugin
