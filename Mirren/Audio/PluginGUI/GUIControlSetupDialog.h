// The MIDI and automation set-up window of one plug-in parameter: whether the parameter follows
// (or, for an output, sends) controller messages, the channel, the controller number, "Learn",
// the response curve and the part of the parameter's range that the controller covers; for an
// output parameter also whether it takes part in automation output.
#pragma once

#include "Mirren/Audio/PluginGUI/MIDISetupDialogBase.h"

namespace Mirren::DataModel::Objects
{
class IConstParamInfo;
}

namespace Mirren::Audio::Plugin
{

class IConstMIDICCMessage;
class IMIDICCSetting;

// The owner opens it from the parameter control's MIDI menu and places it at the mouse cursor
// (see CGUIMIDISetupDialogBase). The message (the owner's last-message timer proxy), the setting,
// the parameter's description and the capture object are not owned and must outlive the dialog.
// GUI thread only.
class CGUIControlSetupDialog : public CGUIMIDISetupDialogBase
{
public:
    // Registers the values "automationEnabled" (output only), "midiEnabled", "channel" (0 to 16
    // for an input, 1 to 16 for an output), "number", "curve", "min", "max" (copies of the
    // parameter's description) and "learn". No native window exists yet.
    CGUIControlSetupDialog(IMIDICCSetting& setting, IConstMIDICCMessage& message,
                           const DataModel::Objects::IConstParamInfo& parameter,
                           Core::ICapture& capture, bool isOutput);

protected:
    // The parameter's name in double quotes and " - MIDI & Automation Input Settings" (or
    // "Output").
    [[nodiscard]] std::string MakeTitle() const override;
    [[nodiscard]] std::vector<CHeaderCell> GetHeaderCells() const override;
    [[nodiscard]] std::vector<CControlCell> GetControlCells() const override;
    // The input names from "Fast 5", the output names from "Slow 5"; item k is curve k either way.
    [[nodiscard]] const char* GetCurveItemName(int curve) const override;

private:
    const DataModel::Objects::IConstParamInfo& parameter;
    const bool isOutput;
};

} // namespace Mirren::Audio::Plugin
