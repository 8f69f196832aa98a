// Links that move their target towards the source over a set duration, in steps run by a timer,
// instead of copying each change of the source at once; the user's gesture on the source ends on
// the target only once the target has arrived.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/RefreshTime.h"
#include "Mirren/DataModel/BaseCaptureObjectLink.h"
#include "Mirren/System/PerformanceCounter.h"
#include "Mirren/System/PreciseCPUWatch.h"
#include "Mirren/System/TimerProvider.h"

namespace Mirren::DataModel
{

// Every change of the source (while the link is enabled and not paused) starts a movement of the
// target from the value it has to the source's value; a change during a movement starts a new one
// from where the target is. Derived links say what a movement is (PrepareTransition) and how far
// along it the target is put (StepTransition).
//
// The tick command stays registered with the timer provider for the whole life of the link and
// returns at once while nothing moves. The progress of a movement is read from the counter, so a
// late tick takes a larger step and the shape of the movement does not depend on the timer.
// A movement runs to its end even when the link is disabled or paused meanwhile.
//
// Gestures: the source's end of capture during a movement is held back and passed to the target
// when the movement ends, whether the target arrived exactly or the duration ran out first (a
// target whose range or rounding keeps it off the goal), so the target never stays inside a
// gesture after the source's has ended. Disabling, resuming or disconnecting the link, or giving
// it another target, ends a held gesture at once.
//
// Single thread: the provider's thread, which is also the thread on which the source and the
// target change and notify. The provider and the counter must outlive the link.
template<typename TSource, typename TTarget>
class TCaptureObjectTimeLink : public TBaseCaptureObjectLink<TSource, TTarget>,
                               public virtual Core::IRefreshTime
{
    using Base = TBaseCaptureObjectLink<TSource, TTarget>;

public:
    static constexpr double kDefaultDurationMs = 250.0;
    static constexpr int kDefaultRefreshTimeMs = 50;

    // Either end may be null. The link starts disabled, so nothing moves until its owner enables
    // it; the tick command is registered at once at the default period.
    TCaptureObjectTimeLink(
        System::ITimerProvider* timerProvider, TSource* source, TTarget* target,
        const System::IPerformanceCounter& counter = System::GetSystemPerformanceCounter())
        : Base(source, target), watch(counter), timerProvider(timerProvider)
    {
        TCaptureObjectTimeLink::SetRefreshTime(kDefaultRefreshTimeMs);
    }

    // The tick command is a member: the provider only forgets it.
    ~TCaptureObjectTimeLink() override
    {
        if (timerProvider != nullptr)
            timerProvider->RemoveTimer(&tickCommand, false);
    }

    // Registers the tick command again at the new period, which the provider takes as it is.
    void SetRefreshTime(int periodMs) override
    {
        if (periodMs == refreshTimeMs)
            return;
        refreshTimeMs = periodMs;
        if (timerProvider == nullptr)
            return;
        timerProvider->RemoveTimer(&tickCommand, false);
        timerProvider->AddTimer(refreshTimeMs, &tickCommand);
    }
    [[nodiscard]] int GetRefreshTime() const override { return refreshTimeMs; }

    // A duration of 0 or less makes every change immediate; going there from a positive duration
    // completes a movement under way at once, unless the link is paused.
    virtual void SetDuration(int newDurationMs)
    {
        const double newMs = newDurationMs;
        if (newMs == durationMs)
            return;
        const double oldMs = durationMs;
        durationMs = newMs;
        if (newMs <= 0.0 && oldMs > 0.0 && !this->IsPaused())
            Tick();
    }
    [[nodiscard]] double GetDurationMs() const noexcept { return durationMs; }

    [[nodiscard]] bool IsMoving() const noexcept { return isMoving; }
    // True only while the link itself writes a step into the target, so that listeners of the
    // target can tell the link's own steps from other changes.
    [[nodiscard]] bool IsInStep() const noexcept { return isInStep; }
    // The source's gesture has ended and its end waits for the movement to arrive.
    [[nodiscard]] bool IsEndPending() const noexcept { return isEndPending; }

protected:
    // Takes the start and the goal of a new movement; false when there is nothing to move.
    [[nodiscard]] virtual bool PrepareTransition() = 0;
    // Puts the target at fraction (0 to 1) of the way from start to goal; false once the target
    // holds the goal.
    [[nodiscard]] virtual bool StepTransition(double fraction) = 0;

    // Starts a movement from the target's present value, replacing one under way.
    void Update() override
    {
        if (isInStep)
            hasUpdatedInStep = true;
        watch.Start();
        isMoving = PrepareTransition();
        if (!isMoving && isEndPending)
            ReleasePendingEnd();
        if (durationMs <= 0.0)
            Tick();
    }

    // A begin while the link still holds the target's gesture (its end possibly pending) changes
    // nothing. Once a new gesture has been passed on, an end left pending by a gesture that the
    // link stopped holding meanwhile is void.
    void OnSourceBeginCapture() override
    {
        if (this->IsCaptureForwarded())
            return;
        Base::OnSourceBeginCapture();
        isEndPending = false;
    }

    // During a movement the end waits until the target has arrived.
    void OnSourceEndCapture() override
    {
        if (!this->IsCaptureForwarded())
            return;
        if (isMoving)
        {
            isEndPending = true;
            return;
        }
        Base::OnSourceEndCapture();
    }

private:
    static constexpr double kMsPerSecond = 1000.0;

    void Tick()
    {
        if (!isMoving)
            return;
        const double fraction = GetFraction();
        const bool isLastStep = fraction >= 1.0;
        if (isLastStep)
            isMoving = false;
        // Saved and restored: with a duration of 0 a step can lead to a new Update and so to a
        // tick inside this one.
        const bool wasInStep = isInStep;
        const bool hadUpdatedInStep = hasUpdatedInStep;
        isInStep = true;
        hasUpdatedInStep = false;
        const bool isStillAway = StepTransition(fraction);
        const bool hasRestarted = hasUpdatedInStep && isMoving;
        isInStep = wasInStep;
        hasUpdatedInStep = hadUpdatedInStep;
        // A change that the step caused on the target came back as a new movement, which now
        // owns the flags.
        if (hasRestarted)
            return;
        if (isStillAway && !isLastStep)
            return;
        isMoving = false;
        if (isEndPending)
            ReleasePendingEnd();
    }

    // The elapsed part of the duration, from 0 to 1.
    [[nodiscard]] double GetFraction() const
    {
        if (durationMs <= 0.0)
            return 1.0;
        // In floating point: counts are nanoseconds, whose product with 1000 would leave the
        // integer range after some days.
        const double elapsedMs = static_cast<double>(watch.GetElapsedCounts()) * kMsPerSecond /
                                 static_cast<double>(watch.GetFrequency());
        const double fraction = elapsedMs / durationMs;
        if (fraction > 1.0)
            return 1.0;
        return fraction < 0.0 ? 0.0 : fraction;
    }

    // The deferred end of the source's gesture, passed on when the movement arrives, also when
    // the link has been paused meanwhile (the movement itself runs on). A gesture that the link
    // stopped holding was ended on the target when that happened.
    void ReleasePendingEnd()
    {
        isEndPending = false;
        this->EndForwardedCapture();
    }

    System::CPreciseCPUWatch watch;
    bool isMoving = false;
    bool isInStep = false;
    bool isEndPending = false;
    // Set when Update runs inside a step; Tick reads it once the step has returned.
    bool hasUpdatedInStep = false;
    System::ITimerProvider* timerProvider;
    double durationMs = kDefaultDurationMs;
    int refreshTimeMs = 0;
    Core::TCommand<TCaptureObjectTimeLink> tickCommand{this, &TCaptureObjectTimeLink::Tick};
};

} // namespace Mirren::DataModel
