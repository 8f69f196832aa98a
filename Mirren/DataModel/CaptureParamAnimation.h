// A parameter that stands in front of a real one and lets it glide to what is set on it, so that a
// control or a script moves the real parameter smoothly instead of in jumps.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/Connect.h"
#include "Mirren/Core/Enable.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/RefreshTime.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CaptureParamTimeLink.h"
#include "Mirren/DataModel/DisconnectAndPause.h"
#include "Mirren/DataModel/ParamInfo.h"

namespace Mirren::DataModel::Objects
{

// Answers as a writable parameter with the animated parameter's description. A value set on the
// animation reaches the animated parameter over the duration through an inner time link, which
// also passes the gestures on; a change made to the animated parameter in any other way (host
// automation, another control) is taken over at once and abandons a movement under way.
// Disabling the animation makes every change immediate.
//
// Single thread: the timer provider's thread, on which the animated parameter also changes. The
// provider, the counter and a connected parameter must outlive the animation, or the parameter
// be disconnected first.
class CCaptureParamAnimation
    : public virtual TICaptureObject<double, IConstParamInfo>,
      public virtual Core::TIConnect<TICaptureObject<double, IConstParamInfo>>,
      public virtual Core::IEnable,
      public virtual IDisconnectAndPause,
      public virtual Core::IRefreshTime
{
public:
    using Parameter = TICaptureObject<double, IConstParamInfo>;

    static constexpr int kDefaultDurationMs = 250;

    // Connects the parameter when it is not null. Starts enabled, at 0, with a real description
    // from 0 to 0.
    explicit CCaptureParamAnimation(
        System::ITimerProvider* timerProvider, Parameter* parameter = nullptr,
        const System::IPerformanceCounter& counter = System::GetSystemPerformanceCounter());
    CCaptureParamAnimation(const CCaptureParamAnimation&) = delete;
    CCaptureParamAnimation& operator=(const CCaptureParamAnimation&) = delete;
    ~CCaptureParamAnimation() override;

    // Releases the previous parameter, takes the new one's description (with the type override)
    // and value, and follows it from then on. Null only disconnects.
    void Connect(Parameter* parameter) override;
    // Releases the parameter; description and value keep their last state.
    void Disconnect() override;
    [[nodiscard]] Parameter* GetParameter() const noexcept { return link.GetTarget(); }

    // A parameter type (kParamTypeBoolean to kParamTypeTrigger) that replaces the animated
    // parameter's type in the animation's description; any other number keeps the copied type.
    // Applied at the next Connect or change of the animated parameter's description.
    void SetTypeOverride(int type) noexcept { typeOverride = type; }
    [[nodiscard]] int GetTypeOverride() const noexcept { return typeOverride; }

    // Takes effect on the inner link while the animation is enabled; 0 or less makes every change
    // immediate.
    void SetDuration(int durationMs);
    [[nodiscard]] int GetDuration() const noexcept { return durationMs; }

    // Disabling completes a movement under way at once, unless the animation is paused.
    void SetEnabled(bool isEnabled) override;
    [[nodiscard]] bool IsEnabled() const override { return isEnabled; }
    [[nodiscard]] Core::IEventProvider& GetEnabledChangedEvent() override { return enabledChanged; }

    // The inner link's.
    void Pause(bool isPaused) override;
    void SetRefreshTime(int periodMs) override;
    [[nodiscard]] int GetRefreshTime() const override;

    [[nodiscard]] const IConstParamInfo& GetInfo() const override { return info; }
    [[nodiscard]] const IConstParamInfo& GetConstInfo() const override { return info; }
    // For the creator, which describes the animation until a parameter is connected.
    [[nodiscard]] CParamInfo& GetWritableInfo() noexcept { return info; }
    [[nodiscard]] const char* GetValueAsText() const override;

    [[nodiscard]] double GetValue() const override { return value; }
    // Not limited to the range (the animated parameter limits what reaches it); a NaN on either
    // side counts as no change.
    void SetValue(double newValue) override;
    // Reads the number with the description's converter and sets it limited to the range; a text
    // that cannot be read changes nothing.
    void SetValueFromText(const char* text) override;

    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override { return valueChanged; }
    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override { return beginCapture; }
    [[nodiscard]] Core::IEventProvider& GetEndCaptureEvent() override { return endCapture; }
    [[nodiscard]] bool IsCaptured() const override { return isCaptured; }
    void BeginCapture() override;
    void EndCapture() override;

private:
    void OnParameterChanged();
    void OnParameterInfoChanged();
    void CopyParameterInfo(const Parameter& parameter);

    CParamInfo info;
    int typeOverride = -1;
    double value = 0.0;
    bool isCaptured = false;
    bool isEnabled = true;
    int durationMs = kDefaultDurationMs;
    Core::CEventProvider valueChanged;
    Core::CEventProvider beginCapture;
    Core::CEventProvider endCapture;
    Core::CEventProvider enabledChanged;
    // Its source is this animation and its target the animated parameter.
    CCaptureParamTimeLink link;
    Core::TCommand<CCaptureParamAnimation> parameterListener;
    Core::TCommand<CCaptureParamAnimation> parameterInfoListener;
    // Set while this animation's own SetValue runs.
    bool isInSet = false;
};

} // namespace Mirren::DataModel::Objects
