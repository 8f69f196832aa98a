// The values of a MIDI controller setting as parameter wrappers. Not RT: GUI thread only.
#include "Mirren/Audio/Plugin/MIDICCValueWrappers.h"

#include "Mirren/Audio/Plugin/MIDICCSetting.h"
#include "Mirren/Audio/Plugin/PluginControlWrappers.h"

namespace Mirren::Audio::Plugin
{

using DataModel::CreateCaptureValueWrapper;
using DataModel::IParamObject;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::kParamTypeBoolean;
using DataModel::Objects::kParamTypeInteger;

namespace
{

using CMIDICCRangeWrapper = DataModel::TParamValueWrapper<IMIDICCSetting, double>;

// Curve positions run from 0 to 12, with the linear one in the middle and six on either side.
constexpr int kMIDICCCurveCount = 13;
constexpr int kMIDICCLinearCurve = 6;
// Only the default given in the description; a newly made CMIDICCSetting holds number 0.
constexpr int kMIDICCDefaultNumber = 65;

} // namespace

// The switches, channel, number and curve have fixed descriptions and return from the switch. Min
// and Max leave it and share the code below, since their range depends on the controlled
// parameter.
CParamInfo DescribeMIDICCValue(EMIDICCValue value, const IConstParamInfo& controlled,
                               int channelMin)
{
    switch (value)
    {
    case EMIDICCValue::MIDIEnabled:
    case EMIDICCValue::AutomationEnabled:
        return CParamInfo(kParamTypeBoolean, 0.0, 1.0, 0.0);
    case EMIDICCValue::Channel:
        // With channelMin 0 the range includes kMIDIAnyChannel and defaults to it; with 1 it runs
        // from 1 to 16 and any channel cannot be chosen.
        return CParamInfo(kParamTypeInteger, channelMin, kMIDIMaxChannel, channelMin);
    case EMIDICCValue::Number:
        return CParamInfo(kParamTypeInteger, 0.0, kMIDIMaxNumber, kMIDICCDefaultNumber);
    case EMIDICCValue::Curve:
        return CParamInfo(kParamTypeInteger, 0.0, kMIDICCCurveCount - 1, kMIDICCLinearCurve);
    case EMIDICCValue::Min:
    case EMIDICCValue::Max:
        break;
    }
    CParamInfo info(controlled);
    // For a parameter from -60 to 12 both ends can be set anywhere in that range, Min defaulting
    // to -60 and Max to 12, which together cover the whole parameter.
    info.SetDefault(value == EMIDICCValue::Min ? controlled.GetMin() : controlled.GetMax());
    return info;
}

// Pairs the getter and setter of one value in a wrapper that works on setting itself, not on a
// copy. The info is passed on unchecked, so it must describe the same value.
IParamObject* CreateMIDICCValueWrapper(IMIDICCSetting& setting, EMIDICCValue value,
                                       const IConstParamInfo& info,
                                       Core::IEventProvider* changedEvent)
{
    switch (value)
    {
    case EMIDICCValue::MIDIEnabled:
        return CreateCaptureValueWrapper<CMIDICCSwitchWrapper>(
            &setting, info, &IMIDICCSetting::IsMIDIEnabled, &IMIDICCSetting::SetMIDIEnabled,
            changedEvent, nullptr);
    case EMIDICCValue::AutomationEnabled:
        return CreateCaptureValueWrapper<CMIDICCSwitchWrapper>(
            &setting, info, &IMIDICCSetting::IsAutomationEnabled,
            &IMIDICCSetting::SetAutomationEnabled, changedEvent, nullptr);
    case EMIDICCValue::Channel:
        return CreateCaptureValueWrapper<CMIDICCIntValueWrapper>(
            &setting, info, &IMIDICCSetting::GetChannel, &IMIDICCSetting::SetChannel, changedEvent,
            nullptr);
    case EMIDICCValue::Number:
        return CreateCaptureValueWrapper<CMIDICCIntValueWrapper>(
            &setting, info, &IMIDICCSetting::GetNumber, &IMIDICCSetting::SetNumber, changedEvent,
            nullptr);
    case EMIDICCValue::Curve:
        return CreateCaptureValueWrapper<CMIDICCIntValueWrapper>(
            &setting, info, &IMIDICCSetting::GetCurve, &IMIDICCSetting::SetCurve, changedEvent,
            nullptr);
    case EMIDICCValue::Min:
        // The range ends are doubles, so they need the double wrapper rather than the integer one
        // used above.
        return CreateCaptureValueWrapper<CMIDICCRangeWrapper>(
            &setting, info, &IMIDICCSetting::GetMin, &IMIDICCSetting::SetMin, changedEvent,
            nullptr);
    case EMIDICCValue::Max:
        // Max is created after the switch, so that every path through the function returns a
        // wrapper.
        break;
    }
    return CreateCaptureValueWrapper<CMIDICCRangeWrapper>(
        &setting, info, &IMIDICCSetting::GetMax, &IMIDICCSetting::SetMax, changedEvent, nullptr);
}

} // namespace Mirren::Audio::Plugin
