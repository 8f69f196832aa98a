/*
 * Assigns a slot's hosted parameters to skin controls through a table in which row i belongs to
 * control i and each target pairs a slot index with a parameter index. Menu commands and learners
 * go through ApplyMapping, which edits a copy of the mapping property's table and writes it back.
 * The live links are separate: ClearMappedParameters drops them and RebuildMappedParameters
 * appends new ones from the table it is given, so a rebuild without a clear before it would link a
 * control twice. The learners share the on or off state that these two methods switch.
 */
#include "Mirren/Audio/PluginHost/SlotParameterMapping.h"

#include "Mirren/Audio/PluginHost/MappedParameter.h"
#include "Mirren/Audio/PluginHost/ParamsMappingTable.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/Core/Lock.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamPosition.h"
#include "Mirren/DataModel/StringInfo.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Mirren::Audio::PluginHost
{

void SetInGesture(SkinString& string, const char* text)
{
    string.BeginCapture();
    string.SetValue(text);
    string.EndCapture();
}

void SetInGesture(HostedParameter& parameter, double value)
{
    parameter.BeginCapture();
    parameter.SetValue(value);
    parameter.EndCapture();
}

CSlotParameterMapping::CSlotParameterMapping() = default;

namespace
{

template<class Listener>
void ReleaseAllOnInvoker(std::vector<std::unique_ptr<Listener>>& listeners)
{
    for (auto& listener : listeners)
    {
        // Detaching comes before the hand-over, because the listener may be deleted later than its
        // owner.
        listener->Detach();
        // The move leaves null pointers in the vector, hence the clear right after the loop.
        CParameterListener::ReleaseOnInvoker(std::move(listener));
    }
    listeners.clear();
}

} // namespace

CParamLearner::CParamLearner(System::IThreadInvoker* invoker, HostedParameter* parameter,
                             CSlotParameterMapping& owner, int32_t index, bool enabled,
                             CListenMode mode)
    : CParameterListener(invoker, parameter, CListenLater(), mode), owner(owner), index(index),
      enabled(enabled)
{
    // Last: an event raised on another thread may reach the learner from here on.
    Listen();
}

// All three kinds of event end here. The first one of a gesture assigns the parameter and the
// owner then disables the learner. Without that, the next event of the same gesture would call
// MapParameter again and release the parameter just assigned.
void CParamLearner::OnLearnEvent()
{
    // A detached learner's queued work finds its owner possibly gone: it does nothing.
    if (enabled && GetParameter() != nullptr)
        owner.OnLearnEvent(*this, index);
}

CSlotParameterMapping::~CSlotParameterMapping()
{
    ReleaseAllOnInvoker(learners);
    ReleaseAllOnInvoker(mapped);
}

int32_t CSlotParameterMapping::GetParametersCount() const
{
    return parameters == nullptr ? 0 : parameters->GetCount();
}

void CSlotParameterMapping::ResetNameString(int32_t index) const
{
    // The name strings may be fewer than the rows, and single ones may be unbound; both cases are
    // skipped. The index must not be negative.
    if (index < static_cast<int32_t>(nameStrings.size()) && nameStrings[index] != nullptr)
        SetInGesture(*nameStrings[index], nameStrings[index]->GetInfo().GetDefault());
}

void CSlotParameterMapping::MoveControlToParameter(int32_t index, int32_t p) const
{
    if (index >= static_cast<int32_t>(controls.size()) || controls[index] == nullptr ||
        p >= GetParametersCount())
        return;
    HostedParameter& control = *controls[index];
    HostedParameter& hosted = parameters->GetAt(p);
    // The two parameters can have different ranges, so the value travels as a position: taken with
    // the hosted parameter's info and turned back into a value with the control's own.
    const double position = DataModel::Objects::ToPosition(hosted.GetInfo(), hosted.GetValue());
    SetInGesture(control, DataModel::Objects::ToValue(control.GetInfo(), position));
    if (messageString != nullptr)
    {
        const std::string message =
            std::string(hosted.GetInfo().GetName()) + " mapped to " + control.GetInfo().GetName();
        SetInGesture(*messageString, message.c_str());
    }
}

// Works as a toggle: one pass over the rows releases p wherever it is assigned, and only when it
// was found nowhere does the second half assign it. A caller that wants p assigned for certain has
// to release it first.
bool CSlotParameterMapping::MapParameter(CParamsMappingTable& table, int32_t p)
{
    const int32_t rows = table.GetRowsCount();
    if (p < 0)
    {
        for (int32_t i = 0; i < rows; ++i)
        {
            // Looked up before the removal below, which would take the entry away. Only a row with
            // a single target has its name reset, matching RebuildMappedParameters, which names
            // only such rows.
            const CParamsMappingTable::PluginParamIndex* const only =
                table.GetEntriesCount(i) == 1 ? table.GetEntry(i, 0) : nullptr;
            if (only != nullptr && only->pluginPropIndex == slotIndex)
                ResetNameString(i);
            table.RemoveTargetsOfProperty(i, slotIndex);
        }
        return true;
    }
    int32_t free = -1;
    bool found = false;
    // The loop doesn't stop at the first hit, so p is released from every row that holds it. On
    // the way it remembers the first empty row: with rows {A}, {}, {} and an unassigned p, free
    // becomes 1.
    for (int32_t i = 0; i < rows; ++i)
    {
        if (table.RemoveTarget(i, slotIndex, p))
        {
            found = true;
            if (table.IsEmpty(i))
                ResetNameString(i);
        }
        else if (free == -1 && table.IsEmpty(i))
            free = i;
    }
    if (found)
        return true;
    if (free == -1)
    {
        // With 3 full rows and 8 controls the table grows to 4 rows and free is 3. With 8 full
        // rows and 8 controls nothing can be added, since a ninth row would have no control.
        if (rows >= static_cast<int32_t>(controls.size()) || !table.SetRowsCount(rows + 1))
            return false;
        free = rows;
    }
    table.AddTarget(free, slotIndex, p);
    // The control takes over the parameter's present position, so the two agree when a link is
    // made between them later.
    MoveControlToParameter(free, p);
    return true;
}

void CSlotParameterMapping::RebuildMappedParameters(const CParamsMappingTable* table, bool active)
{
    if (table == nullptr || slotIndex == -1 || parameters == nullptr)
        return;
    const int32_t count = GetParametersCount();
    // Rows beyond the last control and controls beyond the last row are both left out: 8 controls
    // and 3 rows give 3 passes.
    const int32_t n = std::min(static_cast<int32_t>(controls.size()), table->GetRowsCount());
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t targets = table->GetEntriesCount(i);
        for (int32_t t = 0; t < targets; ++t)
        {
            const CParamsMappingTable::PluginParamIndex& target = *table->GetEntry(i, t);
            // The table is shared by the slots, so other slots' targets are passed over. The range
            // check keeps GetAt within the parameters of the plug-in now loaded.
            if (target.pluginPropIndex != slotIndex || target.paramIndex < 0 ||
                target.paramIndex >= count || controls[i] == nullptr)
                continue;
            HostedParameter& hosted = parameters->GetAt(target.paramIndex);
            // Active and polled as asked from the start: the link may hear an event raised on
            // another thread as soon as it is built.
            mapped.push_back(std::make_unique<CMappedParameter>(invoker, &hosted, controls[i],
                                                                target.min, target.max,
                                                                CListenMode{active, isPolled}));
            // An event of a linked parameter must not reach learn mode, where MapParameter would
            // release it.
            SetLearnerEnabled(&hosted, false);
            // The row takes the parameter's name only while its string still equals the default,
            // so a name that was already changed is kept.
            if (targets == 1 && i < static_cast<int32_t>(nameStrings.size()) &&
                nameStrings[i] != nullptr &&
                std::strcmp(nameStrings[i]->GetValue(), nameStrings[i]->GetInfo().GetDefault()) ==
                    0)
                SetInGesture(*nameStrings[i], hosted.GetInfo().GetName());
            if (i < static_cast<int32_t>(enabledFlags.size()) && enabledFlags[i] != nullptr)
                SetInGesture(*enabledFlags[i], 1.0);
        }
    }
}

