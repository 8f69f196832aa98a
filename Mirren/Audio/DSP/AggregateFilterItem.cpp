// A sub-filter of an aggregate and the translation of the aggregate's inputs into its own.
// Shared values are handed on by reference (the target takes its own), never copied.
#include "Mirren/Audio/DSP/AggregateFilterItem.h"

#include "Mirren/Audio/DSP/IOConfigurationQueries.h"

#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/DSP/FilterBypassManager.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/DataModel/ParamInfo.h"

#include <algorithm>
#include <cmath>

namespace Mirren::Audio::DSP
{
namespace
{

// Writes both states, since the target set is reused: a flag left over from an earlier mapping
// would otherwise make an unchanged input look changed.
void SetFlag(IDirtyFlags& flags, int index, bool dirty) noexcept
{
    if (dirty)
        flags.GetAt(index).SetDirty();
    else
        flags.GetAt(index).ClearDirty();
}

// An index past the flag list reads as not flagged. Only the upper bound is tested here, so
// callers must rule out a negative source first, as both mapping functions do through their mapped
// test.
[[nodiscard]] bool IsFlagged(const IConstDirtyFlags& flags, int index) noexcept
{
    return index < flags.GetCount() && flags.GetAt(index).IsDirty();
}

// One shared kind: entry j comes from the aggregate's entry map(j) when that is 0 or more, else
// from the item's own values flagged only when forced.
template<class Item, class Map>
bool MapSharedKind(int kind, const Containers::IConstValueVector<Item*>& own,
                   const Containers::IConstValueVector<Item*>& aggregate,
                   const IConstDirtyFlags& aggregateFlags, int count, const Map& map,
                   bool forceDirty, CFilterProperties& target,
                   IValueVector<Item*>& values) noexcept
{
    target.SetKindCount(kind, count, false);
    IDirtyFlags& flags = target.GetDirty(kind);
    bool anyDirty = false;
    for (int index = 0; index < count; ++index)
    {
        const int32_t source = map(index);
        // A source the aggregate does not hold counts as unmapped. With two aggregate entries and
        // map(j) giving 3, entry j takes the item's own value and is flagged only when forced.
        const bool mapped = source >= 0 && source < aggregate.GetCount();
        const bool dirty = mapped ? IsFlagged(aggregateFlags, source) : forceDirty;
        values.SetAt(index, mapped ? aggregate.GetAt(source) : own.GetAt(index));
        SetFlag(flags, index, dirty);
        anyDirty |= dirty;
    }
    return anyDirty;
}

} // namespace

CAggregateFilter::CFilterItem::CFilterItem() = default;

// Mappings, switch settings and pending flags are copied as they stand. The sub-filter and the
// bypass manager are left out of the list because each copy needs its own, made in the body.
CAggregateFilter::CFilterItem::CFilterItem(const CFilterItem& other)
    : bypassParam(other.bypassParam), paramMappers(other.paramMappers),
      customPropertyMap(other.customPropertyMap), stringMappers(other.stringMappers),
      forceDirty(other.forceDirty), bypassed(other.bypassed),
      bypassPredicate(other.bypassPredicate), idleWhileBypassed(other.idleWhileBypassed),
      initConfig(other.initConfig), inputChannels(other.inputChannels),
      outputChannels(other.outputChannels), layoutInputs(other.layoutInputs),
      layoutOutputs(other.layoutOutputs), values(other.values)
{
    if (other.GetFilter() != nullptr)
        filter.Reset(other.GetFilter()->Clone(), true);
    // A copied manager would still be bound to other's sub-filter until the next Initialize.
    if (other.bypassManager != nullptr)
        bypassManager = std::make_unique<CFilterBypassManager>();
}

CAggregateFilter::CFilterItem::~CFilterItem()
{
    // Destroyed by hand before any member is, so the manager bound to the sub-filter never
    // outlives it, whatever order the members are declared in.
    bypassManager.reset();
}

// Leaves every input of the new sub-filter unmapped; the mapping calls set sources afterwards. The
// aggregate's item runs hold plain pointers copied from its items, so they must be copied again
// after this and before the next block. A null filter leaves the mappers, maps and own values
// untouched.
void CAggregateFilter::CFilterItem::SetFilter(IFilter* newFilter, bool owned)
{
    filter.Reset(newFilter, owned);
    GetFilterChannels(newFilter, layoutInputs, layoutOutputs);
    if (newFilter == nullptr)
        return;
    const IConstParamInfos& params = newFilter->GetInputParamsInfo();
    paramMappers.resize(static_cast<size_t>(params.GetCount()));
    for (int index = 0; index < params.GetCount(); ++index)
    {
        CFilterParamMapper& mapper = paramMappers[static_cast<size_t>(index)];
        mapper.source = -1;
        // With source -1 the offset alone is the value, so an input nobody maps runs at its
        // default: a default of 0.5 gives 0.5 whatever the aggregate receives. The fallback keeps
        // that default even when a later mapping changes the offset.
        mapper.offset = params.GetAt(index).GetDefault();
        mapper.fallback = mapper.offset;
    }
    stringMappers.assign(static_cast<size_t>(newFilter->GetInputStringsInfo().GetCount()),
                         CFilterStringMapper{});
    customPropertyMap.assign(
        static_cast<size_t>(newFilter->GetInputCustomPropertiesInfo().GetCount()), -1);
    // These own values stand in for every unmapped string, curve, surface and custom property, and
    // their counts decide how many curves and surfaces MapInputsWith writes.
    values.InitializeFrom(*newFilter);
}

// Reads the switch straight from the aggregate's parameters, not through the item's mappers, and
// passes the result to the manager on every call without looking at the dirty flag. Each early
// return leaves the last switch state in force.
void CAggregateFilter::CFilterItem::MapBypassSwitch(const IConstFilterProperties& inputs,
                                                    ESwitchUse use) noexcept
{
    if (bypassParam < 0 || bypassManager == nullptr || use == ESwitchUse::kSkip)
        return;
    const Containers::IConstValueVector<double>& params = inputs.GetParamsValues();
    if (bypassParam >= params.GetCount())
        return;
    // The 0.5 threshold applies only without a predicate: 0.5 runs the sub-filter, 0.49 bypasses
    // it. A predicate receives the raw value, NaN included, and decides alone.
    const double value = params.GetAt(bypassParam);
    // A NaN compares false, so it counts as below the threshold: bypassed.
    const bool active = bypassPredicate != nullptr ? bypassPredicate(value) : value >= 0.5;
    bypassed = !active;
    if (use == ESwitchUse::kState)
        bypassManager->SetBypassForState(bypassed);
    else
        bypassManager->SetBypass(bypassed);
}

void CAggregateFilter::CFilterItem::MapParams(const IConstFilterProperties& inputs,
                                              CFilterProperties& target, bool& anyDirty) noexcept
{
    const int count = static_cast<int>(paramMappers.size());
    target.SetKindCount(kInputKindParams, count, false);
    const Containers::IConstValueVector<double>& source = inputs.GetParamsValues();
    const IConstDirtyFlags& sourceFlags = inputs.GetDirty(kInputKindParams);
    CDynamicParamsValues& values = target.GetParamsValues();
    IDirtyFlags& flags = target.GetDirty(kInputKindParams);
    for (int index = 0; index < count; ++index)
    {
        CFilterParamMapper& mapper = paramMappers[static_cast<size_t>(index)];
        // A source beyond the received set is read as unmapped rather than out of range.
        const bool mapped = mapper.source >= 0 && mapper.source < source.GetCount();
        // For example, a source of 0.25 with factor 100 and offset -50 gives 0.25 * 100 - 50 =
        // -25.
        const double mappedValue =
            mapped ? source.GetAt(mapper.source) * mapper.factor + mapper.offset : mapper.offset;
        // Tested after the arithmetic, because finite settings do not guarantee a finite result:
        // an infinite source times a factor of 0 is NaN, and a large product can overflow.
        const double value = std::isfinite(mappedValue) ? mappedValue : mapper.fallback;
        // A mapped parameter follows its source's flag and ignores forceDirty, which concerns
        // unmapped inputs only. A changed factor or offset flags it even when the source itself
        // did not move.
        const bool dirty =
            mapper.changed || (mapped ? IsFlagged(sourceFlags, mapper.source) : forceDirty);
        values.SetAt(index, value);
        SetFlag(flags, index, dirty);
        anyDirty |= dirty;
        mapper.changed = false;
    }
}

bool CAggregateFilter::CFilterItem::MapInputs(const IConstFilterProperties& inputs,
                                              CFilterProperties& target) noexcept
{
    return MapInputsWith(inputs, target, ESwitchUse::kFollow);
}

// Fills all five input kinds of target and returns whether any entry was flagged. A switch that
// only changes the manager's state is not part of that result.
bool CAggregateFilter::CFilterItem::MapInputsWith(const IConstFilterProperties& inputs,
                                                  CFilterProperties& target,
                                                  ESwitchUse use) noexcept
{
    MapBypassSwitch(inputs, use);
    bool anyDirty = false;
    MapParams(inputs, target, anyDirty);
    const auto stringSource = [this](int index) {
        return stringMappers[static_cast<size_t>(index)].source;
    };
    // Curves and surfaces have no source map, so they always come from the item's own values and
    // are flagged only when forced.
    const auto unmapped = [](int) { return int32_t{-1}; };
    const auto customSource = [this](int index) {
        return customPropertyMap[static_cast<size_t>(index)];
    };
    // The |= always evaluates its right side, so each kind is written even after an earlier one
    // was flagged. A short-circuiting || would leave stale entries in target.
    anyDirty |= MapSharedKind(kInputKindStrings, values.GetStringsValues(),
                              inputs.GetStringsValues(), inputs.GetDirty(kInputKindStrings),
                              static_cast<int>(stringMappers.size()), stringSource, forceDirty,
                              target, target.GetStringsValues());
    anyDirty |= MapSharedKind(kInputKindCurves, values.GetCurvesValues(),
                              inputs.GetCurvesValues(), inputs.GetDirty(kInputKindCurves),
                              values.GetCurvesValues().GetCount(), unmapped, forceDirty, target,
                              target.GetCurvesValues());
    anyDirty |= MapSharedKind(kInputKindSurfaces, values.GetSurfacesValues(),
                              inputs.GetSurfacesValues(), inputs.GetDirty(kInputKindSurfaces),
                              values.GetSurfacesValues().GetCount(), unmapped, forceDirty, target,
                              target.GetSurfacesValues());
    anyDirty |= MapSharedKind(kInputKindCustomProperties, values.GetCustomPropertiesValues(),
                              inputs.GetCustomPropertiesValues(),
                              inputs.GetDirty(kInputKindCustomProperties),
                              static_cast<int>(customPropertyMap.size()), customSource,
                              forceDirty, target, target.GetCustomPropertiesValues());
    // Cleared only after the last kind, since each of the mappings above reads it.
    forceDirty = false;
    return anyDirty;
}

// Translates the two value sets through MapInputsWith, then the per-sample parameter increments
// between them, which need the factor but not the offset.
bool CAggregateFilter::CFilterItem::MapInputChanges(const IConstFilterPropertiesVariations& changes,
                                                    CFilterPropertiesVariations& target) noexcept
{
    // A state's switch acts once, on the value it brings: the block-start value would take
    // back a switch it left waiting.
    const bool isState = changes.IsStateChange();
    // The first call clears force dirty; the next set must still report the unmapped inputs.
    const bool wasForced = forceDirty;
    const bool current = MapInputsWith(changes.GetCurrent(), target.GetCurrentSet(),
                                       isState ? ESwitchUse::kSkip : ESwitchUse::kFollow);
    forceDirty = wasForced;
    // Mapped after the current set, so that outside a state change the manager is left with the
    // switch value of the next set.
    const bool next = MapInputsWith(changes.GetNext(), target.GetNextSet(),
                                    isState ? ESwitchUse::kState : ESwitchUse::kFollow);

    const IConstVariations& source = changes.GetVariations(kInputKindParams);
    CFilterPropertiesVariations::CVariations& list = target.GetVariationsList(kInputKindParams);
    const int count = static_cast<int>(paramMappers.size());
    list.SetCount(source.GetCount(), false);
    for (int order = 0; order < source.GetCount(); ++order)
    {
        const Containers::IConstValueVector<double>& increments = source.GetAt(order);
        CDynamicParamsValues& mapped = list.GetVector()[order];
        mapped.SetCount(count, false);
        for (int index = 0; index < count; ++index)
        {
            const CFilterParamMapper& mapper = paramMappers[static_cast<size_t>(index)];
            // Increments are per sample: the offset belongs to the values, not to their slope.
            const bool inside = mapper.source >= 0 && mapper.source < increments.GetCount();
            // With factor 100 and offset -50, a source rising by 0.001 per sample moves the
            // sub-filter's parameter by 0.1 per sample. Unmapped parameters get 0 and hold still.
            const double increment =
                inside ? increments.GetAt(mapper.source) * mapper.factor : 0.0;
            // A value replaced by its default moves no further.
            mapped.SetAt(index, std::isfinite(increment) ? increment : 0.0);
        }
    }
    target.TrimVariations(kInputKindParams);
    // Only parameters carry increments here. The other lists are emptied because target is reused,
    // and their changes travel as flags in the two sets.
    for (int kind = kInputKindStrings; kind < kInputKindsCount; ++kind)
        target.GetVariationsList(kind).SetCount(0, false);
    // Handed on even with nothing flagged: a nested switch must see the mark too.
    target.SetStateChange(isState);
    // Remaining increments count as a change even with no flag raised in either set, since the
    // sub-filter must still follow the movement.
    return current || next || isState || target.GetVariations(kInputKindParams).GetCount() != 0;
}

// Does not test bypassed itself: MapBypassSwitch has already told the manager, which decides what
// the block does. CItemRun::Process makes the same choice from copied pointers, so the two must
// change together.
void CAggregateFilter::CFilterItem::Process(const CProcessContext& context) noexcept
{
    IFilter* const subFilter = filter.GetObject();
    if (subFilter == nullptr)
        return;
    if (bypassManager != nullptr)
        bypassManager->Process(context);
    else
        subFilter->Process(context);
}

// Takes the same route as Process and hands back the answer of the manager or the sub-filter; an
// item without a sub-filter answers false.
bool CAggregateFilter::CFilterItem::ProcessSilence(const CProcessContext& context) noexcept
{
    IFilter* const subFilter = filter.GetObject();
    if (subFilter == nullptr)
        return false;
    if (bypassManager != nullptr)
        return bypassManager->ProcessSilence(context);
    return subFilter->ProcessSilence(context);
}

} // namespace Mirren::Audio::DSP
