// The control set-up window's values, title and columns.
#include "Mirren/Audio/PluginGUI/GUIControlSetupDialog.h"

#include "Mirren/Audio/Plugin/MIDICCMessage.h"
#include "Mirren/Audio/Plugin/MIDICCSetting.h"
#include "Mirren/Audio/PluginGUI/MIDICurveDisplayNames.h"
#include "Mirren/Audio/PluginGUI/MIDILearner.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/PluginSettingWrappers.h"

namespace Mirren::Audio::Plugin
{

namespace
{

using DataModel::EMIDICCValue;

// The first channel an output setting sends on; an input setting may also listen on any (0).
constexpr int kOutputFirstChannel = 1;
constexpr int kInputFirstChannel = 0;

struct CControlSetupValue
{
    const char* id;
    EMIDICCValue value;
};

// In the order they are registered.
constexpr CControlSetupValue kControlSetupValues[] = {
    {"automationEnabled", EMIDICCValue::AutomationEnabled},
    {"midiEnabled", EMIDICCValue::MIDIEnabled},
    {"channel", EMIDICCValue::Channel},
    {"number", EMIDICCValue::Number},
    {"curve", EMIDICCValue::Curve},
    {"min", EMIDICCValue::Min},
    {"max", EMIDICCValue::Max},
};

} // namespace

CGUIControlSetupDialog::CGUIControlSetupDialog(IMIDICCSetting& setting,
                                               IConstMIDICCMessage& message,
                                               const DataModel::Objects::IConstParamInfo& parameter,
                                               Core::ICapture& capture, bool isOutput)
    : CGUIMIDISetupDialogBase(capture, std::make_unique<CMIDILearner>(message, setting, false)),
      parameter(parameter), isOutput(isOutput)
{
    const int firstChannel = isOutput ? kOutputFirstChannel : kInputFirstChannel;
    for (const CControlSetupValue& entry : kControlSetupValues)
    {
        if (entry.value == EMIDICCValue::AutomationEnabled && !isOutput)
            continue;
        const DataModel::Objects::CParamInfo info =
            DataModel::DescribeMIDICCValue(entry.value, parameter, firstChannel);
        AddValue(entry.id, DataModel::CreateMIDICCValueWrapper(setting, entry.value, info,
                                                               &setting.GetChangedEvent()));
    }
    AddLearnValue();
}

std::string CGUIControlSetupDialog::MakeTitle() const
{
    const char* const name = parameter.GetName();
    return std::string("\"") + (name != nullptr ? name : "") + "\"" +
           (isOutput ? " - MIDI & Automation Output Settings"
                     : " - MIDI & Automation Input Settings");
}

std::vector<CGUIMIDISetupDialogBase::CHeaderCell> CGUIControlSetupDialog::GetHeaderCells() const
{
    std::vector<CHeaderCell> cells;
    if (isOutput)
        cells.push_back({"Enable", "Autom.", true});
    cells.push_back({"Enable", "MIDI", true});
    cells.push_back({"Channel", isOutput ? "(1-16)" : "(0-16)", false});
    cells.push_back({"CC", "(0-127)", false});
    for (int empty = 0; empty < 3; ++empty)
        cells.push_back({nullptr, nullptr, false});
    cells.push_back({"Control", "Response", true});
    cells.push_back({"Control", "Min", true});
    cells.push_back({"Control", "Max", true});
    return cells;
}

std::vector<CGUIMIDISetupDialogBase::CControlCell> CGUIControlSetupDialog::GetControlCells() const
{
    std::vector<CControlCell> cells;
    if (isOutput)
        cells.push_back({EControlKind::kCheckBox, "automationEnabled", {0, 0}});
    cells.push_back({EControlKind::kCheckBox, "midiEnabled", {0, 0}});
    cells.push_back({EControlKind::kEditBox, "channel", {30, 20}});
    cells.push_back({EControlKind::kEditBox, "number", {30, 20}});
    cells.push_back({EControlKind::kLearnButton, "learn", {60, 25}});
    cells.push_back({EControlKind::kEmpty, nullptr, {0, 0}});
    cells.push_back({EControlKind::kEmpty, nullptr, {0, 0}});
    cells.push_back({EControlKind::kCurveList, "curve", {72, 22}});
    cells.push_back({EControlKind::kRangeText, "min", {70, 14}});
    cells.push_back({EControlKind::kRangeText, "max", {70, 10}});
    return cells;
}

const char* CGUIControlSetupDialog::GetCurveItemName(int curve) const
{
    return GetMIDICurveDisplayName(curve, isOutput);
}

} // namespace Mirren::Audio::Plugin
