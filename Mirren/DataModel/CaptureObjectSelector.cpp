// The selectors of parameters, strings and custom properties, compiled once for the three kinds.
#include "Mirren/DataModel/CaptureObjectSelector.h"

#include "Mirren/Core/StringFunctions.h"
#include "Mirren/DataModel/CaptureKind.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/DynamicPropertyValue.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"

#include <algorithm>

namespace Mirren::DataModel
{

// Keeps two links to the current target: reads and writes look it up by index at each call, while
// events and description follow attachedTarget, which changes only in Attach and Detach.
// SetSelectedIndex drives a switch: it detaches the old target, stores the index, attaches the new
// target, copies its description and only then notifies. The description object is created once,
// here, and later rewritten in place. Its infoListener runs UpdateInfoFromTarget whenever the
// attached target's description reports a change.
template<typename ConstObject, typename CInfo, typename Target>
TConstCaptureObjectSelector<ConstObject, CInfo, Target>::TConstCaptureObjectSelector()
    : info(std::make_unique<CInfo>(TCaptureKind<IConstInfo>::CreateDefaultInfo())),
      infoListener(this, &TConstCaptureObjectSelector::UpdateInfoFromTarget)
{
}

template<typename ConstObject, typename CInfo, typename Target>
TConstCaptureObjectSelector<ConstObject, CInfo, Target>::~TConstCaptureObjectSelector()
{
    // Removes infoListener from the attached target's description before the listener dies with
    // the selector, so that target must still exist. After Disconnect the index is already -1 and
    // the call returns without touching a target.
    SetSelectedIndex(-1);
}

template<typename ConstObject, typename CInfo, typename Target>
void TConstCaptureObjectSelector<ConstObject, CInfo, Target>::AddTarget(Target* target)
{
    targets.push_back(target);
}

template<typename ConstObject, typename CInfo, typename Target>
void TConstCaptureObjectSelector<ConstObject, CInfo, Target>::SetSelectedIndex(int index)
{
    const int count = static_cast<int>(targets.size());
    // With 3 targets, 7 becomes 3, which selects nothing, and -5 becomes -1. The limited value is
    // what gets compared, so asking for 9 after 7 is no change.
    const int newIndex = std::max(std::min(index, count), -1);
    if (newIndex == selectedIndex)
        return;
    // Read before the switch, because IsCaptured looks through the current index and would
    // afterwards answer for the new target.
    const bool wasCaptured = IsCaptured();
    Detach();
    // The index must be stored before the next two calls, as both the lookup for Attach and
    // UpdateInfoFromTarget go by it. The description is refreshed before any notification from
    // this method, so listeners read the new value together with its own description.
    selectedIndex = newIndex;
    Attach(GetSelectedTarget());
    UpdateInfoFromTarget();
    const bool isCaptured = IsCaptured();
    if (!wasCaptured && isCaptured)
        beginCaptureEvent.Notify();
    // Fires on every real index change, even when both targets hold the same value, since the
    // values are not compared.
    valueChangedEvent.Notify();
    if (wasCaptured && !isCaptured)
        endCaptureEvent.Notify();
}

template<typename ConstObject, typename CInfo, typename Target>
int TConstCaptureObjectSelector<ConstObject, CInfo, Target>::GetSelectedIndex() const
{
    return selectedIndex;
}

template<typename ConstObject, typename CInfo, typename Target>
bool TConstCaptureObjectSelector<ConstObject, CInfo, Target>::IsTargetValid() const
{
    return GetSelectedTarget() != nullptr;
}

template<typename ConstObject, typename CInfo, typename Target>
auto TConstCaptureObjectSelector<ConstObject, CInfo, Target>::GetValue() const -> Value
{
    const Target* const target = GetSelectedTarget();
    if (target == nullptr)
        return info->GetDefault();
    return target->GetValue();
}

template<typename ConstObject, typename CInfo, typename Target>
Core::IEventProvider&
TConstCaptureObjectSelector<ConstObject, CInfo, Target>::GetValueChangedEvent()
{
    return valueChangedEvent;
}

template<typename ConstObject, typename CInfo, typename Target>
Core::IEventProvider&
TConstCaptureObjectSelector<ConstObject, CInfo, Target>::GetBeginCaptureEvent()
{
    return beginCaptureEvent;
}

template<typename ConstObject, typename CInfo, typename Target>
Core::IEventProvider&
TConstCaptureObjectSelector<ConstObject, CInfo, Target>::GetEndCaptureEvent()
{
    return endCaptureEvent;
}

template<typename ConstObject, typename CInfo, typename Target>
bool TConstCaptureObjectSelector<ConstObject, CInfo, Target>::IsCaptured() const
{
    const Target* const target = GetSelectedTarget();
    return target != nullptr && target->IsCaptured();
}

// The reference stays good for the selector's whole life: a change of target rewrites this object
// and never replaces it.
template<typename ConstObject, typename CInfo, typename Target>
auto TConstCaptureObjectSelector<ConstObject, CInfo, Target>::GetInfo() const
    -> const IConstInfo&
{
    return *info;
}

template<typename ConstObject, typename CInfo, typename Target>
auto TConstCaptureObjectSelector<ConstObject, CInfo, Target>::GetConstInfo() const
    -> const IConstInfo&
{
    return *info;
}

template<typename ConstObject, typename CInfo, typename Target>
const char* TConstCaptureObjectSelector<ConstObject, CInfo, Target>::GetValueAsText() const
{
    const Target* const target = GetSelectedTarget();
    // A bare literal would not do, because the caller releases the result with delete[].
    if (target == nullptr)
        return Core::StringDuplicate("");
    return target->GetValueAsText();
}

// Sets the index directly instead of calling SetSelectedIndex, which would notify listeners and
// reset the description. It must run while the attached target is still alive, as Detach reaches
// into its description.
template<typename ConstObject, typename CInfo, typename Target>
void TConstCaptureObjectSelector<ConstObject, CInfo, Target>::Disconnect()
{
    Detach();
    targets.clear();
    selectedIndex = -1;
}

template<typename ConstObject, typename CInfo, typename Target>
Target* TConstCaptureObjectSelector<ConstObject, CInfo, Target>::GetSelectedTarget() const
{
    // The upper check is needed in normal use, because the index may equal the count. A null entry
    // also comes back as null, so callers have a single test for having no target.
    if (selectedIndex < 0 || selectedIndex >= static_cast<int>(targets.size()))
        return nullptr;
    return targets[static_cast<size_t>(selectedIndex)];
}

// Expects Detach to have run first; otherwise infoListener would stay registered with the previous
// target's description. Listeners of the selector stay on its own three events, and only the
// sources behind those change.
template<typename ConstObject, typename CInfo, typename Target>
void TConstCaptureObjectSelector<ConstObject, CInfo, Target>::Attach(Target* target)
{
    attachedTarget = target;
    if (target == nullptr)
        return;
    beginCaptureEvent.SetSource(&target->GetBeginCaptureEvent());
    endCaptureEvent.SetSource(&target->GetEndCaptureEvent());
    valueChangedEvent.SetSource(&target->GetValueChangedEvent());
    target->GetInfo().GetChangedEvent().AddListener(infoListener);
}

template<typename ConstObject, typename CInfo, typename Target>
void TConstCaptureObjectSelector<ConstObject, CInfo, Target>::Detach()
{
    // Goes by attachedTarget and not by the index, as the two can differ. With 2 targets and index
    // 2, adding a third makes the lookup return it, although infoListener was never added there.
    if (attachedTarget != nullptr)
        attachedTarget->GetInfo().GetChangedEvent().RemoveListener(infoListener);
    attachedTarget = nullptr;
    beginCaptureEvent.SetSource(nullptr);
    endCaptureEvent.SetSource(nullptr);
    valueChangedEvent.SetSource(nullptr);
}

template<typename ConstObject, typename CInfo, typename Target>
void TConstCaptureObjectSelector<ConstObject, CInfo, Target>::UpdateInfoFromTarget()
{
    const Target* const target = GetSelectedTarget();
    if (target == nullptr)
    {
        // Returns to the kind's empty description, so that nothing of the old target's description
        // stays on show.
        TCaptureObjectProxyKind<ConstObject>::CopyDescription(
            *info, TCaptureKind<IConstInfo>::CreateDefaultInfo());
        return;
    }
    const IConstInfo& targetInfo = target->GetInfo();
    // Must precede the metadata pointer below, since this copy would put clones back in its place.
    TCaptureObjectProxyKind<ConstObject>::CopyDescription(*info, targetInfo);
    // The copy cloned the metadata; the selector shows the target's own items instead, so that
    // what changes them (locks, persistence) reaches the selector's readers.
    info->SetMetadataPointer(targetInfo.GetMetadata());
}

// Fires nothing itself: listeners hear of the write through the target's own value-changed event,
// which reaches them only if that target is attached.
template<typename Object, typename ConstObject, typename CInfo>
void TCaptureObjectSelector<Object, ConstObject, CInfo>::SetValue(Value value)
{
    if (Object* const target = this->GetSelectedTarget())
        target->SetValue(value);
}

template<typename Object, typename ConstObject, typename CInfo>
void TCaptureObjectSelector<Object, ConstObject, CInfo>::SetValueFromText(const char* text)
{
    if (Object* const target = this->GetSelectedTarget())
        target->SetValueFromText(text);
}

template<typename Object, typename ConstObject, typename CInfo>
void TCaptureObjectSelector<Object, ConstObject, CInfo>::BeginCapture()
{
    if (Object* const target = this->GetSelectedTarget())
        target->BeginCapture();
}

// Looks the target up anew, so a gesture begun at index 0 and ended after switching to index 1
// sends its end to target 1.
template<typename Object, typename ConstObject, typename CInfo>
void TCaptureObjectSelector<Object, ConstObject, CInfo>::EndCapture()
{
    if (Object* const target = this->GetSelectedTarget())
        target->EndCapture();
}

// Each kind needs three definitions: the read-only selector, the base over writable targets, and
// the writable selector. The base is listed separately because instantiating a derived class
// explicitly does not define the members of its base. The list must match the extern declarations
// in the header.
template class TConstCaptureObjectSelector<IConstParamSelection, Objects::CParamInfo,
                                           IConstParamSelection>;
template class TConstCaptureObjectSelector<IConstParamSelection, Objects::CParamInfo,
                                           IParamSelection>;
template class TCaptureObjectSelector<IParamSelection, IConstParamSelection, Objects::CParamInfo>;
template class TConstCaptureObjectSelector<IConstStringSelection, Objects::CStringInfo,
                                           IConstStringSelection>;
template class TConstCaptureObjectSelector<IConstStringSelection, Objects::CStringInfo,
                                           IStringSelection>;
template class TCaptureObjectSelector<IStringSelection, IConstStringSelection,
                                      Objects::CStringInfo>;
template class TConstCaptureObjectSelector<IConstPropertySelection, Objects::CCustomPropertyInfo,
                                           IConstPropertySelection>;
template class TConstCaptureObjectSelector<IConstPropertySelection, Objects::CCustomPropertyInfo,
                                           IPropertySelection>;
template class TCaptureObjectSelector<IPropertySelection, IConstPropertySelection,
                                      Objects::CCustomPropertyInfo>;

} // namespace Mirren::DataModel
