// The machinery shared by the links that combine several model values (the sources) into one
// value written to several others (the targets): listening to every source, switching the link
// on and off, pausing it, and passing the user's gestures on the sources to the targets.
#pragma once

#include "Mirren/Core/Capture.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/Enable.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/DisconnectAndPause.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace Mirren::DataModel
{

// TSource is a read-only model value interface (TIConstCaptureObject<T, Info>), TTarget the
// writable one of the same kind, which derives from it, so a value may be both a source and a
// target. The link never owns its ends; whoever destroys a value first disconnects or destroys
// the links that use it. Ends are added one by one and dropped all together.
//
// A new link is disabled and not paused. While enabled and not paused, a change of any source
// calls Update with that source; Update computes the combined value and writes the targets. The
// link ignores the changes of its sources while its own Update runs, so a target that is also a
// source does not feed back.
//
// Single thread: a link runs synchronously on the thread that changes its sources and takes no
// lock.
template<typename TSource, typename TTarget>
class TMultipleCaptureObjectLink : public virtual Core::IEnable, public virtual IDisconnectAndPause
{
public:
    TMultipleCaptureObjectLink() = default;
    TMultipleCaptureObjectLink(const TMultipleCaptureObjectLink&) = delete;
    TMultipleCaptureObjectLink& operator=(const TMultipleCaptureObjectLink&) = delete;

    // Appends a source (null is ignored) and listens to it; a running link that does not trigger
    // on modification only updates its targets at once. Adding a source twice makes it count
    // twice in the combination.
    void AddSource(TSource* source)
    {
        if (source == nullptr)
            return;
        auto entry = std::make_unique<SSourceEntry>(this, source);
        source->GetBeginCaptureEvent().AddListener(entry->beginCapture);
        source->GetEndCaptureEvent().AddListener(entry->endCapture);
        source->GetValueChangedEvent().AddListener(entry->valueChanged);
        sources.push_back(std::move(entry));
        OnSourceAdded(source);
        Resynchronize(source);
    }

    // Appends a target (null is ignored); a running link that does not trigger on modification
    // only writes the targets at once.
    void AddTarget(TTarget* target)
    {
        if (target == nullptr)
            return;
        targets.push_back(target);
        Resynchronize(nullptr);
    }

    // Stops listening to every source and forgets them; the targets stay.
    void RemoveAllSources()
    {
        DetachSources();
        OnSourcesRemoved();
    }

    // Ends the gestures that the link passed to its targets, then forgets the targets and the
    // sources. The enabled state is kept, so adding new ends resumes the link.
    void Disconnect() override
    {
        EndForwardedCaptures();
        targets.clear();
        RemoveAllSources();
    }

    [[nodiscard]] bool IsEnabled() const override { return enabled; }
    [[nodiscard]] Core::IEventProvider& GetEnabledChangedEvent() override { return enabledChanged; }

    // Enabling catches up: a gesture already running on a source is begun on the targets, and,
    // unless paused or triggering on modification only, the targets are written. Disabling ends
    // the gestures the link passed on. The enabled-changed event fires after each real change.
    void SetEnabled(bool isEnabled) override
    {
        if (isEnabled == enabled)
            return;
        enabled = isEnabled;
        if (enabled)
            RunEnableSteps();
        else
            EndForwardedCaptures();
        enabledChanged.Notify();
    }

    [[nodiscard]] bool IsPaused() const noexcept { return paused; }

    // Resuming an enabled link disables and re-enables it, which re-synchronises the targets and
    // fires the enabled-changed event twice.
    void Pause(bool isPaused) override
    {
        if (isPaused == paused)
            return;
        paused = isPaused;
        if (paused || !enabled)
            return;
        SetEnabled(false);
        SetEnabled(true);
    }

    // When set, the link never re-synchronises on its own (adding ends, enabling, resuming or
    // changing a setting); it reacts only to real changes of its sources.
    void SetTriggerOnModifyOnly(bool isTriggerOnModifyOnly) noexcept
    {
        triggerOnModifyOnly = isTriggerOnModifyOnly;
    }
    [[nodiscard]] bool IsTriggerOnModifyOnly() const noexcept { return triggerOnModifyOnly; }

    // When cleared, gestures on the sources are not passed to the targets.
    void SetForwardCapture(bool isForwardCapture) noexcept { forwardCapture = isForwardCapture; }
    [[nodiscard]] bool IsForwardCapture() const noexcept { return forwardCapture; }

    [[nodiscard]] bool IsCaptureForwarded() const noexcept { return captureForwarded; }

    [[nodiscard]] std::size_t GetSourceCount() const noexcept { return sources.size(); }
    [[nodiscard]] std::size_t GetTargetCount() const noexcept { return targets.size(); }

    // Derived links cannot run their hooks any more here; the link stops listening to its
    // sources and leaves no target inside a gesture it began.
    ~TMultipleCaptureObjectLink() override
    {
        EndForwardedCaptures();
        targets.clear();
        DetachSources();
    }

protected:
    // Combines the sources and writes the targets. changedSource is the source whose change
    // caused the update, or null for a re-synchronisation.
    virtual void Update(TSource* changedSource) = 0;
    virtual void OnSourceAdded(TSource*) {}
    virtual void OnSourcesRemoved() {}

    [[nodiscard]] TSource* GetSourceAt(std::size_t index) const noexcept
    {
        return sources[index]->source;
    }
    [[nodiscard]] const std::vector<TTarget*>& GetTargets() const noexcept { return targets; }

    [[nodiscard]] static bool IsSameValue(const TTarget* target, const TSource* source) noexcept
    {
        return static_cast<const TSource*>(target) == source;
    }

    [[nodiscard]] bool IsSource(const TTarget* target) const noexcept
    {
        for (const auto& entry : sources)
        {
            if (IsSameValue(target, entry->source))
                return true;
        }
        return false;
    }

    // Update under the re-entrancy guard; nothing while an update is running.
    void GuardedUpdate(TSource* changedSource)
    {
        if (updating)
            return;
        updating = true;
        Update(changedSource);
        updating = false;
    }

    // The re-synchronisation after a change of the link's ends or settings: a guarded update,
    // only while enabled, not paused and not triggering on modification only.
    void Resynchronize(TSource* changedSource)
    {
        if (!enabled || paused || triggerOnModifyOnly)
            return;
        GuardedUpdate(changedSource);
    }

private:
    using SourceCommand =
        Core::TArgCommandWrapper<Core::TArgCommand<TMultipleCaptureObjectLink, TSource*>>;

    struct SSourceEntry
    {
        SSourceEntry(TMultipleCaptureObjectLink* link, TSource* source)
            : source(source),
              beginCapture(link, &TMultipleCaptureObjectLink::OnSourceBeginCapture, source),
              endCapture(link, &TMultipleCaptureObjectLink::OnSourceEndCapture, source),
              valueChanged(link, &TMultipleCaptureObjectLink::OnSourceValueChanged, source)
        {
        }

        TSource* source;
        SourceCommand beginCapture;
        SourceCommand endCapture;
        SourceCommand valueChanged;
    };

    void OnSourceValueChanged(TSource* source)
    {
        if (paused || !enabled)
            return;
        GuardedUpdate(source);
    }

    // source is null when enabling catches up with a gesture already running.
    void OnSourceBeginCapture(TSource* source)
    {
        if (paused || !enabled)
            return;
        captureForwarded = true;
        if (!forwardCapture || beginForwarding)
            return;
        beginForwarding = true;
        for (TTarget* target : targets)
        {
            if (!IsSameValue(target, source) && !target->IsCaptured())
                target->BeginCapture();
        }
        beginForwarding = false;
    }

    void OnSourceEndCapture(TSource* source)
    {
        if (paused || !enabled)
            return;
        captureForwarded = false;
        if (!forwardCapture || endForwarding)
            return;
        endForwarding = true;
        for (TTarget* target : targets)
        {
            if (!IsSameValue(target, source) && target->IsCaptured())
                target->EndCapture();
        }
        endForwarding = false;
    }

    void DetachSources()
    {
        for (const auto& entry : sources)
        {
            entry->source->GetBeginCaptureEvent().RemoveListener(entry->beginCapture);
            entry->source->GetEndCaptureEvent().RemoveListener(entry->endCapture);
            entry->source->GetValueChangedEvent().RemoveListener(entry->valueChanged);
        }
        sources.clear();
    }

    void RunEnableSteps()
    {
        if (!paused && IsAnySourceCaptured())
            OnSourceBeginCapture(nullptr);
        Resynchronize(nullptr);
    }

    [[nodiscard]] bool IsAnySourceCaptured() const noexcept
    {
        for (const auto& entry : sources)
        {
            if (entry->source->IsCaptured())
                return true;
        }
        return false;
    }

    // With forwarding off the link began nothing, so a gesture on a target belongs to someone
    // else and is left alone.
    void EndForwardedCaptures()
    {
        if (!captureForwarded)
            return;
        captureForwarded = false;
        if (!forwardCapture)
            return;
        for (TTarget* target : targets)
        {
            if (target->IsCaptured())
                target->EndCapture();
        }
    }

    std::vector<std::unique_ptr<SSourceEntry>> sources;
    std::vector<TTarget*> targets;
    bool enabled = false;
    bool paused = false;
    bool triggerOnModifyOnly = false;
    bool updating = false;
    bool beginForwarding = false;
    bool endForwarding = false;
    Core::CEventProvider enabledChanged;
    bool forwardCapture = true;
    bool captureForwarded = false;
};

} // namespace Mirren::DataModel
