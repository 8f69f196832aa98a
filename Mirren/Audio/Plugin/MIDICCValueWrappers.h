// The values of a parameter's MIDI controller setting as parameters for the plug-in GUI's
// dialogs and skins: the two switches, the channel, the controller number, the curve and the
// range the controller moves the parameter over.
#pragma once

#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ValueWrapperForms.h"

namespace Mirren::Core
{
class IEventProvider;
} // namespace Mirren::Core

namespace Mirren::Audio::Plugin
{

class IMIDICCSetting;

// The values of a MIDI controller setting.
enum class EMIDICCValue
{
    MIDIEnabled,
    AutomationEnabled,
    Channel,
    Number,
    Curve,
    Min,
    Max,
};

// The description of one value of a MIDI controller setting: the switches boolean 0 to 1
// default 0; the channel integer from channelMin (0, or 1 for dialogs whose channels start at 1)
// to 16 with that default; the controller number integer 0 to 127 default 65; the curve integer
// 0 to 12 default 6; min and max a copy of controlled (the description of the parameter the
// controller moves) with its min or max as default.
[[nodiscard]] DataModel::Objects::CParamInfo
DescribeMIDICCValue(EMIDICCValue value, const DataModel::Objects::IConstParamInfo& controlled,
                    int channelMin);
// The value of setting with a copy of info. changedEvent (the setting's changed event, or null)
// tells the changes.
[[nodiscard]] DataModel::IParamObject*
CreateMIDICCValueWrapper(IMIDICCSetting& setting, EMIDICCValue value,
                         const DataModel::Objects::IConstParamInfo& info,
                         Core::IEventProvider* changedEvent);

} // namespace Mirren::Audio::Plugin
