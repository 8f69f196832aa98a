// The model values of the plug-in GUI's settings as parameters for its panes and dialogs: the
// general settings pane's two values and the switches of the MIDI settings dialog (the values of a
// MIDI controller setting are the plug-in core's, Mirren/Audio/Plugin/MIDICCValueWrappers.h).
#pragma once

#include "Mirren/Core/Value.h"
#include "Mirren/Core/ValueEquals.h"
#include "Mirren/DataModel/ValueWrapperForms.h"

namespace Mirren::Core
{
class CEventProvider;
class IEventProvider;
} // namespace Mirren::Core

namespace Mirren::DataModel
{

using CSettingSwitchValue =
    Core::TValue<bool, Core::CEventProvider, Core::DefaultEqualFunctor<bool>>;
using CSettingNumberValue =
    Core::TValue<double, Core::CEventProvider, Core::DefaultEqualFunctor<double>>;

// Each result is a new wrapper that the caller owns, over a target that must outlive it; the
// wrappers without a provider tell only the changes made through them. GUI thread only.

// A switch of a settings pane or dialog ("Use global skin", "Use global setting", "Send MIDI
// events when parameters values change"): boolean, 0 to 1, default 0.
[[nodiscard]] IParamObject* CreateSettingSwitchWrapper(CSettingSwitchValue& value);
// The output data refresh rate of the general settings pane: real, 1 to 500, default 20.
[[nodiscard]] IParamObject* CreateRefreshRateWrapper(CSettingNumberValue& value);

} // namespace Mirren::DataModel
