// The plug-in GUI's setting values as parameter wrappers. Not RT: GUI thread only.
#include "Mirren/DataModel/PluginSettingWrappers.h"

#include "Mirren/Audio/Plugin/MIDICCSetting.h"
#include "Mirren/DataModel/ControlValueWrappers.h"
#include "Mirren/DataModel/ParamInfo.h"

namespace Mirren::DataModel
{
namespace
{

using CSettingSwitchWrapper = TParamValueWrapper<CSettingSwitchValue, bool>;
using CSettingNumberWrapper = TParamValueWrapper<CSettingNumberValue, double>;
using CMIDICCRangeWrapper = TParamValueWrapper<Audio::Plugin::IMIDICCSetting, double>;

constexpr int kMIDICCCurveCount = 13;
constexpr int kMIDICCLinearCurve = 6;
constexpr int kMIDICCDefaultNumber = 65;

Objects::CParamInfo SettingSwitchInfo()
{
    return Objects::CParamInfo(Objects::kParamTypeBoolean, 0.0, 1.0, 0.0);
}

} // namespace

IParamObject* CreateSettingSwitchWrapper(CSettingSwitchValue& value)
{
    return CreateCaptureValueWrapper<CSettingSwitchWrapper>(
        &value, SettingSwitchInfo(), &CSettingSwitchValue::GetValue, &CSettingSwitchValue::SetValue,
        nullptr, nullptr);
}

IParamObject* CreateRefreshRateWrapper(CSettingNumberValue& value)
{
    const Objects::CParamInfo info(Objects::kParamTypeReal, 1.0, 500.0, 20.0);
    return CreateCaptureValueWrapper<CSettingNumberWrapper>(&value, info,
                                                            &CSettingNumberValue::GetValue,
                                                            &CSettingNumberValue::SetValue,
                                                            nullptr, nullptr);
}

Objects::CParamInfo DescribeMIDICCValue(EMIDICCValue value,
                                        const Objects::IConstParamInfo& controlled,
                                        int channelMin)
{
    switch (value)
    {
    case EMIDICCValue::MIDIEnabled:
    case EMIDICCValue::AutomationEnabled:
        return SettingSwitchInfo();
    case EMIDICCValue::Channel:
        return Objects::CParamInfo(Objects::kParamTypeInteger, channelMin,
                                   Audio::Plugin::kMIDIMaxChannel, channelMin);
    case EMIDICCValue::Number:
        return Objects::CParamInfo(Objects::kParamTypeInteger, 0.0, Audio::Plugin::kMIDIMaxNumber,
                                   kMIDICCDefaultNumber);
    case EMIDICCValue::Curve:
        return Objects::CParamInfo(Objects::kParamTypeInteger, 0.0, kMIDICCCurveCount - 1,
                                   kMIDICCLinearCurve);
    case EMIDICCValue::Min:
    case EMIDICCValue::Max:
        break;
    }
    Objects::CParamInfo info(controlled);
    info.SetDefault(value == EMIDICCValue::Min ? controlled.GetMin() : controlled.GetMax());
    return info;
}

IParamObject* CreateMIDICCValueWrapper(Audio::Plugin::IMIDICCSetting& setting, EMIDICCValue value,
                                       const Objects::IConstParamInfo& info,
                                       Core::IEventProvider* changedEvent)
{
    using Audio::Plugin::IMIDICCSetting;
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
            &setting, info, &IMIDICCSetting::GetChannel, &IMIDICCSetting::SetChannel,
            changedEvent, nullptr);
    case EMIDICCValue::Number:
        return CreateCaptureValueWrapper<CMIDICCIntValueWrapper>(
            &setting, info, &IMIDICCSetting::GetNumber, &IMIDICCSetting::SetNumber, changedEvent,
            nullptr);
    case EMIDICCValue::Curve:
        return CreateCaptureValueWrapper<CMIDICCIntValueWrapper>(
            &setting, info, &IMIDICCSetting::GetCurve, &IMIDICCSetting::SetCurve, changedEvent,
            nullptr);
    case EMIDICCValue::Min:
        return CreateCaptureValueWrapper<CMIDICCRangeWrapper>(
            &setting, info, &IMIDICCSetting::GetMin, &IMIDICCSetting::SetMin, changedEvent,
            nullptr);
    case EMIDICCValue::Max:
        break;
    }
    return CreateCaptureValueWrapper<CMIDICCRangeWrapper>(
        &setting, info, &IMIDICCSetting::GetMax, &IMIDICCSetting::SetMax, changedEvent, nullptr);
}

} // namespace Mirren::DataModel