void CSlotParameterMapping::ClearMappedParameters(const CParamsMappingTable* table)
{
    // Enables all learners, including those of parameters that are still assigned; the rebuild
    // that follows disables these again one by one.
    for (auto& learner : learners)
        learner->SetEnabled(true);
    ReleaseAllOnInvoker(mapped);
    if (table == nullptr)
        return;
    // The walk goes over the flags, not the rows, so i may lie past the table's end; such a row
    // counts as empty. A null table leaves the flags as they are.
    for (int32_t i = 0; i < static_cast<int32_t>(enabledFlags.size()); ++i)
        if (enabledFlags[i] != nullptr && table->IsEmpty(i))
            SetInGesture(*enabledFlags[i], 0.0);
}

void CSlotParameterMapping::SetLearnerEnabled(HostedParameter* parameter, bool enabled)
{
    for (auto& learner : learners)
        if (learner->GetParameter() == parameter)
            learner->SetEnabled(enabled);
}

// Callers check mappingProperty first. Working on a copy means the property changes only through
// SetValue; a property holding no table yields an empty one.
CParamsMappingTable CSlotParameterMapping::CopyPropertyTable() const
{
    const auto* const held = static_cast<const CParamsMappingTable*>(
        mappingProperty->GetValue().GetInterface(CParamsMappingTable::kClassId));
    return held != nullptr ? CParamsMappingTable(*held) : CParamsMappingTable();
}

