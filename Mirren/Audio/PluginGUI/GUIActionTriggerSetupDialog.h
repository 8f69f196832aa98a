// The MIDI set-up window of one action trigger (next or previous preset or bank, ...): whether
// the trigger is active, its channel, its controller number and "Learn".
#pragma once

#include "Mirren/Audio/PluginGUI/MIDISetupDialogBase.h"

namespace Mirren::Audio::Plugin
{

class IConstMIDICCMessage;
class IMIDIActionTriggerSetting;

// Opened from the action's MIDI menu (placed at the mouse cursor) or by a command that shows the
// set-up of a named action (centred on the editor window each time); see
// CGUIMIDISetupDialogBase. The trigger's type has no control: learning makes it "CC". The
// message, the setting and the capture object are not owned and must outlive the dialog. GUI
// thread only.
class CGUIActionTriggerSetupDialog : public CGUIMIDISetupDialogBase
{
public:
    // Keeps a copy of name (null reads as ""), the action's display name, and registers the
    // values "midiEnabled", "channel" (0 to 16, default 0), "number" (0 to 127, default 65) and
    // "learn". No native window exists yet.
    CGUIActionTriggerSetupDialog(IMIDIActionTriggerSetting& setting, IConstMIDICCMessage& message,
                                 const char* name, Core::ICapture& capture);

protected:
    // The name in double quotes followed by " - MIDI Control Settings".
    [[nodiscard]] std::string MakeTitle() const override;
    [[nodiscard]] std::vector<CHeaderCell> GetHeaderCells() const override;
    [[nodiscard]] std::vector<CControlCell> GetControlCells() const override;

private:
    const std::string name;
};

} // namespace Mirren::Audio::Plugin
