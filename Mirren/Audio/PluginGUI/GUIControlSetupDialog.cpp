// The control set-up window's values, title and columns.
#include "Mirren/Audio/PluginGUI/GUIControlSetupDialog.h"

#include "Mirren/Audio/Plugin/MIDICCMessage.h"
#include "Mirren/Audio/Plugin/MIDICCSetting.h"
#include "Mirren/Audio/Plugin/MIDICCValueWrappers.h"
#include "Mirren/Audio/PluginGUI/MIDICurveDisplayNames.h"
#include "Mirren/Audio/PluginGUI/MIDILearner.h"
#include "Mirren/DataModel/ParamInfo.h"

namespace Mirren::Audio::Plugin
{

namespace
{

// The first channel an output setting sends on; an input setting may also listen on any (0).
constexpr int kOutputFirstChannel = 1;
constexpr int kInputFirstChannel = 0;

constexpr Core::C2DSize kCurveListSize{72, 22};
constexpr Core::C2DSize kMinTextSize{70, 14};
constexpr Core::C2DSize kMaxTextSize{70, 10};
// Above "Learn" and the two empty columns after it.
constexpr int kEmptyHeaderCells = 3;

// Ties the id under which a value is registered to the part of the MIDI setting it edits.
// GetControlCells refers to values by these same ids, so an id changed here must be changed there
// too.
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

// Hands the base class a learner working on the same message and setting, then registers one
// wrapper per table entry. The first channel is passed into every value description, so an
// output's channel starts at 1 while an input's starts at 0.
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
        // An input has no automation switch, so it registers six table values and an output seven.
        // GetControlCells leaves out the matching check box under the same condition.
        if (entry.value == EMIDICCValue::AutomationEnabled && !isOutput)
            continue;
        // This description lives for one pass of the loop only, so the wrapper must not hold on to
        // a reference to it.
        const DataModel::Objects::CParamInfo info =
            DescribeMIDICCValue(entry.value, parameter, firstChannel);
        AddValue(entry.id,
                 CreateMIDICCValueWrapper(setting, entry.value, info, &setting.GetChangedEvent()));
    }
    AddLearnValue();
}

std::string CGUIControlSetupDialog::MakeTitle() const
{
    // A parameter without a name gets an empty pair of quotes, because building the string from a
    // null pointer would be undefined.
    const char* const name = parameter.GetName();
    return std::string("\"") + (name != nullptr ? name : "") + "\"" +
           (isOutput ? " - MIDI & Automation Output Settings"
                     : " - MIDI & Automation Input Settings");
}

// Columns pair up with GetControlCells by position. Both lists have ten entries for an output and
// nine for an input, so a column added to one needs its partner in the other.
std::vector<CGUIMIDISetupDialogBase::CHeaderCell> CGUIControlSetupDialog::GetHeaderCells() const
{
    std::vector<CHeaderCell> cells;
    if (isOutput)
        cells.push_back({"Enable", "Autom.", true});
    cells.push_back({"Enable", "MIDI", true});
    // The caption repeats the limits set by the first-channel constants and has to change with
    // them.
    cells.push_back({"Channel", isOutput ? "(1-16)" : "(0-16)", false});
    cells.push_back({"CC", "(0-127)", false});
    for (int empty = 0; empty < kEmptyHeaderCells; ++empty)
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
        cells.push_back({EControlKind::kCheckBox, "automationEnabled", kOwnSize});
    cells.push_back({EControlKind::kCheckBox, "midiEnabled", kOwnSize});
    cells.push_back({EControlKind::kEditBox, "channel", kEditBoxSize});
    cells.push_back({EControlKind::kEditBox, "number", kEditBoxSize});
    cells.push_back({EControlKind::kLearnButton, "learn", kLearnButtonSize});
    // These two cells keep the last three controls under their captions: with "Learn" they fill
    // the three columns that have empty headers.
    cells.push_back({EControlKind::kEmpty, nullptr, kOwnSize});
    cells.push_back({EControlKind::kEmpty, nullptr, kOwnSize});
    cells.push_back({EControlKind::kCurveList, "curve", kCurveListSize});
    cells.push_back({EControlKind::kRangeText, "min", kMinTextSize});
    cells.push_back({EControlKind::kRangeText, "max", kMaxTextSize});
    return cells;
}

// The direction selects the set of names only; the curve index is passed on unchanged.
const char* CGUIControlSetupDialog::GetCurveItemName(int curve) const
{
    return GetMIDICurveDisplayName(curve, isOutput);
}

} // namespace Mirren::Audio::Plugin
