// Model objects that stand for one member of a family of parameters, strings or custom properties,
// chosen by an index, so that one widget, link or script follows whichever member is current.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/Disconnect.h"
#include "Mirren/Core/EventProviderWrapper.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CaptureObjectProxyKind.h"

#include <memory>
#include <vector>

namespace Mirren::DataModel
{

namespace Objects
{
class IConstParamInfo;
class CParamInfo;
class IConstStringInfo;
class CStringInfo;
class IConstCustomPropertyInfo;
class CCustomPropertyInfo;
class IDynamicPropertyValue;
} // namespace Objects

// A read-only model object (ConstObject, a TIConstCaptureObject) that shows the target chosen by
// its index among the targets added to it (Target: ConstObject, or the writable form when this is
// the base of TCaptureObjectSelector).
//
// The index lies in -1 .. number of targets; it selects a target when it lies in 0 .. count - 1
// and the entry there is not null. Reads go to the selected target at the time of the call; with
// none they give the default of the selector's own description, which is then the kind's empty
// description unless Disconnect left the last target's copy. The value-changed and capture
// events are the selector's own, relayed from the target attached by the last index change, and
// the description (CInfo) is a copy of that target's, kept up to date, sharing its metadata.
//
// Ownership: targets are not owned and must outlive the selector or be disconnected from it first.
// Threads: one, the thread of the model that owns the selector; nothing is locked.
template<typename ConstObject, typename CInfo, typename Target>
class TConstCaptureObjectSelector : public virtual ConstObject, public virtual Core::IDisconnect
{
public:
    using Value = typename TCaptureObjectProxyKind<ConstObject>::Value;
    using IConstInfo = typename TCaptureObjectProxyKind<ConstObject>::ConstInfo;
    using TargetType = Target;

    // No targets, index -1, the empty description.
    TConstCaptureObjectSelector();
    TConstCaptureObjectSelector(const TConstCaptureObjectSelector&) = delete;
    TConstCaptureObjectSelector& operator=(const TConstCaptureObjectSelector&) = delete;
    // Selects nothing first, so its listeners hear the change (and the end of a gesture of the
    // selected target).
    ~TConstCaptureObjectSelector() override;

    // Appends target (null and duplicates allowed). Nothing is attached or notified: when the
    // index already equals the old count, the new target is read and written at once, but its
    // events and description follow only from the next index change.
    virtual void AddTarget(Target* target);
    // Limits index to -1 .. count and re-targets when it differs from the stored one: the
    // capture events bracket the value-changed notification when the gesture state changes with
    // the target (a gesture begun on the old target stays open on it). The same index again
    // does nothing.
    virtual void SetSelectedIndex(int index);
    [[nodiscard]] virtual int GetSelectedIndex() const;
    [[nodiscard]] virtual bool IsTargetValid() const;

    [[nodiscard]] Value GetValue() const override;
    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override;
    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override;
    [[nodiscard]] Core::IEventProvider& GetEndCaptureEvent() override;
    // False without a target.
    [[nodiscard]] bool IsCaptured() const override;
    [[nodiscard]] const IConstInfo& GetInfo() const override;
    [[nodiscard]] const IConstInfo& GetConstInfo() const override;
    // The target's text; without a target an empty text (a new array, as the interface says).
    [[nodiscard]] const char* GetValueAsText() const override;

    // Detaches from the attached target and forgets every target; the index becomes -1.
    // Nothing is notified and the description stays as it was.
    void Disconnect() override;

protected:
    // The target the index selects, or null.
    [[nodiscard]] Target* GetSelectedTarget() const;

private:
    void Attach(Target* target);
    void Detach();
    void UpdateInfoFromTarget();

    Core::CEventProviderWrapper valueChangedEvent;
    Core::CEventProviderWrapper beginCaptureEvent;
    Core::CEventProviderWrapper endCaptureEvent;
    const std::unique_ptr<CInfo> info;
    Core::TCommand<TConstCaptureObjectSelector> infoListener;
    std::vector<Target*> targets;
    int selectedIndex = -1;
    // The target whose events and description the selector follows: the one selected by the last
    // index change, which a later AddTarget never changes.
    Target* attachedTarget = nullptr;
};

// The writable selector: writes, typed text and gestures go to the selected target unchanged and
// are dropped without one.
template<typename Object, typename ConstObject, typename CInfo>
class TCaptureObjectSelector : public virtual Object,
                               public TConstCaptureObjectSelector<ConstObject, CInfo, Object>
{
    using Base = TConstCaptureObjectSelector<ConstObject, CInfo, Object>;

public:
    using typename Base::Value;

    TCaptureObjectSelector() = default;
    ~TCaptureObjectSelector() override = default;

    void SetValue(Value value) override;
    void SetValueFromText(const char* text) override;
    void BeginCapture() override;
    void EndCapture() override;
};

using IConstParamSelection = TIConstCaptureObject<double, Objects::IConstParamInfo>;
using IParamSelection = TICaptureObject<double, Objects::IConstParamInfo>;
using IConstStringSelection = TIConstCaptureObject<const char*, Objects::IConstStringInfo>;
using IStringSelection = TICaptureObject<const char*, Objects::IConstStringInfo>;
using IConstPropertySelection =
    TIConstCaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>;
using IPropertySelection =
    TICaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>;

// The selectors of the MODEL section, read-only over read-only targets and writable over
// writable ones.
using CConstParamSelector =
    TConstCaptureObjectSelector<IConstParamSelection, Objects::CParamInfo, IConstParamSelection>;
using CParamSelector =
    TCaptureObjectSelector<IParamSelection, IConstParamSelection, Objects::CParamInfo>;
using CConstStringSelector =
    TConstCaptureObjectSelector<IConstStringSelection, Objects::CStringInfo, IConstStringSelection>;
using CStringSelector =
    TCaptureObjectSelector<IStringSelection, IConstStringSelection, Objects::CStringInfo>;
using CConstPropertySelector =
    TConstCaptureObjectSelector<IConstPropertySelection, Objects::CCustomPropertyInfo,
                                IConstPropertySelection>;
using CPropertySelector = TCaptureObjectSelector<IPropertySelection, IConstPropertySelection,
                                                 Objects::CCustomPropertyInfo>;

// Compiled once, in CaptureObjectSelector.cpp.
extern template class TConstCaptureObjectSelector<IConstParamSelection, Objects::CParamInfo,
                                                  IConstParamSelection>;
extern template class TConstCaptureObjectSelector<IConstParamSelection, Objects::CParamInfo,
                                                  IParamSelection>;
extern template class TCaptureObjectSelector<IParamSelection, IConstParamSelection,
                                             Objects::CParamInfo>;
extern template class TConstCaptureObjectSelector<IConstStringSelection, Objects::CStringInfo,
                                                  IConstStringSelection>;
extern template class TConstCaptureObjectSelector<IConstStringSelection, Objects::CStringInfo,
                                                  IStringSelection>;
extern template class TCaptureObjectSelector<IStringSelection, IConstStringSelection,
                                             Objects::CStringInfo>;
extern template class TConstCaptureObjectSelector<IConstPropertySelection,
                                                  Objects::CCustomPropertyInfo,
                                                  IConstPropertySelection>;
extern template class TConstCaptureObjectSelector<IConstPropertySelection,
                                                  Objects::CCustomPropertyInfo,
                                                  IPropertySelection>;
extern template class TCaptureObjectSelector<IPropertySelection, IConstPropertySelection,
                                             Objects::CCustomPropertyInfo>;

} // namespace Mirren::DataModel
