// The machinery shared by every link that makes one model value (the target) follow another (the
// source): listening to the source, switching the link on and off, pausing it, and passing the
// user's gesture on the source through to the target.
#pragma once

#include "Mirren/Core/Capture.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/Enable.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/DisconnectAndPause.h"

namespace Mirren::DataModel
{

// TSource is a read-only model value interface (TIConstCaptureObject<T, Info>), TTarget a
// writable one (TICaptureObject<T, Info>). The link never owns either end: whoever destroys a
// value first disconnects or destroys the links that use it.
//
// A new link is disabled and not paused. While enabled and not paused, every change of the source
// value calls Update, and the source's gestures are passed to the target. Derived links write
// the target in Update and react to the hooks below; the base writes nothing.
//
// Single thread: a link runs synchronously on the thread that changes its source and takes no
// lock.
template<typename TSource, typename TTarget>
class TBaseCaptureObjectLink : public virtual Core::IEnable, public virtual IDisconnectAndPause
{
public:
    // Either end may be null. The source's listeners are registered and the target stored, but
    // nothing is written (the link starts disabled) and no hook of a derived link runs.
    explicit TBaseCaptureObjectLink(TSource* source = nullptr, TTarget* target = nullptr)
        : target(target)
    {
        AttachSource(source);
    }

    TBaseCaptureObjectLink(const TBaseCaptureObjectLink&) = delete;
    TBaseCaptureObjectLink& operator=(const TBaseCaptureObjectLink&) = delete;

    // Replaces the source (null allowed). An enabled link is disabled against the old source and
    // re-enabled against the new one, which re-synchronises the target unless the link triggers
    // on modification only.
    void Connect(TSource* newSource)
    {
        const bool wasEnabled = enabled;
        SetEnabled(false);
        DetachSource();
        OnSourceChanging();
        AttachSource(newSource);
        OnSourceChanged();
        SetEnabled(wasEnabled);
    }

    // Replaces the target (null allowed) and, unless the link triggers on modification only,
    // writes the new one at once. A gesture passed to the old target is ended there first, so that
    // no value stays inside a gesture that nobody will end.
    void ConnectTarget(TTarget* newTarget)
    {
        if (newTarget != target)
            EndForwardedCapture();
        OnTargetChanging();
        target = newTarget;
        OnTargetChanged();
        if (!triggerOnModifyOnly && target != nullptr)
            OnSourceValueChanged();
    }

    [[nodiscard]] TSource* GetSource() const noexcept { return source; }
    [[nodiscard]] TTarget* GetTarget() const noexcept { return target; }

    [[nodiscard]] bool IsEnabled() const override { return enabled; }
    [[nodiscard]] Core::IEventProvider& GetEnabledChangedEvent() override { return enabledChanged; }

    // Enabling catches up with the source: a gesture already running on it is begun on the
    // target, and the target is written unless the link triggers on modification only.
    // Disabling ends a gesture that the link passed to the target. The enabled-changed event
    // fires after each real change.
    void SetEnabled(bool isEnabled) override
    {
        if (isEnabled == enabled)
            return;
        if (source == nullptr)
            enabled = isEnabled;
        else if (isEnabled)
            RunEnableSteps();
        else
            RunDisableSteps();
        enabledChanged.Notify();
    }

    [[nodiscard]] bool IsPaused() const noexcept { return paused; }

    // Resuming an enabled link re-synchronises it as enabling does (a gesture still open on the
    // target is ended and begun again if the source is still captured), without firing the
    // enabled-changed event.
    void Pause(bool isPaused) override
    {
        if (isPaused == paused)
            return;
        paused = isPaused;
        if (paused || !enabled || source == nullptr)
            return;
        RunDisableSteps();
        RunEnableSteps();
    }

    // Drops the target (ending a gesture passed to it) and the source. The enabled state is
    // kept, so connecting new ends resumes the link.
    void Disconnect() override
    {
        EndForwardedCapture();
        OnTargetChanging();
        target = nullptr;
        OnTargetChanged();
        Connect(nullptr);
    }

    // When set, the link never re-synchronises on its own (connecting, enabling, resuming or
    // changing a setting); it reacts only to real changes of the source value.
    void SetTriggerOnModifyOnly(bool isTriggerOnModifyOnly) noexcept
    {
        triggerOnModifyOnly = isTriggerOnModifyOnly;
    }
    [[nodiscard]] bool IsTriggerOnModifyOnly() const noexcept { return triggerOnModifyOnly; }