bool CSlotParameterMapping::ApplyMapping(int32_t p)
{
    if (mappingProperty == nullptr)
        return false;
    // The capture opens before the table is read and closes on failure too. A failed mapping
    // leaves the property's value untouched.
    mappingProperty->BeginCapture();
    CParamsMappingTable copy = CopyPropertyTable();
    const bool mapped = MapParameter(copy, p);
    if (mapped)
        mappingProperty->SetValue(copy);
    mappingProperty->EndCapture();
    return mapped;
}

void CSlotParameterMapping::MapAllParameters()
{
    if (mappingProperty == nullptr)
        return;
    mappingProperty->BeginCapture();
    CParamsMappingTable copy = CopyPropertyTable();
    // Releasing everything first is required: MapParameter would otherwise release the parameters
    // that were already assigned instead of mapping them.
    MapParameter(copy, -1);
    if (slotIndex != -1 && parameters != nullptr)
    {
        const int32_t count = GetParametersCount();
        for (int32_t i = 0; i < count; ++i)
        {
            // With 8 empty rows, 8 controls and 20 parameters, indices 0 to 7 are mapped, index 8
            // fails and the loop ends. The partial result is still written back below.
            if (MapParameter(copy, i))
                continue;
            if (messageString != nullptr)
                SetInGesture(*messageString, "Not enough controls for all parameters.");
            else if (alerts != nullptr)
                alerts->ShowWarning(
                    "Not Enough Controls for All Parameters",
                    "All parameters could not be mapped: not enough controls available.");
            break;
        }
    }
    mappingProperty->SetValue(copy);
    mappingProperty->EndCapture();
}

void CSlotParameterMapping::MapParameterCommand(int32_t p)
{
    // Checked here as well as in ApplyMapping, whose false would otherwise be reported as a lack
    // of controls.
    if (mappingProperty == nullptr)
        return;
    if (!ApplyMapping(p) && alerts != nullptr)
        alerts->ShowError("Parameter Mapping Failed",
                          "Could not map parameter: all controls are already assigned.");
}

void CSlotParameterMapping::ToggleLearnMode()
{
    const bool wasOn = learnMode;
    // The mode changes even when StartLearning finds no plug-in and creates nothing, so IsLearning
    // can be true while there are no learners.
    learnMode = !learnMode;
    if (wasOn)
        StopLearning();
    else
        StartLearning();
}

void CSlotParameterMapping::StartLearning()
{
    // Existing learners are kept, so a second call can't give a parameter two learners that would
    // both react to one event.
    if (!learners.empty() || mappingProperty == nullptr || slotIndex == -1 || parameters == nullptr)
        return;
    const int32_t count = GetParametersCount();
    std::vector<bool> assigned(static_cast<size_t>(count), false);
    const CParamsMappingTable table = CopyPropertyTable();
    for (int32_t row = 0; row < table.GetRowsCount(); ++row)
        for (int32_t t = 0; t < table.GetEntriesCount(row); ++t)
        {
            const CParamsMappingTable::PluginParamIndex& target = *table.GetEntry(row, t);
            if (target.pluginPropIndex == slotIndex && target.paramIndex >= 0 &&
                target.paramIndex < count)
            {
                assigned[static_cast<size_t>(target.paramIndex)] = true;
                break;
            }
        }
    for (int32_t i = 0; i < count; ++i)
    {
        // Assigned parameters get a learner too, but a disabled one, so that it can be switched on
        // once the assignment is gone.
        learners.push_back(std::make_unique<CParamLearner>(invoker, &parameters->GetAt(i), *this, i,
                                                           !assigned[static_cast<size_t>(i)],
                                                           CListenMode{true, isPolled}));
    }
}

void CSlotParameterMapping::DeliverPending()
{
    // The work may map a parameter, and the mapping property's change rebuilds the links: both
    // walks go by index over what is there at each step.
    for (size_t i = 0; i < mapped.size(); ++i)
        mapped[i]->DeliverPending();
    for (size_t i = 0; i < learners.size(); ++i)
        learners[i]->DeliverPending();
}

void CSlotParameterMapping::StopLearning()
{
    ReleaseAllOnInvoker(learners);
}

void CSlotParameterMapping::OnLearnEvent(CParamLearner& learner, int32_t index)
{
    if (guiLock != nullptr)
        guiLock->Lock();
    const bool ok = ApplyMapping(index);
    // Set after the mapping, because the property's change may pass through ClearMappedParameters,
    // which enables every learner. A failed attempt leaves the learner enabled for another try.
    learner.SetEnabled(!ok);
    if (!ok && messageString != nullptr)
        SetInGesture(*messageString, "Mapping failed: no control available.");
    // Pairs with the Lock above by hand, so an early return must not be added between them.
    if (guiLock != nullptr)
        guiLock->Unlock();
}

} // namespace Mirren::Audio::PluginHost
