// The animation: its own value and gestures in front of the animated parameter, the inner link
// that carries them over, and the listeners that follow the parameter.
#include "Mirren/DataModel/CaptureParamAnimation.h"

#include "Mirren/DataModel/ParamValueText.h"

#include <cmath>

namespace Mirren::DataModel::Objects
{

CCaptureParamAnimation::CCaptureParamAnimation(System::ITimerProvider* timerProvider,
                                               Parameter* parameter,
                                               const System::IPerformanceCounter& counter)
    : info(kParamTypeReal, 0.0, 0.0, 0.0), link(timerProvider, nullptr, nullptr, counter),
      parameterListener(this, &CCaptureParamAnimation::OnParameterChanged),
      parameterInfoListener(this, &CCaptureParamAnimation::OnParameterInfoChanged)
{
    link.SetEnabled(true);
    if (parameter != nullptr)
        Connect(parameter);
}

CCaptureParamAnimation::~CCaptureParamAnimation()
{
    Disconnect();
}

void CCaptureParamAnimation::Connect(Parameter* parameter)
{
    Disconnect();
    if (parameter == nullptr)
        return;
    CopyParameterInfo(*parameter);
    link.ConnectTarget(parameter);
    SetValue(parameter->GetValue());
    // The link is enabled: it looks at once, finds the parameter at the animation's value and
    // moves nothing.
    link.Connect(this);
    parameter->GetValueChangedEvent().AddListener(parameterListener);
    parameter->GetInfo().GetChangedEvent().AddListener(parameterInfoListener);
}

void CCaptureParamAnimation::Disconnect()
{
    Parameter* const parameter = link.GetTarget();
    if (parameter != nullptr)
    {
        parameter->GetValueChangedEvent().RemoveListener(parameterListener);
        parameter->GetInfo().GetChangedEvent().RemoveListener(parameterInfoListener);
    }
    link.Disconnect();
}

void CCaptureParamAnimation::SetDuration(int newDurationMs)
{
    durationMs = newDurationMs;
    if (isEnabled)
        link.SetDuration(durationMs);
}

void CCaptureParamAnimation::SetEnabled(bool newIsEnabled)
{
    if (newIsEnabled == isEnabled)
        return;
    isEnabled = newIsEnabled;
    link.SetDuration(isEnabled ? durationMs : 0);
    enabledChanged.Notify();
}

void CCaptureParamAnimation::Pause(bool isPaused)
{
    link.Pause(isPaused);
}

void CCaptureParamAnimation::SetRefreshTime(int periodMs)
{
    link.SetRefreshTime(periodMs);
}

int CCaptureParamAnimation::GetRefreshTime() const
{
    return link.GetRefreshTime();
}

const char* CCaptureParamAnimation::GetValueAsText() const
{
    return ValueToTextWithUnit(info, value);
}

void CCaptureParamAnimation::SetValue(double newValue)
{
    // Restored rather than cleared: a listener of the value may set it again.
    const bool wasInSet = isInSet;
    isInSet = true;
    if (!std::isnan(newValue) && !std::isnan(value) && newValue != value)
    {
        value = newValue;
        valueChanged.Notify();
    }
    isInSet = wasInSet;
}

void CCaptureParamAnimation::SetValueFromText(const char* text)
{
    SetParamValueFromText(info, text, *this);
}

void CCaptureParamAnimation::BeginCapture()
{
    if (isCaptured)
        return;
    isCaptured = true;
    beginCapture.Notify();
}

void CCaptureParamAnimation::EndCapture()
{
    if (!isCaptured)
        return;
    isCaptured = false;
    endCapture.Notify();
}

void CCaptureParamAnimation::OnParameterChanged()
{
    const Parameter* const parameter = link.GetTarget();
    // During the link's own step the parameter is on its way to this animation's value.
    if (parameter == nullptr || isInSet || link.IsInStep())
        return;
    SetValue(parameter->GetValue());
}

void CCaptureParamAnimation::OnParameterInfoChanged()
{
    const Parameter* const parameter = link.GetTarget();
    if (parameter == nullptr)
        return;
    CopyParameterInfo(*parameter);
}

void CCaptureParamAnimation::CopyParameterInfo(const Parameter& parameter)
{
    info.CopyFrom(&parameter.GetInfo());
    if (typeOverride >= kParamTypeBoolean && typeOverride <= kParamTypeTrigger)
        info.SetType(typeOverride);
}

} // namespace Mirren::DataModel::Objects
