// The model values of the plug-in GUI's settings as parameters for its panes, dialogs and skins:
// the general settings pane's two values, the switches of the MIDI settings dialog, and the seven
// values of a parameter's MIDI controller setting.
#pragma once

#include "Mirren/Core/Value.h"
#include "Mirren/Core/ValueEquals.h"
#include "Mirren/DataModel/ValueWrapperForms.h"

namespace Mirren::Core
{
class CEventProvider;
class IEventProvider;
} // namespace Mirren::Core

namespace Mirren::Audio::Plugin
{
class IMIDICCSetting;
} // namespace Mirren::Audio::Plugin

namespace Mirren::DataModel
{

using CSettingSwitchValue = Core::TValue<bool, Core::CEventProvider, Core::DefaultEqualFunctor<bool>>;
using CSettingNumberValue =
    Core::TValue<double, Core::CEventProvider, Core::DefaultEqualFunctor<double>>;

// Each result is a new wrapper that the caller owns, over a target that must outlive it; the
// wrappers without a provider tell only the changes made through them. GUI thread only.

// A switch of a settings pane or dialog ("Use global skin", "Use global setting", "Send MIDI
// events when parameters values change"): boolean, 0 to 1, default 0.
[[nodiscard]] IParamObject* CreateSettingSwitchWrapper(CSettingSwitchValue& value);
// The output data refresh rate of the general settings pane: real, 1 to 500, default 20.
[[nodiscard]] IParamObject* CreateRefreshRateWrapper(CSettingNumberValue& value);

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
[[nodiscard]] Objects::CParamInfo DescribeMIDICCValue(EMIDICCValue value,
                                                      const Objects::IConstParamInfo& controlled,
                                                      int channelMin);
// The value of setting with a copy of info. changedEvent (the setting's changed event, or null)
// tells the changes.
[[nodiscard]] IParamObject* CreateMIDICCValueWrapper(Audio::Plugin::IMIDICCSetting& setting,
                                                     EMIDICCValue value,
                                                     const Objects::IConstParamInfo& info,
                                                     Core::IEventProvider* changedEvent);

} // namespace Mirren::DataModel