    // When cleared, gestures on the source are still followed but not passed to the target.
    void SetForwardCapture(bool isForwardCapture) noexcept { forwardCapture = isForwardCapture; }
    [[nodiscard]] bool IsForwardCapture() const noexcept { return forwardCapture; }

    // True from the begin of a source gesture that the running link saw (passed on or not) until
    // its end, or until the link is disabled or loses its target.
    [[nodiscard]] bool IsCaptureForwarded() const noexcept { return captureForwarded; }

    // The hooks of derived links cannot run any more here: a derived link releases what its
    // hooks registered in its own destructor.
    ~TBaseCaptureObjectLink() override
    {
        EndForwardedCapture();
        target = nullptr;
        DetachSource();
        source = nullptr;
        enabled = false;
    }

protected:
    // Writes the target from the source; the base writes nothing.
    virtual void Update() {}
    // After the link has been enabled (or resumed), before the first update.
    virtual void OnEnabled() {}
    // After the link has been disabled (or before it resumes).
    virtual void OnDisabled() {}
    virtual void OnSourceChanging() {}
    virtual void OnSourceChanged() {}
    virtual void OnTargetChanging() {}
    virtual void OnTargetChanged() {}

    // Passes the begin of a source gesture to the target; nothing while paused, disabled or
    // without target.
    virtual void OnSourceBeginCapture()
    {
        if (!IsRunning() || target == nullptr)
            return;
        captureForwarded = true;
        if (forwardCapture)
            target->BeginCapture();
    }

    // The update trigger: calls Update while the link is enabled and not paused. The source's
    // value listener always calls it; re-synchronisations call it only when the link does not
    // trigger on modification only.
    virtual void OnSourceValueChanged()
    {
        if (IsRunning())
            Update();
    }

    // Passes the end of a source gesture to the target, with the guards of the begin.
    virtual void OnSourceEndCapture()
    {
        if (!IsRunning() || target == nullptr)
            return;
        captureForwarded = false;
        if (forwardCapture)
            target->EndCapture();
    }

    [[nodiscard]] bool IsRunning() const noexcept { return enabled && !paused; }

    // Ends on the target a gesture that the link began there, whether the link runs or not. With
    // forwarding off the link began nothing, so a gesture on the target belongs to someone else
    // and is left alone.
    void EndForwardedCapture()
    {
        if (!captureForwarded)
            return;
        captureForwarded = false;
        if (forwardCapture && target != nullptr)
            target->EndCapture();
    }

private:
    using Command = Core::TCommand<TBaseCaptureObjectLink>;

    void RunEnableSteps()
    {
        enabled = true;
        if (source->IsCaptured())
            OnSourceBeginCapture();
        OnEnabled();
        if (!triggerOnModifyOnly)
            OnSourceValueChanged();
    }

    void RunDisableSteps()
    {
        enabled = false;
        EndForwardedCapture();
        OnDisabled();
    }

    void AttachSource(TSource* newSource)
    {
        source = newSource;
        if (source == nullptr)
            return;
        source->GetValueChangedEvent().AddListener(valueChangedListener);
        source->GetBeginCaptureEvent().AddListener(beginCaptureListener);
        source->GetEndCaptureEvent().AddListener(endCaptureListener);
    }

    void DetachSource()
    {
        if (source == nullptr)
            return;
        source->GetValueChangedEvent().RemoveListener(valueChangedListener);
        source->GetBeginCaptureEvent().RemoveListener(beginCaptureListener);
        source->GetEndCaptureEvent().RemoveListener(endCaptureListener);
    }

    TSource* source = nullptr;
    TTarget* target = nullptr;
    bool triggerOnModifyOnly = false;
    bool captureForwarded = false;
    Command valueChangedListener{this, &TBaseCaptureObjectLink::OnSourceValueChanged};
    Command beginCaptureListener{this, &TBaseCaptureObjectLink::OnSourceBeginCapture};
    Command endCaptureListener{this, &TBaseCaptureObjectLink::OnSourceEndCapture};
    bool enabled = false;
    bool paused = false;
    bool forwardCapture = true;
    Core::CEventProvider enabledChanged;
};

} // namespace Mirren::DataModel
