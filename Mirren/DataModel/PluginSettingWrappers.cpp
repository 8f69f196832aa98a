// The plug-in GUI's setting values as parameter wrappers. Not RT: GUI thread only.
#include "Mirren/DataModel/PluginSettingWrappers.h"

#include "Mirren/DataModel/ParamInfo.h"

namespace Mirren::DataModel
{
namespace
{

using CSettingSwitchWrapper = TParamValueWrapper<CSettingSwitchValue, bool>;
using CSettingNumberWrapper = TParamValueWrapper<CSettingNumberValue, double>;

Objects::CParamInfo SettingSwitchInfo()
{
    // After the type come minimum, maximum and default; the name and unit the constructor can also
    // take are left out.
    return Objects::CParamInfo(Objects::kParamTypeBoolean, 0.0, 1.0, 0.0);
}

} // namespace

IParamObject* CreateSettingSwitchWrapper(CSettingSwitchValue& value)
{
    // Reads and writes go through the two member functions on value itself, so no copy of the
    // setting is kept in this function. Both trailing arguments are null, leaving the wrapper
    // without a provider.
    return CreateCaptureValueWrapper<CSettingSwitchWrapper>(
        &value, SettingSwitchInfo(), &CSettingSwitchValue::GetValue, &CSettingSwitchValue::SetValue,
        nullptr, nullptr);
}

IParamObject* CreateRefreshRateWrapper(CSettingNumberValue& value)
{
    // The range only describes the parameter: nothing here checks or clamps what value already
    // holds.
    const Objects::CParamInfo info(Objects::kParamTypeReal, 1.0, 500.0, 20.0);
    return CreateCaptureValueWrapper<CSettingNumberWrapper>(
        &value, info, &CSettingNumberValue::GetValue, &CSettingNumberValue::SetValue, nullptr,
        nullptr);
}

} // namespace Mirren::DataModel
